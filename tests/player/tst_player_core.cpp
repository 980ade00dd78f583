/*
 * Tests the player on a real libmpv core, from the check of an address up to whole pages that fall
 * back to another address. A local server hands out small clips made by ffmpeg as well as dead and
 * slow addresses, and a second one plays the part of the stream proxy. An open returns a
 * completion that is settled later through the event loop, so the tests start an operation, wait
 * with a time limit and then look at the outcome, the signals, the log and the notices. Tests that
 * need a picture draw it in memory with libmpv's software renderer.
 */
#include "platform/NavigationService.h"
#include "platform/SecretMasker.h"
#include "player/MpvLibrary.h"
#include "player/MpvRenderer.h"
#include "player/PlaybackAddress.h"
#include "player/PlayerLog.h"
#include "player/PlayerCore.h"
#include "screens/player/WatchMoviePage.h"
#include "services/ApiService.h"
#include "support/AwaitTask.h"
#include "support/FixtureServer.h"
#include "support/MediaRoutes.h"
#include "support/TestMedia.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <clocale>

using namespace qorvex;
using namespace qorvex::test;

namespace {

// No video target and libmpv's "null" audio output, so these players need neither a window nor a
// sound device.
PlayerConfig headless()
{
    return {VideoTarget::None, QStringLiteral("null")};
}

// Running out of time is returned as a failed outcome with its own text, so a caller that prints
// the error shows a hang as such. A test that expects a failure should check the error text too if
// a hang must not pass for one.
OpenOutcome awaitOpen(OpenCompletion completion, int boundMs = 15000)
{
    if (!waitFor([&] { return completion.isDone(); }, boundMs))
        return {OpenOutcome::Status::Failed, QStringLiteral("(the open did not finish in time)")};
    return completion.state()->outcome;
}

// libmpv allocates the string, so it is copied and then given back with libmpv's own free(). A
// property without a value gives a null pointer and so an empty string, which addressCheck()
// relies on for "path".
QString mpvProperty(PlayerCore &core, const char *name)
{
    MpvLibrary &mpv = MpvLibrary::api();
    char *value = mpv.get_property_string(core.handle().get(), name);
    const QString out = value ? QString::fromUtf8(value) : QString();
    if (value)
        mpv.free(value);
    return out;
}

// Counts the notice on show and those queued behind it: one showing and two waiting give 3.
// Notices that have already gone are not in the sum.
int noticeCount(NavigationService &nav)
{
    return (nav.snackbars()->showing() ? 1 : 0) + nav.snackbars()->pendingCount();
}

// The last value is how long an open waits for a render context before it fails. The default of 15
// s leaves time for a context that comes late; tests of the failure pass 300 or 400 ms.
PlayerConfig withRenderApi(std::chrono::milliseconds renderContextBound = std::chrono::seconds(15))
{
    return {VideoTarget::RenderApi, QStringLiteral("null"), renderContextBound};
}

// A render context of libmpv's software renderer on a player's core, drawn from the test's thread: the
// part of the video item that needs no OpenGL. It keeps a share of the core, freed after the context.
class SoftwareVideo
{
public:
    explicit SoftwareVideo(PlayerCore &player) : core(player.handle())
    {
        mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_SW)},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        // On failure the pointer is set to null, which isValid() and the destructor test. On
        // success the player is told through a queued call, so renderContextReady() runs when the
        // event loop next turns and not inside this constructor.
        if (MpvLibrary::api().render_context_create(&context, core.get(), params) < 0)
            context = nullptr;
        else
            QMetaObject::invokeMethod(&player, &PlayerCore::renderContextReady, Qt::QueuedConnection);
    }
    ~SoftwareVideo()
    {
        // The body of a destructor runs before the members are destroyed, so the context is freed
        // while `core` still keeps the libmpv handle alive.
        if (context)
            MpvLibrary::api().render_context_free(context);
    }
    bool isValid() const { return context; }

    // Draws a frame when libmpv has a new one; true when it did.
    bool drawNewFrame()
    {
        MpvLibrary &mpv = MpvLibrary::api();
        if (!(mpv.render_context_update(context) & MPV_RENDER_UPDATE_FRAME))
            return false;
        int size[2] = {kWidth, kHeight};
        // The bytes of one row: 160 pixels of 4 bytes make 640, and 90 such rows fill the 57,600
        // bytes of `pixels`.
        std::size_t stride = kWidth * 4;
        // Zero tells libmpv not to hold the call back until the frame is due, so that the drawing
        // does not block the test's thread.
        int block = 0;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, size},
                                     {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char *>("rgb0")},
                                     {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                                     {MPV_RENDER_PARAM_SW_POINTER, pixels.data()},
                                     {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        return mpv.render_context_render(context, params) >= 0;
    }

    // Waits for frames drawn from the file; true when at least `count` were drawn and the picture moved
    // (testsrc2 changes with every frame). A player without video draws no frame, or only black ones.
    bool showsMovingVideo(int count = 5, int boundMs = 8000)
    {
        QByteArray first, last;
        int drawn = 0;
        // The condition does the work: each poll draws a frame if there is one and then judges the
        // result. Black frames are not counted, so a player that only clears its picture runs into
        // the time limit.
        waitFor([&] {
            if (drawNewFrame() && !isBlack()) {
                ++drawn;
                // The copy shares its bytes with `pixels` until the next drawing asks for
                // pixels.data(), which detaches. `first` and `last` therefore keep their own
                // pictures.
                last = pixels;
                if (first.isEmpty())
                    first = pixels;
            }
            return drawn >= count && first != last;
        }, boundMs);
        return drawn >= count && first != last;
    }

private:
    bool isBlack() const
    {
        return std::all_of(pixels.cbegin(), pixels.cend(), [](char c) { return c == 0; });
    }

    // Half the width and half the height of the 320 x 180 test clip, so the shape is kept and
    // little has to be drawn.
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 90;
    // The share that keeps the libmpv handle alive after the player has let go of it. Tests
    // dispose of the player while this object still holds a render context.
    MpvHandle core;
    mpv_render_context *context = nullptr;
    QByteArray pixels{kWidth * kHeight * 4, 0};
};

