/*
 * Checks the step between a tapped film entry and the page it leads to. A table drives
 * MovieOpening::decide over the profile kinds and lock lists and compares the PIN question,
 * target, address and title. The later tests await movie_info::fetch, and in the bounded case
 * series_info::fetch, against local servers that share one FixtureServer, and expect either the
 * server's own object or the fallback built from the entry, with the log telling the two apart.
 * ApiService and the information time-out are process-wide, so init resets the first before each
 * row and a scope guard restores the second.
 */
#include "models/OpenedProfile.h"
#include "platform/Preferences.h"
#include "screens/browser/BrowserOpening.h"
#include "screens/movies/MovieOpening.h"
#include "screens/series/SeriesOpening.h"
#include "services/ApiService.h"
#include "services/ServiceError.h"
#include "support/AwaitTask.h"
#include "support/FixtureServer.h"
#include "support/MakerServer.h"
#include "support/TestSupport.h"
#include "support/XtreamPanel.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QtTest>

using namespace qorvex;
using namespace qorvex::test;
using namespace std::chrono_literals;

namespace {

// Malformed JSON gives a null document and so an empty object: a typo in a row shows up as missing
// keys, not as a parse error.
QJsonObject object(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// Loopback host that the proxied rows look for at the start of the address, which tells a proxied
// address from a plain one.
const QString kGateway = QStringLiteral("http://127.0.0.1:9/qorvex");

// Builds a profile from the kind named in a data row. A kind that matches none of the tests falls
// through to the demo profile, so a misspelt row runs as demo without a warning.
OpenedProfile profileOf(const QString &kind)
{
    if (kind == QLatin1String("xtream"))
        return OpenedProfile::xtream(QStringLiteral(" http://p.example "), QStringLiteral(" u "), QStringLiteral(" pw "),
                                     QStringLiteral("x"));
    if (kind == QLatin1String("xtream no password"))
        return OpenedProfile::xtream(QStringLiteral("http://p.example"), QStringLiteral("u"), QString(), QStringLiteral("x"));
    if (kind == QLatin1String("gateway")) {
        // The factory is given no server address, so it is set by hand; the "gateway built
        // address" row needs this host to build from.
        OpenedProfile p = OpenedProfile::gateway(QStringLiteral("u"), QStringLiteral("pw"), QStringLiteral("g"));
        p.serverUrl = QStringLiteral("http://p.example");
        return p;
    }
    if (kind == QLatin1String("m3u"))
        return OpenedProfile::playlistFile(QStringLiteral("/tmp/films.m3u"), QStringLiteral("m"));
    OpenedProfile demo = OpenedProfile::demo();
    demo.isM3U = true; // the home hub opens the demo profile with both flags
    demo.profileId = QStringLiteral("demo_profile");
    return demo;
}

} // namespace

class TstMovieOpening : public QObject
{
    Q_OBJECT

    FixtureServer server;

private Q_SLOTS:
    // A failed QVERIFY here makes Qt Test skip the test functions, so none of them runs against a
    // server that did not start.
    void initTestCase()
    {
        QVERIFY(server.start());
    }

    // Qt Test calls this before each data row, so a user name, base URL or request time-out set by
    // one test does not reach the next. The host is set after the reset, which would otherwise be
    // free to undo it.
    void init()
    {
        ApiService::resetForTests();
        ApiService::setGatewayHost(kGateway);
    }

    void decide_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QStringList>("locked");    // locked_movies_
        QTest::addColumn<QStringList>("lockedM3U"); // locked_m3u_movies_
        QTest::addColumn<bool>("askPin");
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("address"); // before the gateway's proxy form
        QTest::addColumn<bool>("proxied");
        QTest::addColumn<QString>("title");

        // The targets travel as int because the target column is int; decide() casts the result
        // the same way before comparing.
        const int player = int(MovieOpening::Target::Player);
        const int demo = int(MovieOpening::Target::DemoDetails);
        const int fetch = int(MovieOpening::Target::FetchDetails);

