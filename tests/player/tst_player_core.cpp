#include "platform/NavigationService.h"
#include "platform/SecretMasker.h"
#include "player/MpvLibrary.h"
#include "player/PlaybackAddress.h"
#include "player/PlayerCore.h"
#include "screens/player/WatchMoviePage.h"
#include "services/ApiService.h"
#include "support/AwaitTask.h"
#include "support/FixtureServer.h"
#include "support/MediaRoutes.h"
#include "support/TestMedia.h"
#include "support/TestSupport.h"

#include <QSignalSpy>
#include <QtTest>

#include <clocale>

using namespace qorvex;
using namespace qorvex::test;

namespace {

PlayerConfig headless()
{
    return {VideoTarget::None, QStringLiteral("null")};
}

OpenOutcome awaitOpen(OpenCompletion completion, int boundMs = 15000)
{
    if (!waitFor([&] { return completion.isDone(); }, boundMs))
        return {OpenOutcome::Status::Failed, QStringLiteral("(the open did not finish in time)")};
    return completion.state()->outcome;
}

QString mpvProperty(PlayerCore &core, const char *name)
{
    MpvLibrary &mpv = MpvLibrary::api();
    char *value = mpv.get_property_string(core.handle().get(), name);
    const QString out = value ? QString::fromUtf8(value) : QString();
    if (value)
        mpv.free(value);
    return out;
}

int noticeCount(NavigationService &nav)
{
    return (nav.snackbars()->showing() ? 1 : 0) + nav.snackbars()->pendingCount();
}

} // namespace

class TestPlayerCore : public QObject
{
    Q_OBJECT

    QString folder;
    FixtureServer media;
    FixtureServer gateway;

private Q_SLOTS:
    void initTestCase()
    {
        std::setlocale(LC_NUMERIC, "C");
        if (!MpvLibrary::load())
            QSKIP("libmpv is not installed");
        if (!TestMedia::ffmpegAvailable())
            QSKIP("ffmpeg is not installed");
        folder = qEnvironmentVariable("QORVEX_DATA_DIR") + QStringLiteral("/media");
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
        QTest::newRow("HTTPS upper case") << QStringLiteral("HTTPS://h/a.m3u8") << true;
        QTest::newRow("rtmp") << QStringLiteral("rtmp://h/live") << true;
        QTest::newRow("rtsp") << QStringLiteral("rtsp://h/s") << true;
        QTest::newRow("udp") << QStringLiteral("udp://239.0.0.1:1234") << true;
        QTest::newRow("mms") << QStringLiteral("mms://h/s") << true;
        QTest::newRow("file url") << QStringLiteral("file:///tmp/clip.ts") << true;
        QTest::newRow("plain path") << QStringLiteral("/tmp/clip.ts") << true;
        QTest::newRow("padded") << QStringLiteral("  http://h/a.ts ") << true;
        QTest::newRow("empty") << QStringLiteral("  ") << false;
        QTest::newRow("av") << QStringLiteral("av://lavfi:sine") << false;
        QTest::newRow("lavfi") << QStringLiteral("lavfi://sine") << false;
        QTest::newRow("edl") << QStringLiteral("edl://a.ts,0,1") << false;
        QTest::newRow("fd") << QStringLiteral("fd://0") << false;
        QTest::newRow("memory") << QStringLiteral("memory://x") << false;
        QTest::newRow("ytdl") << QStringLiteral("ytdl://x") << false;
        QTest::newRow("unknown") << QStringLiteral("gopher://h/") << false;
    }
    void addressCheck()
    {
        QFETCH(QString, address);
        QFETCH(bool, openable);
        QCOMPARE(PlaybackAddress::isOpenable(address), openable);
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
        QVERIFY(waitFor([&] { return core.durationMs() > 2500; }));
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
        QVERIFY(waitFor([&] { return core.audioTracks().size() == 4; }));
        const QList<MediaTrack> audio = core.audioTracks();
        QCOMPARE(audio.at(0).id, QStringLiteral("auto"));
        QCOMPARE(audio.at(1).id, QStringLiteral("no"));
        QCOMPARE(audio.at(2).language, QStringLiteral("eng"));
        QCOMPARE(audio.at(3).language, QStringLiteral("fra"));
        QCOMPARE(core.subtitleTracks().size(), 3);

        core.setAudioTrack(audio.at(3));
        QVERIFY(waitFor([&] { return mpvProperty(core, "aid") == audio.at(3).id; }));
        core.setSubtitleTrack(MediaTrack::none());
        QVERIFY(waitFor([&] { return mpvProperty(core, "sid") == QStringLiteral("no"); }));
        core.setSubtitleTrack(core.subtitleTracks().at(2));
        QVERIFY(waitFor([&] { return mpvProperty(core, "sid") == core.subtitleTracks().at(2).id; }));
        // The view draws subtitles itself: sub-text follows the track while libmpv draws nothing visible.
        core.seek(500);
        QVERIFY(waitFor([&] { return core.subtitleText() == QStringLiteral("Hello"); }, 8000));
    }

    void seekToAMillisecondTargetAndVolume()
    {
        PlayerCore core(headless());
        core.setPaused(true);
        const OpenOutcome ok = awaitOpen(core.open(media.url(QStringLiteral("/media/two-audio.mkv")).toString()));
        QVERIFY2(ok.loaded(), qPrintable(ok.error));
        QSignalSpy positions(&core, &PlaybackEngine::positionChanged);
        core.seek(1234);
        // The seek bar hears of the new position (the last report carries it).
        const bool reached = waitFor([&] { return !positions.isEmpty() && qAbs(positions.last().at(0).toLongLong() - 1234) <= 40; }, 8000);
        QVERIFY2(reached, qPrintable(QStringLiteral("position %1, %2 reports").arg(core.positionMs()).arg(positions.size())));
        QSignalSpy volumes(&core, &PlaybackEngine::volumeChanged);
        core.setVolume(35);
        QVERIFY(waitFor([&] { return !volumes.isEmpty(); }));
        QCOMPARE(volumes.last().at(0).toDouble(), 35.0);
    }

