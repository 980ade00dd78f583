/*
 * Tests the page that plays a film or live stream: which address it opens, when it falls back to a
 * second one, and how its controls, notices and track sheets behave. A fake player writes each
 * request of the page into a shared Script and takes its position, duration and tracks from there.
 * A test pushes the page onto a fresh navigation stack, waits for the first open, answers it with
 * finish() or emits player signals, then compares Script, page and notice queue. The page reacts
 * through the event loop and real timers, so short waits stand between a step and its check. The
 * timer checks depend on the shortened delays that init() sets.
 */
#include "platform/NavigationService.h"
#include "player/PlaybackEngine.h"
#include "screens/player/WatchMoviePage.h"
#include "platform/SecretMasker.h"
#include "services/ApiService.h"
#include "support/AwaitTask.h"
#include "support/TestSupport.h"

#include <QtTest>

using namespace qorvex;
using namespace qorvex::test;
using namespace std::chrono_literals;

namespace {

// What the page asked of its player; outlives the player, which dies with the page.
struct Script
{
    // The addresses in the order they were opened. Entry n belongs to entry n of slots, because
    // open() appends to both, and finish() relies on that index.
    QStringList opens;
    // Shared ownership lets a test answer an open after the player that started it has ended.
    QList<std::shared_ptr<OpenCompletion::Slot>> slots;
    QList<qint64> seeks;
    QList<double> volumes;
    QStringList audioIds, subtitleIds;
    int toggles = 0;
    bool disposed = false;
    bool answersAfterItsEnd = false; // dispose leaves the opens unanswered (the test answers them later)
    qint64 position = 0;
    qint64 duration = 0;
    // Both lists start with the two pseudo-tracks, automatic and none. A test that needs real
    // tracks appends them before it opens a sheet, and noticeForms() clears the lists to get the
    // empty case.
    QList<MediaTrack> audio{MediaTrack::automatic(), MediaTrack::none()};
    QList<MediaTrack> subs{MediaTrack::automatic(), MediaTrack::none()};
};

// A player whose opens complete only when the test says so.
class ScriptedEngine : public PlaybackEngine
{
public:
    ScriptedEngine(Script *script, QObject *parent) : PlaybackEngine(parent), s(script) {}
    // Within a destructor the call resolves to this class's own dispose(). If the page has
    // disposed the player already, the flag in Script makes this second call do nothing. The
    // Script has to be alive here, since that flag is read from it.
    ~ScriptedEngine() override { dispose(); }

    // Records the address and returns a completion that stays open until a test resolves its slot.
    // The slot before it is resolved as Replaced first, so a page that opens again while an open
    // is running gets an answer to the earlier one. This also happens when the earlier slot was
    // answered before, as with a fallback after a failed open.
    OpenCompletion open(const QString &address, const QVariantMap &) override
    {
        OpenCompletion c;
        if (!s->slots.isEmpty())
            OpenCompletion::resolve(s->slots.last(), {OpenOutcome::Status::Replaced, {}});
        s->opens.append(address);
        s->slots.append(c.state());
        return c;
    }
    void playOrPause() override { ++s->toggles; }
    void setPaused(bool) override {}
    void seek(qint64 ms) override { s->seeks.append(ms); }
    void setVolume(double v) override { s->volumes.append(v); }
    void setAudioTrack(const MediaTrack &t) override { s->audioIds.append(t.id); }
    void setSubtitleTrack(const MediaTrack &t) override { s->subtitleIds.append(t.id); }
    // Runs its body once per Script. The flag is set before the slots are resolved and the signal
    // goes out, so a call that comes back in from either returns at once. Unless the test keeps
    // the answers for later, the opens are resolved as Replaced, which ends the wait of a page
    // that still hangs on one.
    void dispose() override
    {
        if (s->disposed)
            return;
        s->disposed = true;
        if (!s->answersAfterItsEnd) {
            for (const auto &slot : s->slots)
                OpenCompletion::resolve(slot, {OpenOutcome::Status::Replaced, {}});
        }
        Q_EMIT disposed();
    }
    // Position and duration are read from Script at each call, so a test can change them without a
    // signal. The page hears of a change only when the test emits one.
    qint64 positionMs() const override { return s->position; }
    qint64 durationMs() const override { return s->duration; }
    QList<MediaTrack> audioTracks() const override { return s->audio; }
    QList<MediaTrack> subtitleTracks() const override { return s->subs; }
    // Stays true whatever the page asks; a test shows the page a paused player by emitting
    // playingChanged(false).
    bool isPlaying() const override { return true; }
    QString subtitleText() const override { return {}; }

