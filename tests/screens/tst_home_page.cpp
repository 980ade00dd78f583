/*
 * Opens the home page, called the hub here, on a NavigationService and checks what it shows and
 * what it hands to the pages it opens. Network traffic goes to one local FixtureServer:
 * MakerServer supplies the panel and match replies, while a GatewayTable holds the gateway replies
 * that a test sets by key. The data-driven tests pair a _data function, which lists sources and
 * expected results, with a test that prepares the replies, opens a hub and compares figures,
 * requests and log lines. init() rebuilds the routes and resets ApiService before each run, so
 * replies must be set after it and before the hub is pushed. The layout thresholds are tested on
 * HomeLayout alone, without a page.
 */
#include "models/OpenedProfile.h"
#include "l10n/Localization.h"
#include "platform/NavigationService.h"
#include "platform/Page.h"
#include "platform/Preferences.h"
#include "screens/home/HomeLayout.h"
#include "screens/home/HomePage.h"
#include "screens/livetv/LiveTvScreen.h"
#include "screens/movies/MoviesScreen.h"
#include "screens/series/Series.h"
#include "services/catalogue/SeriesCatalogue.h"
#include "screens/matches/MatchesPage.h"
#include "screens/multiscreen/ScreenSelectionPage.h"
#include "screens/settings/SettingsPage.h"
#include "services/ApiService.h"
#include "services/LocalDataService.h"
#include "services/NotificationService.h"
#include "support/AwaitTask.h"
#include "support/FixtureServer.h"
#include "support/MakerServer.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace qorvex;
using namespace qorvex::test;
using namespace std::chrono_literals;

namespace {

// Replies of api.php by "action/stream_type" (thread-safe: read on the server thread).
struct GatewayTable
{
    // Held for the whole of an insert or a lookup, because the test thread may change a reply
    // while the server thread is answering a request.
    QMutex mutex;
    // Keys use the full action name of the request body, such as "get_streams_count/live", not the
    // short "count/live" that describeRequest() gives for the expected request lists.
    QMap<QString, FixtureResponse> replies;

    // A second reply for the same key replaces the first, so a test can change an answer between
    // two requests.
    void set(const QString &key, const FixtureResponse &reply)
    {
        QMutexLocker lock(&mutex);
        replies.insert(key, reply);
    }
    // Returns a copy made under the lock, so the server can go on using it after the table
    // changes. A key without a reply gives a failure answer, which is what a hub gets when the
    // test has prepared nothing for it.
    FixtureResponse get(const QString &key)
    {
        QMutexLocker lock(&mutex);
        return replies.value(key, MakerServer::failure(QStringLiteral("Unknown action")));
    }
};

// One request as a short text: "count/live", "streams/movie", "panel/get_vod_categories", "matches".
QString describeRequest(const FixtureRequest &r)
{
    // Matched by the end of the path, so the directory in front of the script does not matter.
    if (r.path.endsWith(QLatin1String("/get_matches.php")))
        return QStringLiteral("matches");
    if (r.path == QLatin1String("/player_api.php"))
        return QStringLiteral("panel/") + r.queryValue(QStringLiteral("action"));
    // These are the two POST paths that routeGateway() serves. A gateway call to another address,
    // such as the /other/api.php base set in figures(), falls through to the plain path below and
    // so fails the comparison with the expected list.
    if (r.method == "POST" && (r.path == QLatin1String("/qorvex/api.php") || r.path == QLatin1String("/"))) {
        const QJsonObject body = QJsonDocument::fromJson(r.body).object();
        QString action = body.value(QStringLiteral("action")).toString();
        if (action == QLatin1String("get_streams_count"))
            action = QStringLiteral("count");
        else if (action == QLatin1String("get_streams"))
            action = QStringLiteral("streams");
        // A body with action "get_streams" and stream_type "movie" reads "streams/movie". Other
        // actions keep their full name, and a body that is not a JSON object gives just "/".
        return action + QLatin1Char('/') + body.value(QStringLiteral("stream_type")).toString();
    }
    // An unforeseen request appears under its own path instead of being dropped, so a comparison
    // of request lists catches it.
    return r.path;
}

// Keeps the order of arrival and any duplicates, because the tests compare order and number as
// well as content. The tests pass QString() as the excluded text when they want the full list.
QStringList requestsBut(const FixtureServer &server, const QString &excluded)
{
    QStringList out;
    for (const FixtureRequest &r : server.requests()) {
        const QString d = describeRequest(r);
        if (d != excluded)
            out.append(d);
    }
    return out;
}

// A map as sorted "key=value" pairs: texts quoted, lists by length, so an absent key and an empty text
// read differently.
// The opened profile of a content screen as the hub's argument map gives it (a text not given is no key).
QVariantMap profileMap(const OpenedProfile &p)
{
    // The three flags are put in unconditionally, so an expected text must name them even when
    // they are false.
    QVariantMap map{{QStringLiteral("isDemo"), p.isDemo}, {QStringLiteral("isGateway"), p.isGateway},
                    {QStringLiteral("isM3U"), p.isM3U}};
    // A text that was given but is empty keeps its key. This is how the tests tell password=""
    // from no password at all.
    putIfGiven(map, QStringLiteral("m3uFilePath"), p.m3uFilePath);
    putIfGiven(map, QStringLiteral("password"), p.password);
    putIfGiven(map, QStringLiteral("profileId"), p.profileId);
    putIfGiven(map, QStringLiteral("serverUrl"), p.serverUrl);
    putIfGiven(map, QStringLiteral("username"), p.username);
    return map;
}

QString describe(const QVariantMap &map)
{
    // The result can be compared with a fixed text because QVariantMap iterates in key order,
    // whatever the order of insertion. A map with isDemo true and profileId "a" becomes
    // isDemo=true;profileId="a".
    QStringList parts;
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QVariant &v = it.value();
        QString text;
        if (v.typeId() == QMetaType::Bool)
            text = v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        else if (v.typeId() == QMetaType::QString)
            text = QLatin1Char('"') + v.toString() + QLatin1Char('"');
        else if (v.typeId() == QMetaType::QVariantList)
            text = QStringLiteral("list(%1)").arg(v.toList().size());
        else
            text = QStringLiteral("?");
        parts.append(it.key() + QLatin1Char('=') + text);
    }
    return parts.join(QLatin1Char(';'));
}

// The profile values the layout chooser holds, as the settings page's arguments name them (a value that
// was not given is left out).
QVariantMap chooserMap(const multiview::MultiViewProfile &p)
{
    // There is no isM3U and no m3uFilePath here, so the chooser texts in arguments_data() lack
    // them even for playlist rows. The profile id goes in unconditionally and shows as
    // profileId="" when it is empty.
    QVariantMap m;
    if (p.username)
        m.insert(QStringLiteral("username"), *p.username);
    if (p.password)
        m.insert(QStringLiteral("password"), *p.password);
    if (p.serverUrl)
        m.insert(QStringLiteral("serverUrl"), *p.serverUrl);
    m.insert(QStringLiteral("isDemo"), p.isDemo);
    m.insert(QStringLiteral("profileId"), p.profileId);
    m.insert(QStringLiteral("isGateway"), p.isGateway);
    return m;
}

