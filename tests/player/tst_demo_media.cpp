#include "platform/DemoMedia.h"
#include "player/MpvLibrary.h"
#include "screens/home/DemoCatalogue.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <clocale>

using namespace qorvex;

namespace {

// Every text under the key `stream_url` (addresses to play), and every text that holds "://" (addresses
// of any kind), anywhere in a catalogue value.
void collect(const QVariant &value, const QString &key, QStringList &streams, QStringList &addresses)
{
    if (value.typeId() == QMetaType::QVariantList) {
        for (const QVariant &v : value.toList())
            collect(v, key, streams, addresses);
    } else if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            collect(it.value(), it.key(), streams, addresses);
    } else if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (key == QLatin1String("stream_url"))
            streams.append(text);
        if (text.contains(QLatin1String("://")))
            addresses.append(text);
    }
}

QVariant wholeCatalogue()
{
    return QVariantList{demo::movies(), demo::kidsMovies(), demo::series()};
}

// Every address DemoMedia hands out.
QStringList everyClip()
{
    QStringList out;
    for (int i = 0; i < DemoMedia::channelStreamCount(); ++i)
        out.append(DemoMedia::channelStream(i));
    for (int i = 0; i < DemoMedia::filmClipCount(); ++i)
        out.append(DemoMedia::filmClip(i));
    for (int i = 0; i < DemoMedia::episodeClipCount(); ++i)
        out.append(DemoMedia::episodeClip(i));
    return out;
}

struct Playback
{
    bool loaded = false;
    double position = 0; // the largest time-pos seen
    QString error;
};

// Plays an address headless (no video or audio output, no scripts, no youtube-dl) until its position
// has moved past zero, or it ends, or the bound runs out.
Playback play(const QString &address, int boundMs = 15000)
{
    MpvLibrary &mpv = MpvLibrary::api();
    Playback out;
    mpv_handle *h = mpv.create();
    if (!h) {
        out.error = QStringLiteral("mpv_create failed");
        return out;
    }
    for (const auto &[k, v] : {std::pair{"vo", "null"}, {"ao", "null"}, {"ytdl", "no"}, {"load-scripts", "no"},
                               {"config", "no"}, {"terminal", "no"}})
        mpv.set_option_string(h, k, v);
    if (mpv.initialize(h) < 0) {
        mpv.terminate_destroy(h);
        out.error = QStringLiteral("mpv_initialize failed");
        return out;
    }
    mpv.observe_property(h, 1, "time-pos", MPV_FORMAT_DOUBLE);
    const QByteArray file = address.toUtf8();
    const char *cmd[] = {"loadfile", file.constData(), nullptr};
    mpv.command(h, cmd);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < boundMs && out.position <= 0 && out.error.isEmpty()) {
        mpv_event *e = mpv.wait_event(h, 0.2);
        switch (e->event_id) {
        case MPV_EVENT_FILE_LOADED:
            out.loaded = true;
            break;
        case MPV_EVENT_PROPERTY_CHANGE: {
            const auto *p = static_cast<mpv_event_property *>(e->data);
            if (p->format == MPV_FORMAT_DOUBLE)
                out.position = std::max(out.position, *static_cast<double *>(p->data));
            break;
        }
        case MPV_EVENT_END_FILE: {
            const auto *end = static_cast<mpv_event_end_file *>(e->data);
            out.error = end->reason == MPV_END_FILE_REASON_ERROR
                            ? QString::fromUtf8(mpv.error_string(end->error))
                            : QStringLiteral("ended before its position moved");
            break;
        }
        default:
            break;
        }
    }
    if (out.position <= 0 && out.error.isEmpty())
        out.error = QStringLiteral("no progress within %1 ms").arg(boundMs);
    mpv.terminate_destroy(h);
    return out;
}

// How many pixels of two pictures of one size differ clearly in some channel.
int differingPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *p = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *q = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (std::abs(qRed(p[x]) - qRed(q[x])) + std::abs(qGreen(p[x]) - qGreen(q[x])) + std::abs(qBlue(p[x]) - qBlue(q[x])) > 48)
                ++n;
        }
    }
    return n;
}

} // namespace

