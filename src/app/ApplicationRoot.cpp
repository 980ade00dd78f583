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

#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QSGRendererInterface>

// Made by qt_add_qml_module for the `Qorvex` module: registers the types declared with QML_ELEMENT.
void qml_register_types_Qorvex();

namespace qorvex {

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