// Taken before and after many pages have been opened and closed, to see whether the process grows.
struct ProcessCounts
{
    int threads = 0;
    int descriptors = 0;
};

ProcessCounts processCounts()
{
    ProcessCounts counts;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            // The label is 8 characters long, so a line such as "Threads:", a tab and "12" leaves
            // "12" after the cut and the trim.
            if (line.startsWith("Threads:"))
                counts.threads = line.mid(8).trimmed().toInt();
        }
    }
    counts.descriptors = int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
    return counts;
}

} // namespace

class TestPlayerCore : public QObject
{
    Q_OBJECT

    QString folder;
    FixtureServer media;
    // Its list of requests is not emptied between tests.
    // pageFallsBackToTheStreamProxyAndMasksAddresses() reads the first request ever made, so no
    // test that runs before it may send one; pageWithoutARenderContextFailsAfterTheBound()
    // compares with a count taken at its start.
    FixtureServer gateway;

private Q_SLOTS:
    void initTestCase()
    {
        // libmpv needs the "C" number format, and the application object may have set another one.
        std::setlocale(LC_NUMERIC, "C");
        // A skip in initTestCase() skips all the tests of the class, so none of them has to check
        // for libmpv or ffmpeg again.
        if (!MpvLibrary::load())
            QSKIP("libmpv is not installed");
        if (!TestMedia::ffmpegAvailable())
            QSKIP("ffmpeg is not installed");
        folder = qEnvironmentVariable("QORVEX_DATA_DIR") + QStringLiteral("/media");
        // The files are made once, before the routes that serve them are added and the servers
        // started, so no test has to wait for ffmpeg.
        for (const auto kind : {TestMedia::Kind::Clip, TestMedia::Kind::TwoAudio, TestMedia::Kind::HlsVod, TestMedia::Kind::HlsLive})
            QVERIFY(!TestMedia::make(kind, folder).isEmpty());
        addMediaRoutes(media, folder);
        addStreamProxyRoute(gateway, folder);
        QVERIFY(media.start());
        QVERIFY(gateway.start());
    }

