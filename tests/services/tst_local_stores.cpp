/*
 * Checks the code that answers from local storage: match entries built from JSON, notifications,
 * favourites and cached catalogues read from a preferences file, and channel, film and series
 * figures counted in playlist files. A slot whose name ends in _data fills a table, and Qt Test
 * runs the slot of the same name once per row. Before each run init opens a new Preferences object
 * on p.ini in the temporary folder, and cleanup deletes that file, so a stored key cannot reach
 * the next row. Tests that expect a logged error create a LogCapture before the call that should
 * log it.
 */
#include "models/MatchItem.h"
#include "platform/AppPaths.h"
#include "platform/Preferences.h"
#include "services/LocalDataService.h"
#include "services/NotificationService.h"
#include "services/ServiceError.h"
#include "services/UserDataManager.h"
#include "support/AwaitTask.h"
#include "support/TestSupport.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QtTest>

using namespace qorvex;
using namespace qorvex::test;

namespace {

// Text that does not parse, or that holds a list, gives an empty object and no error, so a slip in
// a literal shows up as missing fields.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

} // namespace

class TstLocalStores : public QObject
{
    Q_OBJECT

    test::TempDataDir data;
    // Declared after the folder, so on destruction it goes first and the folder is removed last.
    std::unique_ptr<Preferences> prefs;

private Q_SLOTS:
    void init() { prefs = std::make_unique<Preferences>(data.path() + QStringLiteral("/p.ini")); }
    void cleanup()
    {
        // The object goes before its file, so nothing done while it is destroyed can bring the
        // file back for the next row.
        prefs.reset();
        QFile::remove(data.path() + QStringLiteral("/p.ini"));
    }

    void matchStatus_data()
    {
        // kind names the one predicate expected to be true; "none" makes matchStatus expect false
        // from isLive, isFinished and isUpcoming alike.
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("live") << "live" << "live" << "LIVE" << "Now";
        QTest::newRow("LIVE") << "LIVE" << "live" << "LIVE" << "Now";
        QTest::newRow("Live") << "Live" << "live" << "LIVE" << "Now";
        QTest::newRow("completed") << "completed" << "finished" << "FINISHED" << "Full time";
        QTest::newRow("Ended") << "Ended" << "finished" << "FINISHED" << "Full time";
        QTest::newRow("COMPLETE") << "COMPLETE" << "finished" << "FINISHED" << "Full time";
        QTest::newRow("finished") << "finished" << "finished" << "FINISHED" << "Full time";
        // An upcoming match has the same empty label and subtitle as an unknown status, so only
        // isUpcoming tells the two apart.
        QTest::newRow("not_started") << "not_started" << "upcoming" << "" << "";
        // Case is ignored but blanks are not trimmed: "Live" is live, " live" is an unknown
        // status.
        QTest::newRow("leading space") << " live" << "none" << "" << "";
        QTest::newRow("postponed") << "postponed" << "none" << "" << "";
    }

    void matchStatus()
    {
        QFETCH(QString, status);
        QFETCH(QString, kind);
        QFETCH(QString, label);
        QFETCH(QString, subtitle);
        // Only the status is given, so the other fields must be optional for fromJson; an empty
        // result would make value() throw.
        QJsonObject o;
        o.insert(QStringLiteral("status"), status);
        const MatchItem m = MatchItem::fromJson(o).value();
        // The status is kept as received. "COMPLETE" stays in upper case although isFinished
        // accepts it.
        QCOMPARE(m.status, status);
        QCOMPARE(m.isLive(), kind == QStringLiteral("live"));
        QCOMPARE(m.isFinished(), kind == QStringLiteral("finished"));
        QCOMPARE(m.isUpcoming(), kind == QStringLiteral("upcoming"));
        QCOMPARE(m.displayStatusLabel(), label);
        QCOMPARE(m.statusSubtitleText(), subtitle);
    }