        // The address is host, "/movie/", user, password, id and extension joined: stream_id 123
        // with "mp4" ends in /u/pw/123.mp4.
        QTest::newRow("xtream trimmed film address") << "xtream" << QByteArray(R"({"stream_id":123,"name":"A","container_extension":"mp4"})")
                                                     << QStringList() << QStringList() << false << fetch
                                                     << "http://p.example/movie/u/pw/123.mp4" << false << "";
        // Without container_extension the file name ends in .mkv, and a text id "9" gives the same
        // path as the number 9 in the next row.
        QTest::newRow("xtream no extension") << "xtream" << QByteArray(R"({"stream_id":"9"})") << QStringList() << QStringList()
                                             << false << fetch << "http://p.example/movie/u/pw/9.mkv" << false << "";
        QTest::newRow("xtream own address not used") << "xtream" << QByteArray(R"({"stream_id":9,"stream_url":"http:\/\/o.example/x.mp4"})")
                                                     << QStringList() << QStringList() << false << fetch
                                                     << "http://p.example/movie/u/pw/9.mkv" << false << "";
        // The entry holds the number 123 and the lock list the text "123", so ids are matched by
        // their text form. A lock sets askPin alone; target and address are still worked out.
        QTest::newRow("xtream locked") << "xtream" << QByteArray(R"({"stream_id":123})") << QStringList{"123"} << QStringList()
                                       << true << fetch << "http://p.example/movie/u/pw/123.mkv" << false << "";
        // Without a password no address can be built. It stays empty and the details are still
        // fetched.
        QTest::newRow("xtream empty password") << "xtream no password" << QByteArray(R"({"stream_id":1})") << QStringList()
                                               << QStringList() << false << fetch << "" << false << "";
        // With a gateway the entry's url comes before both stream_url and an address built from
        // the id.
        QTest::newRow("gateway own address") << "gateway" << QByteArray(R"({"stream_id":1,"url":"http:\/\/o.example/f.mp4","stream_url":"x"})")
                                             << QStringList() << QStringList() << false << fetch << "http://o.example/f.mp4" << true << "";
        // A null url counts as absent, so the address is built from id 4 instead and then proxied.
        QTest::newRow("gateway built address") << "gateway" << QByteArray(R"({"stream_id":4,"url":null})") << QStringList()
                                               << QStringList() << false << fetch << "http://p.example/movie/u/pw/4.mkv" << true << "";
        // Id 1_2 is in the film list but the entry is marked isM3U, so that list does not lock it.
        // Player rows carry a title because the player is given one directly.
        QTest::newRow("m3u film plays its url") << "m3u" << QByteArray(R"({"stream_id":"1_2","isM3U":true,"url":"http:\/\/o.example/m.mkv","name":"M"})")
                                                << QStringList{"1_2"} << QStringList() << false << player << "http://o.example/m.mkv" << false << "M";
        // A missing name becomes "Unknown Movie", and the url "u" passes through as it is, with no
        // check that it looks like an address.
        QTest::newRow("m3u film locked by its own list") << "m3u" << QByteArray(R"({"stream_id":"1_2","isM3U":true,"url":"u"})")
                                                         << QStringList() << QStringList{"1_2"} << true << player << "u" << false << "Unknown Movie";
        // Without the isM3U mark the playlist lock list is not consulted, although it holds id
        // "s", and the address comes from stream_url as there is no url.
        QTest::newRow("m3u entry not marked") << "m3u" << QByteArray(R"({"stream_id":"s","stream_url":"http:\/\/o.example/s.mp4","name":"S"})")
                                              << QStringList() << QStringList{"s"} << false << player << "http://o.example/s.mp4" << false << "S";
        // The demo profile also has isM3U set, yet it goes to DemoDetails and not to the player,
        // so the demo flag must be looked at first.
        QTest::newRow("demo locked") << "demo" << QByteArray(R"({"stream_id":"demo_movie_1","stream_url":"file:\/\/\/d.mp4","name":"D"})")
                                     << QStringList{"demo_movie_1"} << QStringList() << true << demo << "file:///d.mp4" << false << "";
    }