// Uses the same key names as profileMap(), so the texts expected for the settings page can be read
// side by side with those for the live TV page.
QVariantMap settingsMap(const SettingsArguments &s)
{
    QVariantMap map;
    putIfGiven(map, QStringLiteral("username"), s.username);
    putIfGiven(map, QStringLiteral("password"), s.password);
    putIfGiven(map, QStringLiteral("serverUrl"), s.serverUrl);
    map.insert(QStringLiteral("profileId"), s.profileId);
    map.insert(QStringLiteral("isM3U"), s.isM3U);
    putIfGiven(map, QStringLiteral("m3uFilePath"), s.m3uFilePath);
    map.insert(QStringLiteral("isDemo"), s.isDemo);
    map.insert(QStringLiteral("isGateway"), s.isGateway);
    return map;
}

std::optional<QString> opt(const QString &text)
{
    if (text == QLatin1String("<none>"))
        return std::nullopt;
    return text;
}

} // namespace

// Needed so that ProfileArguments can be a test data column and be read back with QFETCH. The
// macro has to stand at global scope, outside the unnamed namespace, and before the first such
// use.
Q_DECLARE_METATYPE(ProfileArguments)

class TstHomePage : public QObject
{
    Q_OBJECT

    FixtureServer server;
    // Rebuilt in init(), so replies that one test sets on it do not carry over to the next.
    std::unique_ptr<MakerServer> maker;
    // The route handlers hold weak pointers, so replacing this pointer ends the life of the
    // previous test's table once no handler is using it.
    std::shared_ptr<GatewayTable> gateway;
    // The playlists written by the tests live here, and the directory is removed together with the
    // test object.
    QTemporaryDir files;
    QString apiUrl;
    QString panelUrl;

    // Our own api.php route, added after the maker's so that it wins: replies by action and stream type.
    void routeGateway()
    {
        // A fresh table for each test run means that no gateway reply is left over from the row
        // before.
        gateway = std::make_shared<GatewayTable>();
        std::weak_ptr<GatewayTable> weak = gateway;
        auto handler = [weak](const FixtureRequest &req) {
            const QJsonObject body = QJsonDocument::fromJson(req.body).object();
            // Taking a strong reference keeps the table alive while this request is answered, even
            // if the test thread swaps in a new one meanwhile. A handler whose table has already
            // gone answers 503.
            auto table = weak.lock();
            if (!table)
                return FixtureResponse::text("gone", "text/plain", 503);
            return table->get(body.value(QStringLiteral("action")).toString() + QLatin1Char('/')
                              + body.value(QStringLiteral("stream_type")).toString());
        };
        // The API script, and the bare host for hubs whose server URL is the host itself.
        server.route("POST", QStringLiteral("/qorvex/api.php"), handler);
        server.route("POST", QStringLiteral("/"), handler);
    }

    // Opens a hub the way most tests need it. The 300 ms limit for quick counts is set before the
    // push, so that it already holds when the page starts to load and a stalled reply does not
    // slow the test down.
    HomePage *openHub(NavigationService &nav, const ProfileArguments &args)
    {
        auto *hub = new HomePage(args);
        hub->setQuickCountsTimeout(300ms);
        nav.push(hub, {Transition::Default, 300, true});
        return hub;
    }

private Q_SLOTS:
    // Runs once, before any data function. The addresses are read after the start because they
    // belong to the running server, and they stay the same for all tests.
    void initTestCase()
    {
        QVERIFY(server.start());
        QVERIFY(files.isValid());
        apiUrl = server.url(QStringLiteral("/qorvex/api.php")).toString();
        panelUrl = server.baseUrl();
    }

    // Qt Test calls this before each data row as well as before each plain test. The maker must
    // come first, because the gateway route wins by being added later.
    void init()
    {
        maker = std::make_unique<MakerServer>(server);
        routeGateway();
        ApiService::resetForTests();
        ApiService::setBaseUrl(apiUrl);
        // The short limits keep a reply that does not come from holding up the run.
        // lateReplyAfterClose() raises them again, as it holds its replies back on purpose.
        ApiService::setRequestTimeout(400ms);
        ApiService::setMatchesTimeout(400ms);
        server.clearRequests();
    }

    void cleanup()
    {
        // Undoes the language change made by clock(). It stands here because cleanup() also runs
        // when a check in the test has failed.
        Localization::instance()->setLanguage(QStringLiteral("en"));
    }

    // ---------------------------------------------------------------- figures per kind of source

