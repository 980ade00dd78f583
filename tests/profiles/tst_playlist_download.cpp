/*
 * Runs playlist downloads against a local HTTP server, first through the worker alone and then
 * through the whole page. The worker tests read its message stream: progress reports, then the
 * size and the final path, or an error. The page tests follow the same download on to the cleaned
 * file, the profile's copy and the stored preferences, and cover the second attempt that the page
 * makes itself when the worker fails. Each test gets a fresh data folder, preferences, server and
 * navigation, which cleanup takes down in a fixed order because pages and workers still use them.
 */
#include "l10n/AppLocalizations.h"
#include "platform/AppPaths.h"
#include "platform/NavigationService.h"
#include "platform/Preferences.h"
#include "screens/download/DownloadPlaylistPage.h"
#include "playlist/PlaylistDownloadWorker.h"
#include "support/FixtureServer.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <atomic>
#include <memory>

using namespace qorvex;
using namespace qorvex::test;
using namespace std::chrono_literals;

// Lets a FixtureResponse travel in a QVariant, which addColumn and QFETCH need. It has to stand
// outside the namespaces and before the first use.
Q_DECLARE_METATYPE(qorvex::test::FixtureResponse)

namespace {

// A playlist of count entries whose entry 5 comes again at the end (a duplicate the cleaner removes).
QByteArray playlistText(const QByteArray &host, int count)
{
    QByteArray text = "#EXTM3U\n";
    for (int i = 0; i < count; ++i)
        text += "#EXTINF:-1 group-title=\"News\",Channel " + QByteArray::number(i) + "\nhttp://" + host + "/live/"
            + QByteArray::number(i) + ".ts\n";
    // A repeat only if count is above 5; with fewer entries this would be the first /live/5.ts and
    // the cleaner would keep it. The smallest count used here is 10.
    text += "#EXTINF:-1,Channel 5 again\nhttp://" + host + "/live/5.ts\n";
    return text;
}

// Compares whole lines after trimming, so a carriage return does not hide a match and a longer
// line holding the same text does not count.
int occurrences(const QByteArray &text, const QByteArray &line)
{
    int n = 0;
    for (const QByteArray &l : text.split('\n'))
        n += l.trimmed() == line ? 1 : 0;
    return n;
}

QString documents()
{
    return AppPaths::documentsDir();
}

// Builds the expected log line with the size in units of 1024 * 1024 bytes and two decimals:
// 1572864 bytes give 1.50 and an empty body gives 0.00.
QString sizeLine(qint64 bytes)
{
    return QStringLiteral("تم تنزيل الملف بحجم: ") + QString::number(double(bytes) / 1024.0 / 1024.0, 'f', 2)
        + QStringLiteral(" ميغابايت");
}

// A worker's run ends with one of these two keys; runWorker stops waiting when the newest message
// holds either.
bool isFinal(const QVariantMap &message)
{
    return message.contains(QStringLiteral("done")) || message.contains(QStringLiteral("error"));
}

// Runs one worker to its end and gives every message it sent, in order.
QList<QVariantMap> runWorker(const QUrl &url, const QString &filePath, PlaylistWorkerSettings settings = {})
{
    // Declared outside the block so that it outlives the worker and the receiver, whose connection
    // writes into it.
    QList<QVariantMap> messages;
    {
        PlaylistDownloadWorker worker(url.toString(), filePath, settings);
        QObject receiver;
        // The queued connection runs the lambda in the thread of receiver, which is the test's
        // own. The list is therefore touched by one thread and needs no lock, but it fills up only
        // while events are processed.
        QObject::connect(
            &worker, &PlaylistDownloadWorker::message, &receiver,
            [&messages](const QVariantMap &m) { messages.append(m); }, Qt::QueuedConnection);
        worker.start();
        // Running out of time gives just a warning; the caller gets the messages so far, perhaps
        // none, and has to fail on them.
        if (!QTest::qWaitFor([&] { return !messages.isEmpty() && isFinal(messages.last()); }, 10000))
            qWarning("the worker sent no final message");
        worker.wait(2000);
        QCoreApplication::processEvents(); // anything sent after the last message would arrive now
    }
    return messages;
}

} // namespace

