#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QQmlApplicationEngine;
class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace qorvex {

class HostWindow;
class NavigationService;
class Page;
class Scaling;

// The application root: the QML engine, the root window (title "Qorvex Player", the theme background,
// a StackView, the overlay layer and the snackbar layer, the mouse's Back button taken as the back action)
// and the host objects the views reach as singletons of the `Qorvex` module: Navigation, Scaling,
// HostWindow.
class ApplicationRoot : public QObject
{
    Q_OBJECT

public:
    explicit ApplicationRoot(QObject *parent = nullptr);
    ~ApplicationRoot() override;

    // Reads the stored interface language, loads the root window and opens the first page.
    // Returns false when the window could not be created.
    bool start(const std::function<Page *()> &firstPage = {});

    NavigationService *navigation() const { return nav; }
    Scaling *scaling() const { return scale; }
    HostWindow *hostWindow() const { return host; }
    QQuickWindow *window() const;
    QQmlApplicationEngine *engine() const { return qmlEngine.get(); }

    // Registers the singletons and types of the `Qorvex` QML module on an engine (also used by tests).
    static void registerQmlTypes(NavigationService *nav, Scaling *scaling, HostWindow *host);
    // Lets an engine find the compiled-in QML modules of the views (`import qorvex.ui`, ...).
    static void addModuleImportPath(QQmlEngine *engine);

protected:
    // The mouse's Back button anywhere in the root window is the window's back action, as Escape is;
    // its presses and releases go to no item.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void checkGraphicsApi(QQuickWindow *window);

    NavigationService *nav;
    Scaling *scale;
    HostWindow *host;
    std::unique_ptr<QQmlApplicationEngine> qmlEngine;
    // Each page's view until the view is deleted: the page is kept for as long (NavigationService).
    QHash<const Page *, QPointer<QQuickItem>> pageViews;
};

} // namespace qorvex