    void addressCheck_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("openable");
        QTest::newRow("http") << QStringLiteral("http://h/a.ts") << true;
        // The scheme has to be recognised whatever its case.
        QTest::newRow("HTTPS upper case") << QStringLiteral("HTTPS://h/a.m3u8") << true;
        QTest::newRow("rtmp") << QStringLiteral("rtmp://h/live") << true;
        QTest::newRow("rtsp") << QStringLiteral("rtsp://h/s") << true;
        QTest::newRow("udp") << QStringLiteral("udp://239.0.0.1:1234") << true;
        QTest::newRow("mms") << QStringLiteral("mms://h/s") << true;
        QTest::newRow("file url") << QStringLiteral("file:///tmp/clip.ts") << true;
        // A path without any scheme counts as a local file.
        QTest::newRow("plain path") << QStringLiteral("/tmp/clip.ts") << true;
        QTest::newRow("padded") << QStringLiteral("  http://h/a.ts ") << true;
        // Only spaces: nothing is left once the address is trimmed, so it is refused like an empty
        // one.
        QTest::newRow("empty") << QStringLiteral("  ") << false;
        QTest::newRow("av") << QStringLiteral("av://lavfi:sine") << false;
        QTest::newRow("lavfi") << QStringLiteral("lavfi://sine") << false;
        QTest::newRow("edl") << QStringLiteral("edl://a.ts,0,1") << false;
        QTest::newRow("fd") << QStringLiteral("fd://0") << false;
        QTest::newRow("memory") << QStringLiteral("memory://x") << false;
        QTest::newRow("ytdl") << QStringLiteral("ytdl://x") << false;
        // A scheme that nobody listed is refused as well, so an address is not let through just
        // because it is unknown.
        QTest::newRow("unknown") << QStringLiteral("gopher://h/") << false;
    }
    void addressCheck()
    {
        QFETCH(QString, address);
        QFETCH(bool, openable);
        QCOMPARE(PlaybackAddress::isOpenable(address), openable);
        // The addresses that pass are not opened, since most of them name hosts that do not exist.
        if (openable)
            return;
        // A refused address is a failed open, and libmpv never sees it.
        PlayerCore core(headless());
        QVERIFY(core.isValid());
        const OpenOutcome outcome = awaitOpen(core.open(address));
        QVERIFY(outcome.failed());
        QVERIFY(!outcome.error.isEmpty());
        QCOMPARE(mpvProperty(core, "path"), QString());
    }

    void opensOverLoopbackAndFailsOn404()
    {
        PlayerCore core(headless());
        const OpenOutcome ok = awaitOpen(core.open(media.url(QStringLiteral("/media/clip.ts")).toString()));
        QVERIFY2(ok.loaded(), qPrintable(ok.error));
        // The length can become known a little after the load, so it is waited for. The clip lasts
        // about 3 s, which puts 2500 ms safely below it.
        QVERIFY(waitFor([&] { return core.durationMs() > 2500; }));
        // The same core goes on from a loaded file to one that fails and then to one that loads,
        // so a failure must not leave it unusable.
        const OpenOutcome dead = awaitOpen(core.open(media.url(QStringLiteral("/dead/clip.ts")).toString()));
        QVERIFY(dead.failed());
        QVERIFY(!dead.error.isEmpty());
        // A file:// URL (the demo media) opens too.
        const OpenOutcome local = awaitOpen(core.open(QUrl::fromLocalFile(folder + QStringLiteral("/clip.ts")).toString()));
        QVERIFY2(local.loaded(), qPrintable(local.error));
    }

    void tracksListedAndSwitched()
    {
        PlayerCore core(headless());
        const OpenOutcome ok = awaitOpen(core.open(media.url(QStringLiteral("/media/two-audio.mkv")).toString()));
        QVERIFY2(ok.loaded(), qPrintable(ok.error));
        // Two entries that are not tracks, "auto" and "no", come first, and the two audio tracks
        // of the file follow: 2 + 2 = 4.
        QVERIFY(waitFor([&] { return core.audioTracks().size() == 4; }));
        const QList<MediaTrack> audio = core.audioTracks();
        QCOMPARE(audio.at(0).id, QStringLiteral("auto"));
        QCOMPARE(audio.at(1).id, QStringLiteral("no"));
        QCOMPARE(audio.at(2).language, QStringLiteral("eng"));
        QCOMPARE(audio.at(3).language, QStringLiteral("fra"));
        // "auto", "no" and the one subtitle track.
        QCOMPARE(core.subtitleTracks().size(), 3);

        core.setAudioTrack(audio.at(3));
        // Switching is asked for and takes effect later, so the test polls libmpv's own property
        // and does not trust the player's word for it.
        QVERIFY(waitFor([&] { return mpvProperty(core, "aid") == audio.at(3).id; }));
        core.setSubtitleTrack(MediaTrack::none());
        QVERIFY(waitFor([&] { return mpvProperty(core, "sid") == QStringLiteral("no"); }));
        // Index 2 is the first real track, after "auto" and "no". Subtitles were switched off just
        // above, so this also shows that they can be turned on again.
        core.setSubtitleTrack(core.subtitleTracks().at(2));
        QVERIFY(waitFor([&] { return mpvProperty(core, "sid") == core.subtitleTracks().at(2).id; }));
        // The view draws subtitles itself: sub-text follows the track while libmpv draws nothing visible.
        core.seek(500);
        QVERIFY(waitFor([&] { return core.subtitleText() == QStringLiteral("Hello"); }, 8000));
    }

    void seekToAMillisecondTargetAndVolume()
    {
        PlayerCore core(headless());
        // Paused before the open, so playback cannot carry the position away from the target of
        // the seek.
        core.setPaused(true);
        const OpenOutcome ok = awaitOpen(core.open(media.url(QStringLiteral("/media/two-audio.mkv")).toString()));
        QVERIFY2(ok.loaded(), qPrintable(ok.error));
        QSignalSpy positions(&core, &PlaybackEngine::positionChanged);
        // The last reported position has to land within 40 ms of the target, so from 1194 to 1274
        // ms; a seek that only went to a far keyframe would miss it.
        core.seek(1234);
        // The seek bar hears of the new position (the last report carries it).
        const bool reached = waitFor([&] { return !positions.isEmpty() && qAbs(positions.last().at(0).toLongLong() - 1234) <= 40; }, 8000);
        QVERIFY2(reached, qPrintable(QStringLiteral("position %1, %2 reports").arg(core.positionMs()).arg(positions.size())));
        // The spy is made just before the change, so the report it hears belongs to this call and
        // not to the start of the player.
        QSignalSpy volumes(&core, &PlaybackEngine::volumeChanged);
        core.setVolume(35);
        QVERIFY(waitFor([&] { return !volumes.isEmpty(); }));
        QCOMPARE(volumes.last().at(0).toDouble(), 35.0);
    }

    void operationsAskedDuringTheOpenWaitForIt()
    {
        PlayerCore core(headless());
        // With playback paused the position stays at 2000 ms once the seek is done and can be
        // compared closely.
        core.setPaused(true);
        // Asked before the file is loaded: libmpv would refuse the seek then.
        OpenCompletion opening = core.open(media.url(QStringLiteral("/media/clip.ts")).toString());
        core.seek(2000);
        core.setVolume(20);
        QVERIFY(awaitOpen(opening).loaded());
        // Both requests were made before the load finished, so reaching both values shows that
        // they were kept and carried out afterwards.
        QVERIFY(waitFor([&] { return qAbs(core.positionMs() - 2000) <= 40 && core.volume() == 20.0; }, 8000));
    }

    void positionReportsAreThrottled()
    {
        PlayerCore core(headless());
        QSignalSpy positions(&core, &PlaybackEngine::positionChanged);
        QVERIFY(awaitOpen(core.open(media.url(QStringLiteral("/media/clip.ts")).toString())).loaded());
        QElapsedTimer clock;
        clock.start();
        // A pause of 1.5 s with events handled, in which the clip plays and reports its position.
        waitFor([] { return false; }, 1500);
        // The pause may run over on a busy machine, so the limit below is worked out from the time
        // that really passed.
        const qint64 elapsed = clock.elapsed();
        // The lower bound keeps a player that reports nothing from passing as well throttled.
        QVERIFY(positions.size() >= 3);
        // One report for each full interval, plus 2 for rounding and for reports made before the
        // clock started, since the spy was already listening during the open. With an interval of
        // 250 ms, 1500 ms would allow 1500 / 250 + 2 = 8.
        QVERIFY2(positions.size() <= elapsed / PlayerCore::kPositionIntervalMs + 2, qPrintable(QString::number(positions.size())));
    }

    void openReplacedByALaterOne()
    {
        PlayerCore core(headless());
        OpenCompletion first = core.open(media.url(QStringLiteral("/delay/1500")).toString());
        OpenCompletion second = core.open(media.url(QStringLiteral("/media/clip.ts")).toString());
        QVERIFY(awaitOpen(second).loaded());
        // Only the second open was waited for, so the first must have been settled by its
        // replacement and not by its own slow answer.
        QVERIFY(first.isDone());
        // Replaced is a status of its own, which lets a caller tell an open that was overtaken
        // from one that failed.
        QCOMPARE(first.state()->outcome.status, OpenOutcome::Status::Replaced);
    }

    void disposeDuringAnOpen()
    {
        // Made with new so that the test can call the object after dispose() and choose itself
        // when to delete it.
        auto *core = new PlayerCore(headless());
        OpenCompletion opening = core->open(media.url(QStringLiteral("/stall/1000")).toString());
        waitFor([] { return false; }, 100);
        core->dispose();
        // There is no wait between dispose() and this check: a pending open has to be settled
        // before dispose() returns, or its caller would wait for good.
        QVERIFY(opening.isDone());
        QCOMPARE(opening.state()->outcome.status, OpenOutcome::Status::Replaced);
        // An open on a player that has been disposed of fails at once, with its outcome already
        // set when the call returns.
        QVERIFY(core->open(media.url(QStringLiteral("/media/clip.ts")).toString()).state()->outcome.failed());
        delete core;
        // And a page closed while its first open runs.
        NavigationService nav;
        // A page underneath gives the back step somewhere to go, so a depth of 1 means that the
        // player page has left.
        nav.push(new PlaceholderPage(QStringLiteral("Below")), {Transition::None});
        auto *page = new WatchMoviePage(media.url(QStringLiteral("/stall/1000")).toString(), QStringLiteral("t"), std::nullopt,
                                        std::nullopt, false, [](QObject *parent) { return new PlayerCore(headless(), parent); });
        nav.push(page, {Transition::None});
        waitFor([] { return false; }, 100);
        page->_handleBack();
        // Time for a late result of the broken-off open to arrive. If the closed page still
        // reacted to it, a notice would show up in the count below.
        waitFor([] { return false; }, 500);
        QCOMPARE(nav.depth(), 1);
        QCOMPARE(noticeCount(nav), 0);
    }

    void pageFallsBackToTheStreamProxyAndMasksAddresses()
    {
        const QByteArray setting = qgetenv("QORVEX_GATEWAY_HOST");
        qputenv("QORVEX_GATEWAY_HOST", gateway.baseUrl().toUtf8());
        // Each change of the variable is followed by this reset, so that the service does not go
        // on with the gateway it had before.
        ApiService::resetForTests();
        LogCapture log;
        NavigationService nav;
        nav.push(new PlaceholderPage(QStringLiteral("Below")), {Transition::None});
        const QString dead = media.url(QStringLiteral("/dead/user1/secret99/clip.ts")).toString();
        // Registered before the page exists, so that the very first lines about the address are
        // masked. The secret is part of the path of `dead`.
        SecretMasker::addSecret(QStringLiteral("secret99"));
        auto *page = new WatchMoviePage(dead, QStringLiteral("t"), std::nullopt, std::nullopt, false,
                                        [](QObject *parent) { return new PlayerCore(headless(), parent); });
        nav.push(page, {Transition::None});
        QSignalSpy errors(page->playerEngine(), &PlaybackEngine::errorReported);
        QVERIFY(waitFor([&] { return gateway.requestCount() > 0; }, 15000));
        const QString path = gateway.requests().first().path;
        QVERIFY(path.startsWith(QStringLiteral("/stream/")));
        // "/stream/" has 8 characters, and what follows is the whole address in URL-safe Base64,
        // so one that starts with "http" begins with "aHR0c". Decoding it has to give the original
        // address, with nothing masked on the way to the proxy.
        QCOMPARE(QString::fromUtf8(QByteArray::fromBase64(path.mid(8).toLatin1(), QByteArray::Base64UrlEncoding)), dead);
        // The dead address has no length to report, so a known length shows that the clip came
        // through the proxy.
        QVERIFY(waitFor([&] { return page->playerEngine()->durationMs() > 2500; }, 15000));
        // The failure of the first address is not announced while the fallback is on its way. The
        // count below therefore has no extra notice, unlike the one in
        // pageWithoutARenderContextFailsAfterTheBound().
        QVERIFY(page->fallbackTried());
        // libmpv's error lines about the 404 are reports of their own, one notice each.
        QCOMPARE(noticeCount(nav), int(errors.size()));
        QVERIFY(log.contains(QStringLiteral("WatchMoviePage attempting fallback URL: ")));
        QVERIFY(!log.joined().contains(QStringLiteral("secret99")));
        // The registered secrets are kept outside the page and the log, so they are cleared for
        // the tests that follow.
        SecretMasker::clearSecrets();
        qputenv("QORVEX_GATEWAY_HOST", setting);
        ApiService::resetForTests();
    }

    void seeksOnAStreamThatCannotSeekShowNoNotice()
    {
        LogCapture log;
        NavigationService nav;
        nav.push(new PlaceholderPage(QStringLiteral("Below")), {Transition::None});
        auto *page = new WatchMoviePage(media.url(QStringLiteral("/plain/clip.ts")).toString(), QStringLiteral("t"),
                                        std::nullopt, true, false,
                                        [](QObject *parent) { return new PlayerCore(headless(), parent); });
        nav.push(page, {Transition::None});
        QSignalSpy errors(page->playerEngine(), &PlaybackEngine::errorReported);
        // The steps are only tried once playback has moved, so they reach libmpv as seeks in a
        // running stream.
        QVERIFY(waitFor([&] { return page->playerEngine()->positionMs() > 0; }, 15000));
        page->_forward10Seconds();
        page->_rewind10Seconds();
        // libmpv answers later, so the test gives it 1.5 s to report errors before it looks at
        // them.
        waitFor([] { return false; }, 1500);
        // Whatever libmpv answers to seeks on a stream without a length or ranges (within its cache it
        // seeks, outside it says it cannot), no notice is shown for them.
        for (const QList<QVariant> &report : errors) {
            const QString text = report.at(0).toString();
            // Only the two texts about a stream that cannot seek may occur, and no report at all
            // is fine too. Anything else would be a real failure hidden by the count of zero
            // below.
            QVERIFY2(text.contains(QStringLiteral("Cannot seek in this stream")) || text.contains(QStringLiteral("force-seekable=yes")),
                     qPrintable(text));
        }
        QCOMPARE(noticeCount(nav), 0);
    }

    // A player whose audio output cannot open (one of no such name, as on a machine without a sound
    // device): libmpv's line about it is on the console, the demo film plays on without sound and no
    // notice shows; an address that cannot open still shows its notice.
    void noAudioDeviceIsNoPlaybackFailure()
    {
        const QByteArray setting = qgetenv("QORVEX_GATEWAY_HOST");
        qputenv("QORVEX_GATEWAY_HOST", QByteArray()); // no stream proxy: a failed open shows its notice at once
        ApiService::resetForTests();
        // A failing QVERIFY returns from the method at once, so the restoring is tied to the end
        // of the scope and not written as a last step.
        const auto restore = qScopeGuard([&] {
            qputenv("QORVEX_GATEWAY_HOST", setting);
            ApiService::resetForTests();
        });
        const auto withoutSound = [](QObject *parent) {
            return new PlayerCore(PlayerConfig{VideoTarget::None, QStringLiteral("qorvex-no-such-output")}, parent);
        };
        LogCapture log;
        NavigationService nav;
        nav.push(new PlaceholderPage(QStringLiteral("Below")), {Transition::None});
        const QString film = QUrl::fromLocalFile(qEnvironmentVariable("QORVEX_DEMO_MEDIA_DIR") + QStringLiteral("/film1.mp4")).toString();
        auto *page = new WatchMoviePage(film, QStringLiteral("Demo Film 1"), std::nullopt, std::nullopt, false, withoutSound);
        nav.push(page, {Transition::None});
        QSignalSpy errors(page->playerEngine(), &PlaybackEngine::errorReported);
        // More than a second of progress shows that the film keeps running without sound and did
        // not just load.
        QVERIFY(waitFor([&] { return page->positionMs() > 1000; }, 15000));
        QVERIFY(page->playerEngine()->isPlaying());
        const QStringList lines = log.lines();
        // The line must carry the prefix of the player's log and end with libmpv's own words,
        // which shows that the missing sound device was really met and the test did not pass by
        // finding one.
        QVERIFY2(std::any_of(lines.begin(), lines.end(), [](const QString &line) {
                     return line.startsWith(QLatin1String(kPlayerLogPrefix))
                         && line.endsWith(QLatin1String("Could not open/initialize audio device -> no sound."));
                 }),
                 qPrintable(lines.join(u'\n').right(2000)));
        // value() gives an empty entry for a list without reports, so building the message never
        // reaches into an empty list.
        QVERIFY2(errors.isEmpty(), qPrintable(errors.value(0).value(0).toString()));
        QCOMPARE(noticeCount(nav), 0);
        page->_handleBack();

        auto *dead = new WatchMoviePage(media.url(QStringLiteral("/dead/clip.ts")).toString(), QStringLiteral("t"), std::nullopt,
                                        std::nullopt, false, withoutSound);
        nav.push(dead, {Transition::None});
        // The counterpart to the film: the same kind of player, but with an address that is dead,
        // so the failure must not be swallowed along with the audio message.
        QVERIFY(waitFor([&] { return log.contains(QStringLiteral("Error opening media: ")); }, 15000));
        QVERIFY(noticeCount(nav) > 0);
        QCOMPARE(nav.snackbars()->title(), QStringLiteral("Oops!"));
    }

    // The stream is read while the video item makes its render context: the file may even be loaded
    // before the context exists, and its video still shows.
    void videoShowsWhateverTheRenderContextsTime_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("contextMade");
        // Two paths with three moments each give six rows: a plain clip and a live playlist, with
        // the context made before, during or after the open.
        for (const char *path : {"/media/clip.ts", "/media/live.m3u8"}) {
            for (const char *when : {"before the open", "with the open", "after the stream is opened"})
                QTest::addRow("%s, context %s", path, when) << QString::fromLatin1(path) << QString::fromLatin1(when);
        }
    }
    void videoShowsWhateverTheRenderContextsTime()
    {
        QFETCH(QString, path);
        QFETCH(QString, contextMade);
        PlayerCore core(withRenderApi());
        std::unique_ptr<SoftwareVideo> video;
        if (contextMade == QLatin1String("before the open")) {
            video = std::make_unique<SoftwareVideo>(core);
            // The context announces itself through a queued call, so the player has to handle its
            // events before it counts as ready. Without this wait the row would be the same as
            // "with the open".
            QVERIFY(waitFor([&] { return !core.waitsForRenderContext(); }));
        }
        QSignalSpy loaded(&core, &PlayerCore::fileLoaded);
        OpenCompletion opening = core.open(media.url(path).toString());
        // No events are handled between the open and this line, so the context is made while the
        // open has barely begun.
        if (contextMade == QLatin1String("with the open"))
            video = std::make_unique<SoftwareVideo>(core);
        if (contextMade == QLatin1String("after the stream is opened")) {
            // The stream was read and its demuxer opened with no render context (its tracks are known),
            // but the file waits: not loaded, and the open not complete until the context exists.
            QVERIFY(waitFor([&] { return core.audioTracks().size() > 2; }, 15000));
            // A wrong early load would need some time to show, so the test waits 300 ms before it
            // checks that nothing has finished.
            QTest::qWait(300);
            QVERIFY(loaded.isEmpty());
            QVERIFY(!opening.isDone());
            video = std::make_unique<SoftwareVideo>(core);
        }
        QVERIFY(video->isValid());
        const OpenOutcome outcome = awaitOpen(opening);
        QVERIFY2(outcome.loaded(), qPrintable(outcome.error));
        QVERIFY(video->showsMovingVideo());
        // Moving pictures alone could come from the wrong place; libmpv must also have a video
        // track selected.
        QVERIFY(mpvProperty(core, "vid") != QStringLiteral("no"));
        // The picture's size, which the video item draws at.
        QTRY_COMPARE(core.pictureSize(), QSize(320, 180));
        // The audio plays as before, and a seek still lands.
        QVERIFY(mpvProperty(core, "aid") != QStringLiteral("no"));
        // Only the plain clip is asked to seek; the live playlist has no fixed end to seek within.
        if (path.endsWith(QLatin1String(".ts"))) {
            core.seek(1500);
            // Playback is running here, so the range is wider than in the paused tests: from 1200
            // to 1800 ms.
            QVERIFY(waitFor([&] { return qAbs(core.positionMs() - 1500) <= 300; }, 8000));
            QVERIFY(video->showsMovingVideo(2));
        }
        // The render context still exists at this point. `video` has its own share of the handle
        // and frees the context when the method ends, so dispose() has to cope with a core that
        // others still hold.
        core.dispose();
    }

    // The texture the picture is drawn into keeps the item's shape, is never larger than the item and
    // never smaller than the picture in either direction.
    void videoTextureSize_data()
    {
        QTest::addColumn<QSize>("item");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("texture");
        // While the size of the picture is unknown the item's own size is used. For the rows with
        // a known picture the item is scaled by the larger of picture width / item width and
        // picture height / item height, but never by more than 1.
        QTest::newRow("picture not known yet") << QSize(1920, 1080) << QSize() << QSize(1920, 1080);
        QTest::newRow("small picture, same shape") << QSize(1920, 1080) << QSize(640, 360) << QSize(640, 360);
        // 640 / 1920 is 1/3 and 360 / 1200 is 0.3. The larger one counts, so the texture is 640 x
        // 400 and the picture fits in both directions.
        QTest::newRow("small picture, taller window") << QSize(1920, 1200) << QSize(640, 360) << QSize(640, 400);
        // The height decides here, with 360 / 1080 = 1/3. The width comes to 853.33 and is rounded
        // up to 854.
        QTest::newRow("small picture, wider window") << QSize(2560, 1080) << QSize(640, 360) << QSize(854, 360);
        // 540 / 1080 = 0.5 beats 320 / 1920, so the texture is 960 wide although the picture has
        // only 320 columns.
        QTest::newRow("narrow picture") << QSize(1920, 1080) << QSize(320, 540) << QSize(960, 540);
        QTest::newRow("picture larger than the item") << QSize(1280, 720) << QSize(3840, 2160) << QSize(1280, 720);
        // The width asks for a factor of 1.5, which is held at 1, so one side that is too large is
        // enough to give the size of the item.
        QTest::newRow("picture larger one way") << QSize(1280, 720) << QSize(1920, 200) << QSize(1280, 720);
        // An empty item still gets one pixel, so the size is never zero.
        QTest::newRow("empty item") << QSize(0, 0) << QSize(640, 360) << QSize(1, 1);
    }
    void videoTextureSize()
    {
        QFETCH(QSize, item);
        QFETCH(QSize, picture);
        QFETCH(QSize, texture);
        // The qualified name is needed because this test method has the same name as the function
        // and would hide it.
        QCOMPARE(qorvex::videoTextureSize(item, picture), texture);
    }

    // A file still waiting for the render context is replaced by a new open (a quick change of channel,
    // or a bound that ran out and its fallback): the waiting file ends quietly, the new one waits in its
    // turn and plays once the context comes. libmpv reports no error on the way.
    void waitingFileReplacedByANewOpen_data()
    {
        QTest::addColumn<bool>("stoppedFirst");
        QTest::newRow("replaced") << false;
        QTest::newRow("stopped by the bound, then a new open") << true;
    }
    void waitingFileReplacedByANewOpen()
    {
        QFETCH(bool, stoppedFirst);
        // With 300 ms the first open runs out of time by itself; with 15 s it is still waiting
        // when the second one replaces it.
        PlayerCore core(withRenderApi(stoppedFirst ? std::chrono::milliseconds(300) : std::chrono::milliseconds(15000)));
        QSignalSpy errors(&core, &PlaybackEngine::errorReported);
        QSignalSpy ended(&core, &PlayerCore::fileEnded);
        OpenCompletion first = core.open(media.url(QStringLiteral("/media/clip.ts")).toString());
        QVERIFY(waitFor([&] { return core.holdsFileForRenderContext(); }, 15000));
        if (stoppedFirst) {
            QCOMPARE(awaitOpen(first).error, QStringLiteral("the video output got no render context"));
            // Waiting for libmpv to be idle makes sure that the stop is complete, so the next open
            // starts from an empty player and does not replace anything.
            QVERIFY(waitFor([&] { return mpvProperty(core, "idle-active") == QStringLiteral("yes"); }));
        }
        OpenCompletion second = core.open(media.url(QStringLiteral("/media/live.m3u8")).toString());
        // Checked straight after the second call with no events handled in between, so the first
        // open has to be settled inside open() itself.
        if (!stoppedFirst)
            QCOMPARE(first.state()->outcome.status, OpenOutcome::Status::Replaced);
        // The new file's stream is opened, and it waits too.
        QVERIFY(waitFor([&] { return core.holdsFileForRenderContext() && mpvProperty(core, "path").endsWith(QLatin1String("live.m3u8")); }, 15000));
        QVERIFY(!second.isDone());
        // In the row with the 300 ms bound the second open is subject to that bound too. The
        // context therefore has to follow right after the checks above, and no slow step should be
        // put in between.
        SoftwareVideo video(core);
        QVERIFY(video.isValid());
        const OpenOutcome outcome = awaitOpen(second);
        QVERIFY2(outcome.loaded(), qPrintable(outcome.error));
        QVERIFY(video.showsMovingVideo());
        QVERIFY2(errors.isEmpty(), qPrintable(errors.isEmpty() ? QString() : errors.first().first().toString()));
        QVERIFY(ended.isEmpty()); // neither waiting file was ever loaded
        core.dispose();
    }

    // A page whose video item never gets its render context: both opens fail after the bound (the
    // address, then the fallback through the stream proxy), the notice shows, nothing plays and the
    // buffering layer goes.
    void pageWithoutARenderContextFailsAfterTheBound()
    {
        qputenv("QORVEX_GATEWAY_HOST", gateway.baseUrl().toUtf8());
        ApiService::resetForTests();
        LogCapture log;
        NavigationService nav;
        nav.push(new PlaceholderPage(QStringLiteral("Below")), {Transition::None});
        // Other tests have used the gateway already, so only the growth of its count says anything
        // about this page.
        const int gatewayRequests = gateway.requestCount();
        constexpr auto bound = std::chrono::milliseconds(400);
        auto *page = new WatchMoviePage(media.url(QStringLiteral("/media/clip.ts")).toString(), QStringLiteral("t"),
                                        std::nullopt, std::nullopt, false,
                                        [bound](QObject *parent) { return new PlayerCore(withRenderApi(bound), parent); });
        // Started before the page is pushed, so the time it measures includes the whole wait of
        // the first open.
        QElapsedTimer clock;
        clock.start();
        nav.push(page, {Transition::None});
        auto *core = qobject_cast<PlayerCore *>(page->playerEngine());
        QSignalSpy errors(core, &PlaybackEngine::errorReported);
        const QString failure = QStringLiteral("the video output got no render context");
        // This line is written after the second failure, so once it is there both attempts are
        // over and the checks below can look at the final state.
        QVERIFY(waitFor([&] { return log.contains(QStringLiteral("Fallback error opening media: ") + failure); }, 8000));
        // Each of the two opens has to use up its own bound: 2 x 400 = 800 ms. A shorter time
        // would mean that one of them gave up early.
        QVERIFY(clock.elapsed() >= 2 * bound.count());
        QVERIFY(log.contains(QStringLiteral("Error opening media: ") + failure));
        QVERIFY(page->fallbackTried());
        // The fallback stream was really requested and then failed for want of a context, not
        // because the proxy was never asked.
        QVERIFY(gateway.requestCount() > gatewayRequests);
        QVERIFY(waitFor([&] { return !page->isBuffering(); }));
        // The failed open must also stop libmpv; otherwise the file would stay behind, waiting for
        // a context.
        QVERIFY(waitFor([&] { return mpvProperty(*core, "idle-active") == QStringLiteral("yes"); }));
        // The failed open's notice; libmpv's own error lines (a read broken off by the stop) are reports
        // of their own, one notice each.
        QVERIFY2(noticeCount(nav) == 1 + int(errors.size()), qPrintable(QStringLiteral("%1 notices, %2 errors").arg(noticeCount(nav)).arg(errors.size())));
        qunsetenv("QORVEX_GATEWAY_HOST");
        ApiService::resetForTests();
    }

    // Pages opened and closed again and again, each showing its first frames: the threads and open
    // descriptors of the process stay where they were.
    void openCloseCyclesStayFlat()
    {
        NavigationService nav;
        nav.push(new PlaceholderPage(QStringLiteral("Below")), {Transition::None});
        const QString address = media.url(QStringLiteral("/media/clip.ts")).toString();
        // The cycle returns its result because QVERIFY contains a plain return, which does not
        // compile in a function that returns a bool.
        const auto cycle = [&] {
            auto *page = new WatchMoviePage(address, QStringLiteral("t"), std::nullopt, std::nullopt, false,
                                            [](QObject *parent) { return new PlayerCore(withRenderApi(), parent); });
            // Becomes null when the page is deleted, which is how the cycle notices that the page
            // is really gone and not just hidden.
            QPointer<WatchMoviePage> guard(page);
            nav.push(page, {Transition::None});
            bool shown = false;
            {
                // Made in an inner block, so that the context is freed after the page has gone but
                // before the cycle reports its result and the next one starts.
                SoftwareVideo video(*qobject_cast<PlayerCore *>(page->playerEngine()));
                shown = video.showsMovingVideo(2);
                page->_handleBack();
                waitFor([&] { return guard.isNull(); });
            }
            return shown && guard.isNull();
        };
        // Ten cycles first, so that threads and files which the libraries create once and keep are
        // already in the starting count.
        for (int i = 0; i < 10; ++i)
            QVERIFY(cycle());
        // Threads may still be finishing after the last page was deleted; this pause lets them end
        // before they are counted.
        waitFor([] { return false; }, 300);
        const ProcessCounts before = processCounts();
        for (int i = 0; i < 200; ++i)
            QVERIFY2(cycle(), qPrintable(QStringLiteral("cycle %1").arg(i)));
        waitFor([] { return false; }, 500);
        const ProcessCounts after = processCounts();
        // A few may come and go by chance, but a thread left behind by every cycle would add 200.
        // Even one in every fifty cycles would add 4 and go over the allowance of 2.
        QVERIFY2(after.threads <= before.threads + 2 && after.descriptors <= before.descriptors + 4,
                 qPrintable(QStringLiteral("threads %1 -> %2, descriptors %3 -> %4")
                                .arg(before.threads).arg(after.threads).arg(before.descriptors).arg(after.descriptors)));
    }
};

QTEST_MAIN(TestPlayerCore)
#include "tst_player_core.moc"
