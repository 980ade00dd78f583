/*
 * Drives NavigationService without any views and checks its page history, overlays, snackbars,
 * back handling and teardown. Small page classes stand in for screens: one has a settable kind and
 * counts refused back actions, the other calls the service from its destructor. Back actions work
 * from the top down, first a showing snackbar, then the top overlay, then the page, and at the
 * root the window's back action asks before quitting. Overlays report their result through a
 * signal, a stored value or an awaited coroutine, and the tests check that each closes only once.
 */
#include "platform/HostWindow.h"
#include "platform/NavigationService.h"

#include <QCoroTask>
#include <QPointer>
#include <QtTest>

#include <memory>

using namespace qorvex;

namespace {

// The kind is chosen by each test because the history rules compare pages by pageKind(). The view
// source stays empty, so no QML is loaded for these pages.
class KindPage : public Page
{
    Q_OBJECT
public:
    // Members and parameters share their names. In the initializer list the name outside the
    // parentheses is the member and the one inside is the parameter.
    explicit KindPage(QString kind, bool allowBack = true)
        : kind(std::move(kind))
        , allowBack(allowBack)
    {
    }
    QString pageKind() const override { return kind; }
    QUrl viewSource() const override { return {}; }
    // When this is false, handleWindowBack() leaves the page where it is and calls
    // onBackRefused(), which the counter makes visible.
    bool allowsWindowBack() const override { return allowBack; }
    void onBackRefused() override { ++refusals; }

    QString kind;
    bool allowBack;
    int refusals = 0;
};

// A page whose destructor works with the service, as a screen that closes its dialog and ends its
// players there does: it notes what it found, closes its dialog, shows a notice, pushes a page and opens
// an overlay.
class UsingPage : public KindPage
{
    Q_OBJECT
public:
    // The log is borrowed, not owned. It is written to from the destructor, so it has to outlive
    // the page and therefore the service that holds it.
    UsingPage(QString kind, QStringList *log)
        : KindPage(std::move(kind))
        , log(log)
    {
    }
    // The body runs before the KindPage part is destroyed, so pageKind() still returns this page's
    // kind here.
    ~UsingPage() override
    {
        NavigationService *nav = navigation();
        if (!nav) {
            log->append(pageKind() + QStringLiteral(" without a service"));
            return;
        }
        // The page being destroyed is expected to have left the history already: this is the page
        // beneath it, or null when it was the last one.
        Page *current = nav->currentPage();
        log->append(pageKind() + QStringLiteral(" goes over ") + (current ? current->pageKind() : QStringLiteral("nothing")));
        // The pointer clears itself when the overlay is deleted, so an overlay that went first is
        // not touched again.
        if (dialog)
            nav->closeOverlay(dialog);
        nav->showSnackbar({QStringLiteral("Bye"), pageKind()});
        // During teardown push() must return false. The refusal is logged so that the test can see
        // it from outside.
        if (!nav->push(new KindPage(QStringLiteral("Late"))))
            log->append(QStringLiteral("late push refused"));
        auto *late = new Overlay(QUrl());
        nav->openOverlay(late);
        // The overlay is read right after openOverlay(), so even one that is turned away must not
        // be deleted inside that call. It has to be closed and not counted as open.
        if (late->isClosed() && nav->overlayCount() == 0)
            log->append(QStringLiteral("late overlay closed"));
    }

    // Set by the test after construction; null means the page has no dialog to close.
    QPointer<Overlay> dialog;
    QStringList *log;
};

// Lists the history from the oldest page to the current one. A page that is already destroyed
// shows as "<gone>", so it fails the comparison and does not crash the test.
QStringList kinds(const NavigationService &nav)
{
    QStringList out;
    for (Page *p : nav.pages())
        out.append(p ? p->pageKind() : QStringLiteral("<gone>"));
    return out;
}

} // namespace

