#include "player/DisplayKeepAwake.h"
#include "player/MpvLibrary.h"
#include "player/MpvVideoItem.h"
#include "player/PlayerCore.h"
#include "player/VideoOutput.h"
#include "support/AwaitTask.h"
#include "support/TestMedia.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QtTest>

#include <clocale>

using namespace qorvex;
using namespace qorvex::test;

// A screen saver service on the test's own session bus.
class FakeScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    QList<uint> held;
    QList<uint> released;
    // Raised before it is handed out, so the first hold gets 42. It is not set back between tests,
    // which keeps the numbers of different holds distinct in the whole run.
    uint next = 41;

public Q_SLOTS:
    uint Inhibit(const QString &application, const QString &reason)
    {
        Q_UNUSED(application);
        Q_UNUSED(reason);
        held.append(++next);
        return next;
    }
    void UnInhibit(uint cookie) { released.append(cookie); }
};

class TestDisplayKeepAwake : public QObject
{
    Q_OBJECT

    FakeScreenSaver saver;

private Q_SLOTS:
    void initTestCase()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            QSKIP("no session bus (run through scripts/test.sh)");
        // Only one owner can hold a bus name, so with a real service present the registration
        // below would fail. Skipping here skips the whole class.
        if (bus.interface()->isServiceRegistered(QLatin1String(DisplayKeepAwake::kService)))
            QSKIP("a real screen saver service answers on this bus");
        QVERIFY(bus.registerService(QLatin1String(DisplayKeepAwake::kService)));
        QVERIFY(bus.registerObject(QLatin1String(DisplayKeepAwake::kPath), &saver, QDBusConnection::ExportAllSlots));
    }

    void holdsAndReleases()
    {
        DisplayKeepAwake awake;
        awake.setHeld(true);
        awake.setHeld(true); // held once
        QVERIFY(waitFor([this] { return saver.held.size() == 1; }));
        // The condition is never true, so this is a plain 100 ms pause with events handled. A
        // wrong second request would arrive in that time and make the count 2.
        waitFor([] { return false; }, 100);
        QCOMPARE(saver.held.size(), 1);
        awake.setHeld(false);
        QVERIFY(waitFor([this] { return saver.released.size() == 1; }));
        QCOMPARE(saver.released.first(), saver.held.first());
    }

    void releaseBeforeTheAnswerAndOnDestruction()
    {
        // The service object is shared by all the tests of the class, so the lists are emptied for
        // the counts below to start at zero.
        saver.held.clear();
        saver.released.clear();
        {
            DisplayKeepAwake awake;
            awake.setHeld(true);
            awake.setHeld(false); // before the service has answered
            // A release needs the number from the answer, which is not there yet when
            // setHeld(false) is called. The release can therefore only follow once the answer has
            // come.
            QVERIFY(waitFor([this] { return saver.released.size() == 1; }));
            QCOMPARE(saver.released.first(), saver.held.first());
            awake.setHeld(true);
            QVERIFY(waitFor([this] { return saver.held.size() == 2; }));
            // The entry in `held` shows that the service was called, not that the answer is back.
            // The pause lets it arrive, so the destructor runs with a hold that is already known.
            waitFor([] { return false; }, 50);
        }
        QVERIFY(waitFor([this] { return saver.released.size() == 2; }));
        QCOMPARE(saver.released.at(1), saver.held.at(1));
        // Destroyed while the request is still unanswered: the hold that comes is let go.
        {
            DisplayKeepAwake awake;
            awake.setHeld(true);
        }
        QVERIFY(waitFor([this] { return saver.released.size() == 3 && saver.held.size() == 3; }));
        QCOMPARE(saver.released.at(2), saver.held.at(2));
    }

    // A video item showing a player: held while the clip plays, let go when it has played to its end
    // (the player is not paused then), held again for the next file and let go when the player stops.
    void videoItemLetsGoAtTheEndOfTheClip()
    {
        // libmpv needs the "C" number format, and creating the application object may have set the
        // locale of the user.
        std::setlocale(LC_NUMERIC, "C");
        if (!MpvLibrary::load() || !test::TestMedia::ffmpegAvailable())
            QSKIP("libmpv or ffmpeg is not installed");
        const QString clip = test::TestMedia::make(test::TestMedia::Kind::Clip, qEnvironmentVariable("QORVEX_DATA_DIR"));
        QVERIFY(!clip.isEmpty());
        saver.held.clear();
        saver.released.clear();
        PlayerCore player(PlayerConfig{VideoTarget::None, QStringLiteral("null")});
        VideoOutput output(&player);
        MpvVideoItem item;
        item.setOutput(&output);
        OpenCompletion opening = player.open(clip);
        QVERIFY(waitFor([&] { return opening.isDone(); }, 15000));
        QVERIFY(opening.state()->outcome.loaded());
        QVERIFY(waitFor([this] { return saver.held.size() == 1; }));
        QVERIFY(saver.released.isEmpty());
        // The clip lasts 3 s.
        QVERIFY(waitFor([this] { return saver.released.size() == 1; }, 10000));
        QCOMPARE(saver.released.first(), saver.held.first());
        // The player still counts as playing at the end of the clip, so the release cannot have
        // come from a pause.
        QVERIFY(player.isPlaying());
        QVERIFY(!output.keepAwake());

        // The same player opens the clip again after its end; a second entry in `held` shows that
        // the hold is asked for anew.
        opening = player.open(clip);
        QVERIFY(waitFor([this] { return saver.held.size() == 2; }, 15000));
        player.dispose();
        QVERIFY(waitFor([this] { return saver.released.size() == 2; }));
        QCOMPARE(saver.released.at(1), saver.held.at(1));
    }
};

QTEST_MAIN(TestDisplayKeepAwake)
#include "tst_display_keep_awake.moc"
