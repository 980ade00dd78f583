/*
 * Brings up the QML interface and ties it to the navigation, scaling and host window objects.
 * start() sets the language, registers the types, loads the main window, connects navigation and
 * mouse input to it and pushes the first page last, so that page already meets every connection.
 * Navigation signals fill pageViews, which then answers navigation's question whether a page still
 * has a view. The engine uses objects it does not own, so it must be destroyed before them.
 */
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

// The item below root (root included) that is the view of that page (its `page` property).
QQuickItem *pageView(QQuickItem *root, const Page *page)
{
    if (!root)
        return nullptr;
    // An item without a `page` property gives an invalid QVariant; unless that is ruled out, its
    // null pointer would match a null page.
    const QVariant value = root->property("page");
    if (value.isValid() && value.value<QObject *>() == page)
        return root;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *view = pageView(child, page))
            return view;
    }
    return nullptr;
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
    // nav and scale are children that ~QObject deletes after this body, so the views are torn down
    // while both, and pageViews, still exist.
    qmlEngine.reset();
}

// Must run before the QML is loaded. The singletons are registered by pointer and stay owned by
// the caller, so they have to outlive the engine.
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
    // The engine takes ownership of the image providers but not of this factory; being static
    // keeps it alive after start() returns.
    static ImageNetworkFactory pictures; // network pictures through the bounded disk cache
    qmlEngine->setNetworkAccessManagerFactory(&pictures);
    qmlEngine->addImageProvider(QStringLiteral("icon"), new IconProvider);
    qmlEngine->addImageProvider(QStringLiteral("rounded"), new RoundedPictureProvider);
    qmlEngine->load(QUrl(QStringLiteral("qrc:/qorvex/app/Main.qml")));
    // A qrc URL loads synchronously, so a failed load already shows here as a null window.
    QQuickWindow *win = window();
    if (!win) {
        logLine(lcStartup(), QStringLiteral("❌ The root window could not be created"));
        return false;
    }
    host->setWindow(win);
    win->installEventFilter(this);
    // The view the page stack made for each page, kept from the moment it is made: one the stack has let
    // go of leaves the window at once but is deleted only when the event loop next runs deferred
    // deletions, and reads its page until then.
    const auto keepView = [this, win = QPointer<QQuickWindow>(win)](Page *page) {
        QQuickItem *view = win ? pageView(win->contentItem(), page) : nullptr;
        if (!view || pageViews.contains(page))
            return;
        pageViews.insert(page, view);
        // The dying page serves only as a key. Dropping its entry keeps a later page at the same
        // address from inheriting the old view.
        connect(page, &QObject::destroyed, this, [this, page] { pageViews.remove(page); });
    };
    connect(nav, &NavigationService::pagePushed, this, keepView);
    connect(nav, &NavigationService::pageReplaced, this, keepView);
    connect(nav, &NavigationService::historyCleared, this, keepView);
    nav->setViewShowing([this, win = QPointer<QQuickWindow>(win)](const Page *page) {
        // A kept view counts even after it has left the window; the tree is searched only when no
        // live view was kept.
        const auto kept = pageViews.constFind(page);
        if (kept != pageViews.cend() && *kept)
            return true;
        return win && pageView(win->contentItem(), page);
    });
    // The threaded render loop emits this signal on the render thread; queuing moves the check to
    // this object's thread.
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
        // Only presses, double clicks and releases get here, which makes the cast valid.
        if (static_cast<QMouseEvent *>(event)->button() != Qt::BackButton)
            break;
        // Going back on the press alone makes one click one step; the release and double click are
        // still consumed, so no item sees part of a back click.
        if (event->type() == QEvent::MouseButtonPress)
            nav->handleWindowBack();
        return true;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// Only logs the result: with another graphics API the application keeps running, without video.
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