    using PlaybackEngine::bufferingChanged;
    using PlaybackEngine::errorReported;
    using PlaybackEngine::playingChanged;

private:
    Script *s;
};

const QString kHost = QStringLiteral("http://gw.test:8080");

// Builds the expected gateway address apart from the page's own code: the host, /stream/, then the
// whole address in URL-safe Base64 without padding. That alphabet has no slash and no plus sign,
// so the address stays one path segment. For example, the address "a" ends as /stream/YQ, where
// plain Base64 would give YQ==.
QString proxied(const QString &address, const QString &host = kHost)
{
    return host + QStringLiteral("/stream/") +
           QString::fromLatin1(address.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The condition never holds, so the wait uses up its time, during which the page can resume and
// its timers can fire.
void settle(int ms = 30)
{
    waitFor([] { return false; }, ms);
}

// Counts the notice on screen plus those queued behind it. Two reports in a row give 1 showing and
// 1 pending, so 2.
int noticeCount(NavigationService &nav)
{
    return (nav.snackbars()->showing() ? 1 : 0) + nav.snackbars()->pendingCount();
}

} // namespace

class TestWatchMoviePage : public QObject
{
    Q_OBJECT

    std::unique_ptr<NavigationService> nav;
    QByteArray gatewaySetting; // the registered setting, given back after each test
    std::unique_ptr<Script> script;
    // Turns null once the page is destroyed, which lets a test ask after a back whether the page
    // still exists.
    QPointer<WatchMoviePage> page;
    ScriptedEngine *engine = nullptr;

    // Pushes a page with the scripted player, without a transition, and leaves it in page. The
    // first open may come only later from the event loop, so callers wait until script->opens has
    // grown before they touch its slot.
    WatchMoviePage *open(const QString &url, bool flag = false, std::optional<bool> live = std::nullopt,
                         const QString &title = QStringLiteral("Film"), std::optional<QString> episode = std::nullopt)
    {
        Script *s = script.get();
        // The page gets its player from this factory, which also keeps a pointer in engine so that
        // a test can emit the player's signals. The Script goes in as a plain pointer, so it must
        // outlive the player.
        auto *made = new WatchMoviePage(url, title, episode, live, flag, [this, s](QObject *parent) {
            engine = new ScriptedEngine(s, parent);
            return engine;
        });
        page = made;
        nav->push(made, {Transition::None});
        return made;
    }
    // Answers the open with this index and gives the page time to react. A fallback open that
    // follows a failure is therefore recorded on return, and a test can call finish(1, ...) right
    // after finish(0, ...). The index must belong to an open that has happened.
    void finish(int index, OpenOutcome::Status status, const QString &error = {})
    {
        OpenCompletion::resolve(script->slots.at(index), {status, error});
        settle();
    }

private Q_SLOTS:
    void initTestCase() { gatewaySetting = qgetenv("QORVEX_GATEWAY_HOST"); }
    void init()
    {
        // The variable is set before ApiService is reset, so that the gateway host read afterwards
        // is the one of this test. addressRules() repeats the same two steps in the same order for
        // each of its hosts.
        qputenv("QORVEX_GATEWAY_HOST", kHost.toUtf8());
        ApiService::resetForTests();
        // The first value is the delay after which a loaded first open clears the buffering state,
        // the second the time until the controls hide. The waits in the tests are chosen around
        // 250 and 400 ms, so a change here means changing them too.
        WatchMoviePage::setDelays(250ms, 400ms);
        nav = std::make_unique<NavigationService>();
        script = std::make_unique<Script>();
        // Gives the player page something to go back to: the stack is 2 deep with the page on it
        // and 1 deep after it has left.
        nav->push(new PlaceholderPage(QStringLiteral("Below")), {Transition::None});
    }
    void cleanup()
    {
        qputenv("QORVEX_GATEWAY_HOST", gatewaySetting);
        // Goes first among the objects: a player that ends with its page still writes to the
        // Script, which stays until the next init() replaces it.
        nav.reset();
        WatchMoviePage::resetDelays();
    }

    // For each address, first is what the page opens at once and fallback what it would try next.
    // secondAttempt is true in just the rows where the two differ, since opening the same address
    // again would gain nothing.
    void addressRules_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<bool>("secondAttempt");

        const QString direct = QStringLiteral("http://src.test/movie/u/p/7.mp4");
        QTest::newRow("blank") << kHost << QStringLiteral("   ") << false << QString() << QString() << false;
        QTest::newRow("padded direct, no flag") << kHost << QStringLiteral("  ") + direct + QStringLiteral(" \t")
                                                << false << direct << proxied(direct) << true;
        // With the flag set the gateway comes first, so the fallback is the same address and one
        // failure ends the attempt.
        QTest::newRow("direct, flag") << kHost << direct << true << proxied(direct) << proxied(direct) << false;
        // An address already on the gateway is left as it is, with or without the flag; it is not
        // wrapped a second time.
        QTest::newRow("on the host, flag") << kHost << kHost + QStringLiteral("/live/a.ts") << true
                                           << kHost + QStringLiteral("/live/a.ts") << kHost + QStringLiteral("/live/a.ts") << false;
        QTest::newRow("on the host, no flag") << kHost << kHost + QStringLiteral("/live/a.ts") << false
                                              << kHost + QStringLiteral("/live/a.ts") << kHost + QStringLiteral("/live/a.ts") << false;
        // A /stream/ path on another host moves to the current gateway with its path kept, and the
        // query ?x=1 is dropped.
        QTest::newRow("stream segment elsewhere") << kHost << QStringLiteral("http://old.test/stream/abc/def?x=1") << false
                                                  << kHost + QStringLiteral("/stream/abc/def")
                                                  << kHost + QStringLiteral("/stream/abc/def") << false;
        // Only the same scheme, host and port, then a "/", is on the gateway host.
        const QString gw = QStringLiteral("http://gw.example.com");
        // Starts with the full text of the gateway host but goes on with ".other", so a bare
        // prefix comparison would take it for the gateway.
        const QString lookAlike = QStringLiteral("http://gw.example.com.other/x");
        QTest::newRow("look-alike host, flag") << gw << lookAlike << true << proxied(lookAlike, gw) << proxied(lookAlike, gw) << false;
        QTest::newRow("look-alike host, no flag") << gw << lookAlike << false << lookAlike << proxied(lookAlike, gw) << true;
        // In a URL the text before the @ is user name and password. The gateway's name and port
        // stand there, while the host really addressed is the one after the @.
        const QString userInfo = kHost + QStringLiteral("@other.test/live/a.ts");
        QTest::newRow("gateway text as user information, flag") << kHost << userInfo << true << proxied(userInfo) << proxied(userInfo) << false;
        QTest::newRow("gateway text as user information, no flag") << kHost << userInfo << false << userInfo << proxied(userInfo) << true;
        QTest::newRow("empty host, flag") << QString() << direct << true << direct << direct << false;
        QTest::newRow("empty host, no flag") << QString() << QStringLiteral(" ") + direct << false << direct << direct << false;
    }
    void addressRules()
    {
        QFETCH(QString, host);
        QFETCH(QString, address);
        QFETCH(bool, flag);
        QFETCH(QString, first);
        QFETCH(QString, fallback);
        QFETCH(bool, secondAttempt);
        // An empty host is what a build without a gateway setting has.
        qputenv("QORVEX_GATEWAY_HOST", host.toUtf8());
        ApiService::resetForTests();
        QCOMPARE(ApiService::gatewayHost(), host);
        // The rules alone.
        WatchMoviePage rules(address, QStringLiteral("t"), std::nullopt, std::nullopt, flag);
        QCOMPARE(rules._resolveMediaUrl(address), first);
        QCOMPARE(rules._buildFallbackUrl(address), fallback);

        // And what the page opens when the first open fails.
        LogCapture log;
        open(address, flag);
        QVERIFY(waitFor([this] { return script->opens.size() == 1; }));
        QCOMPARE(script->opens.first(), first);
        // The expected line is built from the address as it was passed in, blanks included. The
        // next check makes sure that the path part /u/p/ of the direct rows reaches the log in no
        // other line either.
        QVERIFY(log.contains(QStringLiteral("WatchMoviePage original URL: ") + SecretMasker::mask(address)));
        QVERIFY(!log.contains(QStringLiteral("/u/p/")));
        finish(0, OpenOutcome::Status::Failed, QStringLiteral("loading failed"));
        QVERIFY(log.contains(QStringLiteral("Error opening media: loading failed")));
        QCOMPARE(script->opens.size(), secondAttempt ? 2 : 1);
        if (secondAttempt) {
            QCOMPARE(script->opens.at(1), fallback);
            // While a fallback is still running the user sees nothing; the notice comes only after
            // the last attempt has failed.
            QCOMPARE(noticeCount(*nav), 0);
            finish(1, OpenOutcome::Status::Failed, QStringLiteral("again"));
            QVERIFY(log.contains(QStringLiteral("Fallback error opening media: again")));
        }
        QCOMPARE(noticeCount(*nav), 1);
        QCOMPARE(nav->snackbars()->title(), QStringLiteral("Oops!"));
        QCOMPARE(nav->snackbars()->message(), QStringLiteral("Something went wrong. Please try again."));
        // Holds for the rows with a single open too: the page counts the fallback as tried even
        // when it equals the first address and is not opened.
        QVERIFY(page->fallbackTried());
        QCOMPARE(page->resolvedMediaUrl(), first);
        settle(100);
        QCOMPARE(script->opens.size(), secondAttempt ? 2 : 1); // never a third open
    }

    // The two texts about seeking go to the log only, while network errors also bring up a notice.
    void errorStreamFilter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("notice");
        QTest::newRow("cannot seek") << QStringLiteral("Cannot seek in this stream.") << false;
        QTest::newRow("force-seekable") << QStringLiteral("You can force it with '--force-seekable=yes'.") << false;
        QTest::newRow("http error") << QStringLiteral("http: HTTP error 404 Not Found") << true;
        QTest::newRow("tcp") << QStringLiteral("tcp: Connection refused") << true;
    }
    void errorStreamFilter()
    {
        QFETCH(QString, text);
        QFETCH(bool, notice);
        LogCapture log;
        open(QStringLiteral("http://src.test/a.ts"));
        QVERIFY(waitFor([this] { return engine != nullptr; }));
        Q_EMIT engine->errorReported(text);
        Q_EMIT engine->errorReported(text);
        QVERIFY(log.contains(text));
        QCOMPARE(noticeCount(*nav), notice ? 2 : 0); // one notice per report
    }