    void operationsAskedDuringTheOpenWaitForIt()
    {
        PlayerCore core(headless());
        core.setPaused(true);
        // Asked before the file is loaded: libmpv would refuse the seek then.
        OpenCompletion opening = core.open(media.url(QStringLiteral("/media/clip.ts")).toString());
        core.seek(2000);
        core.setVolume(20);
        QVERIFY(awaitOpen(opening).loaded());
        QVERIFY(waitFor([&] { return qAbs(core.positionMs() - 2000) <= 40 && core.volume() == 20.0; }, 8000));
    }

    void positionReportsAreThrottled()
    {
        PlayerCore core(headless());
        QSignalSpy positions(&core, &PlaybackEngine::positionChanged);
        QVERIFY(awaitOpen(core.open(media.url(QStringLiteral("/media/clip.ts")).toString())).loaded());
        QElapsedTimer clock;
        clock.start();
        waitFor([] { return false; }, 1500);
        const qint64 elapsed = clock.elapsed();
        QVERIFY(positions.size() >= 3);
        QVERIFY2(positions.size() <= elapsed / PlayerCore::kPositionIntervalMs + 2, qPrintable(QString::number(positions.size())));
    }

    void openReplacedByALaterOne()
    {
        PlayerCore core(headless());
        OpenCompletion first = core.open(media.url(QStringLiteral("/delay/1500")).toString());
        OpenCompletion second = core.open(media.url(QStringLiteral("/media/clip.ts")).toString());
        QVERIFY(awaitOpen(second).loaded());
        QVERIFY(first.isDone());
        QCOMPARE(first.state()->outcome.status, OpenOutcome::Status::Replaced);
    }

    void disposeDuringAnOpen()
    {
        auto *core = new PlayerCore(headless());
        OpenCompletion opening = core->open(media.url(QStringLiteral("/stall/1000")).toString());
        waitFor([] { return false; }, 100);
        core->dispose();
        QVERIFY(opening.isDone());
        QCOMPARE(opening.state()->outcome.status, OpenOutcome::Status::Replaced);
        QVERIFY(core->open(media.url(QStringLiteral("/media/clip.ts")).toString()).state()->outcome.failed());
        delete core;
        // And a page closed while its first open runs.
        NavigationService nav;
        nav.push(new PlaceholderPage(QStringLiteral("Below")), {Transition::None});
        auto *page = new WatchMoviePage(media.url(QStringLiteral("/stall/1000")).toString(), QStringLiteral("t"), std::nullopt,
                                        std::nullopt, false, [](QObject *parent) { return new PlayerCore(headless(), parent); });
        nav.push(page, {Transition::None});
        waitFor([] { return false; }, 100);
        page->_handleBack();
        waitFor([] { return false; }, 500);
        QCOMPARE(nav.depth(), 1);
        QCOMPARE(noticeCount(nav), 0);
    }

    void pageFallsBackToTheStreamProxyAndMasksAddresses()
    {
        const QByteArray setting = qgetenv("QORVEX_GATEWAY_HOST");
        qputenv("QORVEX_GATEWAY_HOST", gateway.baseUrl().toUtf8());
        ApiService::resetForTests();
        LogCapture log;
        NavigationService nav;
        nav.push(new PlaceholderPage(QStringLiteral("Below")), {Transition::None});
        const QString dead = media.url(QStringLiteral("/dead/user1/secret99/clip.ts")).toString();
        SecretMasker::addSecret(QStringLiteral("secret99"));
        auto *page = new WatchMoviePage(dead, QStringLiteral("t"), std::nullopt, std::nullopt, false,
                                        [](QObject *parent) { return new PlayerCore(headless(), parent); });
        nav.push(page, {Transition::None});
        QSignalSpy errors(page->playerEngine(), &PlaybackEngine::errorReported);
        QVERIFY(waitFor([&] { return gateway.requestCount() > 0; }, 15000));
        const QString path = gateway.requests().first().path;
        QVERIFY(path.startsWith(QStringLiteral("/stream/")));
        QCOMPARE(QString::fromUtf8(QByteArray::fromBase64(path.mid(8).toLatin1(), QByteArray::Base64UrlEncoding)), dead);
        QVERIFY(waitFor([&] { return page->playerEngine()->durationMs() > 2500; }, 15000));
        QVERIFY(page->fallbackTried());
        // libmpv's error lines about the 404 are reports of their own, one notice each.
        QCOMPARE(noticeCount(nav), int(errors.size()));
        QVERIFY(log.contains(QStringLiteral("WatchMoviePage attempting fallback URL: ")));
        QVERIFY(!log.joined().contains(QStringLiteral("secret99")));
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
        QVERIFY(waitFor([&] { return page->playerEngine()->positionMs() > 0; }, 15000));
        page->_forward10Seconds();
        page->_rewind10Seconds();
        waitFor([] { return false; }, 1500);
        // Whatever libmpv answers to seeks on a stream without a length or ranges (within its cache it
        // seeks, outside it says it cannot), no notice is shown for them.
        for (const QList<QVariant> &report : errors) {
            const QString text = report.at(0).toString();
            QVERIFY2(text.contains(QStringLiteral("Cannot seek in this stream")) || text.contains(QStringLiteral("force-seekable=yes")),
                     qPrintable(text));
        }
        QCOMPARE(noticeCount(nav), 0);
    }
};

QTEST_MAIN(TestPlayerCore)
#include "tst_player_core.moc"