    void decide()
    {
        QFETCH(QString, profile);
        QFETCH(QByteArray, entry);
        QFETCH(QStringList, locked);
        QFETCH(QStringList, lockedM3U);
        QFETCH(bool, askPin);
        QFETCH(int, target);
        QFETCH(QString, address);
        QFETCH(bool, proxied);
        QFETCH(QString, title);
        const MovieOpening o = MovieOpening::decide(profileOf(profile), StreamRecord(object(entry)),
                                                    QSet<QString>(locked.cbegin(), locked.cend()),
                                                    QSet<QString>(lockedM3U.cbegin(), lockedM3U.cend()));
        QCOMPARE(o.askPin, askPin);
        QCOMPARE(int(o.target), target);
        // The prefix check comes first because comparing with proxyStreamUrl alone would also pass
        // if that function returned its input unchanged.
        if (proxied) {
            QVERIFY(o.videoUrl.startsWith(QStringLiteral("http://127.0.0.1:9/")));
            QCOMPARE(o.videoUrl, ApiService::proxyStreamUrl(address));
        } else {
            QCOMPARE(o.videoUrl, address);
        }
        QCOMPARE(o.title, title);
    }

    // A name or an address that is not text ends the opening with an error the screen reports.
    void decideRejectsWrongTypes()
    {
        QVERIFY_THROWS_EXCEPTION(ServiceError, MovieOpening::decide(profileOf(QStringLiteral("m3u")),
                                                                    StreamRecord(object(R"({"name":5,"isM3U":true})")), {}, {}));
        QVERIFY_THROWS_EXCEPTION(ServiceError, MovieOpening::decide(profileOf(QStringLiteral("gateway")),
                                                                    StreamRecord(object(R"({"url":["x"]})")), {}, {}));
        // An empty entry is not an error for a panel profile. The name shown in the PIN prompt
        // then reads "Unknown", unlike the "Unknown Movie" used as a title.
        const MovieOpening o = MovieOpening::decide(profileOf(QStringLiteral("xtream")), StreamRecord(object("{}")), {}, {});
        QCOMPARE(o.pinName, QStringLiteral("Unknown"));
    }

    void fallback()
    {
        // One image is picked and written under all three image keys. Here stream_icon is null and
        // logo "L" wins over cover_big "C", so even cover_big becomes "L". The null rating is
        // passed over for rate, whose 3 stays a number.
        const QJsonObject entry = object(R"({"name":"N","logo":"L","cover_big":"C","stream_icon":null,"rate":3,"rating":null})");
        const QJsonObject info = movie_info::fallback(entry);
        QCOMPARE(info.value(QStringLiteral("movie_data")).toObject(), entry);
        QCOMPARE(info.value(QStringLiteral("info")).toObject(),
                 object(R"({"name":"N","movie_image":"L","cover_big":"L","logo":"L","rating":3})"));
        // An empty entry still gives every key, with empty texts, so a reader of the result need
        // not test for missing ones.
        QCOMPARE(movie_info::fallback(QJsonObject()).value(QStringLiteral("info")).toObject(),
                 object(R"({"name":"Unknown Movie","movie_image":"","cover_big":"","logo":"","rating":""})"));
    }

    void fetchFromPanel_data()
    {
        QTest::addColumn<QString>("film");
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("fellBack");
        QTest::addColumn<QString>("line");
        // The line column stays empty here because fetchFromPanel reads it only when the fallback
        // is expected.
        QTest::newRow("answer kept whole") << "5501" << int(XtreamPanel::Fault::None) << false << "";
        QTest::newRow("error status") << "5501" << int(XtreamPanel::Fault::Status500) << true << "Failed to load movie info: 500";
        // The expected line stops at the colon, since what follows depends on the parser's
        // message. An error status has its own wording in the row above.
        QTest::newRow("not JSON") << "5501" << int(XtreamPanel::Fault::NotJson) << true << "Error fetching movie info: ";
    }