    // Going back while the first open runs: an open that the page finds failed only after it went back
    // (failed just before, or answered by a player after its end) stops at the page's guard: no line of
    // the failure, no fallback, no notice. The page is kept alive, as while its view slides out, so the
    // open finds it closed rather than gone.
    void leavingDuringTheOpen_data()
    {
        QTest::addColumn<bool>("answeredAfterTheEnd");
        QTest::newRow("failed just before going back") << false;
        QTest::newRow("failed after the player's end") << true;
    }
    void leavingDuringTheOpen()
    {
        QFETCH(bool, answeredAfterTheEnd);
        // Has to be set before the back, because dispose() reads it to decide whether to answer
        // the open itself.
        script->answersAfterItsEnd = answeredAfterTheEnd;
        nav->setViewShowing([this](const Page *shown) { return shown == page; });
        LogCapture log;
        open(QStringLiteral("http://src.test/a.ts"));
        QVERIFY(waitFor([this] { return script->opens.size() == 1; }));
        const std::shared_ptr<OpenCompletion::Slot> first = script->slots.at(0);
        QVERIFY(first->waiter); // the page waits for this open
        const OpenOutcome failed{OpenOutcome::Status::Failed, QStringLiteral("late")};
        if (!answeredAfterTheEnd)
            OpenCompletion::resolve(first, failed); // the page resumes from the event loop, after the back
        page->_handleBack();
        QCOMPARE(nav->depth(), 1);
        QVERIFY(script->disposed);
        if (answeredAfterTheEnd)
            OpenCompletion::resolve(first, failed);
        // In the row that failed first, dispose() has resolved the same slot once more as
        // Replaced. The outcome must still read as failed, otherwise the checks below would not be
        // about a failed open.
        QVERIFY(first->outcome.failed());
        settle(150);
        // Proves that the page outlived the back; with a destroyed page the checks on its closed
        // state would test nothing.
        QVERIFY(page);
        QVERIFY(!page->isOpen());
        QCOMPARE(script->opens.size(), 1); // no fallback on a closed page
        QVERIFY(!page->fallbackTried());
        QVERIFY(!log.contains(QStringLiteral("Error opening media")));
        QCOMPARE(noticeCount(*nav), 0);
        nav->setViewShowing({});
    }

