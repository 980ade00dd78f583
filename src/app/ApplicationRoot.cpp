#include "app/ApplicationRoot.h"

#include "l10n/Localization.h"
#include "platform/ConsoleLog.h"
#include "platform/HostWindow.h"
#include "platform/NavigationService.h"
#include "platform/Preferences.h"
#include "platform/Scaling.h"
#include "player/MpvVideoItem.h"
#include "ui/DemoBadgeGeometry.h"

#include "platform/ImageCache.h"
#include "ui/PictureProviders.h"

#include <QMouseEvent>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>

// Made by qt_add_qml_module for the `Qorvex` module: registers the types declared with QML_ELEMENT.
void qml_register_types_Qorvex();

namespace qorvex {

namespace {

// Whether an item below root (root included) is the view of that page (its `page` property).
bool hasPageView(const QQuickItem *root, const Page *page)
{
    if (!root)
        return false;
    const QVariant value = root->property("page");
    if (value.isValid() && value.value<QObject *>() == page)
        return true;
    const QList<QQuickItem *> children = root->childItems();
    for (const QQuickItem *child : children) {
        if (hasPageView(child, page))
            return true;
    }
    return false;
}

} // namespace

ApplicationRoot::ApplicationRoot(QObject *parent)
    : QObject(parent)
    , nav(new NavigationService(this))
    , scale(new Scaling(this))
    , host(&HostWindow::shared())
{
}

ApplicationRoot::~ApplicationRoot()
{
    qmlEngine.reset();
}

void ApplicationRoot::registerQmlTypes(NavigationService *nav, Scaling *scaling, HostWindow *host)
{
    Localization::registerQml();
    DemoBadgeGeometry::registerQml();
    registerPlayerQmlTypes();
    qmlRegisterSingletonInstance("Qorvex", 1, 0, "Navigation", nav);
    qmlRegisterSingletonInstance("Qorvex", 1, 0, "Scaling", scaling);
    qmlRegisterSingletonInstance("Qorvex", 1, 0, "HostWindow", host);
    qml_register_types_Qorvex();
}

void ApplicationRoot::addModuleImportPath(QQmlEngine *engine)
{
    // The QML modules of the views are compiled in, at qrc:/<module path>/.
    engine->addImportPath(QStringLiteral("qrc:/"));
}

bool ApplicationRoot::start(const std::function<Page *()> &firstPage)
{
    const QString language = Preferences::instance().stringOr(QStringLiteral("selected_language"), QStringLiteral("en"));
    logLine(lcStartup(), QStringLiteral("DEBUG: Loading language: ") + language);
    Localization::instance()->setLanguage(language);
    registerQmlTypes(nav, scale, host);
    qmlEngine = std::make_unique<QQmlApplicationEngine>();
    addModuleImportPath(qmlEngine.get());
    static ImageNetworkFactory pictures; // network pictures through the bounded disk cache
    qmlEngine->setNetworkAccessManagerFactory(&pictures);
    qmlEngine->addImageProvider(QStringLiteral("icon"), new IconProvider);
    qmlEngine->addImageProvider(QStringLiteral("rounded"), new RoundedPictureProvider);
    qmlEngine->load(QUrl(QStringLiteral("qrc:/qorvex/app/Main.qml")));
    QQuickWindow *win = window();
    if (!win) {
        logLine(lcStartup(), QStringLiteral("❌ The root window could not be created"));
        return false;
    }
    host->setWindow(win);
    win->installEventFilter(this);
    nav->setViewShowing([win = QPointer<QQuickWindow>(win)](const Page *page) {
        return win && hasPageView(win->contentItem(), page);
    });
    connect(win, &QQuickWindow::sceneGraphInitialized, this, [this, win] { checkGraphicsApi(win); },
            Qt::QueuedConnection);
    if (firstPage)
        nav->push(firstPage(), {Transition::None});
    return true;
}

QQuickWindow *ApplicationRoot::window() const
{
    if (!qmlEngine || qmlEngine->rootObjects().isEmpty())
        return nullptr;
    return qobject_cast<QQuickWindow *>(qmlEngine->rootObjects().constFirst());
}

bool ApplicationRoot::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent *>(event)->button() != Qt::BackButton)
            break;
        if (event->type() == QEvent::MouseButtonPress)
            nav->handleWindowBack();
        return true;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void ApplicationRoot::checkGraphicsApi(QQuickWindow *win)
{
    const auto api = win->rendererInterface()->graphicsApi();
    if (api == QSGRendererInterface::OpenGL) {
        logLine(lcStartup(), QStringLiteral("✅ Scene graph uses OpenGL"));
    } else {
        logLine(lcStartup(), QStringLiteral("⚠️ Scene graph does not use OpenGL (graphics API %1): video cannot be shown")
                    .arg(int(api)));
    }
}

} // namespace qorvex
