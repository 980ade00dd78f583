#pragma once

#include "platform/Overlay.h"
#include "platform/Page.h"
#include "platform/SnackbarQueue.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

namespace qorvex {

// Default and Fade are the application's fade; Toolkit is the page stack's own transition (its slide,
// at its own pace: durationMs is not used).
enum class Transition { Default, None, Fade, Toolkit };

struct NavOptions
{
    Transition transition = Transition::Default;
    int durationMs = 300;
    // A push of the page kind already on top is ignored unless this is set.
    bool allowDuplicate = false;
};

// The navigation service, usable without any view: the page history, the dialog and bottom-sheet layer
// and the snackbar queue. The root QML window follows its signals (a StackView, an overlay layer and a
// snackbar layer). Pages and overlays given to it become its children and are deleted when they leave.
// It outlives them: its destructor closes the open overlays (without a result, as when dismissed), then
// deletes the pages, the top one first, and the overlays, while the whole service is still there for
// their destructors; what is pushed or opened meanwhile is never shown and goes with them.
class NavigationService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int depth READ depth NOTIFY historyChanged)
    Q_PROPERTY(qorvex::Page *currentPage READ currentPage NOTIFY historyChanged)
    Q_PROPERTY(qorvex::SnackbarQueue *snackbars READ snackbars CONSTANT)
    Q_PROPERTY(int overlayCount READ overlayCount NOTIFY overlaysChanged)

public:
    enum TransitionKind { NoTransition = 0, FadeTransition = 1, ToolkitTransition = 2 };
    Q_ENUM(TransitionKind)
    // How long the page stack's own transition runs.
    static constexpr int kToolkitTransitionMs = 400;

    explicit NavigationService(QObject *parent = nullptr);
    ~NavigationService() override;

    // Returns false (and deletes the page) when the duplicate rule ignores the push.
    bool push(Page *page, NavOptions options = {});
    void replace(Page *page, NavOptions options = {});
    void clearAndPush(Page *page, NavOptions options = {});
    // Closes the topmost page when another page lies below it.
    Q_INVOKABLE bool pop();

    // The shared back action: a showing snackbar is closed first (and only it); otherwise the topmost
    // dialog or page is closed, provided another page lies below it.
    Q_INVOKABLE void goBack();
    // The window's own back action (Escape, the system back key): as goBack, except that a page may
    // refuse it (it is then asked through Page::onBackRefused), that an overlay that is not dismissible
    // stays, and that with nothing to go back to it asks "Exit app?" (askToExitApp).
    Q_INVOKABLE void handleWindowBack();

    void openOverlay(Overlay *overlay);
    // Closes that overlay (and only it), once; the view is told through overlayClosed.
    void closeOverlay(Overlay *overlay, const QVariant &result = {});
    // Opens the overlay and completes with its result when it closes.
    QCoro::Task<QVariant> showOverlay(Overlay *overlay);
    Q_INVOKABLE void dismissTopOverlay();

    void showSnackbar(const SnackbarRequest &request);

    // Tells whether a page's view is still there (the root window sets it): on screen, or let go of by
    // the page stack but not yet deleted. A page that left is deleted only once its view has gone too, so
    // no view ever outlives its page.
    void setViewShowing(std::function<bool(const Page *)> showing) { viewShowing = std::move(showing); }

    int depth() const { return int(history.size()); }
    Page *currentPage() const;
    Page *pageAt(int index) const;
    QList<Page *> pages() const;
    SnackbarQueue *snackbars() { return &snackbarQueue; }
    int overlayCount() const { return int(overlays.size()); }
    Overlay *topOverlay() const;

Q_SIGNALS:
    void pagePushed(qorvex::Page *page, int transition, int durationMs);
    void pageReplaced(qorvex::Page *page, int transition, int durationMs);
    void historyCleared(qorvex::Page *page, int transition, int durationMs);
    void pagePopped(int transition, int durationMs);
    void historyChanged();
    void overlayOpened(qorvex::Overlay *overlay);
    void overlayClosed(qorvex::Overlay *overlay);
    void overlaysChanged();

private:
    struct Entry
    {
        QPointer<Page> page;
        Transition transition;
        int durationMs;
    };

    static int transitionKind(Transition t);
    static int durationOf(const NavOptions &options);
    bool refusedWhileTearingDown(Page *page);
    void adopt(Page *page);
    void release(Page *page, int afterMs);
    void deleteWhenViewGone(QPointer<Page> page, int afterMs, int waitedMs);

    QList<Entry> history;
    QList<QPointer<Overlay>> overlays;
    std::function<bool(const Page *)> viewShowing;
    SnackbarQueue snackbarQueue;
    bool tearingDown = false;
};

} // namespace qorvex