    void bufferingClearsOnlyAfterAFirstOpen_data()
    {
        QTest::addColumn<bool>("firstLoads");
        QTest::addColumn<bool>("bufferingAfter");
        QTest::newRow("first open loads") << true << false;
        QTest::newRow("fallback loads") << false << true;
    }
    // The delay clears the buffering state only when the first open loaded. After a loaded
    // fallback it stays until the player reports the end of buffering itself. The 450 ms wait lies
    // well beyond the 250 ms delay, so the second row shows a state that lasts, not one that is
    // merely late.
    void bufferingClearsOnlyAfterAFirstOpen()
    {
        QFETCH(bool, firstLoads);
        QFETCH(bool, bufferingAfter);
        open(QStringLiteral("http://src.test/a.ts"));
        QVERIFY(waitFor([this] { return script->opens.size() == 1; }));
        QVERIFY(page->isBuffering());
        if (firstLoads) {
            finish(0, OpenOutcome::Status::Loaded);
        } else {
            finish(0, OpenOutcome::Status::Failed, QStringLiteral("x"));
            finish(1, OpenOutcome::Status::Loaded);
        }
        QVERIFY(page->isBuffering()); // the delay has not ended yet
        settle(450);
        QCOMPARE(page->isBuffering(), bufferingAfter);
        // The player's own report clears it in every case.
        Q_EMIT engine->bufferingChanged(true);
        Q_EMIT engine->bufferingChanged(false);
        QVERIFY(!page->isBuffering());
    }

