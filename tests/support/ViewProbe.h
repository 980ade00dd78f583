#pragma once

#include <QImage>
#include <QtGlobal>
#include <Qt>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class QObject;
class QQuickItem;
class QQuickWindow;

namespace qorvex {
class ApplicationRoot;
class NavigationService;
class Page;
class Scaling;
} // namespace qorvex

namespace qorvex::test {

class AnimationClock;

// The first item below root (root included) with that objectName; with visibleOnly, hidden ones are
// passed over (their children too are still searched).
QQuickItem *findItem(QQuickItem *root, const QString &objectName, bool visibleOnly = false);
// Every poster picture under the item has loaded or failed (none is loading), and there is at least one.
bool postersSettled(QQuickItem *view);

// The view of a page: the item below root whose `page` property is that page.
QQuickItem *pageView(QQuickItem *root, const QObject *page);

// The item's rectangle in window coordinates.
QRectF sceneRect(const QQuickItem *item);

// A held key as the window gets it: its press, then `repeats` auto-repeat presses, then its release.
void holdKey(QQuickWindow *window, Qt::Key key, int repeats);

// Types the (Latin-1) text into the window, a key click a character.
void typeText(QQuickWindow *window, const QString &text);

// A warning of a view: not a debug or info line, and its text names a QML file
// ("qrc:/qorvex/.../X.qml:12: TypeError: ...").
bool isViewWarning(QtMsgType type, const QString &text);
// A warning of Qt's scene graph: not a debug or info line, and its text starts with "QSG"
// ("QSGPlainTexture: Mipmap settings changed ...").
bool isSceneGraphWarning(QtMsgType type, const QString &text);

// While it lives, every warning of a view fails the test function that runs when it is printed; one
// printed outside a test function (between them, or as the windows go) fails the program when the guard
// goes. The window harness holds one; a test program that makes its own QML engine or window holds one
// made once the test run has begun (in initTestCase or later): QtTest installs its own message handler
// as the run begins, and that one passes nothing on to a handler installed before it.
class ViewWarningGuard
{
public:
    ViewWarningGuard();
    ~ViewWarningGuard();
    ViewWarningGuard(const ViewWarningGuard &) = delete;
    ViewWarningGuard &operator=(const ViewWarningGuard &) = delete;

private:
    QtMessageHandler previous = nullptr;
};

class RootWindow;

// A browser's category list (the view's "categoryList", rows "categoryRow<N>") driven by the keys:
// `presses` presses of Down, then a held Down (its press and `repeats` repeats). The selection
// (`selected()`) must have moved presses + 1 steps from `from`, and the selected row lie inside the list
// right after the burst and once the list's scroll has settled. An empty text, or what went wrong.
QString pressThenHoldDown(RootWindow &harness, int from, int presses, int repeats, const std::function<int()> &selected);

// Down in a browser's search field while no card is shown under it: the field keeps the focus and its
// cursor, and the typed text goes on into it. An empty text, or what went wrong.
QString downKeepsTheField(RootWindow &harness, QQuickItem *field, const QString &typed);

// Keeps an image as <QORVEX_SCREENSHOT_DIR>/<name>.png when that variable names a folder; returns the image.
QImage keepScreenshot(const QImage &image, const QString &name);
// Grabs the window and keeps the image as above.
QImage grabAndKeep(QQuickWindow *window, const QString &name);

// The bounding box of the light pixels (each channel above 200: white text and icons) of the image
// inside area; empty when there are none.
QRect lightInk(const QImage &image, const QRect &area);
// Which way the light arrow drawn inside area points: 1 to the right, -1 to the left, 0 when its two
// ends are alike. The head is the end of the ink that spreads tallest.
int arrowDirection(const QImage &image, const QRect &area);

// The window harness of the view tests: the application's own root window (Main.qml with its page stack,
// overlay layer and snackbar layer, the bundled fonts, the Qorvex singletons), shown at a size and in a
// language, with its animations driven by the test AnimationClock (instant unless a test asks for real
// time or holds them), and every warning of a view failing the test (ViewWarningGuard). One per test
// program; make it after the application object.
class RootWindow
{
public:
    RootWindow();
    ~RootWindow();
    RootWindow(const RootWindow &) = delete;
    RootWindow &operator=(const RootWindow &) = delete;

    // Loads the root window and waits until it is exposed and active (it has the keyboard); false (with
    // error()) when it cannot be made or does not render with OpenGL.
    bool start();
    QString error() const { return problem; }

    ApplicationRoot *root() const { return app.get(); }
    NavigationService *navigation() const;
    Scaling *scaling() const;
    QQuickWindow *window() const;

    // Resizes the window and waits until the design scaling follows.
    bool resize(QSize size);
    // Switches the interface language (the root window mirrors itself for Arabic).
    void setLanguage(const QString &code);
    // Instant animations (the default) or animations at the pace of the wall clock.
    void setInstantAnimations(bool instant);
    // Animations held still: they move only when the test steps them, a frame of 16 ms at a time, so
    // that a check part way into one sees the moment it names, however slowly frames are drawn. Back to
    // instant with setInstantAnimations(true).
    void holdAnimations();
    // Moves held animations on by `ms`.
    void stepAnimations(int ms) const;
    // Steps held animations until the condition holds, for at most `boundMs` of animation time; whether
    // it holds.
    bool stepAnimationsUntil(const std::function<bool()> &condition, int boundMs) const;

    // Makes the page the only one in the history, without a transition, and waits until its view is
    // there and its entrance animations have ended (instantly, unless animations run in real time).
    bool show(Page *page);
    // Pushes the page over the current one (no transition) and waits as show() does.
    bool push(Page *page);
    // Waits until the page's view is there and its entrance animations have ended, as show() does, for a
    // page the application pushed or uncovered itself (the page stack takes no clicks during a change).
    bool waitForView(Page *page);
    // Lets running animations end (instant) or a few frames pass (real time).
    void settle() const;

    // The view of the current page, and the items in it or anywhere in the window by objectName.
    QQuickItem *view() const;
    QQuickItem *item(const QString &objectName, bool visibleOnly = false) const;
    QQuickItem *windowItem(const QString &objectName, bool visibleOnly = false) const;
    // The host of the topmost overlay that is still open (a closed one may still be fading out above it).
    QQuickItem *openOverlayHost() const;

    // The window as an RGB32 image, kept as <name>.png when QORVEX_SCREENSHOT_DIR names a folder.
    QImage grab(const QString &name) const;

private:
    ViewWarningGuard warnings;
    std::unique_ptr<ApplicationRoot> app;
    AnimationClock &clock;
    QString problem;
};

} // namespace qorvex::test