    void matchFields()
    {
        // Scores and the channel may be numbers or booleans and become text: 2 gives "2", 1.5
        // gives "1.5", true gives "true". A null tournament becomes an empty text, and the absent
        // status becomes "not_started".
        const MatchItem m = *MatchItem::fromJson(json(
            "{\"home_team\":\"الأهلي\",\"away_team\":\"Zamalek\",\"home_score\":2,\"away_score\":1.5,\"home_logo\":\"\",\n                \"match_time\":\"20:00\",\"tournament\":null,\"channel\":true,\"id\":\"7\",\"events\":[]}"));
        QCOMPARE(m.home_team, QStringLiteral("الأهلي"));
        QCOMPARE(m.home_score, std::optional<QString>(QStringLiteral("2")));
        QCOMPARE(m.away_score, std::optional<QString>(QStringLiteral("1.5")));
        // A logo given as "" is present but empty, while the absent away_logo has no value.
        // Callers have to tell these two cases apart.
        QCOMPARE(m.home_logo, std::optional<QString>(QString()));
        QVERIFY(!m.away_logo.has_value());
        QCOMPARE(m.tournament, QString());
        QCOMPARE(m.channel, QStringLiteral("true"));
        QCOMPARE(m.status, QStringLiteral("not_started"));
        QVERIFY(m.isUpcoming());

        const MatchItem empty = MatchItem::fromJson({}).value();
        QCOMPARE(empty.home_team, QString());
        QVERIFY(!empty.home_score.has_value());

        QString fault;
        // Team names are stricter than scores: the number 3 is refused, and the reason is written
        // through the optional second argument.
        QVERIFY(!MatchItem::fromJson(json("{\"home_team\":3}"), &fault));
        QCOMPARE(fault, QStringLiteral("home_team is not a text"));
        // The valid home_team lets the check move on to away_team, and the new message replaces
        // the one left in fault by the call before.
        QVERIFY(!MatchItem::fromJson(json("{\"home_team\":\"A\",\"away_team\":{\"a\":1}}"), &fault));
        QCOMPARE(fault, QStringLiteral("away_team is not a text"));
    }

    void notifications_data()
    {
        QTest::addColumn<QString>("stored"); // "<absent>" leaves the key out
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("unread");
        QTest::addColumn<bool>("errorLine");
        // The entry {} counts towards the three but not as unread: a missing isRead is not the
        // same as false.
        QTest::newRow("three, one unread") << "[{\"isRead\": false}, {\"isRead\": true}, {}]" << 3 << 1 << false;
        // Only the JSON value false means unread; the text "false" and the number 0 do not.
        QTest::newRow("isRead as text is not counted") << "[{\"isRead\": \"false\"}, {\"isRead\": 0}]" << 2 << 0 << false;
        QTest::newRow("not json") << "{not json" << 0 << 0 << true;
        QTest::newRow("not a list") << "{\"isRead\": false}" << 0 << 0 << true;
        // One bad element discards the whole list, so the valid unread entry before it is lost too
        // and both figures are 0.
        QTest::newRow("an element not an object") << "[{\"isRead\": false}, 3]" << 0 << 0 << true;
        QTest::newRow("absent") << "<absent>" << 0 << 0 << false;
    }

    void notifications()
    {
        QFETCH(QString, stored);
        QFETCH(int, count);
        QFETCH(int, unread);
        QFETCH(bool, errorLine);
        if (stored != QStringLiteral("<absent>"))
            prefs->setString(QStringLiteral("notifications"), stored);
        test::LogCapture log;
        NotificationService service(prefs.get());
        // Both calls load the stored list. The expected count stays 3 for three entries, so the
        // second load must replace the first and not append to it.
        service.onInit();
        await(service.initialize());
        QCOMPARE(service.notifications().size(), count);
        QCOMPARE(service.unreadCount(), unread);
        QVERIFY(!service.showSystemUpdate());
        QCOMPARE(service.systemUpdateMessage(), QString());
        // Loaded twice (start hook and start-up), so an unreadable value is reported twice.
        QCOMPARE(log.lines().filter(QStringLiteral("Error loading notifications: ")).size(), errorLine ? 2 : 0);
    }

    void favorites()
    {
        // Four entries give one favourite and two error lines, so one of the three dropped entries
        // goes without a line.
        prefs->setStringList(QStringLiteral("favorites_channels_p1"),
                             {"{\"name\":\"A\",\"stream_id\":1}", "not json", "{}", "[1,2]"});
        test::LogCapture log;
        UserDataManager manager(prefs.get());
        const QList<QVariantMap> got = manager.favorites().getFavorites(QStringLiteral("p1"));
        QCOMPARE(got.size(), 1);
        QCOMPARE(got.at(0).value(QStringLiteral("name")).toString(), QStringLiteral("A"));
        QCOMPARE(log.lines().filter(QStringLiteral("Error decoding local favorite: ")).size(), 2);
        // The profile id is the last part of the key, so the favourites of p1 do not show up under
        // another id.
        QVERIFY(manager.favorites().getFavorites(QStringLiteral("other")).isEmpty());
        // Repeated calls must return the same object; the addresses are compared, not the
        // contents.
        QCOMPARE(&manager.favorites(), &manager.favorites());

        // A key holding something other than a list of texts.
        prefs->setString(QStringLiteral("favorites_channels_p2"), QStringLiteral("oops"));
        QVERIFY(manager.favorites().getFavorites(QStringLiteral("p2")).isEmpty());
        QVERIFY(log.contains(QStringLiteral("Error getting local favorites: ")));
    }

