/*
 * Checks that the libmpv found on the machine can be loaded and used, without the player classes
 * on top of it. ffmpeg makes small media files in a temporary folder, and play() opens one on a
 * fresh libmpv core and reports whether it loaded, which error ended it and which tracks it has.
 * The tests then compare that report with what the file is known to hold.
 */
#include "player/MpvCheck.h"
#include "player/MpvLibrary.h"
#include "support/TestMedia.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QtTest>

#include <clocale>

using namespace qorvex;
using namespace qorvex::test;

namespace {

// What play() found out. An empty `endError` with `loaded` false means that the core could not be
// set up or that the time ran out.
struct Played
{
    bool loaded = false;
    QString endError;
    QStringList audioLanguages;
    int subtitleTracks = 0;
};

// Plays one file headless (no video or audio output) until it is loaded or ends with an error.
Played play(const QString &path, int boundMs = 10000)
{
    MpvLibrary &mpv = MpvLibrary::api();
    mpv_handle *h = mpv.create();
    Played out;
    if (!h)
        return out;
    // These are set before initialize() because some, such as "config", are only read there.
    // "config" set to "no" keeps the settings of the user out of the test, and "pause" holds the
    // file at its start, since only loading matters here.
    for (const auto &[k, v] : {std::pair{"vo", "null"}, {"ao", "null"}, {"ytdl", "no"}, {"load-scripts", "no"},
                               {"config", "no"}, {"terminal", "no"}, {"pause", "yes"}})
        mpv.set_option_string(h, k, v);
    if (mpv.initialize(h) < 0) {
        mpv.terminate_destroy(h);
        return out;
    }
    const QByteArray file = path.toUtf8();
    const char *cmd[] = {"loadfile", file.constData(), nullptr};
    mpv.command(h, cmd);
    QElapsedTimer clock;
    clock.start();
    // wait_event() returns after at most 0.2 s even when nothing has happened, so the time limit
    // is checked about five times a second.
    while (clock.elapsed() < boundMs) {
        mpv_event *e = mpv.wait_event(h, 0.2);
        if (e->event_id == MPV_EVENT_FILE_LOADED) {
            out.loaded = true;
            break;
        }
        if (e->event_id == MPV_EVENT_END_FILE) {
            auto *end = static_cast<mpv_event_end_file *>(e->data);
            // An end for any other reason does not stop the loop, which goes on waiting for a load
            // until the time is up.
            if (end->reason == MPV_END_FILE_REASON_ERROR) {
                out.endError = QString::fromUtf8(mpv.error_string(end->error));
                break;
            }
        }
    }
    if (out.loaded) {
        mpv_node tracks;
        if (mpv.get_property(h, "track-list", MPV_FORMAT_NODE, &tracks) >= 0) {
            // The format is tested in the loop condition, so a property that is not an array gives
            // no turns and the node is still freed below.
            for (int i = 0; tracks.format == MPV_FORMAT_NODE_ARRAY && i < tracks.u.list->num; ++i) {
                const mpv_node_list *t = tracks.u.list->values[i].u.list;
                QString type, lang;
                for (int k = 0; k < t->num; ++k) {
                    if (qstrcmp(t->keys[k], "type") == 0)
                        type = QString::fromUtf8(t->values[k].u.string);
                    // The strings belong to the node, so they are copied into QString before it is
                    // freed. A track without a language leaves `lang` empty but is still listed.
                    if (qstrcmp(t->keys[k], "lang") == 0)
                        lang = QString::fromUtf8(t->values[k].u.string);
                }
                if (type == QStringLiteral("audio"))
                    out.audioLanguages.append(lang);
                if (type == QStringLiteral("sub"))
                    ++out.subtitleTracks;
            }
            // Only reached when get_property() succeeded, because a failed call leaves nothing to
            // free.
            mpv.free_node_contents(&tracks);
        }
    }
    mpv.terminate_destroy(h);
    return out;
}

} // namespace

class TstMpvLibrary : public QObject
{
    Q_OBJECT

    QTemporaryDir media;

private Q_SLOTS:
    void initTestCase()
    {
        std::setlocale(LC_NUMERIC, "C");
        QVERIFY2(MpvLibrary::load(), qPrintable(MpvLibrary::errorText()));
        QVERIFY(TestMedia::ffmpegAvailable());
    }

    void coreInitialisesHeadless() { QCOMPARE(checkMpvInitialises(), QString()); }

    void playsMediaMadeByFfmpeg_data()
    {
        // The kind travels as an int, which QTest can store without a registration of the enum
        // type, and is cast back in the test.
        QTest::addColumn<int>("kind");
        QTest::newRow("mpeg-ts clip") << int(TestMedia::Kind::Clip);
        QTest::newRow("hls with endlist") << int(TestMedia::Kind::HlsVod);
        QTest::newRow("hls without endlist") << int(TestMedia::Kind::HlsLive);
        QTest::newRow("two audio tracks and subtitles") << int(TestMedia::Kind::TwoAudio);
    }

    void playsMediaMadeByFfmpeg()
    {
        QFETCH(int, kind);
        const QString path = TestMedia::make(TestMedia::Kind(kind), media.path());
        QVERIFY(!path.isEmpty());
        // Makes sure that the file really is the case its row names: without the end mark a
        // playlist counts as live.
        if (TestMedia::Kind(kind) == TestMedia::Kind::HlsLive)
            QVERIFY(!test::readFile(path).contains("#EXT-X-ENDLIST"));
        if (TestMedia::Kind(kind) == TestMedia::Kind::HlsVod)
            QVERIFY(test::readFile(path).contains("#EXT-X-ENDLIST"));
        const Played p = play(path);
        QVERIFY2(p.loaded, qPrintable(p.endError));
        if (TestMedia::Kind(kind) == TestMedia::Kind::TwoAudio) {
            // The order counts too: English is the first audio track of the file and French the
            // second.
            QCOMPARE(p.audioLanguages, (QStringList{QStringLiteral("eng"), QStringLiteral("fra")}));
            QCOMPARE(p.subtitleTracks, 1);
        }
    }

    void aMissingFileEndsWithAnError()
    {
        const Played p = play(media.path() + QStringLiteral("/nothing-here.ts"));
        QVERIFY(!p.loaded);
        QVERIFY(!p.endError.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstMpvLibrary)
#include "tst_mpv_library.moc"