    void figures_data()
    {
        // A small list of steps separated by semicolons, carried out by figures() before the hub
        // opens. An empty text prepares nothing.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<ProfileArguments>("args");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("movies");
        QTest::addColumn<int>("series");
        QTest::addColumn<bool>("seriesTile");
        // The expected requests in order, without the one for the matches, which figures() checks
        // on its own.
        QTest::addColumn<QStringList>("requests");
        // An empty text does not mean "unchecked": figures() then requires that no "Error loading
        // counts" line was written.
        QTest::addColumn<QString>("logLine");

        // The four entries give two channels (News and Sports), one film and one series, which are
        // the figures 2, 1 and 1 expected below.
        const QString m3u = writeFile(files.path(), QStringLiteral("mixed.m3u"),
                                          "#EXTM3U\n"
                                          "#EXTINF:-1 group-title=\"News\",BBC News\nhttp://h/1.ts\n"
                                          "#EXTINF:-1 group-title=\"Movies\",Film A\nhttp://h/2.mp4\n"
                                          "#EXTINF:-1 group-title=\"Series\",Show S01 E01\nhttp://h/3.mp4\n"
                                          "#EXTINF:-1 group-title=\"Sports\",Sport 1\nhttp://h/4.ts\n");
        const QString noSeries = writeFile(files.path(), QStringLiteral("live.m3u"),
                                               "#EXTM3U\n#EXTINF:-1,One\nhttp://h/1.ts\n#EXTINF:-1,Two\nhttp://h/2.ts\n");
        const QStringList none;
        // The order is part of the test: live, then movie, then series.
        const QStringList gatewayCounts{QStringLiteral("count/live"), QStringLiteral("count/movie"),
                                        QStringLiteral("count/series")};
        const QStringList panel{QStringLiteral("panel/get_live_categories"), QStringLiteral("panel/get_vod_categories"),
                                QStringLiteral("panel/get_series_categories")};

        // The fixed figures agree with the demo lists that arguments() checks: five films and one
        // series.
        ProfileArguments demo;
        demo.profileId = QStringLiteral("demo_profile_1");
        demo.isDemo = true;
        QTest::newRow("demo: fixed, nothing requested") << "" << demo << 0 << 5 << 1 << true << none << "";

        ProfileArguments file;
        file.profileId = QStringLiteral("m3u_1_abcdef12");
        file.isM3U = true;
        file.m3uFilePath = m3u;
        QTest::newRow("playlist file: one counting pass") << "" << file << 2 << 1 << 1 << true << none << "";

        ProfileArguments fileNoSeries = file;
        fileNoSeries.m3uFilePath = noSeries;
        QTest::newRow("playlist without series: no series tile") << "" << fileNoSeries << 2 << 0 << 0 << false << none << "";

        ProfileArguments missingFile = file;
        missingFile.m3uFilePath = QString(); // given, empty: still the playlist rule
        QTest::newRow("playlist rule with an empty path") << "" << missingFile << 0 << 0 << 0 << false << none << "";

        // "<api>" and "<panel>" are placeholders that figures() replaces with the addresses of the
        // running fixture server.
        ProfileArguments gw;
        gw.username = QStringLiteral("gwuser");
        gw.password = QStringLiteral("quibtar");
        gw.serverUrl = QStringLiteral("<api>");
        gw.profileId = QStringLiteral("va9ze_1");
        gw.isGateway = true;
        // The movie count of 0 is taken as it is here, because this profile does not use key
        // access. The same counts with key access give a different figure further down.
        QTest::newRow("gateway: three counts in turn") << "counts:120,0,7" << gw << 120 << 0 << 7 << true
                                                       << gatewayCounts << "";
        QTest::newRow("gateway: no series counted, no series tile") << "counts:120,40,0" << gw << 120 << 40 << 0
                                                                    << false << gatewayCounts << "";

        ProfileArguments key = gw;
        key.isKeyAccess = true;
        // Only the movie count is 0, so one extra request, streams/movie, follows the three
        // counts. Its three rows turn the figure from 0 into 3, while 120 and 7 stay.
        QTest::newRow("gateway by key: a 0 figure falls back to the full list")
            << "counts:120,0,7;streams:movie=3" << key << 120 << 3 << 7 << true
            << (gatewayCounts + QStringList{QStringLiteral("streams/movie")}) << "";
        // Each zero count leads to its own list request, sent after all three counts. The series
        // list is empty too, so that figure stays 0 and the tile is left out.
        QTest::newRow("gateway by key: all zero, three lists")
            << "counts:0,0,0;streams:live=2;streams:movie=3;streams:series=0" << key << 2 << 3 << 0 << false
            << (gatewayCounts
                + QStringList{QStringLiteral("streams/live"), QStringLiteral("streams/movie"), QStringLiteral("streams/series")})
            << "";

        ProfileArguments gwNoPassword = gw;
        gwNoPassword.password = QString();
        // The prepared counts must not be fetched. An empty password is treated like a missing
        // one, so the hub looks for figures stored under the profile id, finds none and shows
        // zeros.
        QTest::newRow("gateway with an empty password: profile id rule, no request")
            << "counts:120,0,7" << gwNoPassword << 0 << 0 << 0 << false << none << "";

        // The first count already fails, so the request list ends at count/live: the hub does not
        // go on to movies and series.
        QTest::newRow("gateway count not a number: error line, figures stay 0")
            << "badcount" << gw << 0 << 0 << 0 << false << QStringList{QStringLiteral("count/live")}
            << "Error loading counts: ";

        ProfileArguments xtream;
        xtream.username = QStringLiteral("user");
        xtream.password = QStringLiteral("pass");
        xtream.serverUrl = QStringLiteral("<panel>");
        xtream.profileId = QStringLiteral("xtream_1_00000000");
        // The panel reports categories, not titles, and the figures are estimates: 12 live
        // categories give 360, which is 30 for each, and 4 film categories give 300, which is 75
        // for each. The series reply stalls and gives 0, yet the tile is shown.
        QTest::newRow("xtream: 12/4/stall estimates 360/300/0 and offers series")
            << "panel:12,4,stall" << xtream << 360 << 300 << 0 << true << panel << "";
        // The series tile is expected although its figure is 0. A gateway or playlist hub with 0
        // series leaves it out.
        QTest::newRow("xtream: 401 everywhere gives zeros") << "panel:401" << xtream << 0 << 0 << 0 << true << panel << "";

        ProfileArguments xtreamKey = xtream;
        xtreamKey.serverUrl = QStringLiteral("<panel>");
        xtreamKey.isKeyAccess = true;
        // The list requests go to the server URL of the profile, here the bare host, which is why
        // routeGateway() also serves "/". The three zeros from the panel become 2, 1 and 4.
        QTest::newRow("account by key: zero figures fall back through the gateway")
            << "panel:401;streams:live=2;streams:movie=1;streams:series=4" << xtreamKey << 2 << 1 << 4 << true
            << (panel
                + QStringList{QStringLiteral("streams/live"), QStringLiteral("streams/movie"), QStringLiteral("streams/series")})
            << "";

        ProfileArguments stored;
        stored.profileId = QStringLiteral("local_7");
        // The stored live data holds two channels and the stored film data one film. Nothing is
        // stored for series, so that figure is 0 and the tile is missing.
        QTest::newRow("profile id only: cached figures") << "cached" << stored << 2 << 1 << 0 << false << none << "";

        QTest::newRow("nothing given: zeros") << "" << ProfileArguments{} << 0 << 0 << 0 << false << none << "";
    }