    void cachedCatalogue()
    {
        // An absent key gives no value, whereas a stored value that is a list or does not parse
        // throws ServiceError. Callers can thus tell "nothing cached" from "cache unreadable".
        QVERIFY(!LocalDataService::getLocalData(QStringLiteral("p"), prefs.get()).has_value());
        prefs->setString(QStringLiteral("live_tv_data_p"), QStringLiteral("{\"categories\":[]}"));
        QVERIFY(LocalDataService::getLocalData(QStringLiteral("p"), prefs.get())->contains(QStringLiteral("categories")));
        prefs->setString(QStringLiteral("live_tv_data_q"), QStringLiteral("[1]"));
        QVERIFY_THROWS_EXCEPTION(ServiceError, LocalDataService::getLocalData(QStringLiteral("q"), prefs.get()));
        prefs->setString(QStringLiteral("live_tv_data_r"), QStringLiteral("{bad"));
        QVERIFY_THROWS_EXCEPTION(ServiceError, LocalDataService::getLocalData(QStringLiteral("r"), prefs.get()));

        // The series figure adds up the lists inside the object: 3 for "a" and 1 for "b" make 4,
        // and the text under "c" adds nothing.
        prefs->setString(QStringLiteral("series_data_p"), QStringLiteral("{\"series\":{\"a\":[1,2,3],\"b\":[4],\"c\":\"x\"}}"));
        // Here the films are a bare list, not an object of lists, so the figure is 0 and not 2.
        prefs->setString(QStringLiteral("movies_data_p"), QStringLiteral("{\"movies\":[1,2]}"));
        // The counting functions give 0 for unreadable text where getLocalData throws. Note the
        // key: the channel count is tested with livetv_data_, getLocalData with live_tv_data_.
        prefs->setString(QStringLiteral("livetv_data_p"), QStringLiteral("not json"));
        QCOMPARE(LocalDataService::getLocalSeriesCount(QStringLiteral("p"), prefs.get()), 4);
        QCOMPARE(LocalDataService::getLocalMoviesCount(QStringLiteral("p"), prefs.get()), 0);
        QCOMPARE(LocalDataService::getLocalChannelsCount(QStringLiteral("p"), prefs.get()), 0);
        QCOMPARE(LocalDataService::getLocalChannelsCount(QStringLiteral("none"), prefs.get()), 0);
    }