class TstPlaylistDownload : public QObject
{
    Q_OBJECT

private:
    // The preferences file lies inside dataDir, so the folder has to outlive prefs. These are
    // pointers so that init and cleanup can build and drop them in a chosen order for each test.
    std::unique_ptr<TempDataDir> dataDir;
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<FixtureServer> server;
    std::unique_ptr<NavigationService> nav;

    // One opened page and the paths its completion callback delivered. The QPointer turns null
    // when navigation deletes the page. The list is shared with the callback, so a late call still
    // has a valid list to write to.
    struct Run
    {
        QPointer<DownloadPlaylistPage> page;
        std::shared_ptr<QStringList> completions = std::make_shared<QStringList>();
    };

    // Hands out a bare pointer to prefs, so a page opened with these settings must be gone before
    // prefs is reset.
    DownloadPlaylistSettings settings() const
    {
        DownloadPlaylistSettings s;
        s.preferences = prefs.get();
        return s;
    }

    // Creates the page for a path on the local server and pushes it. Without a transition there is
    // no animation to wait for. The callback holds its own reference to the list and does not
    // capture the local run, which is returned by value.
    Run open(const QString &path, const DownloadProfile &profile, DownloadPlaylistSettings s)
    {
        Run run;
        auto completions = run.completions;
        run.page = new DownloadPlaylistPage(server->url(path).toString(), profile,
                                            [completions](const QString &p) { completions->append(p); }, s);
        nav->push(run.page, NavOptions{Transition::None, 0, true});
        return run;
    }
    Run open(const QString &path, const DownloadProfile &profile) { return open(path, profile, settings()); }

    // Gives nullopt when the key is absent. Text that is not a JSON object gives an empty object,
    // so the tests also look at the keys or values inside.
    std::optional<QJsonObject> storedObject(const char *key) const
    {
        const auto text = prefs->getString(QString::fromLatin1(key));
        if (!text)
            return std::nullopt;
        return QJsonDocument::fromJson(text->toUtf8()).object();
    }

private Q_SLOTS:
    // QtTest calls this before each test and each data row, so rows cannot see one another's
    // files, requests or preferences.
    void init()
    {
        dataDir = std::make_unique<TempDataDir>();
        prefs = std::make_unique<Preferences>(dataDir->path() + QStringLiteral("/test-preferences.ini"));
        server = std::make_unique<FixtureServer>();
        QVERIFY(server->start() != 0);
        nav = std::make_unique<NavigationService>();
        // A page underneath gives the download page something to return to when it is closed.
        nav->push(new PlaceholderPage(QStringLiteral("Below")));
    }

    // Navigation goes first, because its pages hold the preferences pointer and may have a
    // download running. The wait then makes sure that no worker is alive when the server, the
    // preferences and the folder are taken away.
    void cleanup()
    {
        nav.reset();
        QTRY_COMPARE_WITH_TIMEOUT(PlaylistDownloadWorker::liveCount(), 0, 2000);
        server.reset();
        prefs.reset();
        dataDir.reset();
    }

    // sizeKnown tells whether the progress can be a real fraction. Where it is false, each report
    // has to stay at 0.0.
    void workerMessages_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<FixtureResponse>("response");
        QTest::addColumn<QByteArray>("expectedBody");
        QTest::addColumn<bool>("sizeKnown");