    // The stack goes from 3 to 2 with the first back, stays at 2 with the second, since the page
    // is leaving already, and drops to 1 when the window back takes Middle away.
    void backLeavesOnce()
    {
        nav->push(new PlaceholderPage(QStringLiteral("Middle")), {Transition::None});
        open(QStringLiteral("http://src.test/a.ts"));
        QCOMPARE(nav->depth(), 3);
        page->_handleBack();
        page->_handleBack();
        nav->handleWindowBack(); // reaches the page below, which is the one shown now
        QCOMPARE(nav->depth(), 1);
        QCOMPARE(nav->currentPage()->pageKind(), QStringLiteral("Below"));

        // A window back on the page runs _handleBack, which leaves once.
        open(QStringLiteral("http://src.test/b.ts"));
        nav->handleWindowBack();
        QCOMPARE(nav->depth(), 1);
        QVERIFY(!page || page->isLeaving());
    }

    void jumpToLiveReopensWhatPlayed_data()
    {
        QTest::addColumn<bool>("viaFallback");
        QTest::newRow("first address played") << false;
        QTest::newRow("fallback played") << true;
    }
    void jumpToLiveReopensWhatPlayed()
    {
        QFETCH(bool, viaFallback);
        const QString direct = QStringLiteral("http://src.test/live/u/p/1.ts");
        open(direct, false, true);
        QVERIFY(waitFor([this] { return script->opens.size() == 1; }));
        finish(0, viaFallback ? OpenOutcome::Status::Failed : OpenOutcome::Status::Loaded, QStringLiteral("x"));
        if (viaFallback)
            finish(1, OpenOutcome::Status::Loaded);
        settle(500); // the delay after a first open and the hide time have ended
        const int before = int(script->opens.size());
        // After a fallback the page still counts as buffering. Clearing that here means the check
        // after the jump can succeed only if the jump itself sets the state.
        Q_EMIT engine->bufferingChanged(false);
        QVERIFY(!page->controlsVisible()); // hidden by now: the first press only reveals
        page->jumpToLive();
        QCOMPARE(script->opens.size(), before);
        page->jumpToLive();
        QCOMPARE(script->opens.size(), before + 1);
        // The jump opens the address that really played, so after a fallback it goes straight to
        // the gateway. resolvedMediaUrl() keeps the first address in both rows.
        QCOMPARE(script->opens.last(), viaFallback ? proxied(direct) : direct);
        QCOMPARE(page->resolvedMediaUrl(), direct);
        QVERIFY(page->isBuffering());
        settle(200);
        QVERIFY(page->isBuffering()); // no delay clears it after a jump
        // A jump that replaces a jump counts as neither; a failed one shows the notice.
        page->_onHover();
        page->jumpToLive();
        finish(int(script->opens.size()) - 1, OpenOutcome::Status::Failed, QStringLiteral("gone"));
        // Two jumps ended here, one replaced and one failed, yet there is one notice: being
        // replaced is no failure. The count of opens below shows that a failed jump tries no
        // fallback.
        QCOMPARE(noticeCount(*nav), 1);
        QCOMPARE(script->opens.size(), before + 2);
    }

    void jumpToLiveOnlyOnLivePagesAndNotWhileLeaving()
    {
        open(QStringLiteral("http://src.test/film.mp4"));
        QVERIFY(waitFor([this] { return script->opens.size() == 1; }));
        page->jumpToLive();
        QCOMPARE(script->opens.size(), 1);
        // The Script is shared by both pages, so the opens keep counting: the first open of the
        // second page is number 2.
        nav->pop();

        open(QStringLiteral("http://src.test/live.ts"), false, true);
        QVERIFY(waitFor([this] { return script->opens.size() == 2; }));
        page->_handleBack();
        if (page)
            page->jumpToLive();
        QCOMPARE(script->opens.size(), 2);
    }