    void m3uFigures_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("movies");
        QTest::addColumn<int>("series");
        // The three figures overlap and need not add up to the number of entries: this single
        // entry is a film and a series but no live channel, while the "Films" entry below is both
        // film and live.
        QTest::newRow("movie and series") << QByteArray("#EXTM3U\n#EXTINF:-1 group-title=\"Movie Series\",X\nhttp://a\n")
                                          << 0 << 1 << 1;
        QTest::newRow("films group counts as film and live")
            << QByteArray("#EXTINF:-1 group-title=\"Films\",Y\nhttp://a\n") << 1 << 1 << 0;
        QTest::newRow("season counts as series and live")
            << QByteArray("#EXTINF:-1,Show Season 2\nhttp://a\n") << 1 << 0 << 1;
        // The entry counts although no address line follows it, and its line ends in a carriage
        // return and line feed.
        QTest::newRow("episode is not live") << QByteArray("#EXTINF:-1,Episode 4\r\n") << 0 << 0 << 1;
        // News and Sport make 2. Sport also shows that a last line without a line feed is counted.
        QTest::newRow("white space before the tag counts, lower-case tag does not")
            << QByteArray("   #EXTINF:-1,News\n#extinf:-1,News 2\n\t#EXTINF:-1,Sport") << 2 << 0 << 0;
        QTest::newRow("the address line is not looked at")
            << QByteArray("#EXTINF:-1,News\nhttp://h/movie/u/p/1.mkv\n") << 1 << 0 << 0;
        // If the mark were left in place, the line would not begin with the tag and the channel
        // would be missed.
        QTest::newRow("byte order mark before the first tag")
            << QByteArray("\xEF\xBB\xBF#EXTINF:-1,Arabic \xD9\x82\xD9\x86\xD8\xA7\xD8\xA9\n") << 1 << 0 << 0;
        // The byte E9 opens a three-byte sequence, but "t" cannot continue it. The whole file then
        // gives zeros, not just this line.
        QTest::newRow("invalid utf-8 gives zeros") << QByteArray("#EXTINF:-1,Movie \xE9t\xE9\n") << 0 << 0 << 0;
        QTest::newRow("empty") << QByteArray() << 0 << 0 << 0;
    }

    void m3uFigures()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, channels);
        QFETCH(int, movies);
        QFETCH(int, series);
        const QString path = writeFile(data.path(), QStringLiteral("list.m3u"), content);
        test::LogCapture log;
        QCOMPARE(await(LocalDataService::getM3UChannelsCount(path)), channels);
        QCOMPARE(await(LocalDataService::getM3UMoviesCount(path)), movies);
        QCOMPARE(await(LocalDataService::getM3USeriesCount(path)), series);
        // The error lines must appear for this row and be absent for the others, so an empty file
        // is not reported as a failure.
        const bool invalid = QTest::currentDataTag() == QByteArray("invalid utf-8 gives zeros");
        QCOMPARE(log.contains(QStringLiteral("Error counting M3U channels: ")), invalid);
        QCOMPARE(log.contains(QStringLiteral("Error counting M3U series: ")), invalid);
    }

    void m3uFiguresOfMissingAndLargeFiles()
    {
        // An empty path and a missing file both give 0 and do not throw.
        QCOMPARE(await(LocalDataService::getM3UChannelsCount(QString())), 0);
        QCOMPARE(await(LocalDataService::getM3UMoviesCount(data.path() + QStringLiteral("/gone.m3u"))), 0);

        // A sequence split across the 4 MiB read boundary is still valid text.
        QByteArray big(4 << 20, 'a');
        big[0] = '\n';
        // The lead byte D9 takes index 4194303, the last of the first 4 MiB, and the appended 82
        // opens the next block. Decoded apart, each half is invalid and the figure would be 0;
        // joined they are one Arabic letter.
        big.replace((4 << 20) - 1, 1, QByteArray("\xD9"));
        big.append("\x82\n#EXTINF:-1,Film\nhttp://x\n");
        const QString bigPath = writeFile(data.path(), QStringLiteral("big.m3u"), big);
        QCOMPARE(await(LocalDataService::getM3UMoviesCount(bigPath)), 1);
    }

    // Figures of real playlists, counted apart from the code: every line that begins, after white space,
    // with "#EXTINF:" is looked at for the words "movie", "film", "series", "episode" and "season" in any
    // case (the count of each file below came from an awk script over the file).
    void m3uFiguresOfRealPlaylists_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("movies");
        QTest::addColumn<int>("series");
        QTest::addColumn<bool>("fails");
        QTest::newRow("iptv-org fr, four series channels") << "m3u/iptv-org/fr.m3u" << 193 << 0 << 4 << false;
        QTest::newRow("iptv-org in, film channels") << "m3u/iptv-org/in.m3u" << 782 << 26 << 0 << false;
        QTest::newRow("iptv-org br, one of each") << "m3u/iptv-org/br.m3u" << 246 << 1 << 1 << false;
        QTest::newRow("xtream export") << "m3u/xtream-shaped/real-m3u_plus-live-export.sanitised.m3u" << 5384 << 193 << 28
                                       << false;
        QTest::newRow("xtream series lines") << "m3u/xtream-shaped/real-series-lines.sanitised.m3u" << 2 << 0 << 4 << false;
        // A UTF-16 little-endian mark starts with the byte FF, which does not occur in UTF-8, so
        // decoding fails at the start.
        QTest::newRow("UTF-16 is not UTF-8 text") << "m3u/odd/utf16le-bom-crlf.m3u" << 0 << 0 << 0 << true;
    }

    void m3uFiguresOfRealPlaylists()
    {
        QFETCH(QString, file);
        QFETCH(int, channels);
        QFETCH(int, movies);
        QFETCH(int, series);
        QFETCH(bool, fails);
        QORVEX_REQUIRE_CORPUS(file);
        // One call gives the three figures with the error as text. The error is compared as well,
        // because zeros alone cannot tell a failed read from a playlist without matches.
        const M3UFigures f = LocalDataService::countM3UFigures(test::corpusPath(file));
        QCOMPARE(!f.error.isEmpty(), fails);
        QCOMPARE(f.channels, channels);
        QCOMPARE(f.movies, movies);
        QCOMPARE(f.series, series);
    }
};

// Makes a main function with a QCoreApplication, which gives the awaited tasks an event loop
// without needing a display. The moc file is included below because the Q_OBJECT class is defined
// in this source file.
QTEST_GUILESS_MAIN(TstLocalStores)
#include "tst_local_stores.moc"