        const QByteArray body = playlistText("cdn.example", 3000); // ~180 KB, several reads
        FixtureResponse sized = FixtureResponse::text(body, "audio/x-mpegurl");
        // Sent in pieces with pauses, so that the body arrives in several reads and more than one
        // progress report can be seen.
        sized.chunkSize = 16 * 1024;
        sized.chunkIntervalMs = 2;
        FixtureResponse chunked = sized;
        chunked.chunked = true;
        // Made from plain text and not from sized, so it is sent without the pauses. Its size
        // counts as unknown because a Content-Length covers the packed bytes, while the file holds
        // the unpacked ones.
        FixtureResponse gzipped = FixtureResponse::text(body, "audio/x-mpegurl");
        gzipped.gzip = true;
        QTest::newRow("200 with Content-Length") << "/list.m3u" << sized << body << true;
        QTest::newRow("200 chunked, no Content-Length") << "/list.m3u" << chunked << body << false;
        QTest::newRow("200 gzip") << "/list.m3u" << gzipped << body << false;
        QTest::newRow("empty 200") << "/list.m3u" << FixtureResponse::text(QByteArray()) << QByteArray() << false;
        // Five redirects are still followed; workerErrors has the row with six, which fails.
        // Together they pin the limit.
        QTest::newRow("five redirects") << "/redirect/5" << FixtureResponse() << QByteArray("redirects done") << true;
    }

    void workerMessages()
    {
        QFETCH(QString, path);
        QFETCH(FixtureResponse, response);
        QFETCH(QByteArray, expectedBody);
        QFETCH(bool, sizeKnown);
        // Other paths, such as /redirect/5, are answered by the server's own routes.
        if (path == QLatin1String("/list.m3u"))
            server->route("GET", path, response);
        const QString target = documents() + QStringLiteral("/worker.m3u");
        LogCapture log;

        const QList<QVariantMap> messages = runWorker(server->url(path), target);
        // At least one progress report, then fileSize, then done, even for an empty body.
        QVERIFY(messages.size() >= 3);
        // One key per message, so a receiver can tell the kind of message from the key alone.
        for (const QVariantMap &m : messages)
            QCOMPARE(m.size(), 1);
        QCOMPARE(messages.last(), (QVariantMap{{"done", target}}));
        // The size is that of the unpacked body, also for the gzip row.
        QCOMPARE(messages.at(messages.size() - 2), (QVariantMap{{"fileSize", qint64(expectedBody.size())}}));
        // Starts below the valid range so that a first report of 0.0 passes the comparison with
        // the previous one.
        double previous = -1;
        // Leaves out the last two messages, checked above. The rest must be progress reports
        // between 0 and 1 that never go back.
        for (int i = 0; i < messages.size() - 2; ++i) {
            QVERIFY2(messages.at(i).contains(QStringLiteral("progress")), qPrintable(messages.at(i).firstKey()));
            const double p = messages.at(i).value(QStringLiteral("progress")).toDouble();
            QVERIFY(p >= 0.0 && p <= 1.0);
            QVERIFY(p >= previous);
            if (!sizeKnown)
                QCOMPARE(p, 0.0);
            previous = p;
        }
        if (sizeKnown && !expectedBody.isEmpty())
            QCOMPARE(previous, 1.0);
        // Applies to the large body alone; the short redirect text may well arrive in one read.
        if (sizeKnown && expectedBody.size() > 100000)
            QVERIFY2(messages.size() - 2 > 3, "several progress reports"); // not only the last one

        QCOMPARE(readFile(target), expectedBody);
        // The body is collected in a .tmp file, which must be gone once the download is complete.
        QVERIFY(!QFile::exists(target + QStringLiteral(".tmp")));
        QVERIFY2(log.contains(sizeLine(expectedBody.size())), qPrintable(log.joined()));

        // With redirects the server sees several requests; the last is the one that fetched the
        // body, so the headers must have survived each hop.
        const FixtureRequest sent = server->requests().last();
        QCOMPARE(sent.header("user-agent"), QByteArray("IPTV Client/2.0"));
        QCOMPARE(sent.header("connection").toLower(), QByteArray("keep-alive"));
        QVERIFY(sent.header("accept-encoding").contains("gzip"));
    }

    void workerErrors_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("errorFragment");
        QTest::newRow("404 page") << "/status/404" << "404";
        QTest::newRow("401 page") << "/status/401" << "401";
        QTest::newRow("503") << "/status/503" << "503";
        // One more than the five that workerMessages accepts.
        QTest::newRow("six redirects") << "/redirect/6" << "";
        QTest::newRow("truncated body") << "/truncated" << "";
    }

    void workerErrors()
    {
        QFETCH(QString, path);
        QFETCH(QString, errorFragment);
        const QString target = documents() + QStringLiteral("/worker.m3u");
        // An older download under the target name, to show that a failed run does not replace or
        // shorten it.
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("#EXTM3U\nearlier download\n");
        old.close();

        const QList<QVariantMap> messages = runWorker(server->url(path), target);
        QVERIFY(!messages.isEmpty());
        QCOMPARE(messages.last().size(), 1);
        QVERIFY(messages.last().contains(QStringLiteral("error")));
        const QString error = messages.last().value(QStringLiteral("error")).toString();
        QVERIFY(!error.isEmpty());
        QVERIFY2(error.contains(errorFragment), qPrintable(error));
        // Progress may come before the error, as with the truncated body, but neither fileSize nor
        // done.
        for (int i = 0; i < messages.size() - 1; ++i)
            QVERIFY(messages.at(i).contains(QStringLiteral("progress")));
        // The earlier file is untouched; the error page is not saved as the playlist.
        QCOMPARE(readFile(target), QByteArray("#EXTM3U\nearlier download\n"));
        QVERIFY(!readFile(target + QStringLiteral(".tmp")).contains("status"));
    }

    // The server sends 1000 of 100000 bytes and then falls silent, so only the receive timeout can
    // end the run.
    void workerReceiveTimeoutIsInjectable()
    {
        FixtureResponse stalled = FixtureResponse::text(QByteArray(100000, 'x'));
        stalled.stallAfter = 1000;
        server->route("GET", QStringLiteral("/slow.m3u"), stalled);
        PlaylistWorkerSettings fast;
        fast.receiveTimeout = 300ms;
        QElapsedTimer clock;
        clock.start();
        const QList<QVariantMap> messages = runWorker(server->url(QStringLiteral("/slow.m3u")), documents() + "/w.m3u", fast);
        // Checked before messages.last(), which must not be called on an empty list: a run without
        // messages lasts the full 10 seconds in runWorker and stops the test here.
        QVERIFY(clock.elapsed() < 3000);
        QVERIFY(messages.last().contains(QStringLiteral("error")));
        QVERIFY(!QFile::exists(documents() + "/w.m3u"));
    }

    // stem is the part shared by the three file names: the cleaned-up profile name, followed by
    // "_" and the profile id where there is one. "Profile 2" with m3u_1_00ff00ff gives
    // profile_2_m3u_1_00ff00ff.
    void downloadsCleansAndRecords_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<FixtureResponse>("response");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("profileId");
        QTest::addColumn<QString>("stem");

        FixtureResponse sized = FixtureResponse::text(playlistText("a.example", 2000), "audio/x-mpegurl");
        sized.chunkSize = 32 * 1024;
        FixtureResponse chunked = sized;
        chunked.chunked = true;
        FixtureResponse gzipped = sized;
        gzipped.gzip = true;
        QTest::newRow("Content-Length") << "/list.m3u" << sized << "Profile 1" << "m3u_1700000000000_ab12cd34"
                                        << "profile_1_m3u_1700000000000_ab12cd34";
        QTest::newRow("chunked") << "/list.m3u" << chunked << "Profile 2" << "m3u_1_00ff00ff" << "profile_2_m3u_1_00ff00ff";
        QTest::newRow("gzip") << "/list.m3u" << gzipped << "Profile 3" << "m3u_2_12345678" << "profile_3_m3u_2_12345678";
        // The stem is made of the name alone here: my_list_1.
        QTest::newRow("302 then 200") << "/moved" << sized << "My List #1" << "" << "my_list_1";
    }

    void downloadsCleansAndRecords()
    {
        QFETCH(QString, path);
        QFETCH(FixtureResponse, response);
        QFETCH(QString, name);
        QFETCH(QString, profileId);
        QFETCH(QString, stem);
        server->route("GET", QStringLiteral("/list.m3u"), response);
        // Registered for each row, but requested just by the row that starts at /moved.
        server->route("GET", QStringLiteral("/moved"), FixtureResponse::redirect("/list.m3u"));
        LogCapture log;

        // Taken before the page opens, as the lower bound for the time stored in the cache entry.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        Run run = open(path, {name, profileId});
        // The checks below do not wait again, so the files, the preferences and the log lines must
        // be in place by the time the callback is seen.
        QTRY_COMPARE_WITH_TIMEOUT(run.completions->size(), 1, 10000);

        // One download leaves three files: the text as received, the cleaned version next to it,
        // and a copy as received in the playlists folder.
        const QString downloaded = documents() + QStringLiteral("/playlist_") + stem + QStringLiteral(".m3u");
        const QString cleaned = documents() + QStringLiteral("/playlist_") + stem + QStringLiteral("_optimized.m3u");
        const QString copy = documents() + QStringLiteral("/playlists/") + stem + QStringLiteral("_playlist.m3u");
        QCOMPARE(run.completions->first(), cleaned);

        const QByteArray raw = playlistText("a.example", 2000);
        QCOMPARE(readFile(downloaded), raw);
        QCOMPARE(readFile(copy), raw);
        QVERIFY(!QFile::exists(downloaded + QStringLiteral(".tmp")));
        const QByteArray clean = readFile(cleaned);
        // Shows that the source really held the address twice, without which the count of one
        // below would prove nothing.
        QCOMPARE(occurrences(raw, "http://a.example/live/5.ts"), 2);
        QCOMPARE(occurrences(clean, "http://a.example/live/5.ts"), 1);
        // The first entry for the address is the one that stays, so the later title must be
        // missing.
        QVERIFY(!clean.contains("Channel 5 again"));
        QVERIFY(clean.startsWith("#EXTM3U\n"));

        const auto cache = storedObject(DownloadPlaylistPage::kCachedPlaylistsKey);
        QVERIFY(cache);
        QCOMPARE(cache->keys(), QStringList{name});
        const QJsonObject entry = cache->value(name).toObject();
        QCOMPARE(entry.value(QStringLiteral("path")).toString(), downloaded);
        QVERIFY(entry.value(QStringLiteral("time")).toInteger() >= before);
        // Looks at the raw text, which has to be compact JSON with no space or line break after
        // the brace.
        QVERIFY(prefs->getString(QStringLiteral("cached_playlists"))->startsWith(QStringLiteral("{\"")));
        const auto local = storedObject(DownloadPlaylistPage::kLocalPlaylistsKey);
        QVERIFY(local);
        QCOMPARE(local->value(name).toString(), cleaned); // what opening the profile opens
        // The two keys differ on purpose of use: local_playlists leads to the cleaned file, while
        // this one leads to the uncleaned copy.
        QCOMPARE(prefs->getString(QStringLiteral("current_profile_path")), std::optional<QString>(copy));
        QVERIFY2(log.contains(QStringLiteral("✅ Playlist saved to dedicated directory: ") + copy), qPrintable(log.joined()));
        QVERIFY(!run.page->failed());
        QVERIFY(run.page->progress() >= 0.0 && run.page->progress() <= 1.0);
    }

    // With an empty profile the download and the cleaning still run under the plain name playlist,
    // and the callback still fires, but nothing is stored under a profile.
    void withoutAProfileNothingIsRecorded()
    {
        server->route("GET", QStringLiteral("/list.m3u"), FixtureResponse::text(playlistText("b.example", 10)));
        Run run = open(QStringLiteral("/list.m3u"), {});
        QTRY_COMPARE_WITH_TIMEOUT(run.completions->size(), 1, 10000);
        QCOMPARE(run.completions->first(), documents() + QStringLiteral("/playlist_optimized.m3u"));
        QVERIFY(QFile::exists(documents() + QStringLiteral("/playlist.m3u")));
        for (const char *key : {"cached_playlists", "local_playlists", "current_profile_path"})
            QVERIFY2(!prefs->contains(QString::fromLatin1(key)), key);
        // Holds whether or not the folder exists, since listing a missing folder gives an empty
        // list.
        QVERIFY(QDir(documents() + QStringLiteral("/playlists")).entryList(QDir::Files).isEmpty());
    }

    void failingStatusEndsWithoutRecord_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("404") << 404;
        QTest::newRow("401") << 401;
        QTest::newRow("503") << 503;
    }

    // The body is an HTML page, so saving it in spite of the status would leave a file that the
    // checks below would find.
    void failingStatusEndsWithoutRecord()
    {
        QFETCH(int, status);
        server->route("GET", QStringLiteral("/list.m3u"),
                      FixtureResponse::text("<html>not a playlist</html>", "text/html", status));
        LogCapture log;
        Run run = open(QStringLiteral("/list.m3u"), {QStringLiteral("Profile 1"), QStringLiteral("m3u_1_aaaaaaaa")});
        QTRY_VERIFY_WITH_TIMEOUT(run.page->failed(), 10000);

        // Taken from the message catalogue, so the test follows the language in force.
        const QString failure = AppLocalizations::current().failedToDownloadPlaylist();
        QCOMPARE(run.page->failureText(), failure);
        QVERIFY2(log.contains(QStringLiteral("❌ Error in download process: ") + failure), qPrintable(log.joined()));
        // For status 404 the line ends in "Failed to download playlist: 404".
        QVERIFY2(log.contains(QStringLiteral("Error in efficient download: Failed to download playlist: %1").arg(status)),
                 qPrintable(log.joined()));
        QVERIFY(log.contains(QStringLiteral("خطأ في التحميل بواسطة Isolate: ")));
        QVERIFY(run.completions->isEmpty());
        for (const char *key : {"cached_playlists", "local_playlists", "current_profile_path"})
            QVERIFY2(!prefs->contains(QString::fromLatin1(key)), key);
        const QString stem = QStringLiteral("profile_1_m3u_1_aaaaaaaa");
        QVERIFY(!QFile::exists(documents() + QStringLiteral("/playlist_") + stem + QStringLiteral(".m3u")));
        QVERIFY(!QFile::exists(documents() + QStringLiteral("/playlist_") + stem + QStringLiteral("_optimized.m3u")));

        // The worker tried first, then the page's own client with its own headers.
        const QList<FixtureRequest> sent = server->requests();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).header("user-agent"), QByteArray("IPTV Client/2.0"));
        QCOMPARE(sent.at(1).header("user-agent"), QByteArray("Mozilla/5.0"));
        QCOMPARE(sent.at(1).header("accept"), QByteArray("*/*"));

        // After the failure a click leaves the page.
        const int depth = nav->depth();
        // Called directly because this test has no window to click in.
        run.page->_onFailedTap();
        QCOMPARE(nav->depth(), depth - 1);
    }

    // The worker gets a 503 and the page's own client then gets the playlist. From there the
    // result must equal that of a worker download: same file names, same copy, same stored path.
    void inProcessDownloadTakesOver()
    {
        // The route handler is stored in the server, so the counter is shared by pointer and stays
        // alive with it; atomic keeps the count right if requests are handled in another thread.
        auto count = std::make_shared<std::atomic_int>(0);
        const QByteArray body = playlistText("c.example", 50);
        server->route("GET", QStringLiteral("/flaky.m3u"), [count, body](const FixtureRequest &) {
            return ++*count == 1 ? FixtureResponse::text("busy", "text/plain", 503)
                                 : FixtureResponse::text(body, "audio/x-mpegurl");
        });
        Run run = open(QStringLiteral("/flaky.m3u"), {QStringLiteral("Profile 4"), QString()});
        QTRY_COMPARE_WITH_TIMEOUT(run.completions->size(), 1, 10000);
        QCOMPARE(run.completions->first(), documents() + QStringLiteral("/playlist_profile_4_optimized.m3u"));
        QCOMPARE(readFile(documents() + QStringLiteral("/playlist_profile_4.m3u")), body);
        QCOMPARE(storedObject(DownloadPlaylistPage::kLocalPlaylistsKey)->value(QStringLiteral("Profile 4")).toString(),
                 documents() + QStringLiteral("/playlist_profile_4_optimized.m3u"));
        QCOMPARE(readFile(documents() + QStringLiteral("/playlists/profile_4_playlist.m3u")), body);
        QCOMPARE(server->requests().size(), 2);
        QCOMPARE(server->requests().at(1).header("user-agent"), QByteArray("Mozilla/5.0"));
    }

    // Both attempts meet the stall, one after the other, so both timeouts have to be short: 250 ms
    // for the worker and 250 ms for the page's client make about half a second, well below the
    // limit of 3.
    void timeOutsAreInjectable()
    {
        FixtureResponse stalled = FixtureResponse::text(QByteArray(100000, 'x'));
        stalled.stallAfter = 500;
        server->route("GET", QStringLiteral("/slow.m3u"), stalled);
        DownloadPlaylistSettings s = settings();
        s.worker.receiveTimeout = 250ms;
        s.receiveTimeout = 250ms;
        LogCapture log;
        QElapsedTimer clock;
        clock.start();
        Run run = open(QStringLiteral("/slow.m3u"), {QStringLiteral("Profile 5"), QString()}, s);
        QTRY_VERIFY_WITH_TIMEOUT(run.page->failed(), 5000);
        QVERIFY(clock.elapsed() < 3000);
        QVERIFY(log.contains(QStringLiteral("Error in efficient download: No data received")));
        QVERIFY(run.completions->isEmpty());
    }

    void closingDuringAStalledBodyEndsEverything()
    {
        FixtureResponse stalled = FixtureResponse::text(QByteArray(1 << 20, 'x'), "audio/x-mpegurl");
        // 64 KiB of 1 MiB arrive, so the progress can reach 65536 / 1048576 = 0.0625 and then
        // stands still with the worker waiting for more.
        stalled.stallAfter = 64 * 1024;
        server->route("GET", QStringLiteral("/stall.m3u"), stalled);
        LogCapture log;
        Run run = open(QStringLiteral("/stall.m3u"), {QStringLiteral("Profile 6"), QStringLiteral("m3u_6_66666666")});
        // Progress above zero means that part of the body has arrived, so the page is closed in
        // the middle of a transfer and not before it.
        QTRY_VERIFY_WITH_TIMEOUT(run.page->progress() > 0.0, 5000);
        QCOMPARE(PlaylistDownloadWorker::liveCount(), 1);

        QElapsedTimer clock;
        clock.start();
        // Closing has to stop the worker before pop() returns: the live count is read straight
        // afterwards, with no event processing in between. The time limit shows that it does not
        // sit out the stall.
        QVERIFY(nav->pop());
        QVERIFY(clock.elapsed() < 1000);
        QCOMPARE(PlaylistDownloadWorker::liveCount(), 0);

        // Gives late messages and a wrongly started second attempt time to show up before their
        // absence is checked.
        QTest::qWait(400);
        QVERIFY(run.completions->isEmpty());
        QVERIFY(!log.contains(QStringLiteral("❌ Error in download process")));
        QVERIFY(!log.contains(QStringLiteral("Error in efficient download")));
        QCOMPARE(server->requestCount(), 1); // no in-process attempt after closing
        const QString downloaded = documents() + QStringLiteral("/playlist_profile_6_m3u_6_66666666.m3u");
        QVERIFY(!QFile::exists(downloaded));
        QVERIFY(QFileInfo(downloaded + QStringLiteral(".tmp")).size() >= 64 * 1024); // the partial file stays
        QVERIFY(!prefs->contains(QStringLiteral("local_playlists")));
        QVERIFY(run.page.isNull()); // gone with the history
    }

    // The first request fails the worker, and the second sends 4096 bytes and stalls. The page is
    // thus closed while its own client is receiving, a different path from the worker's shutdown.
    void closingDuringTheInProcessDownload()
    {
        auto count = std::make_shared<std::atomic_int>(0);
        server->route("GET", QStringLiteral("/late.m3u"), [count](const FixtureRequest &) {
            if (++*count == 1)
                return FixtureResponse::text("busy", "text/plain", 503);
            FixtureResponse r = FixtureResponse::text(QByteArray(1 << 20, 'y'));
            r.stallAfter = 4096;
            return r;
        });
        Run run = open(QStringLiteral("/late.m3u"), {QStringLiteral("Profile 7"), QString()});
        // The second request proves that the worker's attempt is over; progress above zero, here
        // 4096 / 1048576 or about 0.004, then shows the body of the second attempt coming in.
        QVERIFY(server->waitForRequests(2, 5000));
        QTRY_VERIFY_WITH_TIMEOUT(run.page->progress() > 0.0, 5000);
        QVERIFY(nav->pop());
        QTest::qWait(300);
        QVERIFY(run.completions->isEmpty());
        QVERIFY(!QFile::exists(documents() + QStringLiteral("/playlist_profile_7.m3u")));
    }

    void twoProfilesGetTwoFiles()
    {
        server->route("GET", QStringLiteral("/one.m3u"), FixtureResponse::text(playlistText("one.example", 20)));
        server->route("GET", QStringLiteral("/two.m3u"), FixtureResponse::text(playlistText("two.example", 30)));

        Run first = open(QStringLiteral("/one.m3u"), {QStringLiteral("Profile 1"), QStringLiteral("m3u_1_11111111")});
        QTRY_COMPARE_WITH_TIMEOUT(first.completions->size(), 1, 10000);
        const QString firstPath = first.completions->first();
        // Kept from before the second download, to be compared with the file again afterwards.
        const QByteArray firstCleaned = readFile(firstPath);
        QVERIFY(firstCleaned.contains("one.example"));

        Run second = open(QStringLiteral("/two.m3u"), {QStringLiteral("Profile 2"), QStringLiteral("m3u_2_22222222")});
        QTRY_COMPARE_WITH_TIMEOUT(second.completions->size(), 1, 10000);
        const QString secondPath = second.completions->first();

        QVERIFY(firstPath != secondPath);
        QCOMPARE(readFile(firstPath), firstCleaned);
        QVERIFY(readFile(secondPath).contains("two.example"));
        QVERIFY(!readFile(secondPath).contains("one.example"));

        const auto local = storedObject(DownloadPlaylistPage::kLocalPlaylistsKey);
        QVERIFY(local);
        // QJsonObject lists its keys in sorted order, so the comparison does not depend on which
        // profile was stored first. Both must be there: the second record adds to the object and
        // does not replace it.
        QCOMPARE(local->keys(), (QStringList{"Profile 1", "Profile 2"}));
        QCOMPARE(local->value(QStringLiteral("Profile 1")).toString(), firstPath);
        QCOMPARE(local->value(QStringLiteral("Profile 2")).toString(), secondPath);
        const QString copy1 = DownloadPlaylistPage::profileCopyPathFor({QStringLiteral("Profile 1"), QStringLiteral("m3u_1_11111111")});
        const QString copy2 = DownloadPlaylistPage::profileCopyPathFor({QStringLiteral("Profile 2"), QStringLiteral("m3u_2_22222222")});
        QVERIFY(copy1 != copy2);
        // The copies hold the text as received, with the repeated entry still at the end.
        QCOMPARE(readFile(copy1), playlistText("one.example", 20));
        QCOMPARE(readFile(copy2), playlistText("two.example", 30));
        QCOMPARE(storedObject(DownloadPlaylistPage::kCachedPlaylistsKey)->keys(), (QStringList{"Profile 1", "Profile 2"}));
        // A single value for the whole application, so the profile downloaded last wins.
        QCOMPARE(prefs->getString(QStringLiteral("current_profile_path")), std::optional<QString>(copy2));
    }

    void profileFileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a hash and spaces") << "My List #1" << "my_list_1";
        // Punctuation is removed, not replaced, so "A--B!!C" and "ABC" give the same name. The
        // profile id in the file stem is what keeps such profiles apart.
        QTest::newRow("punctuation runs") << "A--B!!C" << "abc";
        QTest::newRow("underscores stay") << "Sport_HD 2" << "sport_hd_2";
        // The letter goes but the space on each side of it becomes an underscore, and the pair is
        // not merged into one.
        QTest::newRow("non-ASCII letters go") << "Liste é 5" << "liste__5";
        QTest::newRow("empty") << "" << "";
    }

    void profileFileNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(DownloadPlaylistPage::profileFileName(name), expected);
    }
};

// The page's logic runs here without a window, so no GUI application is created; its view is
// covered by tst_download_view.
QTEST_GUILESS_MAIN(TstPlaylistDownload)
#include "tst_playlist_download.moc"