    // Carries out the setup steps, opens the hub, waits until the counts have settled and the
    // matches were asked for, and then compares figures, tiles, requests and log. The waits come
    // first because the later checks read each value once, without retrying.
    void figures()
    {
        QFETCH(QString, setup);
        QFETCH(ProfileArguments, args);
        QFETCH(int, channels);
        QFETCH(int, movies);
        QFETCH(int, series);
        QFETCH(bool, seriesTile);
        QFETCH(QStringList, requests);
        QFETCH(QString, logLine);

        if (args.serverUrl == QLatin1String("<api>"))
            args.serverUrl = apiUrl;
        if (args.serverUrl == QLatin1String("<panel>"))
            args.serverUrl = panelUrl;
        // A base on the fixture that is not the API script, so that a hub that sets it can be told apart.
        const QString staleBase = server.url(QStringLiteral("/other/api.php")).toString();
        ApiService::setBaseUrl(staleBase);

        // An empty setup yields no steps at all, since empty parts are skipped.
        for (const QString &step : setup.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (step.startsWith(QLatin1String("counts:"))) {
                // "counts:120,0,7" leaves "120,0,7" after the prefix, so live gets 120, movie 0
                // and series 7. The step needs all three numbers, because the loop reads exactly
                // three.
                const QStringList n = step.mid(7).split(QLatin1Char(','));
                const char *types[] = {"live", "movie", "series"};
                for (int i = 0; i < 3; ++i)
                    gateway->set(QStringLiteral("get_streams_count/") + QLatin1String(types[i]),
                                 MakerServer::success(n[i].toInt(), QStringLiteral("count")));
            } else if (step.startsWith(QLatin1String("streams:"))) {
                // For "streams:movie=3" the type is the text between the prefix and the equals
                // sign, "movie", and the number after the sign, 3, is how many rows the list gets.
                const QString type = step.mid(8).section(QLatin1Char('='), 0, 0);
                const int n = step.section(QLatin1Char('='), 1).toInt();
                QJsonArray rows;
                for (int i = 0; i < n; ++i)
                    rows.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("S%1").arg(i)}});
                gateway->set(QStringLiteral("get_streams/") + type, MakerServer::success(rows));
            } else if (step == QLatin1String("badcount")) {
                // The reply claims success but carries a text where a number belongs, so the error
                // arises in reading the count and not in the transfer.
                gateway->set(QStringLiteral("get_streams_count/live"),
                             FixtureResponse::json("{\"status\":\"success\",\"count\":\"many\"}"));
            } else if (step.startsWith(QLatin1String("panel:"))) {
                const QStringList n = step.mid(6).split(QLatin1Char(','));
                const char *actions[] = {"get_live_categories", "get_vod_categories", "get_series_categories"};
                for (int i = 0; i < 3; ++i) {
                    // A single value stands for all three lists: "panel:401" has no second or
                    // third part, so both fall back to the first. "panel:12,4,stall" gives each
                    // list its own reply.
                    const QString v = n.value(i, n.first());
                    FixtureResponse reply;
                    if (v == QLatin1String("stall")) {
                        // The reply starts but does not finish, so this count can end only through
                        // a time limit.
                        reply = MakerServer::categoryList(5);
                        reply.stallAfter = 3;
                    } else if (v == QLatin1String("401")) {
                        reply = FixtureResponse::json("{\"user_info\":{\"auth\":0}}", 401);
                    } else {
                        reply = MakerServer::categoryList(v.toInt());
                    }
                    maker->setPanelReply(QLatin1String(actions[i]), reply);
                }
            } else if (step == QLatin1String("cached")) {
                // The stored keys end in local_7, the profile id of the "cached" row, which is how
                // the hub finds them.
                Preferences::instance().setString(QStringLiteral("livetv_data_local_7"),
                                                  QStringLiteral("{\"channels\":{\"News\":[1,2]}}"));
                Preferences::instance().setString(QStringLiteral("movies_data_local_7"),
                                                  QStringLiteral("{\"movies\":{\"All\":[1]}}"));
            }
        }
        // From here on the server's list holds just what the hub itself asks for.
        server.clearRequests();

        // The capture is set up before the hub exists, so that it also catches lines written while
        // the page opens.
        LogCapture log;
        NavigationService nav;
        HomePage *hub = openHub(nav, args);
        // These hubs have nothing to wait for: a demo has fixed figures, and the other case has no
        // profile id, no playlist flag and no server URL. An empty profile id or URL counts as not
        // given.
        const bool immediate = args.isDemo || (!nonEmpty(args.profileId) && !args.isM3U && !nonEmpty(args.serverUrl));
        if (immediate)
            QVERIFY2(!hub->countsLoading(), "a demo hub or a hub without any source settles before it is drawn");
        QTRY_VERIFY_WITH_TIMEOUT(!hub->countsLoading(), 5000);
        // The matches are fetched apart from the counts, so their request may still be under way
        // when the counts have settled. Without this wait the check for exactly one such request
        // could run too early.
        QTRY_VERIFY_WITH_TIMEOUT(requestsBut(server, QString()).contains(QStringLiteral("matches")), 3000);

        QCOMPARE(hub->channelsCount(), channels);
        QCOMPARE(hub->moviesCount(), movies);
        QCOMPARE(hub->seriesCount(), series);
        QCOMPARE(hub->showSeriesTile(), seriesTile);
        QCOMPARE(hub->tiles().size(), seriesTile ? 4 : 3);
        // Compares the whole list, so an extra request, a missing one or a different order fails
        // the row.
        QCOMPARE(requestsBut(server, QStringLiteral("matches")), requests);
        QCOMPARE(requestsBut(server, QString()).count(QStringLiteral("matches")), 1);
        if (!logLine.isEmpty())
            QVERIFY2(log.contains(logLine), qPrintable(log.joined()));
        else
            QVERIFY2(!log.contains(QStringLiteral("Error loading counts")), qPrintable(log.joined()));

        // The gateway row with an empty password sends no count, so the check of the address and
        // account handed over is left out there.
        if (args.isGateway && !requests.isEmpty()) {
            QVERIFY(staleBase != *args.serverUrl);
            // The hub handed the gateway its address and the account for the rest of the run.
            QCOMPARE(ApiService::baseUrl(), *args.serverUrl);
            QCOMPARE(ApiService::username(), args.username);
            QCOMPARE(ApiService::password(), args.password);
        }
        // Takes the stored figures away again, so that later tests do not find them under this
        // profile id.
        Preferences::instance().remove(QStringLiteral("livetv_data_local_7"));
        Preferences::instance().remove(QStringLiteral("movies_data_local_7"));
    }

    // A playlist that cannot be counted: the hub writes one line for each figure, naming it, and each
    // figure's own count writes only its line.
    void playlistCountFailureNamesEachFigure_data()
    {
        // Selects the single count to run in the second half of the test: 0 for channels, 1 for
        // movies, 2 for series.
        QTest::addColumn<int>("figure");
        QTest::addColumn<QString>("line");
        QTest::newRow("channels") << 0 << "Error counting M3U channels: ";
        QTest::newRow("movies") << 1 << "Error counting M3U movies: ";
        QTest::newRow("series") << 2 << "Error counting M3U series: ";
    }

    void playlistCountFailureNamesEachFigure()
    {
        QFETCH(int, figure);
        QFETCH(QString, line);
        // The byte E9 is an accented letter in Latin-1 but not valid UTF-8 when a space follows
        // it, and this is what makes the count fail. The space also ends the hex escape in the C++
        // text.
        const QString path = writeFile(files.path(), QStringLiteral("latin1.m3u"),
                                       "#EXTM3U\n#EXTINF:-1,Caf\xE9 TV\nhttp://h/1.ts\n");
        // The expected error text is taken from the counting function itself, so the test does not
        // depend on its wording. This runs before any capture exists, so the call cannot add lines
        // to the logs checked below.
        const QString error = LocalDataService::countM3UFigures(path).error;
        QVERIFY(!error.isEmpty());
        // Cuts off whatever stands before the message in a log line, then keeps the lines that
        // contain the given text. The common beginning "Error counting M3U" therefore returns the
        // lines of all three figures.
        const auto linesOf = [](const LogCapture &log, const QString &prefix) {
            QStringList out;
            for (const QString &l : log.lines()) {
                if (l.contains(QStringLiteral("Error counting M3U")))
                    out << l.mid(l.indexOf(QStringLiteral("Error counting M3U")));
            }
            return out.filter(prefix);
        };

        ProfileArguments args;
        // No profile id is needed: the playlist flag and the path are enough for the hub to count
        // the file.
        args.isM3U = true;
        args.m3uFilePath = path;
        {
            // The inner block ends this capture and its hub before the second capture begins, so
            // that the two sets of lines stay apart.
            LogCapture log;
            NavigationService nav;
            HomePage *hub = openHub(nav, args);
            QTRY_VERIFY_WITH_TIMEOUT(!hub->countsLoading(), 5000);
            QCOMPARE(hub->channelsCount() + hub->moviesCount() + hub->seriesCount(), 0);
            // The line for this figure must appear exactly once, and the next check sees that
            // there are three in all, so the other two figures wrote one each.
            QCOMPARE(linesOf(log, line), QStringList{line + error});
            QCOMPARE(linesOf(log, QStringLiteral("Error counting M3U")).size(), 3);
            QVERIFY(!log.contains(QStringLiteral("Error counting M3U figures")));
        }
        // A QCoro task starts to run as soon as its function is called, so the capture has to
        // exist before the count is chosen below.
        LogCapture log;
        QCoro::Task<int> count = figure == 0 ? LocalDataService::getM3UChannelsCount(path)
                                 : figure == 1 ? LocalDataService::getM3UMoviesCount(path)
                                               : LocalDataService::getM3USeriesCount(path);
        QCOMPARE(await(std::move(count)), 0);
        // A single count writes its own line and none for the other two figures, although it reads
        // the same file.
        QCOMPARE(linesOf(log, QStringLiteral("Error counting M3U")), QStringList{line + error});
    }

    // Even a demo hub, whose other figures are fixed, fetches the matches from the server, which
    // makes it a simple way to test that request alone.
    void matchesCountAndFailure()
    {
        NavigationService nav;
        ProfileArguments demo;
        demo.isDemo = true;
        HomePage *hub = openHub(nav, demo);
        // Three is the number of matches in the maker's default reply.
        QTRY_COMPARE(hub->matchesCount(), 3);
        QCOMPARE(hub->tiles().first().toMap().value(QStringLiteral("figure")).toInt(), 3);

        // The new reply affects the second hub alone, since the first already has its figure.
        maker->setMatchesReply(FixtureResponse::text("down", "text/plain", 500));
        server.clearRequests();
        HomePage *second = openHub(nav, demo);
        QVERIFY(second != hub);
        QTRY_VERIFY(requestsBut(server, QString()).contains(QStringLiteral("matches")));
        // The count starts at 0 and must stay there, so there is no change to wait for. The pause
        // gives the failed reply time to arrive before the figure is read.
        QTest::qWait(100);
        QCOMPARE(second->matchesCount(), 0);
    }

    // ---------------------------------------------------------------- number format

    void formatNumber_data()
    {
        // Below 1000 a number is shown as it is. From 1000 on it is divided by 1000 and gets a K,
        // with one decimal unless it divides evenly.
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "0";
        QTest::newRow("999") << 999 << "999";
        QTest::newRow("1000") << 1000 << "1K";
        QTest::newRow("1500") << 1500 << "1.5K";
        // 1.999 is rounded to one decimal, which gives "2.0K", while an exact 2000 gives "2K". The
        // decimal part depends on the number before rounding.
        QTest::newRow("1999") << 1999 << "2.0K";
        QTest::newRow("2000") << 2000 << "2K";
        QTest::newRow("12345") << 12345 << "12.3K";
        // 999.999 rounds up to 1000.0 and still keeps the K. There is no larger unit, as the next
        // row shows with "1000K".
        QTest::newRow("999999") << 999999 << "1000.0K";
        QTest::newRow("1000000") << 1000000 << "1000K";
    }

    void formatNumber()
    {
        QFETCH(int, n);
        QFETCH(QString, text);
        QCOMPARE(HomePage::_formatNumber(n), text);
    }

    // ---------------------------------------------------------------- what each page receives

    void arguments_data()
    {
        // The texts in the other columns are results of describe(), with keys in sorted order. One
        // source has four of them because the pages do not all receive the same values.
        QTest::addColumn<ProfileArguments>("args");
        QTest::addColumn<QString>("liveTv");
        QTest::addColumn<QString>("content"); // Movies and Series, demo lists aside
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("chooser");

        ProfileArguments demo;
        demo.profileId = QStringLiteral("demo_profile_x");
        demo.isDemo = true;
        // Movies and Series receive a fixed demo account with isM3U set and the id "demo_profile",
        // whatever id the hub was given. Live TV, settings and the chooser receive the hub's own
        // id, "demo_profile_x".
        QTest::newRow("demo") << demo
            << "isDemo=true;isGateway=false;isM3U=false;profileId=\"demo_profile_x\""
            << "isDemo=true;isGateway=false;isM3U=true;password=\"demo\";profileId=\"demo_profile\";serverUrl=\"demo\";username=\"demo\""
            << "isDemo=true;isGateway=false;isM3U=false;profileId=\"demo_profile_x\""
            << "isDemo=true;isGateway=false;profileId=\"demo_profile_x\"";

        ProfileArguments file;
        file.profileId = QStringLiteral("m3u_1");
        file.isM3U = true;
        file.m3uFilePath = QStringLiteral("/data/p.m3u");
        QTest::newRow("playlist file") << file
            << "isDemo=false;isGateway=false;isM3U=true;m3uFilePath=\"/data/p.m3u\";profileId=\"m3u_1\""
            << "isDemo=false;isGateway=false;isM3U=true;m3uFilePath=\"/data/p.m3u\";profileId=\"m3u_1\""
            << "isDemo=false;isGateway=false;isM3U=true;m3uFilePath=\"/data/p.m3u\";profileId=\"m3u_1\""
            << "isDemo=false;isGateway=false;profileId=\"m3u_1\"";

        ProfileArguments fileWithoutId;
        fileWithoutId.isM3U = true;
        fileWithoutId.m3uFilePath = QStringLiteral("/data/p.m3u");
        // A profile id that was not given reaches the pages as an empty text and not as a missing
        // key.
        QTest::newRow("playlist file without a profile id") << fileWithoutId
            << "isDemo=false;isGateway=false;isM3U=true;m3uFilePath=\"/data/p.m3u\";profileId=\"\""
            << "isDemo=false;isGateway=false;isM3U=true;m3uFilePath=\"/data/p.m3u\";profileId=\"\""
            << "isDemo=false;isGateway=false;isM3U=true;m3uFilePath=\"/data/p.m3u\";profileId=\"\""
            << "isDemo=false;isGateway=false;profileId=\"\"";

        ProfileArguments flagOnly;
        flagOnly.isM3U = true;
        // Without a path the flag still passes through, and m3uFilePath is absent from all the
        // texts.
        QTest::newRow("M3U flag without a path") << flagOnly
            << "isDemo=false;isGateway=false;isM3U=true;profileId=\"\""
            << "isDemo=false;isGateway=false;isM3U=true;profileId=\"\""
            << "isDemo=false;isGateway=false;isM3U=true;profileId=\"\""
            << "isDemo=false;isGateway=false;profileId=\"\"";

        ProfileArguments gw;
        gw.username = QStringLiteral("key123");
        const QString gwUrl = closedAddress(QStringLiteral("/qorvex/api.php"));
        gw.serverUrl = gwUrl;
        gw.isGateway = true;
        gw.isKeyAccess = true;
        // Movies and Series get replacements for what is missing: an empty password and a fixed
        // profile id. Live TV and settings get no password key and an empty id, so one expected
        // text could not serve for all.
        QTest::newRow("gateway without password and profile id") << gw
            << "isDemo=false;isGateway=true;isM3U=false;profileId=\"\";serverUrl=\"" + gwUrl + "\";username=\"key123\""
            << "isDemo=false;isGateway=true;isM3U=false;password=\"\";profileId=\"firestore_profile\";serverUrl=\"" + gwUrl + "\";username=\"key123\""
            << "isDemo=false;isGateway=true;isM3U=false;profileId=\"\";serverUrl=\"" + gwUrl + "\";username=\"key123\""
            << "isDemo=false;isGateway=true;profileId=\"\";serverUrl=\"" + gwUrl + "\";username=\"key123\"";

        ProfileArguments xtream;
        xtream.username = QStringLiteral("u");
        xtream.password = QString(); // given, empty
        const QString panelUrl = closedAddress();
        xtream.serverUrl = panelUrl;
        xtream.profileId = QStringLiteral("xtream_1");
        // The counterpart to the row above: a password given as empty must arrive as password=""
        // on each page and must not be dropped.
        QTest::newRow("account with an empty password") << xtream
            << "isDemo=false;isGateway=false;isM3U=false;password=\"\";profileId=\"xtream_1\";serverUrl=\"" + panelUrl + "\";username=\"u\""
            << "isDemo=false;isGateway=false;isM3U=false;password=\"\";profileId=\"xtream_1\";serverUrl=\"" + panelUrl + "\";username=\"u\""
            << "isDemo=false;isGateway=false;isM3U=false;password=\"\";profileId=\"xtream_1\";serverUrl=\"" + panelUrl + "\";username=\"u\""
            << "isDemo=false;isGateway=false;password=\"\";profileId=\"xtream_1\";serverUrl=\"" + panelUrl + "\";username=\"u\"";

        QTest::newRow("nothing given") << ProfileArguments{}
            << "isDemo=false;isGateway=false;isM3U=false;profileId=\"\""
            << "isDemo=false;isGateway=false;isM3U=false;profileId=\"\""
            << "isDemo=false;isGateway=false;isM3U=false;profileId=\"\""
            << "isDemo=false;isGateway=false;profileId=\"\"";
    }

    // Opens each page from the same hub, reads back the arguments it was built with and pops it,
    // so that the next step starts from the hub again. The chooser is reached through the settings
    // page, as its profile comes from there.
    void arguments()
    {
        QFETCH(ProfileArguments, args);
        QFETCH(QString, liveTv);
        QFETCH(QString, content);
        QFETCH(QString, settings);
        QFETCH(QString, chooser);

        NavigationService nav;
        HomePage *hub = openHub(nav, args);
        // Created after the hub was pushed, so it records just the pages opened from it. The
        // second signal argument tells the kind of transition.
        QSignalSpy pushed(&nav, &NavigationService::pagePushed);


        hub->_navigateToLiveTV();
        auto *live = qobject_cast<LiveTvScreen *>(nav.currentPage());
        QVERIFY(live);
        QCOMPARE(describe(profileMap(live->profile())), liveTv);
        QCOMPARE(pushed.last().at(1).toInt(), int(NavigationService::NoTransition));
        QVERIFY(nav.pop());

        QStringList demoLists;
        hub->_navigateToMovies();
        auto *moviesScreen = qobject_cast<MoviesScreen *>(nav.currentPage());
        QVERIFY(moviesScreen);
        // Turns the records into maps, so that the checks below can use the JSON field names and
        // also notice a field that should not be there.
        const auto asMaps = [](const StreamRecords &records) {
            QVariantList out;
            for (const StreamRecord &r : records)
                out.append(r.toJson().toVariantMap());
            return out;
        };
        // The lists are copied out now because the page is popped before their content is checked.
        const QVariantList films = asMaps(moviesScreen->demoMovies());
        const QVariantList kids = asMaps(moviesScreen->demoKidsMovies());
        QCOMPARE(describe(profileMap(moviesScreen->profile())), content);
        QCOMPARE(pushed.last().at(1).toInt(), int(NavigationService::NoTransition));
        QVERIFY(nav.pop());

        hub->_navigateToSeries();
        auto *seriesScreen = qobject_cast<Series *>(nav.currentPage());
        QVERIFY(seriesScreen);
        const QVariantList shows = asMaps(seriesScreen->catalogue().demoSeries());
        QCOMPARE(describe(profileMap(seriesScreen->profile())), content);
        QVERIFY(nav.pop());

        if (args.isDemo) {
            QStringList ids;
            for (const QVariant &f : films) {
                const QVariantMap m = f.toMap();
                ids.append(m.value(QStringLiteral("stream_id")).toString());
                const QVariantMap info = m.value(QStringLiteral("info")).toMap();
                // The two picture fields have to agree, so a film shows the same image whichever
                // of them is read.
                QCOMPARE(info.value(QStringLiteral("cover_big")), m.value(QStringLiteral("stream_icon")));
                QVERIFY(info.value(QStringLiteral("episode_run_time")).toString().endsWith(QLatin1String(" min")));
                // Four characters, which leaves room for a year but not for a full date.
                QCOMPARE(info.value(QStringLiteral("releasedate")).toString().size(), 4);
                // The rating is a text with exactly one decimal: "7.5" would pass, "7" and "7.50"
                // would not.
                QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d$")).match(info.value(QStringLiteral("rating")).toString()).hasMatch());
                const QUrl clip(m.value(QStringLiteral("stream_url")).toString());
                // Demo clips have to be present as files on this machine, since a demo must play
                // without a server.
                QVERIFY2(clip.isLocalFile() && QFileInfo(clip.toLocalFile()).isFile(), qPrintable(clip.toString()));
            }
            // The order counts as well as the content, so inserting or moving a demo film means
            // changing this list.
            QCOMPARE(ids, (QStringList{"demo_movie_1", "demo_movie_2", "demo_movie_3", "demo_movie_0", "demo_movie_00"}));
            QCOMPARE(kids.size(), 1);
            QCOMPARE(kids.first().toMap().value(QStringLiteral("stream_id")).toString(), QStringLiteral("demo_kids_movie_1"));
            QVERIFY(kids.first().toMap().value(QStringLiteral("stream_url")).toString().endsWith(QLatin1String(".m3u8")));
            QCOMPARE(shows.size(), 1);
            const QVariantMap show = shows.first().toMap();
            QCOMPARE(show.value(QStringLiteral("series_id")).toString(), QStringLiteral("1"));
            // Episodes are found under "seasons", keyed by the season number as text, and there
            // must be no second list directly in the series.
            QVERIFY(!show.contains(QStringLiteral("episodes")));
            const QVariantList episodes = show.value(QStringLiteral("seasons")).toMap().value(QStringLiteral("1")).toList();
            QCOMPARE(episodes.size(), 2);
            QCOMPARE(episodes.at(1).toMap().value(QStringLiteral("episode_num")).toInt(), 2);
            QVERIFY(!episodes.at(0).toMap().contains(QStringLiteral("id")));
        } else {
            // Demo content must not turn up on the pages of a real profile.
            QVERIFY(films.isEmpty() && kids.isEmpty() && shows.isEmpty());
        }

        // Settings and the chooser open with a fade, unlike the content pages above, which open
        // without a transition.
        hub->_openSettings();
        auto *settingsPage = qobject_cast<SettingsPage *>(nav.currentPage());
        QVERIFY(settingsPage);
        QCOMPARE(describe(settingsMap(settingsPage->arguments())), settings);
        QCOMPARE(pushed.last().at(1).toInt(), int(NavigationService::FadeTransition));

        settingsPage->_onTileTap(0);
        auto *chooserPage = qobject_cast<ScreenSelectionPage *>(nav.currentPage());
        QVERIFY(chooserPage);
        QCOMPARE(describe(chooserMap(chooserPage->profile())), chooser);
        QCOMPARE(pushed.last().at(1).toInt(), int(NavigationService::FadeTransition));
        QVERIFY(nav.pop());
        // The chooser lies on top of the settings page, so closing it leads back there and not to
        // the hub.
        QCOMPARE(nav.currentPage(), settingsPage);
    }

    void tilesOpenPages()
    {
        NavigationService nav;
        ProfileArguments demo;
        demo.isDemo = true;
        HomePage *hub = openHub(nav, demo);
        // The position in this list is the tile index given to _onTileTap(): 0 for matches, 1 for
        // live TV, 2 for movies and 3 for series.
        const QStringList expected{QStringLiteral("MatchesPage"), QStringLiteral("LiveTvScreen"),
                                   QStringLiteral("MoviesScreen"), QStringLiteral("Series")};
        for (int i = 0; i < 4; ++i) {
            hub->_onTileTap(i);
            // Two pages, the hub and the one just opened, so a single tap pushes exactly one page.
            QCOMPARE(nav.depth(), 2);
            QCOMPARE(nav.currentPage()->pageKind(), expected.at(i));
            QVERIFY(nav.pop());
        }
        hub->_openProfiles();
        QCOMPARE(nav.currentPage()->pageKind(), QStringLiteral("Profiles"));
        QVERIFY(nav.pop());
        QCOMPARE(nav.currentPage(), hub);
        QCOMPARE(hub->moviesCount(), 5); // unchanged on the way back
    }

    void seriesTileHiddenKeepsTapInert()
    {
        NavigationService nav;
        ProfileArguments flagOnly;
        // Nothing is stored under this id, so all figures are 0 and the hub has no series tile.
        flagOnly.profileId = QStringLiteral("none_cached");
        HomePage *hub = openHub(nav, flagOnly);
        QTRY_VERIFY(!hub->countsLoading());
        QVERIFY(!hub->showSeriesTile());
        // Index 3 would open Series if the tile were there. With the tile hidden the depth stays
        // at 1.
        hub->_onTileTap(3);
        QCOMPARE(nav.depth(), 1);
    }

    // ---------------------------------------------------------------- clock

    void clock()
    {
        // Set so that the test can show that the clock does not follow the language: the digits
        // and the English day and month names below are expected even in Arabic.
        Localization::instance()->setLanguage(QStringLiteral("ar"));
        // The 59 seconds show that the time is cut to the minute and not rounded up to 10:01. The
        // variable stands before the navigation service, so it outlives the hub that reads it.
        QDateTime at(QDate(2024, 3, 5), QTime(10, 0, 59));
        NavigationService nav;
        auto *hub = new HomePage(ProfileArguments{});
        // Captured by reference, so changing the variable later changes the time the hub sees. The
        // hub is built by hand here because its clock must be replaced before the push.
        hub->setClock([&at] { return at; });
        // Before the push the hub has not read the clock yet, so the text is empty.
        QCOMPARE(hub->timeText(), QString());
        nav.push(hub);
        QCOMPARE(hub->timeText(), QStringLiteral("10:00"));
        QCOMPARE(hub->dateText(), QStringLiteral("Tuesday, Mar 5"));
        QVERIFY(hub->clockTimer()->isActive());
        QCOMPARE(hub->clockTimer()->interval(), 60000);
        at = QDateTime(QDate(2024, 12, 25), QTime(9, 5, 0));
        QSignalSpy ticked(hub, &HomePage::clockChanged);
        // Setting the interval of a running QTimer starts it anew, so the next tick comes after 20
        // ms instead of up to a minute.
        hub->clockTimer()->setInterval(20);
        QVERIFY(ticked.wait(1000));
        // The hour and minute are padded with a zero, while the day of the month is not, as "Mar
        // 5" above shows.
        QCOMPARE(hub->timeText(), QStringLiteral("09:05"));
        QCOMPARE(hub->dateText(), QStringLiteral("Wednesday, Dec 25"));
    }

    // ---------------------------------------------------------------- late replies

    void lateReplyAfterClose()
    {
        ProfileArguments gw;
        gw.username = QStringLiteral("gwuser");
        gw.password = QStringLiteral("quibtar");
        gw.serverUrl = apiUrl;
        gw.profileId = QStringLiteral("va9ze_1");
        gw.isGateway = true;
        FixtureResponse slow = MakerServer::success(55, QStringLiteral("count"));
        // The replies are held until the hub has gone, however long closing takes on a busy machine: a hub
        // still open at the first reply rightly asks for the next count.
        const auto hubGone = std::make_shared<std::atomic_bool>(false);
        slow.heldUntil = hubGone;
        gateway->set(QStringLiteral("get_streams_count/live"), slow);
        FixtureResponse slowMatches = FixtureResponse::json(MakerServer::defaultMatches());
        slowMatches.heldUntil = hubGone;
        maker->setMatchesReply(slowMatches);
        // With the 400 ms limits from init() the requests could be given up before the replies are
        // let through, and the test would no longer be about late replies.
        ApiService::setRequestTimeout(60000ms);
        ApiService::setMatchesTimeout(60000ms);
        server.clearRequests();

        NavigationService nav;
        // A second page has to lie below, so that the hub under test can be popped. It asks for
        // the matches as well.
        nav.push(new HomePage(ProfileArguments{}));
        auto *hub = new HomePage(gw);
        // Becomes null when the hub is deleted, which makes the end of the page visible to the
        // test.
        QPointer<HomePage> guard(hub);
        QSignalSpy changed(hub, &HomePage::countsChanged);
        nav.push(hub, {Transition::Default, 300, true});
        // Three requests are due: the matches for each of the two hubs and the first count of the
        // gateway hub.
        QTRY_VERIFY(server.requestCount() >= 3);
        QVERIFY(nav.pop());
        // Popping need not delete the page at once, so the test waits before it lets the replies
        // go.
        QTRY_VERIFY_WITH_TIMEOUT(!guard, 1000);
        QVERIFY(changed.isEmpty());
        // Every request so far waits on one of the held replies; they arrive now, after the hub has gone.
        const int held = server.requestCount();
        // Noted before the flag is set, so that the wait below counts just the replies sent after
        // it.
        const int sentBefore = server.responsesSent();
        hubGone->store(true);
        QTRY_VERIFY(server.responsesSent() >= sentBefore + held);
        QTest::qWait(300); // a closed hub that went on would ask for the next count at once
        // The closed hub asked for nothing more after its first reply.
        QCOMPARE(requestsBut(server, QStringLiteral("matches")), QStringList{QStringLiteral("count/live")});
        // The empty hub at the bottom is the one page left.
        QCOMPARE(nav.depth(), 1);
    }

    // ---------------------------------------------------------------- banner

    void bannerFollowsNotices()
    {
        // Declared before the navigation service, so it is destroyed after the hub that uses it.
        // No notice is posted, so the banner must stay hidden and its text empty.
        NotificationService notices;
        NavigationService nav;
        auto *hub = new HomePage(ProfileArguments{});
        hub->setNotificationService(&notices);
        nav.push(hub);
        QVERIFY(!hub->bannerVisible());
        QCOMPARE(hub->bannerMessage(), QString());
    }

    // ---------------------------------------------------------------- layout thresholds

    void layout_data()
    {
        // The window size sets the scale, width against 1920 and height against 1080, while the
        // area is the space left for the tiles. The two are separate columns because some
        // thresholds depend on one and some on the other.
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<QSizeF>("area");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<bool>("oneLine");
        QTest::addColumn<bool>("scroll");
        QTest::addColumn<bool>("oneRow");
        QTest::addColumn<qreal>("tileWidth");
        QTest::addColumn<qreal>("tileHeight");

        // 599 wide, area under 900 high: scrolls; 600 wide: does not.
        QTest::newRow("599 scrolls") << QSizeF(599, 800) << QSizeF(574, 600) << true << false << true << false
                                     << qBound(220 * 599 / 1920.0, (574 - 18 * 599 / 1920.0) / 2, 420 * 599 / 1920.0)
                                     << 440 * 800 / 1080.0;
        // Half the area would be about 285 wide, so the scaled maximum of 420 applies: 420 * 600 /
        // 1920 = 131.25. The height is 440 * 800 / 1080, about 325.9.
        QTest::newRow("600 does not") << QSizeF(600, 800) << QSizeF(575, 600) << false << false << false << false
                                      << 420 * 600 / 1920.0 << 440 * 800 / 1080.0;
        // The window is still compact, but the area is 900 high and no longer under the limit, so
        // the tiles do not scroll.
        QTest::newRow("599 with a tall area") << QSizeF(599, 1200) << QSizeF(574, 900) << true << false << false
                                              << false << 420 * 599 / 1920.0 << 440 * 1200 / 1080.0;
        // Header 759 wide (window 792) stacks; 760 (window 794) shares one line.
        QTest::newRow("header 759") << QSizeF(792, 700) << QSizeF(759, 500) << false << false << false << false
                                    << 420 * 792 / 1920.0 << 440 * 700 / 1080.0;
        QTest::newRow("header 760.9") << QSizeF(794, 700) << QSizeF(760, 500) << false << true << false << false
                                      << 420 * 794 / 1920.0 << 440 * 700 / 1080.0;
        // Tile area 899 wide: clamped half widths; 900: one row of w(380).
        QTest::newRow("area 899") << QSizeF(1000, 1080) << QSizeF(899, 800) << false << true << false << false
                                  << 420 * 1000 / 1920.0 << 440.0;
        // One unit more of width changes the rule for both sizes: the tile becomes 380 * 1000 /
        // 1920, about 197.9 wide, and 500 high instead of 440. The area of 800 less 24 leaves 776,
        // so it does not limit the height.
        QTest::newRow("area 900") << QSizeF(1000, 1080) << QSizeF(900, 800) << false << true << false << true
                                  << 380 * 1000 / 1920.0 << 500.0;
        // The gap is 18 * 1800 / 1920 = 16.875, so half of the rest is about 341.6. That is less
        // than the scaled maximum of 393.75, and the half width is used.
        QTest::newRow("half width below the maximum") << QSizeF(1800, 1080) << QSizeF(700, 800) << false << true
                                                      << false << false << (700 - 18 * 1800 / 1920.0) / 2 << 440.0;
        // Bounded height: at most the area less h(24), at least h(320).
        QTest::newRow("short area") << QSizeF(1920, 1080) << QSizeF(1840, 400) << false << true << false << true
                                    << 380.0 << 376.0;
        // The area less 24 would leave 276, which is below the minimum, so the height stays at
        // 320. An area of 400 leaves 376, which is used as it is.
        QTest::newRow("very short area") << QSizeF(1920, 1080) << QSizeF(1840, 300) << false << true << false << true
                                         << 380.0 << 320.0;
    }

    void layout()
    {
        QFETCH(QSizeF, window);
        QFETCH(QSizeF, area);
        QFETCH(bool, compact);
        QFETCH(bool, oneLine);
        QFETCH(bool, scroll);
        QFETCH(bool, oneRow);
        QFETCH(qreal, tileWidth);
        QFETCH(qreal, tileHeight);

        // The layout object works without a page or a window, so sizes can be set directly to
        // either side of a threshold.
        HomeLayout l;
        QSignalSpy changed(&l, &HomeLayout::changed);
        l.setWindowSize(window.width(), window.height());
        l.setTileArea(area.width(), area.height());
        // At least one signal for the two calls is enough, so the test does not fix how many times
        // the layout announces a change.
        QVERIFY(changed.count() >= 1);
        QCOMPARE(l.compact(), compact);
        QCOMPARE(l.headerOnOneLine(), oneLine);
        QCOMPARE(l.scrollTiles(), scroll);
        QCOMPARE(l.tilesInOneRow(), oneRow);
        // Compared with a tolerance, because the expected value may be calculated in a different
        // order and differ in the last digits.
        QVERIFY2(qAbs(l.tileWidth() - tileWidth) < 0.01, qPrintable(QString::number(l.tileWidth())));
        QVERIFY2(qAbs(l.tileHeight() - tileHeight) < 0.01, qPrintable(QString::number(l.tileHeight())));
    }
};

// Supplies main() for this test program. The .moc file is included after it because a class with
// Q_OBJECT that is defined in a .cpp file needs its generated code in the same file.
QTEST_MAIN(TstHomePage)
#include "tst_home_page.moc"