    void fetchFromPanel()
    {
        QFETCH(QString, film);
        QFETCH(int, fault);
        QFETCH(bool, fellBack);
        QFETCH(QString, line);
        XtreamPanel panel(server);
        panel.setFault(QStringLiteral("get_vod_info"), film, XtreamPanel::Fault(fault));
        // The entry's name differs from the panel's "The Long Road", so the result shows which of
        // the two sources it came from.
        const QJsonObject entry = object(R"({"stream_id":5501,"name":"Entry name","stream_icon":"I","rating":"5"})");
        LogCapture log;
        const QJsonObject info = await(movie_info::fetch(
            OpenedProfile::xtream(panel.serverUrl(), panel.username(), panel.password()), film, entry));
        if (fellBack) {
            QCOMPARE(info, movie_info::fallback(entry));
            QVERIFY2(log.contains(line), qPrintable(line));
        } else {
            QCOMPARE(info.value(QStringLiteral("movie_data")).toObject().value(QStringLiteral("name")).toString(),
                     QStringLiteral("The Long Road"));
            QCOMPARE(info.value(QStringLiteral("info")).toObject().value(QStringLiteral("plot")).toString(), QStringLiteral("A journey."));
        }
    }

    // A panel answering a list where the object belongs gives the fallback.
    void fetchPanelList()
    {
        XtreamPanel panel(server);
        // A list is valid JSON of the wrong shape. It must be logged as an error, just like a body
        // that does not parse.
        panel.setList(QStringLiteral("get_vod_info"), QStringLiteral("7"), QJsonArray{1});
        const QJsonObject entry = object(R"({"stream_id":7,"name":"Seven"})");
        LogCapture log;
        const QJsonObject info = await(movie_info::fetch(
            OpenedProfile::xtream(panel.serverUrl(), panel.username(), panel.password()), QStringLiteral("7"), entry));
        QCOMPARE(info, movie_info::fallback(entry));
        QVERIFY(log.contains(QStringLiteral("Error fetching movie info: ")));
    }

    // Runs three replies in turn through one server: a full answer, a success with an empty
    // object, and a failure.
    void fetchFromGateway()
    {
        MakerServer maker(server);
        ApiService::setBaseUrl(maker.apiUrl());
        // A short request time-out keeps this test quick should a reply go missing.
        ApiService::setRequestTimeout(500ms);
        const QJsonObject entry = object(R"({"stream_id":"g1","name":"Gate","logo":"L"})");
        const OpenedProfile profile = OpenedProfile::gateway(QStringLiteral("gu"), QStringLiteral("gp"));

        maker.setApiReply(QStringLiteral("get_vod_info"), MakerServer::success(object(R"({"info":{"name":"Full"},"movie_data":{"name":"Full"}})")));
        QJsonObject info = await(movie_info::fetch(profile, QStringLiteral("g1"), entry));
        QCOMPARE(info.value(QStringLiteral("info")).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("Full"));
        // The fetch itself has to put the profile's user into ApiService; nothing else in this
        // test does, and init cleared it.
        QCOMPARE(ApiService::username().value_or(QString()), QStringLiteral("gu"));

        // The capture collects lines from here to the end of the test, so the case that must log
        // nothing has to run before the failing one.
        LogCapture log;
        // A success without information gives the fallback too, but it is not an error and leaves
        // no line in the log.
        maker.setApiReply(QStringLiteral("get_vod_info"), MakerServer::success(QJsonObject()));
        info = await(movie_info::fetch(profile, QStringLiteral("g1"), entry));
        QCOMPARE(info, movie_info::fallback(entry));
        QVERIFY(!log.contains(QStringLiteral("Error fetching movie info: ")));

        maker.setApiReply(QStringLiteral("get_vod_info"), MakerServer::failure(QStringLiteral("No such film")));
        info = await(movie_info::fetch(profile, QStringLiteral("g1"), entry));
        QCOMPARE(info, movie_info::fallback(entry));
        QVERIFY(log.contains(QStringLiteral("Error fetching movie info: No such film")));
    }