    void formatDuration_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << QStringLiteral("00:00");
        // 309 seconds and 999 ms give 05:09: the rest of a second is cut off, not rounded up.
        QTest::newRow("5 min 9 s") << qint64((5 * 60 + 9) * 1000 + 999) << QStringLiteral("05:09");
        QTest::newRow("59:59") << qint64(3599 * 1000) << QStringLiteral("59:59");
        // 3723 s is 3600 + 2 * 60 + 3. The hours appear only from a full hour on; 59:59 above
        // still has two parts.
        QTest::newRow("1 h 2 min 3 s") << qint64(3723 * 1000) << QStringLiteral("01:02:03");
        // Hours run on past 24 and past two digits instead of wrapping into days.
        QTest::newRow("125 h") << qint64(125LL * 3600 * 1000) << QStringLiteral("125:00:00");
    }
    void formatDuration()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(WatchMoviePage::_formatDuration(ms), text);
    }

    // Glass buttons and the volume slider act even while the controls are hidden. The live badge,
    // the volume pill and the seek bar texts use a press on hidden controls only to reveal them,
    // hence !hidden in their last column.
    void revealOrAct_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("acts");
        for (const bool hidden : {true, false}) {
            const char *state = hidden ? "hidden" : "visible";
            QTest::addRow("glass forward5, %s", state) << QStringLiteral("glass:forward5") << hidden << true;
            QTest::addRow("glass playPause, %s", state) << QStringLiteral("glass:playPause") << hidden << true;
            QTest::addRow("live badge, %s", state) << QStringLiteral("live") << hidden << !hidden;
            QTest::addRow("volume pill, %s", state) << QStringLiteral("volume") << hidden << !hidden;
            QTest::addRow("seek bar texts, %s", state) << QStringLiteral("seekbar") << hidden << !hidden;
            QTest::addRow("volume slider, %s", state) << QStringLiteral("slider") << hidden << true;
        }
    }
    void revealOrAct()
    {
        QFETCH(QString, control);
        QFETCH(bool, hidden);
        QFETCH(bool, acts);
        open(QStringLiteral("http://src.test/a.ts"), false, true);
        QVERIFY(waitFor([this] { return script->opens.size() == 1; }));
        finish(0, OpenOutcome::Status::Loaded);
        script->position = 20000;
        if (hidden)
            page->_toggleControls();
        QCOMPARE(page->controlsVisible(), !hidden);
        // Reads the effect of the press from the Script. From position 20000 a forward5 must seek
        // to 25000, a live jump makes a second open, and the volume pill mutes to 0. Whole lists
        // are compared for seeks and volumes, so an extra call would fail as well.
        const auto acted = [&] {
            if (control == QLatin1String("glass:forward5"))
                return script->seeks == QList<qint64>{25000};
            if (control == QLatin1String("glass:playPause") || control == QLatin1String("seekbar"))
                return script->toggles == 1;
            if (control == QLatin1String("live"))
                return script->opens.size() == 2;
            if (control == QLatin1String("volume"))
                return script->volumes == QList<double>{0};
            return script->volumes == QList<double>{35};
        };
        // Cuts off the six characters of "glass:", so "glass:forward5" presses the button
        // forward5.
        if (control.startsWith(QLatin1String("glass:")))
            page->pressGlassButton(control.mid(6));
        else if (control == QLatin1String("live"))
            page->jumpToLive();
        else if (control == QLatin1String("volume"))
            page->pressVolume();
        else if (control == QLatin1String("seekbar"))
            page->_togglePlayPause();
        else
            page->setVolumeFromSlider(35);
        QCOMPARE(acted(), acts);
        if (control != QLatin1String("slider"))
            QVERIFY(page->controlsVisible());
    }

    void skipsAndVolumeToggle()
    {
        open(QStringLiteral("http://src.test/a.ts"));
        QVERIFY(waitFor([this] { return script->opens.size() == 1; }));
        script->position = 4000;
        script->duration = 60000;
        page->_rewind10Seconds();
        script->position = 58000;
        page->_forward10Seconds();
        page->_rewind5Seconds();
        // 4000 - 10000 is kept at 0, while 58000 + 10000 goes out as 68000 although the duration
        // is 60000. The third seek gives 53000 because the fake player's position stays at 58000
        // after a seek.
        QCOMPARE(script->seeks, (QList<qint64>{0, 68000, 53000}));
        page->setVolumeFromSlider(35);
        page->pressVolume();
        page->pressVolume();
        // The first press mutes from 35 to 0. The second goes to full volume, not back to 35.
        QCOMPARE(script->volumes, (QList<double>{35, 0, 100}));
        QCOMPARE(page->volume(), 100.0);
    }

    void seekBarBeforeAndAfterADuration()
    {
        open(QStringLiteral("http://src.test/a.ts"));
        QVERIFY(waitFor([this] { return engine != nullptr; }));
        QCOMPARE(page->positionText(), QStringLiteral("00:00"));
        QCOMPARE(page->durationText(), QStringLiteral("00:00"));
        // Without a duration the slider runs from 0 to 1, so it keeps a valid range.
        QCOMPARE(page->sliderMaximum(), 1.0);
        QCOMPARE(page->sliderValue(), 0.0);
        script->duration = 90500;
        Q_EMIT engine->positionChanged(120000);
        QCOMPARE(page->sliderMaximum(), 90500.0);
        QCOMPARE(page->sliderValue(), 90500.0); // kept within the duration
        // While the bar is dragged the hide timer stands still, so the controls cannot vanish
        // under the pointer; the end of the drag starts it again.
        page->seekBarDragStarted();
        QVERIFY(!page->hideTimerActive());
        // The slider's fraction is cut off: 1234.9 seeks to 1234 ms.
        page->seekBarMoved(1234.9);
        QCOMPARE(script->seeks, QList<qint64>{1234});
        page->seekBarDragEnded();
        QVERIFY(page->hideTimerActive());
    }

    void hideTimer_data()
    {
        QTest::addColumn<bool>("playing");
        QTest::newRow("playing: hides") << true;
        QTest::newRow("paused: stays") << false;
    }
    void hideTimer()
    {
        QFETCH(bool, playing);
        open(QStringLiteral("http://src.test/a.ts"));
        QVERIFY(waitFor([this] { return engine != nullptr; }));
        QVERIFY(page->controlsVisible());
        if (!playing)
            Q_EMIT engine->playingChanged(false);
        // The hide time is 400 ms. The movement at 150 ms starts it anew, so the controls still
        // show at 450 ms, when the first run would have ended. Another 300 ms later, 600 ms after
        // the movement, they are gone unless the player is paused.
        settle(150);
        page->_onHover(); // movement restarts the time
        settle(300);
        QVERIFY(page->controlsVisible());
        settle(300);
        QCOMPARE(page->controlsVisible(), !playing);
        // A tap hides visible controls at once and shows hidden ones.
        page->_toggleControls();
        QCOMPARE(page->controlsVisible(), playing);
        page->_toggleControls();
        QCOMPARE(page->controlsVisible(), !playing);
    }

    // Only a pointer that moves is activity: the same place reported again leaves the hide time running.
    void restingPointerIsNoMovement()
    {
        open(QStringLiteral("http://src.test/a.ts"));
        QVERIFY(waitFor([this] { return engine != nullptr; }));
        QVERIFY(page->controlsVisible());
        // The first report at 150 ms counts as movement. The same place comes again at 450 ms; had
        // that restarted the 400 ms, the controls would still show at 750 ms.
        settle(150);
        page->pointerMoved(QPointF(40, 30));
        settle(300);
        page->pointerMoved(QPointF(40, 30));
        QVERIFY(page->controlsVisible());
        settle(300);
        QVERIFY(!page->controlsVisible()); // the hide time ran from the first report
        page->pointerMoved(QPointF(40, 30));
        QVERIFY(!page->controlsVisible());
        // One pixel is enough to count as movement and bring the controls back.
        page->pointerMoved(QPointF(41, 30));
        QVERIFY(page->controlsVisible());
    }

    void trackSheets()
    {
        // One track with a title, one with only a language, one with neither. The labels expected
        // below take the title, else the language, else Unknown, each followed by the id in
        // brackets.
        script->audio.append({QStringLiteral("1"), QStringLiteral("English"), QStringLiteral("eng")});
        script->audio.append({QStringLiteral("2"), QString(), QStringLiteral("fra")});
        script->audio.append({QStringLiteral("3"), QString(), QString()});
        open(QStringLiteral("http://src.test/a.mkv"));
        QVERIFY(waitFor([this] { return engine != nullptr; }));
        page->pressGlassButton(QStringLiteral("audio"));
        QCOMPARE(nav->overlayCount(), 1);
        auto *sheet = qobject_cast<TrackSheet *>(nav->topOverlay());
        QVERIFY(sheet);
        QStringList labels;
        QList<bool> marks;
        for (const QVariant &row : sheet->rows()) {
            labels.append(row.toMap().value(QStringLiteral("label")).toString());
            marks.append(row.toMap().value(QStringLiteral("selected")).toBool());
        }
        QCOMPARE(labels, (QStringList{QStringLiteral("Unknown (auto)"), QStringLiteral("Unknown (no)"),
                                      QStringLiteral("English (1)"), QStringLiteral("fra (2)"), QStringLiteral("Unknown (3)")}));
        QCOMPARE(marks, (QList<bool>{true, false, false, false, false}));
        // Stops the hide timer, so that it can be running again after the choice only because the
        // choice started it.
        page->seekBarDragStarted();
        // Rows count from 0 with the two pseudo-tracks in front, so row 3 is the track with id 2.
        sheet->chooseRow(3);
        QCOMPARE(script->audioIds, QStringList{QStringLiteral("2")});
        QCOMPARE(page->selectedAudioTrack().id, QStringLiteral("2"));
        QVERIFY(waitFor([this] { return nav->overlayCount() == 0; }));
        QVERIFY(page->hideTimerActive()); // a choice restarts the timer

        // Opening again marks the last choice; subtitles keep their own.
        page->pressGlassButton(QStringLiteral("audio"));
        sheet = qobject_cast<TrackSheet *>(nav->topOverlay());
        QVERIFY(sheet && sheet->rows().at(3).toMap().value(QStringLiteral("selected")).toBool());
        sheet->close();
        QVERIFY(waitFor([this] { return nav->overlayCount() == 0; }));
        page->pressGlassButton(QStringLiteral("subtitles"));
        sheet = qobject_cast<TrackSheet *>(nav->topOverlay());
        QVERIFY(sheet);
        QCOMPARE(sheet->rows().size(), 2); // only the pseudo-tracks before a track list
        sheet->chooseRow(1);
        QCOMPARE(script->subtitleIds, QStringList{QStringLiteral("no")});
        // The subtitle choice went to the subtitle setter alone: there is still just the one audio
        // choice from before.
        QCOMPARE(script->audioIds.size(), 1);
    }

    // The three notices of the page as the snackbar view gets them: the playback failure at the bottom,
    // nearly opaque black, with the error-outline icon in the page's red; the empty track lists in the
    // navigation service's default form (top, no colour of their own, no icon).
    void noticeForms_data()
    {
        // Says how noticeForms() provokes the notice: error and open stand for the two failures,
        // while audio and subtitles are passed on as the names of the glass buttons to press.
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("atBottom");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QColor>("iconColor");
        QTest::addColumn<QColor>("color");
        const QColor dark = SnackbarQueue::defaultColor();
        // The alpha 0xE6 is 230 of 255, about 90 percent opaque.
        QTest::newRow("error report") << QStringLiteral("error") << QStringLiteral("Oops!")
                                      << QStringLiteral("Something went wrong. Please try again.") << true
                                      << QStringLiteral("errorOutline") << QColor(0xFFFF3333) << QColor(0, 0, 0, 0xE6);
        QTest::newRow("failed open") << QStringLiteral("open") << QStringLiteral("Oops!")
                                     << QStringLiteral("Something went wrong. Please try again.") << true
                                     << QStringLiteral("errorOutline") << QColor(0xFFFF3333) << QColor(0, 0, 0, 0xE6);
        QTest::newRow("no audio") << QStringLiteral("audio") << QStringLiteral("Audio") << QStringLiteral("No audio tracks found")
                                  << false << QString() << QColor(Qt::white) << dark;
        QTest::newRow("no subtitles") << QStringLiteral("subtitles") << QStringLiteral("Subtitles")
                                      << QStringLiteral("No subtitles found") << false << QString() << QColor(Qt::white) << dark;
    }
    void noticeForms()
    {
        QFETCH(QString, trigger);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(bool, atBottom);
        QFETCH(QString, icon);
        QFETCH(QColor, iconColor);
        QFETCH(QColor, color);
        // Even the pseudo-tracks have to go: with only those two left the page opens a sheet, as
        // trackSheets() shows for the subtitles.
        script->audio.clear();
        script->subs.clear();
        // With the gateway flag the fallback equals the first address: a failed open shows the notice.
        open(QStringLiteral("http://src.test/a.ts"), trigger == QStringLiteral("open"));
        QVERIFY(waitFor([this] { return script->opens.size() == 1; }));
        if (trigger == QStringLiteral("error"))
            Q_EMIT engine->errorReported(QStringLiteral("ffmpeg: tcp: Connection refused"));
        else if (trigger == QStringLiteral("open"))
            finish(0, OpenOutcome::Status::Failed, QStringLiteral("loading failed"));
        else
            page->pressGlassButton(trigger);
        QCOMPARE(noticeCount(*nav), 1);
        const SnackbarQueue *bar = nav->snackbars();
        QCOMPARE(bar->title(), title);
        QCOMPARE(bar->message(), message);
        QCOMPARE(bar->atBottom(), atBottom);
        QCOMPARE(bar->icon(), icon);
        QCOMPARE(bar->iconColor(), iconColor);
        QCOMPARE(bar->color(), color);
        // The duration is checked in every row, so failures and empty track lists alike stay for
        // three seconds.
        QCOMPARE(bar->currentRequest().durationMs, 3000);
        QCOMPARE(nav->overlayCount(), 0); // no sheet instead of the notice
    }

    void endDisposesThePlayer()
    {
        open(QStringLiteral("http://src.test/a.ts"));
        QVERIFY(waitFor([this] { return script->opens.size() == 1; }));
        QVERIFY(!script->disposed);
        nav->pop();
        // Checked right after the pop with no wait in between: the player has to end within the
        // pop itself, not at some later turn of the event loop.
        QVERIFY(script->disposed);
    }
};

QTEST_MAIN(TestWatchMoviePage)
#include "tst_watch_movie_page.moc"