class TstDemoMedia : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        std::setlocale(LC_NUMERIC, "C");
        QVERIFY2(QFileInfo(DemoMedia::folder()).isDir(),
                 qPrintable(QStringLiteral("the build makes the demo media in ") + DemoMedia::folder()));
        QVERIFY2(MpvLibrary::load(), qPrintable(MpvLibrary::errorText()));
    }

    // The demo catalogues name only files of the demo media folder that the build made: no address of
    // another host, nothing that needs a network.
    void catalogueAddressesAreOurOwnFiles()
    {
        QStringList streams, addresses;
        collect(wholeCatalogue(), {}, streams, addresses);
        // 5 films and the children's film (address, icon, cover) and the series (cover twice, 2 episodes
        // with a picture and an address each).
        QCOMPARE(streams.size(), 5 + 1 + 2);
        QCOMPARE(addresses.size(), 5 * 3 + 1 * 2 + 2 + 2 * 2);
        const QString own = QDir(DemoMedia::folder()).absolutePath() + QLatin1Char('/');
        for (const QString &address : std::as_const(addresses)) {
            const QUrl url(address);
            QVERIFY2(url.isLocalFile(), qPrintable(address));
            QVERIFY2(url.toLocalFile().startsWith(own), qPrintable(address));
            QVERIFY2(QFileInfo(url.toLocalFile()).isFile(), qPrintable(address + QStringLiteral(" is missing")));
        }
    }

    // The channel playlists refer to their segments by relative names, and each segment is there.
    void channelPlaylistsHoldTheirSegments()
    {
        for (int i = 0; i < DemoMedia::channelStreamCount(); ++i) {
            const QString path = QUrl(DemoMedia::channelStream(i)).toLocalFile();
            const QByteArray text = test::readFile(path);
            QVERIFY2(text.startsWith("#EXTM3U"), qPrintable(path));
            QVERIFY(text.contains("#EXT-X-ENDLIST"));
            QVERIFY(!text.contains("://"));
            int segments = 0;
            for (const QByteArray &line : text.split('\n')) {
                if (line.trimmed().isEmpty() || line.startsWith('#'))
                    continue;
                ++segments;
                QVERIFY2(QFileInfo(QFileInfo(path).dir().filePath(QString::fromUtf8(line.trimmed()))).isFile(),
                         line.constData());
            }
            QCOMPARE(segments, 3);
        }
    }

    void picturesDecode_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QSize>("size");
        for (int i = 0; i < DemoMedia::filmClipCount(); ++i)
            QTest::addRow("film poster %d", i + 1) << DemoMedia::filmPoster(i) << QSize(400, 600);
        for (int i = 0; i < DemoMedia::posterCount(); ++i)
            QTest::addRow("poster %d", i + 1) << DemoMedia::poster(i) << QSize(400, 600);
        for (int i = 0; i < DemoMedia::logoCount(); ++i)
            QTest::addRow("logo %d", i + 1) << DemoMedia::logo(i) << QSize(256, 256);
    }

    void picturesDecode()
    {
        QFETCH(QString, address);
        QFETCH(QSize, size);
        const QImage image(QUrl(address).toLocalFile());
        QVERIFY2(!image.isNull(), qPrintable(address));
        QCOMPARE(image.size(), size);
    }

    // Each demo film shows a poster of its own (the one titled with its name) on its card and its details
    // page, and no two of the pictures a film grid shows are alike, nor like a series poster.
    void eachFilmHasAPosterOfItsOwn()
    {
        const QVariantList films = demo::movies();
        QCOMPARE(films.size(), DemoMedia::filmClipCount());
        QList<QImage> pictures;
        for (int i = 0; i < films.size(); ++i) {
            const QVariantMap film = films.at(i).toMap();
            const QString icon = film.value(QStringLiteral("stream_icon")).toString();
            QCOMPARE(icon, DemoMedia::filmPoster(i));
            QCOMPARE(film.value(QStringLiteral("info")).toMap().value(QStringLiteral("cover_big")).toString(), icon);
            QCOMPARE(film.value(QStringLiteral("name")).toString(), QStringLiteral("Demo Film %1").arg(i + 1));
            pictures.append(QImage(QUrl(icon).toLocalFile()).convertToFormat(QImage::Format_RGB32));
        }
        const int filmPictures = int(pictures.size());
        for (int i = 0; i < DemoMedia::posterCount(); ++i)
            pictures.append(QImage(QUrl(DemoMedia::poster(i)).toLocalFile()).convertToFormat(QImage::Format_RGB32));
        for (int a = 0; a < filmPictures; ++a) {
            QVERIFY(!pictures.at(a).isNull());
            for (int b = a + 1; b < pictures.size(); ++b)
                QVERIFY2(differingPixels(pictures.at(a), pictures.at(b)) > 400 * 600 / 10,
                         qPrintable(QStringLiteral("pictures %1 and %2 look alike").arg(a).arg(b)));
        }
    }

    // Where the player looks for the media from its own folder: `demo-media` beside it (the build folder)
    // first, else the data folder of an installation, wherever that installation has been put. The
    // installed layout (bin folder, media folder below the prefix) is the one this build installs.
    void folderIsFoundFromTheExecutablesFolder_data()
    {
        QTest::addColumn<QString>("besideKind"); // what stands at <bin>/demo-media: "", "folder" or "file"
        QTest::addColumn<bool>("installed");      // whether the installed media folder exists
        QTest::addColumn<QString>("expected");    // "beside" or "installed"
        QTest::newRow("build folder") << "folder" << false << "beside";
        QTest::newRow("build folder beside an installation") << "folder" << true << "beside";
        QTest::newRow("installation") << "" << true << "installed";
        QTest::newRow("a file of that name beside the player") << "file" << true << "installed";
        QTest::newRow("nothing anywhere") << "" << false << "installed";
    }

    void folderIsFoundFromTheExecutablesFolder()
    {
        QFETCH(QString, besideKind);
        QFETCH(bool, installed);
        QFETCH(QString, expected);
        const QString binDir = qEnvironmentVariable("QORVEX_TEST_INSTALL_BINDIR");
        const QString mediaDir = qEnvironmentVariable("QORVEX_TEST_INSTALL_DEMO_MEDIA_DIR");
        QVERIFY2(!binDir.isEmpty() && !mediaDir.isEmpty(), "the build names its installed layout");

        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QDir prefix(tmp.filePath(QStringLiteral("moved/elsewhere")));
        const QString bin = prefix.filePath(binDir);
        QVERIFY(QDir().mkpath(bin));
        const QString beside = QDir(bin).filePath(QStringLiteral("demo-media"));
        const QString installedFolder = prefix.filePath(mediaDir);
        if (besideKind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(beside));
        else if (besideKind == QLatin1String("file"))
            test::writeFile(beside, "not a folder");
        if (installed)
            QVERIFY(QDir().mkpath(installedFolder));

        const QString found = DemoMedia::folderFrom(bin);
        const QString want = expected == QLatin1String("beside") ? beside : installedFolder;
        QCOMPARE(QDir::cleanPath(QDir(found).absolutePath()), QDir::cleanPath(QDir(want).absolutePath()));
    }

    // Each clip stays small: a few seconds, a few hundred KB (an HLS channel counts with its segments).
    void clipsStaySmall()
    {
        for (const QString &address : everyClip()) {
            const QFileInfo file(QUrl(address).toLocalFile());
            qint64 bytes = 0;
            for (const QFileInfo &f : file.dir().entryInfoList(QDir::Files))
                if (file.suffix() == QLatin1String("m3u8") || f.fileName() == file.fileName())
                    bytes += f.size();
            QVERIFY2(bytes > 10 * 1024 && bytes < 1024 * 1024, qPrintable(address + QStringLiteral(": ")
                                                                            + QString::number(bytes)));
        }
    }

    // Every clip DemoMedia names and every address the demo catalogues play: real libmpv opens it and
    // its position moves.
    void demoAddressPlays_data()
    {
        QTest::addColumn<QString>("address");
        for (const QString &address : everyClip())
            QTest::newRow(qPrintable(QFileInfo(QUrl(address).toLocalFile()).dir().dirName() + QLatin1Char('/')
                                     + QFileInfo(address).fileName()))
                << address;
        QStringList streams, addresses;
        collect(wholeCatalogue(), {}, streams, addresses);
        for (int i = 0; i < streams.size(); ++i)
            QTest::addRow("catalogue address %d", i + 1) << streams.at(i);
    }

    void demoAddressPlays()
    {
        QFETCH(QString, address);
        const Playback p = play(address);
        QVERIFY2(p.loaded, qPrintable(address + QStringLiteral(": ") + p.error));
        QVERIFY2(p.position > 0, qPrintable(address + QStringLiteral(": ") + p.error));
    }
};

QTEST_GUILESS_MAIN(TstDemoMedia)
#include "tst_demo_media.moc"