    // A film's or a series' information that never comes: the open waits no longer than its bound (the
    // gateway's own time-out is longer), then goes on with the fallback information.
    void informationIsBounded_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("gateway");
        // Two kinds times two sources make four rows, so both fetch functions are held to the
        // bound over both routes.
        for (const char *kind : {"film", "series"}) {
            QTest::addRow("%s, panel", kind) << QString::fromLatin1(kind) << false;
            QTest::addRow("%s, gateway", kind) << QString::fromLatin1(kind) << true;
        }
    }

    void informationIsBounded()
    {
        QFETCH(QString, kind);
        QFETCH(bool, gateway);
        const bool series = kind == QLatin1String("series");
        const QString action = series ? QStringLiteral("get_series_info") : QStringLiteral("get_vod_info");
        XtreamPanel panel(server);
        MakerServer maker(server);
        // Both servers are made to stall in each row although one profile uses just one of them;
        // this keeps the rows on the same code.
        panel.setFault(action, QStringLiteral("31"), XtreamPanel::Fault::Hang);
        FixtureResponse never = MakerServer::success(QJsonObject{{QStringLiteral("info"), QJsonObject()}});
        // One day is 86,400,000 ms, which still fits a 32-bit int and is far beyond the time the
        // test can run.
        never.delayMs = 24 * 3600 * 1000;
        maker.setApiReply(action, never);
        ApiService::setBaseUrl(maker.apiUrl());
        const OpenedProfile profile = gateway ? OpenedProfile::gateway(QStringLiteral("gu"), QStringLiteral("gp"))
                                              : OpenedProfile::xtream(panel.serverUrl(), panel.username(), panel.password());
        const auto bound = 400ms;
        opening::setInformationTimeout(bound);
        // The bound outlives the test, so the guard puts 15 s back. A guard is needed because a
        // failing QCOMPARE returns from the function at once.
        const auto restore = qScopeGuard([] { opening::setInformationTimeout(15s); });
        // Carries both id keys so that one entry serves the film and the series rows.
        const QJsonObject entry = object(R"({"stream_id":31,"series_id":31,"name":"Thirty-One"})");

        LogCapture log;
        QElapsedTimer clock;
        clock.start();
        // The 10000 given to await lies well above the 3400 ms accepted below, so a slow fetch is
        // reported with its measured time.
        const QJsonObject info = series ? await(series_info::fetch(profile, QStringLiteral("31"), entry), 10000)
                                        : await(movie_info::fetch(profile, QStringLiteral("31"), entry), 10000);
        const qint64 took = clock.elapsed();
        QCOMPARE(info, series ? series_info::fallback(entry, QStringLiteral("31")) : movie_info::fallback(entry));
        // With a bound of 400 this accepts 350 up to 3399 ms. The lower end shows that the fetch
        // really waited and did not fail at once; the upper end leaves room for a busy machine.
        QVERIFY2(took >= bound.count() - 50 && took < bound.count() + 3000, qPrintable(QString::number(took)));
        const QString line = QStringLiteral("Error fetching ") + (series ? QStringLiteral("series") : QStringLiteral("movie"))
            + QStringLiteral(" info: ");
        QVERIFY2(log.contains(line), qPrintable(log.joined()));
    }
};

// The guiless main gives the tests an event loop without a display. The moc include must follow
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TstMovieOpening)
#include "tst_movie_opening.moc"
