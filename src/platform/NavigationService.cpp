#include "platform/NavigationService.h"

#include "platform/ExitQuestion.h"

#include <QCoroSignal>

#include <QCoreApplication>
#include <QTimer>

namespace qorvex {

NavigationService::NavigationService(QObject *parent)
    : QObject(parent)
    , snackbarQueue(this)
{
}

NavigationService::~NavigationService()
{
    // What the service holds goes here, while all of it is still there for their destructors (a page
    // closes its overlays, disposes of its players, asks for the current page); from now on nothing new
    // is shown.
    tearingDown = true;
    // The open overlays close without a result, the top one first, as when they are dismissed; what
    // awaits one hears of it now (those waiters are queued on the overlay), while the page that asked is
    // still there.
    const QList<QPointer<Overlay>> open = overlays;
    for (auto it = open.crbegin(); it != open.crend(); ++it) {
        const QPointer<Overlay> overlay = *it;
        closeOverlay(overlay);
        if (overlay)
            QCoreApplication::sendPostedEvents(overlay, QEvent::MetaCall);
    }
    // The pages, the top one first, each out of the history before it goes; then those that left and
    // waited for their views.
    while (!history.isEmpty()) {
        const QPointer<Page> page = history.takeLast().page;
        delete page.data();
    }
    while (Page *page = findChild<Page *>(QString(), Qt::FindDirectChildrenOnly))
        delete page;
    // Last the overlays still fading out, and any a page opened as it went.
    while (Overlay *overlay = findChild<Overlay *>(QString(), Qt::FindDirectChildrenOnly))
        delete overlay;
    overlays.clear();
}

int NavigationService::transitionKind(Transition t)
{
    switch (t) {
    case Transition::None:
        return NoTransition;
    case Transition::Toolkit:
        return ToolkitTransition;
    case Transition::Default:
    case Transition::Fade:
        break;
    }
    return FadeTransition;
}

int NavigationService::durationOf(const NavOptions &options)
{
    switch (options.transition) {
    case Transition::None:
        return 0;
    case Transition::Toolkit:
        return kToolkitTransitionMs;
    case Transition::Default:
    case Transition::Fade:
        break;
    }
    return options.durationMs;
}

bool NavigationService::refusedWhileTearingDown(Page *page)
{
    if (!tearingDown)
        return false;
    // It goes with the service's other pages, never shown.
    page->setParent(this);
    return true;
}

void NavigationService::adopt(Page *page)
{
    page->setParent(this);
    page->nav = this;
}

void NavigationService::release(Page *page, int afterMs)
{
    if (!page)
        return;
    Q_EMIT page->leaving();
    // Keep the object alive while its view animates out, and for as long as the view is still there.
    deleteWhenViewGone(QPointer<Page>(page), qMax(0, afterMs) + 50, 0);
}

void NavigationService::deleteWhenViewGone(QPointer<Page> page, int afterMs, int waitedMs)
{
    QTimer::singleShot(afterMs, this, [this, page, afterMs, waitedMs] {
        if (!page)
            return;
        constexpr int kPollMs = 50;
        constexpr int kMostMs = 10000; // a view that never goes does not keep its page for ever
        const int waited = waitedMs + afterMs;
        if (viewShowing && waited < kMostMs && viewShowing(page)) {
            deleteWhenViewGone(page, kPollMs, waited);
            return;
        }
        page->deleteLater();
    });
}

bool NavigationService::push(Page *page, NavOptions options)
{
    if (!page || refusedWhileTearingDown(page))
        return false;
    Page *top = currentPage();
    if (!options.allowDuplicate && top && top->pageKind() == page->pageKind()) {
        page->deleteLater();
        return false;
    }
    adopt(page);
    const int duration = durationOf(options);
    history.append({page, options.transition, duration});
    page->onAttached();
    Q_EMIT pagePushed(page, transitionKind(options.transition), duration);
    Q_EMIT historyChanged();
    return true;
}

void NavigationService::replace(Page *page, NavOptions options)
{
    if (!page || refusedWhileTearingDown(page))
        return;
    if (history.isEmpty()) {
        push(page, options);
        return;
    }
    adopt(page);
    const int duration = durationOf(options);
    Entry old = history.takeLast();
    history.append({page, options.transition, duration});
    page->onAttached();
    Q_EMIT pageReplaced(page, transitionKind(options.transition), duration);
    Q_EMIT historyChanged();
    release(old.page, duration);
}

void NavigationService::clearAndPush(Page *page, NavOptions options)
{
    if (!page || refusedWhileTearingDown(page))
        return;
    adopt(page);
    const int duration = durationOf(options);
    const QList<Entry> old = history;
    history.clear();
    history.append({page, options.transition, duration});
    page->onAttached();
    Q_EMIT historyCleared(page, transitionKind(options.transition), duration);
    Q_EMIT historyChanged();
    for (const Entry &e : old)
        release(e.page, duration);
}

bool NavigationService::pop()
{
    if (history.size() < 2)
        return false;
    Entry old = history.takeLast();
    Q_EMIT pagePopped(transitionKind(old.transition), old.durationMs);
    Q_EMIT historyChanged();
    release(old.page, old.durationMs);
    if (Page *top = currentPage())
        Q_EMIT top->shownAgain();
    return true;
}

void NavigationService::goBack()
{
    if (snackbarQueue.showing()) {
        snackbarQueue.closeCurrent();
        return;
    }
    if (!overlays.isEmpty()) {
        closeOverlay(topOverlay());
        return;
    }
    pop();
}

void NavigationService::handleWindowBack()
{
    if (snackbarQueue.showing()) {
        snackbarQueue.closeCurrent();
        return;
    }
    if (Overlay *top = topOverlay()) {
        if (top->dismissible())
            closeOverlay(top);
        return;
    }
    Page *page = currentPage();
    if (page && !page->allowsWindowBack()) {
        page->onBackRefused();
        return;
    }
    if (!pop()) {
        auto asked = askToExitApp(this);
        Q_UNUSED(asked);
    }
}

void NavigationService::openOverlay(Overlay *overlay)
{
    if (!overlay)
        return;
    overlay->setParent(this);
    if (tearingDown) {
        // Never shown: it completes at once without a result and goes with the service.
        overlay->markClosed({});
        return;
    }
    overlays.append(overlay);
    Q_EMIT overlayOpened(overlay);
    Q_EMIT overlaysChanged();
}

void NavigationService::closeOverlay(Overlay *overlay, const QVariant &result)
{
    if (!overlay || overlay->isClosed())
        return;
    if (!overlays.removeAll(QPointer<Overlay>(overlay))) {
        // Not shown here: it only completes.
        overlay->markClosed(result);
        return;
    }
    Q_EMIT overlayClosed(overlay);
    Q_EMIT overlaysChanged();
    overlay->markClosed(result);
    QPointer<Overlay> guard(overlay);
    QTimer::singleShot(400, this, [guard] {
        if (guard)
            guard->deleteLater();
    });
}

QCoro::Task<QVariant> NavigationService::showOverlay(Overlay *overlay)
{
    QPointer<Overlay> guard(overlay);
    openOverlay(overlay);
    if (!guard)
        co_return QVariant();
    if (guard->isClosed())
        co_return guard->result();
    const auto result = co_await qCoro(guard.data(), &Overlay::finished);
    co_return result;
}

void NavigationService::dismissTopOverlay()
{
    Overlay *top = topOverlay();
    if (top && top->dismissible())
        closeOverlay(top);
}

void NavigationService::showSnackbar(const SnackbarRequest &request)
{
    snackbarQueue.enqueue(request);
}

Page *NavigationService::currentPage() const
{
    return history.isEmpty() ? nullptr : history.last().page.data();
}

Page *NavigationService::pageAt(int index) const
{
    return index >= 0 && index < history.size() ? history.at(index).page.data() : nullptr;
}

QList<Page *> NavigationService::pages() const
{
    QList<Page *> out;
    for (const Entry &e : history)
        out.append(e.page.data());
    return out;
}

Overlay *NavigationService::topOverlay() const
{
    for (auto it = overlays.crbegin(); it != overlays.crend(); ++it) {
        if (*it)
            return it->data();
    }
    return nullptr;
}

} // namespace qorvex