// Each test function builds its own service, so history, overlays and snackbars do not carry over.
// The quit handler of HostWindow is static and does, which is why the tests that set it clear it
// at their end.
class TstNavigation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each step: "push:A", "push!:A" (duplicates allowed), "replace:A", "clear:A", "pop", "back".
    void historyRules_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("push two kinds") << QStringList{"push:A", "push:B"} << QStringList{"A", "B"};
        QTest::newRow("duplicate push ignored") << QStringList{"push:A", "push:A"} << QStringList{"A"};
        QTest::newRow("duplicate push allowed") << QStringList{"push:A", "push!:A"} << QStringList{"A", "A"};
        // Only the current page is compared. An A further down does not stop a new A on top, so
        // the history becomes A, B, A.
        QTest::newRow("same kind lower in history is pushed") << QStringList{"push:A", "push:B", "push:A"}
                                                              << QStringList{"A", "B", "A"};
        QTest::newRow("replace top") << QStringList{"push:A", "push:B", "replace:C"} << QStringList{"A", "C"};
        QTest::newRow("replace on empty history pushes") << QStringList{"replace:A"} << QStringList{"A"};
        QTest::newRow("clear and push") << QStringList{"push:A", "push:B", "clear:C"} << QStringList{"C"};
        QTest::newRow("pop") << QStringList{"push:A", "push:B", "pop"} << QStringList{"A"};
        // The first page stays however often pop() is called; the service does not go back to an
        // empty history.
        QTest::newRow("pop never empties") << QStringList{"push:A", "pop", "pop"} << QStringList{"A"};
        QTest::newRow("back closes the top page") << QStringList{"push:A", "push:B", "back"} << QStringList{"A"};
        QTest::newRow("back at root keeps it") << QStringList{"push:A", "back"} << QStringList{"A"};
    }

    void historyRules()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);
        NavigationService nav;
        for (const QString &step : steps) {
            // "push!:A" splits into the operation "push!" and the kind "A". A step without a
            // colon, such as "pop", leaves the kind empty.
            const QString op = step.section(QLatin1Char(':'), 0, 0);
            const QString kind = step.section(QLatin1Char(':'), 1);
            // A plain push uses the default options. The "push!" branch sets the third option to
            // true, which lets the same kind be pushed onto itself.
            if (op == QStringLiteral("push"))
                nav.push(new KindPage(kind));
            else if (op == QStringLiteral("push!"))
                nav.push(new KindPage(kind), {Transition::Default, 300, true});
            else if (op == QStringLiteral("replace"))
                nav.replace(new KindPage(kind));
            else if (op == QStringLiteral("clear"))
                nav.clearAndPush(new KindPage(kind));
            else if (op == QStringLiteral("pop"))
                nav.pop();
            else if (op == QStringLiteral("back"))
                nav.goBack();
        }
        QCOMPARE(kinds(nav), expected);
        QCOMPARE(nav.depth(), expected.size());
    }

    void transitionsAndPageLifetime()
    {
        NavigationService nav;
        // In these signals argument 1 is the transition and argument 2 its length in milliseconds;
        // the checks below read them by index.
        QSignalSpy pushed(&nav, &NavigationService::pagePushed);
        QSignalSpy cleared(&nav, &NavigationService::historyCleared);
        QSignalSpy popped(&nav, &NavigationService::pagePopped);
        QVERIFY(nav.push(new KindPage(QStringLiteral("A")), {Transition::None}));
        QVERIFY(nav.push(new KindPage(QStringLiteral("B"))));
        // A guarded pointer, because the test later watches this page being deleted by the
        // service.
        QPointer<Page> b = nav.currentPage();
        QCOMPARE(b->navigation(), &nav);
        // The refused duplicate returns false and emits nothing, so the spy stays at two entries.
        QVERIFY(!nav.push(new KindPage(QStringLiteral("B"))));
        QCOMPARE(pushed.size(), 2);
        // Transition::None also brings the length down to 0, although no length was given.
        QCOMPARE(pushed.at(0).at(1).toInt(), int(NavigationService::NoTransition));
        QCOMPARE(pushed.at(0).at(2).toInt(), 0);
        // The page pushed without options shows the default: a fade of 300 ms.
        QCOMPARE(pushed.at(1).at(1).toInt(), int(NavigationService::FadeTransition));
        QCOMPARE(pushed.at(1).at(2).toInt(), 300);

        nav.clearAndPush(new KindPage(QStringLiteral("C")), {Transition::Fade, 800});
        QCOMPARE(cleared.size(), 1);
        QCOMPARE(cleared.at(0).at(2).toInt(), 800);
        // The replaced pages stay alive while their views fade out, then go.
        QVERIFY(b);
        // The limit of 2000 ms leaves room for the 800 ms fade after which the old pages are
        // deleted.
        QTRY_VERIFY_WITH_TIMEOUT(!b, 2000);

        nav.push(new KindPage(QStringLiteral("D")), {Transition::Fade, 120});
        QVERIFY(nav.pop());
        QCOMPARE(popped.size(), 1);
        // pop() takes no options here. The 120 ms are those D was pushed with, so a page leaves at
        // the pace it came.
        QCOMPARE(popped.at(0).at(1).toInt(), 120);
    }

    void snackbarsShowOneAtATimeInOrder()
    {
        NavigationService nav;
        SnackbarQueue *q = nav.snackbars();
        QStringList shown;
        connect(q, &SnackbarQueue::currentChanged, this, [&] {
            // The signal may also come when nothing is showing any more; such a change has no
            // title to note.
            if (q->showing())
                shown.append(q->title());
        });
        // The first two last 60 ms each, so the queue moves on by itself while the test waits.
        nav.showSnackbar({QStringLiteral("one"), QStringLiteral("m1"), SnackbarRequest::errorColor(), 60, false});
        nav.showSnackbar({QStringLiteral("two"), QStringLiteral("m2"), SnackbarRequest::successColor(), 60, true});
        nav.showSnackbar(SnackbarRequest::error(QStringLiteral("three"), QStringLiteral("m3")));
        // The first snackbar shows at once, before the event loop runs. The pending count leaves
        // it out: three requested, one showing, two waiting.
        QVERIFY(q->showing());
        QCOMPARE(q->title(), QStringLiteral("one"));
        QCOMPARE(q->pendingCount(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(q->title(), QStringLiteral("two"), 1000);
        QVERIFY(q->atBottom());
        QCOMPARE(q->color(), SnackbarRequest::successColor());
        QTRY_COMPARE_WITH_TIMEOUT(q->title(), QStringLiteral("three"), 1000);
        // The third has the default length of 3000 ms, so it is still showing while these checks
        // run, and closeCurrent() ends it without the wait.
        QCOMPARE(q->currentRequest().durationMs, 3000);
        QVERIFY(!q->atBottom());
        QCOMPARE(q->color(), SnackbarRequest::errorColor());
        q->closeCurrent();
        QVERIFY(!q->showing());
        QCOMPARE(shown, (QStringList{"one", "two", "three"}));
    }

    void backClosesAShowingSnackbarFirst()
    {
        NavigationService nav;
        nav.push(new KindPage(QStringLiteral("A")));
        nav.push(new KindPage(QStringLiteral("B")));
        nav.showSnackbar(SnackbarRequest::error(QStringLiteral("t"), QStringLiteral("m")));
        nav.showSnackbar(SnackbarRequest::error(QStringLiteral("t2"), QStringLiteral("m2")));
        // Each back action uses up one thing: the first closes "t" and brings up "t2", the second
        // closes "t2", and only the third removes page B. The depth goes 2, 2, 1.
        nav.goBack();
        QCOMPARE(nav.depth(), 2);
        QCOMPARE(nav.snackbars()->title(), QStringLiteral("t2"));
        nav.goBack();
        QCOMPARE(nav.depth(), 2);
        QVERIFY(!nav.snackbars()->showing());
        nav.goBack();
        QCOMPARE(nav.depth(), 1);
    }

    void backClosesTheTopDialogBeforeThePage()
    {
        NavigationService nav;
        nav.push(new KindPage(QStringLiteral("A")));
        nav.push(new KindPage(QStringLiteral("B")));
        auto *dialog = new ConfirmDialog(QStringLiteral("q"), QStringLiteral("m"), QStringLiteral("No"), QStringLiteral("Yes"));
        // The spy is attached before the dialog is opened, so no earlier signal could be missed.
        QSignalSpy finished(dialog, &Overlay::finished);
        nav.openOverlay(dialog);
        QCOMPARE(nav.overlayCount(), 1);
        nav.goBack();
        QCOMPARE(nav.overlayCount(), 0);
        QCOMPARE(finished.size(), 1);
        // The same back action must not go on to the page after closing the dialog.
        QCOMPARE(nav.depth(), 2);
    }

    void windowBackCanBeRefusedAndAtTheRootAsksToExit()
    {
        NavigationService nav;
        int quits = 0;
        // The handler refers to a local counter, so it has to be cleared before this function
        // returns.
        HostWindow::setQuitHandler([&quits] { ++quits; });
        nav.push(new KindPage(QStringLiteral("Root")));
        auto *asking = new KindPage(QStringLiteral("Asking"), false);
        nav.push(asking);
        nav.handleWindowBack();
        QCOMPARE(nav.depth(), 2);
        QCOMPARE(asking->refusals, 1);
        // A page that refuses is only told so. No exit question appears, as there is still a page
        // beneath it.
        QCOMPARE(nav.overlayCount(), 0);

        // A dialog that is not dismissible stays; a dismissible one closes.
        auto *locked = new Overlay(QUrl(), Overlay::Kind::Dialog, false);
        nav.openOverlay(locked);
        nav.handleWindowBack();
        QCOMPARE(nav.overlayCount(), 1);
        // Not being dismissible blocks the back action, not the code that owns the dialog: close()
        // still works and stores the result.
        locked->close(true);
        QCOMPARE(nav.overlayCount(), 0);
        // The result is read after closing, so an overlay must not be deleted inside close().
        QCOMPARE(locked->result(), QVariant(true));

        nav.clearAndPush(new KindPage(QStringLiteral("Root")));
        nav.handleWindowBack();
        // The service opens the exit question itself, so the test has to fetch it as the top
        // overlay. The cast gives null, and the check fails, if anything else is there.
        auto *question = qobject_cast<ConfirmDialog *>(nav.topOverlay());
        QVERIFY(question);
        QCOMPARE(question->title(), QStringLiteral("Exit app?"));
        // Asking alone does not quit.
        QCOMPARE(quits, 0);
        HostWindow::setQuitHandler({});
    }

    // With nothing to go back to, the window's back action asks "Exit app?": "Yes" quits through the
    // host's quit hook; "No", dismissing it or the back action again stays on the page.
    void backAtTheRootAsksBeforeQuitting_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("quits");
        QTest::newRow("Yes") << "yes" << 1;
        QTest::newRow("No") << "no" << 0;
        QTest::newRow("backdrop") << "dismiss" << 0;
        QTest::newRow("back again") << "back" << 0;
    }

    void backAtTheRootAsksBeforeQuitting()
    {
        QFETCH(QString, answer);
        QFETCH(int, quits);
        int quitCalls = 0;
        HostWindow::setQuitHandler([&quitCalls] { ++quitCalls; });
        NavigationService nav;
        nav.push(new KindPage(QStringLiteral("Root")));
        // With one page left there is nothing to go back to, so the page stays and the question
        // opens over it.
        nav.handleWindowBack();
        QCOMPARE(nav.depth(), 1);
        QCOMPARE(nav.overlayCount(), 1);
        auto *question = qobject_cast<ConfirmDialog *>(nav.topOverlay());
        QVERIFY(question);
        QCOMPARE(question->title(), QStringLiteral("Exit app?"));
        QCOMPARE(question->message(), QStringLiteral("Do you want to exit the application?"));
        QCOMPARE(question->cancelText(), QStringLiteral("No"));
        QCOMPARE(question->confirmText(), QStringLiteral("Yes"));
        QCOMPARE(quitCalls, 0);

        if (answer == QLatin1String("yes"))
            question->close(true);
        else if (answer == QLatin1String("no"))
            question->close(false);
        else if (answer == QLatin1String("dismiss"))
            question->dismiss();
        else
            nav.handleWindowBack();
        // The question is gone at once, whatever the answer, even though quitting follows later.
        QCOMPARE(nav.overlayCount(), 0);
        // The answer is taken up on the next turn of the event loop.
        QTRY_COMPARE_WITH_TIMEOUT(quitCalls, quits, 1000);
        // For the rows that expect no quit, the comparison above passes at its first look. Running
        // the pending events and comparing again catches a quit that comes late, or a second one
        // after "Yes".
        QCoreApplication::processEvents();
        QCOMPARE(quitCalls, quits);
        QCOMPARE(nav.depth(), 1);
        HostWindow::setQuitHandler({});
    }

    // An overlay closes itself and nothing else, once: not a showing snackbar, not another overlay,
    // not the page beneath when it is asked a second time.
    void anOverlayClosesByItsOwnIdentity_data()
    {
        QTest::addColumn<bool>("snackbar");
        QTest::addColumn<int>("overlays");
        // The closer is an index into the overlays in the order they were opened, so 0 is the
        // lowest. The last column says how often close() is called on it.
        QTest::addColumn<int>("closer");
        QTest::addColumn<int>("times");
        QTest::newRow("alone") << false << 1 << 0 << 1;
        QTest::newRow("while a snackbar shows") << true << 1 << 0 << 1;
        QTest::newRow("asked twice") << false << 1 << 0 << 2;
        QTest::newRow("asked twice while a snackbar shows") << true << 1 << 0 << 2;
        QTest::newRow("the lower of two") << false << 2 << 0 << 1;
        QTest::newRow("the upper of two, twice") << true << 2 << 1 << 2;
    }

    void anOverlayClosesByItsOwnIdentity()
    {
        QFETCH(bool, snackbar);
        QFETCH(int, overlays);
        QFETCH(int, closer);
        QFETCH(int, times);
        NavigationService nav;
        nav.push(new KindPage(QStringLiteral("A")));
        nav.push(new KindPage(QStringLiteral("B")));
        QList<QPointer<Overlay>> opened;
        for (int i = 0; i < overlays; ++i) {
            // Kinds alternate: index 0 is a dialog and index 1 a bottom sheet, so the rows with
            // two overlays mix both.
            opened.append(new Overlay(QUrl(), i % 2 ? Overlay::Kind::BottomSheet : Overlay::Kind::Dialog));
            nav.openOverlay(opened.last());
        }
        if (snackbar)
            nav.showSnackbar(SnackbarRequest::error(QStringLiteral("t"), QStringLiteral("m")));
        Overlay *closing = opened.at(closer);
        QSignalSpy finished(closing, &Overlay::finished);
        QSignalSpy closedSignals(&nav, &NavigationService::overlayClosed);
        // Each call passes a different answer. After two calls the result must still be "answer
        // 0", which shows that the second was ignored and did not overwrite the first.
        for (int i = 0; i < times; ++i)
            closing->close(QStringLiteral("answer %1").arg(i));

        QVERIFY(closing->isClosed());
        QCOMPARE(finished.size(), 1);
        QCOMPARE(closing->result(), QVariant(QStringLiteral("answer 0")));
        QCOMPARE(closedSignals.size(), 1);
        QCOMPARE(closedSignals.at(0).at(0).value<Overlay *>(), closing);
        // The snackbar is left as it was. Only a back action closes it first; close() on an
        // overlay does not.
        QCOMPARE(nav.snackbars()->showing(), snackbar);
        QCOMPARE(nav.overlayCount(), overlays - 1);
        // Compares every overlay, so a row in which the wrong one of two closed fails here.
        for (int i = 0; i < overlays; ++i)
            QCOMPARE(opened.at(i)->isClosed(), i == closer);
        QCOMPARE(kinds(nav), (QStringList{"A", "B"}));
    }

    // A click on the backdrop closes a dismissible overlay without a result and leaves another one.
    void dismissingFollowsTheOverlaysOwnRule()
    {
        NavigationService nav;
        nav.push(new KindPage(QStringLiteral("A")));
        auto *locked = new Overlay(QUrl(), Overlay::Kind::Dialog, false);
        auto *open = new Overlay(QUrl(), Overlay::Kind::BottomSheet, true);
        nav.openOverlay(locked);
        nav.openOverlay(open);
        // The locked overlay lies under the other one. Dismissing it changes nothing, and it does
        // not pass the request on to the overlay above.
        locked->dismiss();
        QVERIFY(!locked->isClosed());
        open->dismiss();
        QVERIFY(open->isClosed());
        // An invalid QVariant means that no answer was given, which a waiter can tell apart from
        // an answer of false.
        QVERIFY(!open->result().isValid());
        QCOMPARE(nav.topOverlay(), locked);
    }

    // A bottom sheet let go after a drag closes, without a result, when pulled past half its height or
    // flung down; otherwise it stays, and a dialog or a sheet that cannot be dismissed always stays.
    void aDraggedSheetClosesPastHalfOrByAFling_data()
    {
        QTest::addColumn<Overlay::Kind>("kind");
        QTest::addColumn<bool>("dismissible");
        QTest::addColumn<qreal>("pulled");
        QTest::addColumn<qreal>("speed");
        QTest::addColumn<bool>("closes");
        const auto sheet = Overlay::Kind::BottomSheet;
        // The test uses a sheet 200 high, so half is 100: a pull of 99 stays and 100 closes.
        QTest::newRow("slow, short of half") << sheet << true << 99.0 << 100.0 << false;
        QTest::newRow("slow, at half") << sheet << true << 100.0 << 100.0 << true;
        // Past half the speed no longer matters, even when the finger was moving back up.
        QTest::newRow("slow, past half, moving up") << sheet << true << 150.0 << -900.0 << true;
        // A fling starts at 700: 699 stays and 700 closes, with a pull of only 20.
        QTest::newRow("short, just under a fling") << sheet << true << 20.0 << 699.0 << false;
        QTest::newRow("short, flung down") << sheet << true << 20.0 << 700.0 << true;
        // Speed alone is not enough; the sheet must have been pulled down at least a little.
        QTest::newRow("not pulled, flung") << sheet << true << 0.0 << 2000.0 << false;
        QTest::newRow("not dismissible") << sheet << false << 180.0 << 2000.0 << false;
        QTest::newRow("a dialog") << Overlay::Kind::Dialog << true << 180.0 << 2000.0 << false;
    }
    void aDraggedSheetClosesPastHalfOrByAFling()
    {
        QFETCH(Overlay::Kind, kind);
        QFETCH(bool, dismissible);
        QFETCH(qreal, pulled);
        QFETCH(qreal, speed);
        QFETCH(bool, closes);
        NavigationService nav;
        nav.push(new KindPage(QStringLiteral("A")));
        auto *overlay = new Overlay(QUrl(), kind, dismissible);
        nav.openOverlay(overlay);
        // The return value says whether this call closed the overlay, so it must agree with
        // isClosed().
        QCOMPARE(overlay->releaseDrag(pulled, 200, speed), closes);
        QCOMPARE(overlay->isClosed(), closes);
        QCOMPARE(nav.overlayCount(), closes ? 0 : 1);
        QVERIFY(!overlay->result().isValid());
        if (closes)
            QVERIFY(!overlay->releaseDrag(200, 200, 2000)); // closed once only
    }

    void showOverlayCompletesWithTheResult()
    {
        NavigationService nav;
        nav.push(new KindPage(QStringLiteral("A")));
        auto *sheet = new Overlay(QUrl(), Overlay::Kind::BottomSheet);
        QVERIFY(sheet->isBottomSheet());
        QVariant result;
        bool done = false;
        // The lambda captures nothing and takes pointers as parameters. Parameters are kept in the
        // coroutine's own frame, while captures would be lost with the temporary lambda at the end
        // of this statement, before the coroutine resumes.
        auto task = [](NavigationService *nav, Overlay *o, QVariant *out, bool *flag) -> QCoro::Task<> {
            *out = co_await nav->showOverlay(o);
            *flag = true;
        }(&nav, sheet, &result, &done);
        // The coroutine has started and now waits inside showOverlay(); nothing has closed the
        // sheet yet.
        QVERIFY(!done);
        // With the sheet as context the timer does not fire if the sheet is deleted first.
        QTimer::singleShot(10, sheet, [sheet] { sheet->close(QStringLiteral("audio-2")); });
        QTRY_VERIFY_WITH_TIMEOUT(done, 1000);
        QCOMPARE(result, QVariant(QStringLiteral("audio-2")));
    }

    // The service outlives what it holds: the open overlays close without a result and their waiters
    // hear of it; then the pages go, the top one first, each with the whole service there for its
    // destructor; nothing pushed or opened meanwhile is shown, and nothing is left.
    void theServiceOutlivesWhatItHolds()
    {
        QStringList log;
        // Starts with a valid value, so finding it invalid at the end proves that the waiter
        // received an empty result and wrote it.
        QVariant answer = QStringLiteral("unanswered");
        bool answered = false;
        QPointer<Overlay> question, own;
        QList<QPointer<QObject>> held;
        // Held by pointer so that the test can destroy the service in the middle and look at what
        // is left.
        auto nav = std::make_unique<NavigationService>();
        nav->push(new UsingPage(QStringLiteral("A"), &log));
        auto *top = new UsingPage(QStringLiteral("B"), &log);
        nav->push(top);
        own = new Overlay(QUrl());
        // Page B closes this overlay in its destructor. By then the service has already closed it,
        // so a second request must do no harm.
        top->dialog = own;
        nav->openOverlay(own);
        question = new ConfirmDialog(QStringLiteral("Exit app?"), QString(), QStringLiteral("No"), QStringLiteral("Yes"));
        auto waiting = [](NavigationService *nav, Overlay *o, QVariant *out, bool *flag) -> QCoro::Task<> {
            *out = co_await nav->showOverlay(o);
            *flag = true;
        }(nav.get(), question, &answer, &answered);
        QCOMPARE(nav->overlayCount(), 2);
        // Collects whatever the service has as children at this point, so the final check covers
        // more than the pages and overlays named here.
        for (QObject *child : nav->children())
            held.append(child);
        nav.reset();

        // No event loop runs after reset(), so the waiter must have been resumed while the service
        // was being destroyed.
        QVERIFY(answered);
        QVERIFY(!answer.isValid());
        // B goes first and already finds A as the current page; A then finds none. Both had their
        // service, or the log would say "without a service", and both had their late push and late
        // overlay turned away.
        QCOMPARE(log, (QStringList{QStringLiteral("B goes over A"), QStringLiteral("late push refused"),
                                   QStringLiteral("late overlay closed"), QStringLiteral("A goes over nothing"),
                                   QStringLiteral("late push refused"), QStringLiteral("late overlay closed")}));
        QVERIFY(!question && !own);
        // Checked without running events, so deletion must be complete when the destructor returns
        // and not be left to a later turn.
        for (const QPointer<QObject> &child : held)
            QVERIFY(!child);
    }
};

// The pages have no views, so an application object without a GUI is enough for the timers and
// queued events. The moc output has to be included here because the Q_OBJECT classes are declared
// in this .cpp file.
QTEST_GUILESS_MAIN(TstNavigation)
#include "tst_navigation.moc"
