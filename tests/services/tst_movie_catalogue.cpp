/*
 * Checks how MovieCatalogue gathers categories, films, search results and locked ids from a
 * playlist file, demo lists, an Xtream-codes panel and a gateway. The naming, year, id and mapping
 * rules are tested on static functions; the other tests build a catalogue from an OpenedProfile,
 * await _loadInitialData, then choose categories or search. The films of the first category may
 * arrive after that await, so tests use waitFor before they read them. One FixtureServer serves
 * the whole class, and the requests it receives are counted to prove what was cached. Preferences
 * and ApiService settings are shared by the process, so cleanup clears them after each run.
 */
#include "models/AccountKey.h"
#include "models/CatalogueRecord.h"
#include "models/OpenedProfile.h"
#include "platform/Preferences.h"
#include "services/ApiService.h"
#include "services/catalogue/MovieCatalogue.h"
#include "support/AwaitTask.h"
#include "support/CatalogueProbe.h"
#include "support/FixtureServer.h"
#include "support/MakerServer.h"
#include "support/TestSupport.h"
#include "support/XtreamPanel.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

using namespace qorvex;
using namespace qorvex::test;
using namespace std::chrono_literals;

namespace {

// Text that does not parse, or that holds a list, gives an empty object and no error.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// The same for lists: a literal that holds an object gives an empty array, so a panel filled from
// it would offer no rows.
QJsonArray array(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).array();
}

// A record with just the two keys the demo tests rely on: the name, which is searched and
// compared, and the id.
StreamRecord film(const QString &name, const QString &id)
{
    return StreamRecord(QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("stream_id"), id}});
}

// A copy of the film playlist in a folder of the test's own, so that a test may remove it.
struct PlaylistCopy
{
    // The folder is deleted together with this object, so the copy lasts as long as the test that
    // holds it.
    QTemporaryDir dir;
    QString path;
    PlaylistCopy()
    {
        path = dir.filePath(QStringLiteral("films.m3u"));
        // The folder is new and empty, so the copy meets no file of that name; QFile::copy does
        // not overwrite.
        QFile::copy(catalogueFixture(QStringLiteral("films.m3u")), path);
    }
};

} // namespace

class TstMovieCatalogue : public QObject
{
    Q_OBJECT

    FixtureServer server;

    // The address and the login come from the panel, so the catalogue's requests reach the lists
    // and faults set there. The profile id is fixed.
    static OpenedProfile xtreamProfile(const XtreamPanel &panel)
    {
        return OpenedProfile::xtream(panel.serverUrl(), panel.username(), panel.password(), QStringLiteral("x_1"));
    }

    // A panel of three film categories, "A" (films 1 and 2), "B" (films 2 and 3) and "C" (film 4).
    static void threeCategories(XtreamPanel &panel)
    {
        // Ids and names are the same, so a test can compare the order of categories by letter.
        panel.setList(QStringLiteral("get_vod_categories"), QString(),
                      array(R"([{"category_id":"A","category_name":"A"},{"category_id":"B","category_name":"B"},)"
                            R"({"category_id":"C","category_name":"C"}])"));
        // Film 2 has its id as text here and as a number in category B. A search has to treat "2"
        // and 2 as the same film, or "Blue Planet" would be found twice.
        panel.setList(QStringLiteral("get_vod_streams"), QStringLiteral("A"),
                      array(R"([{"name":"Red Planet","stream_id":1},{"name":"Blue Planet","stream_id":"2"}])"));
        // "Planet X" has no id, so it cannot be recognised as a repeat of another film.
        panel.setList(QStringLiteral("get_vod_streams"), QStringLiteral("B"),
                      array(R"([{"name":"Blue Planet","stream_id":2},{"name":"Planet Nine","stream_id":3},{"name":"Planet X"}])"));
        panel.setList(QStringLiteral("get_vod_streams"), QStringLiteral("C"),
                      array(R"([{"name":"Green Planet","stream_id":4}])"));
    }

private Q_SLOTS:
    // A failure here makes Qt Test leave out the test functions, which would have no server to
    // talk to.
    void initTestCase() { QVERIFY(server.start()); }

    // Runs after each data row as well, so an order or hidden list stored for one row cannot
    // change the categories of the next.
    void cleanup()
    {
        Preferences &store = Preferences::instance();
        for (const QString &key : store.keys())
            store.remove(key);
        // gatewayCatalogue sets a base address and a timeout on this shared service, which must
        // not carry over to later tests.
        ApiService::resetForTests();
    }

    // --- the playlist film rules

    void isM3UMovieChannel_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("film");
        QTest::newRow("group word") << "Quiet Harbour" << "Movies" << true;
        // Words are matched anywhere in the text, not as whole words: "Award" contains "war", so
        // the entry is a film although its group is "Shows".
        QTest::newRow("inside a word") << "Award Night 2021" << "Shows" << true; // "war"
        QTest::newRow("upper case name") << "HORROR NIGHTS" << "Late" << true;
        QTest::newRow("arabic group") << "السهرة" << "أفلام" << true;
        QTest::newRow("arabic name") << "فيلم السهرة" << "عام" << true;
        QTest::newRow("group sport") << "Camp" << "Kids Sports" << true;
        QTest::newRow("no word") << "Channel One" << "Live" << false;
        // An episode mark and the group "Series" do not make an entry a film, and neither do they
        // need to exclude it: no film word occurs here.
        QTest::newRow("series word is not a film word") << "Coast Guard S02E03" << "Series" << false;
        QTest::newRow("empty") << "" << "" << false;
    }

    void isM3UMovieChannel()
    {
        QFETCH(QString, name);
        QFETCH(QString, group);
        QFETCH(bool, film);
        // The address is the same in all rows and there is no logo, so only the name and the group
        // can decide the result.
        QCOMPARE(MovieCatalogue::_isM3UMovieChannel(M3UChannel(name, u"http://127.0.0.1/x", std::nullopt, group)), film);
    }

    void extractYearFromName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("year");
        // A year is four digits that begin with 19 or 20 and stand on a word boundary at both
        // ends; without one the result is "N/A".
        QTest::newRow("trailing year") << "Award Night 2021" << "2021";
        QTest::newRow("no boundary after the digits") << "Concert 1999abc" << "N/A";
        // The hyphen is a boundary, so both 2012 and 2015 qualify and the first is taken. The lone
        // 5 is too short.
        QTest::newRow("first of a range") << "Top 5 of 2012-2015" << "2012";
        QTest::newRow("not 19 or 20") << "Space 2101" << "N/A";
        // 19999 begins with 1999, but the fifth digit leaves no boundary after it.
        QTest::newRow("five digits") << "Code 19999" << "N/A";
        QTest::newRow("in brackets") << "Drama Queen (1988)" << "1988";
        QTest::newRow("none") << "Quiet Harbour" << "N/A";
    }

    void extractYearFromName()
    {
        QFETCH(QString, name);
        QFETCH(QString, year);
        QCOMPARE(MovieCatalogue::_extractYearFromName(name), year);
    }

    // The id is the address's hash, "_", then the name's hash (stableTextHash("abc") is 756227931 and
    // the empty text's hash is 1), so ids stored in the locked lists stay valid from run to run.
    void m3uMovieId()
    {
        // The arguments are name, then address, while the id has the address first. With one of
        // them empty, each half shows which text it came from. Changing the order would make the
        // stored locked ids match nothing.
        QCOMPARE(MovieCatalogue::_getM3UMovieId(u"", u"abc"), QStringLiteral("756227931_1"));
        QCOMPARE(MovieCatalogue::_getM3UMovieId(u"abc", u""), QStringLiteral("1_756227931"));
    }

    void m3uChannelToMovieMap()
    {
        const M3UChannel channel(u"Award Night 2021", u"http://127.0.0.1/vod/award.mp4",
                                 std::optional<QStringView>(u"http://127.0.0.1/p/a.jpg"), u"Shows");
        // The whole object is compared, so a key added to or dropped from the map fails the test
        // as well. The group fills both category_id and group, the year comes from the name, and
        // rating is a text while rating_5based is a number.
        const QJsonObject expected{
            {QStringLiteral("stream_id"), MovieCatalogue::_getM3UMovieId(u"Award Night 2021", u"http://127.0.0.1/vod/award.mp4")},
            {QStringLiteral("name"), QStringLiteral("Award Night 2021")},
            {QStringLiteral("stream_icon"), QStringLiteral("http://127.0.0.1/p/a.jpg")},
            {QStringLiteral("plot"), QString()},
            {QStringLiteral("cast"), QString()},
            {QStringLiteral("director"), QString()},
            {QStringLiteral("genre"), QString()},
            {QStringLiteral("release_date"), QStringLiteral("2021")},
            {QStringLiteral("rating"), QStringLiteral("0.0")},
            {QStringLiteral("rating_5based"), 0.0},
            {QStringLiteral("backdrop_path"), QJsonArray{QStringLiteral("http://127.0.0.1/p/a.jpg")}},
            {QStringLiteral("youtube_trailer"), QString()},
            {QStringLiteral("duration_secs"), 0},
            {QStringLiteral("duration"), QString()},
            {QStringLiteral("video_qualities"), QJsonArray()},
            {QStringLiteral("category_id"), QStringLiteral("Shows")},
            {QStringLiteral("url"), QStringLiteral("http://127.0.0.1/vod/award.mp4")},
            {QStringLiteral("group"), QStringLiteral("Shows")},
            {QStringLiteral("isM3U"), true},
        };
        QCOMPARE(MovieCatalogue::_m3uChannelToMovieMap(channel).toJson(), expected);
        // No logo: "" in both places.
        const StreamRecord bare = MovieCatalogue::_m3uChannelToMovieMap(M3UChannel(u"X", u"u", std::nullopt, u"G"));
        // The fallback "missing" would come back if the key were absent, so an empty result proves
        // that the key is there with an empty text.
        QCOMPARE(bare.text(QLatin1StringView("stream_icon"), QStringLiteral("missing")), QString());
        // The list holds one empty text; it is not an empty list.
        QCOMPARE(bare.value(QLatin1StringView("backdrop_path")).toArray(), QJsonArray{QString()});
        QCOMPARE(bare.text(QLatin1StringView("release_date")), QStringLiteral("N/A"));
    }

    // --- the gateway film entry

    void gatewayMovie_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QByteArray>("expected"); // the keys checked, with their values
        // An empty row still gets its picture keys, a name and an info object. Its id is "1", the
        // hash of the empty text, because it has neither an id nor an address; such rows therefore
        // share one id.
        QTest::newRow("empty row") << QByteArray("{}")
                                   << QByteArray(R"({"name":"Unknown","stream_icon":"","movie_image":"","cover_big":"","logo":"",)"
                                                 R"("backdrop_path":"","url":"","rating":"","num":"","stream_id":"1",)"
                                                 R"("info":{"movie_image":"","cover_big":"","stream_icon":"","logo":"","backdrop_path":"","rating":""}})");
        // Each picture key has its own order of sources. stream_icon takes the logo "L" before the
        // row's own "S", while movie_image, cover_big and backdrop_path take "C".
        QTest::newRow("picture orders") << QByteArray(R"({"logo":"L","cover_big":"C","stream_icon":"S"})")
                                        << QByteArray(R"({"stream_icon":"L","movie_image":"C","cover_big":"C","logo":"L","backdrop_path":"C"})");
        // Null means "try the next source", but an empty text ends the search. stream_icon reaches
        // the empty movie_image before its own "S", whereas logo looks at stream_icon first and
        // gets "S". The null rating falls through to rate and gives 4.
        QTest::newRow("null falls through, empty text stays")
            << QByteArray(R"({"logo":null,"movie_image":"","stream_icon":"S","rating":null,"rate":4})")
            << QByteArray(R"({"stream_icon":"","movie_image":"","logo":"S","rating":4})");
        // An info object in the row is kept as it is and not filled up with picture keys. The id
        // stays the number 77, and the rating comes from rating_5based when rating and rate are
        // absent.
        QTest::newRow("own info and id kept") << QByteArray(R"({"info":{"plot":"p"},"stream_id":77,"num":3,"rating_5based":2.5})")
                                              << QByteArray(R"({"info":{"plot":"p"},"stream_id":77,"num":3,"rating":2.5})");
    }

    void gatewayMovie()
    {
        QFETCH(QByteArray, row);
        QFETCH(QByteArray, expected);
        const QJsonObject made = MovieCatalogue::gatewayMovie(QJsonDocument::fromJson(row).object(), QStringLiteral("7")).toJson();
        const QJsonObject want = QJsonDocument::fromJson(expected).object();
        // Only the keys named in the row's expectation are compared, so a row can list just those
        // it is about.
        for (auto it = want.begin(); it != want.end(); ++it)
            QCOMPARE(made.value(it.key()), it.value());
        // The category comes from the second argument, as none of the rows carries one.
        QCOMPARE(made.value(QLatin1StringView("category_id")), QJsonValue(QStringLiteral("7")));
    }

    // Two rows without an id but with the same address share the id made from the address.
    void gatewayIdFromAddress()
    {
        const QJsonObject a = object("{\"name\":\"a\",\"url\":\"http://127.0.0.1/f/1.mp4\"}");
        const QJsonObject b = object("{\"name\":\"b\",\"url\":\"http://127.0.0.1/f/1.mp4\"}");
        // The names differ, so an id that took the name into account would not be equal for a and
        // b.
        const QString id = MovieCatalogue::gatewayMovie(a, std::nullopt).text(QLatin1StringView("stream_id"));
        QCOMPARE(id, stableTextId(u"http://127.0.0.1/f/1.mp4"));
        QCOMPARE(MovieCatalogue::gatewayMovie(b, std::nullopt).text(QLatin1StringView("stream_id")), id);
        // Without a category argument the key is left out altogether, not set to an empty text.
        QVERIFY(!MovieCatalogue::gatewayMovie(a, std::nullopt).contains(QLatin1StringView("category_id")));
    }

    // --- playlist file

    // The film groups of the file in order of their first film; a group with no film gets no category;
    // the file is read once: removed after the first load, its other groups and the search still answer.
    void playlistCatalogue()
    {
        PlaylistCopy copy;
        // The catalogue gets the path of the copy, so the file can be removed below without
        // touching the fixture.
        MovieCatalogue catalogue(OpenedProfile::playlistFile(copy.path, QStringLiteral("m_1")));
        await(catalogue._loadInitialData());
        QCOMPARE(ids(catalogue.categories()),
                 (QStringList{"Movies", "Shows", "Music Hall", "Drama", "Local TV", "أفلام", "Late", "Kids"}));
        QCOMPARE(catalogue.categories().at(1).name(), QStringLiteral("Shows"));
        // The first category is loaded on its own after the categories are known. Both conditions
        // are needed: before the load begins nothing is loading, but there are no films yet
        // either.
        QVERIFY(waitFor([&] { return !catalogue.isLoadingMovies() && !catalogue.movies().isEmpty(); }));
        QCOMPARE(names(catalogue.movies()), (QStringList{"Quiet Harbour", "Top 5 of 2012-2015", "Drama Queen 1988"}));
        QCOMPARE(catalogue.movies().at(1).text(QLatin1StringView("release_date")), QStringLiteral("2012"));

        // From here on a second read of the file would find nothing, so the lists below must come
        // from memory.
        QVERIFY(QFile::remove(copy.path));
        await(catalogue._loadMoviesForCategory(QStringLiteral("Shows")));
        QCOMPARE(names(catalogue.movies()), QStringList{"Award Night 2021"});
        QCOMPARE(catalogue.movies().at(0).text(QLatin1StringView("release_date")), QStringLiteral("2021"));
        await(catalogue._loadMoviesForCategory(QStringLiteral("Local TV")));
        QCOMPARE(names(catalogue.movies()), QStringList{"Evening News"});
        await(catalogue._loadMoviesForCategory(QStringLiteral("Music Hall")));
        QCOMPARE(catalogue.movies().at(0).text(QLatin1StringView("release_date")), QStringLiteral("N/A"));
        // A group that got no category gives an empty list when asked for directly, and not the
        // films of the group chosen before.
        await(catalogue._loadMoviesForCategory(QStringLiteral("Live")));
        QVERIFY(catalogue.movies().isEmpty());

        // The group title is not searched; the same film in two groups is found once.
        await(catalogue._performSearch(QStringLiteral(" HARBOUR ")));
        // The query is trimmed but keeps its case; the comparison with the names ignores case.
        QCOMPARE(catalogue.searchQuery(), QStringLiteral("HARBOUR"));
        QCOMPARE(names(catalogue.searchResults()), (QStringList{"Quiet Harbour", "Harbour Lights S01E01"}));
        // "Movies" is a group title here and occurs in no film name, so nothing is found.
        await(catalogue._performSearch(QStringLiteral("movies")));
        QVERIFY(catalogue.searchResults().isEmpty());
    }

    // A saved order and hidden ids have no effect on playlist groups.
    void playlistIgnoresOrderAndHidden()
    {
        const OpenedProfile profile = OpenedProfile::playlistFile(catalogueFixture(QStringLiteral("films.m3u")), QStringLiteral("m_1"));
        MovieCatalogue catalogue(profile);
        // The keys are taken from the catalogue itself, so the values lie where it would look for
        // them. They have to be stored before _loadInitialData for the test to mean anything.
        Preferences::instance().setString(catalogue.orderKey(), QStringLiteral(R"([{"category_id":"Kids"}])"));
        Preferences::instance().setStringList(catalogue.hiddenKey(), {QStringLiteral("Movies")});
        await(catalogue._loadInitialData());
        // If the stored values were applied, hiding "Movies" would leave 7 groups and the order
        // would put "Kids" first.
        QCOMPARE(catalogue.categories().size(), 8);
        QCOMPARE(catalogue.categories().first().idText(), QStringLiteral("Movies"));
    }

    void playlistWithoutPath()
    {
        // An empty path has to give empty results from the category list, a category's films and
        // the search, with no exception from any of the three.
        OpenedProfile profile = OpenedProfile::playlistFile(QString());
        MovieCatalogue catalogue(profile);
        await(catalogue._loadInitialData());
        QVERIFY(catalogue.categories().isEmpty());
        QVERIFY(await(catalogue._fetchMoviesByCategory(QStringLiteral("Movies"))).isEmpty());
        QVERIFY(await(catalogue._searchMovies(QStringLiteral("a"))).isEmpty());
    }

    // --- demo

    void demoCatalogue()
    {
        const StreamRecords films{film(QStringLiteral("Big Buck Bunny"), QStringLiteral("demo_movie_1")),
                                  film(QStringLiteral("Sintel"), QStringLiteral("demo_movie_3"))};
        const StreamRecords kids{film(QStringLiteral("Little Dragon"), QStringLiteral("demo_kids_movie_1"))};
        // The two lists are handed in, so the demo needs no server: the first answers for
        // demo_cat_1, the second for demo_cat_2.
        MovieCatalogue catalogue(OpenedProfile::demo(), films, kids);
        await(catalogue._loadInitialData());
        QCOMPARE(ids(catalogue.categories()), QStringList{"demo_cat_1"});
        QCOMPARE(catalogue.categories().first().name(), QStringLiteral("Demo Movies"));
        QVERIFY(waitFor([&] { return catalogue.movies().size() == 2; }));
        // demo_cat_2 is not among the listed categories, yet it answers when asked for by id.
        QCOMPARE(names(await(catalogue._fetchMoviesByCategory(QStringLiteral("demo_cat_2")))), QStringList{"Little Dragon"});
        QVERIFY(await(catalogue._fetchMoviesByCategory(QStringLiteral("demo_cat_3"))).isEmpty());

        await(catalogue._performSearch(QStringLiteral("sIntel")));
        QCOMPARE(names(catalogue.searchResults()), QStringList{"Sintel"});
        // The search covers the first list only: "Little Dragon" exists in the second but is not
        // found.
        await(catalogue._performSearch(QStringLiteral("dragon")));
        QVERIFY(catalogue.searchResults().isEmpty());
    }

    // --- Xtream-codes

    void storedOrderAndHidden_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("none") << QString() << QStringList() << QStringList{"A", "B", "C"};
        // Categories that the stored order does not name follow the named ones, so C comes last.
        QTest::newRow("B then A") << R"([{"category_id":"B"},{"category_id":"A"}])" << QStringList() << QStringList{"B", "A", "C"};
        // A stands at positions 0 and 2 and the later one counts, so C at position 1 comes before
        // it. B is not named and goes to the end.
        QTest::newRow("later position counts") << R"([{"category_id":"A"},{"category_id":"C"},{"category_id":"A"}])" << QStringList()
                                               << QStringList{"C", "A", "B"};
        QTest::newRow("hidden") << QString() << QStringList{"B"} << QStringList{"A", "C"};
        // An object in place of a list makes the order unreadable. The panel's own order is used
        // then, and the hidden ids still apply, so A is left out.
        QTest::newRow("unreadable order") << "{\"category_id\":\"C\"}" << QStringList{"A"} << QStringList{"B", "C"};
    }

    void storedOrderAndHidden()
    {
        QFETCH(QString, order);
        QFETCH(QStringList, hidden);
        QFETCH(QStringList, expected);
        XtreamPanel panel(server);
        threeCategories(panel);
        MovieCatalogue catalogue(xtreamProfile(panel));
        // The server address is part of the key, so an order saved for one panel is not applied to
        // another.
        QVERIFY(catalogue.orderKey().startsWith(QStringLiteral("movie_categories_order_") + panel.serverUrl() + QLatin1Char('|')));
        QVERIFY(catalogue.hiddenKey().startsWith(QStringLiteral("hidden_movie_categories_")));
        // The key is left unwritten for rows without an order, which tests an absent value and not
        // an empty one.
        if (!order.isEmpty())
            Preferences::instance().setString(catalogue.orderKey(), order);
        if (!hidden.isEmpty())
            Preferences::instance().setStringList(catalogue.hiddenKey(), hidden);
        LogCapture log;
        await(catalogue._loadInitialData());
        QCOMPARE(ids(catalogue.categories()), expected);
        // The unreadable order is the one row that begins with a brace; the others are empty or
        // begin with a bracket and must log nothing.
        QCOMPARE(log.contains(QStringLiteral("Error loading saved movie categories order: ")), order.startsWith(QLatin1Char('{')));
        // The selection follows ordering and hiding: with A hidden in the last row, B is selected
        // although the panel lists A first.
        QCOMPARE(catalogue.selectedCategoryId(), expected.first());
    }

    // Each category is asked once; a failed request is not cached and is asked again when chosen again.
    void xtreamCachingByRequestCounts()
    {
        XtreamPanel panel(server);
        threeCategories(panel);
        // Set before the first load, so that the first request for C is the one that fails.
        panel.setFault(QStringLiteral("get_vod_streams"), QStringLiteral("C"), XtreamPanel::Fault::Status500);
        MovieCatalogue catalogue(xtreamProfile(panel));
        await(catalogue._loadInitialData());
        QVERIFY(waitFor([&] { return !catalogue.isLoadingMovies() && catalogue.movies().size() == 2; }));
        // A and B are each shown twice in this sequence, counting the first load of A, but the
        // panel must see one request for each.
        await(catalogue._loadMoviesForCategory(QStringLiteral("B")));
        await(catalogue._loadMoviesForCategory(QStringLiteral("A")));
        await(catalogue._loadMoviesForCategory(QStringLiteral("B")));
        QCOMPARE(names(catalogue.movies()), (QStringList{"Blue Planet", "Planet Nine", "Planet X"}));
        QCOMPARE(panel.count(QStringLiteral("get_vod_streams"), QStringLiteral("A")), 1);
        QCOMPARE(panel.count(QStringLiteral("get_vod_streams"), QStringLiteral("B")), 1);

        LogCapture log;
        // The failure is logged and not thrown, so the await returns normally. The loading flag
        // has to be cleared on this path too, or the grid would seem to load forever.
        await(catalogue._loadMoviesForCategory(QStringLiteral("C")));
        QVERIFY(log.contains(QStringLiteral("Error loading movies for category: Failed to load movies")));
        QVERIFY(catalogue.movies().isEmpty());
        QVERIFY(!catalogue.isLoadingMovies());
        // Storing the empty result would hide the films of C for as long as the catalogue lives.
        QVERIFY(!catalogue.isCached(QStringLiteral("C")));
        // The same catalogue is kept and only the panel recovers, so the films can appear only if
        // C is asked again. The count of 2 includes the failed request.
        panel.setFault(QStringLiteral("get_vod_streams"), QStringLiteral("C"), XtreamPanel::Fault::None);
        await(catalogue._loadMoviesForCategory(QStringLiteral("C")));
        QCOMPARE(names(catalogue.movies()), QStringList{"Green Planet"});
        QCOMPARE(panel.count(QStringLiteral("get_vod_streams"), QStringLiteral("C")), 2);
    }

    void xtreamCategoriesFail()
    {
        XtreamPanel panel(server);
        panel.setFault(QStringLiteral("get_vod_categories"), QString(), XtreamPanel::Fault::Status500);
        MovieCatalogue catalogue(xtreamProfile(panel));
        LogCapture log;
        await(catalogue._loadInitialData());
        // The error is caught inside _loadInitialData and logged, which leaves a usable catalogue
        // without categories.
        QVERIFY(log.contains(QStringLiteral("Error loading initial data: Failed to load movie categories")));
        QVERIFY(catalogue.categories().isEmpty());
        QCOMPARE(panel.count(QStringLiteral("get_vod_streams"), QStringLiteral("10")), 0);
    }

    // The search walks the categories in display order: a film in two categories is found once, a
    // film without an id always; the categories it fetched are cached, so the next search sends nothing.
    void xtreamSearch()
    {
        XtreamPanel panel(server);
        threeCategories(panel);
        MovieCatalogue catalogue(xtreamProfile(panel));
        await(catalogue._loadInitialData());
        // Waiting for A keeps its first load out of the way, so the search starts from one cached
        // category and two that it has to ask for.
        QVERIFY(waitFor([&] { return catalogue.isCached(QStringLiteral("A")); }));
        // A gives Red and Blue; B repeats Blue, which is dropped, and adds Nine and X; C adds
        // Green. That makes five names in the order of the categories.
        await(catalogue._performSearch(QStringLiteral("planet")));
        QCOMPARE(names(catalogue.searchResults()),
                 (QStringList{"Red Planet", "Blue Planet", "Planet Nine", "Planet X", "Green Planet"}));
        QVERIFY(!catalogue.isSearching());
        // The list of requests is compared as a whole, so one extra request of whatever kind would
        // show.
        const QByteArrayList before = panel.targets();
        await(catalogue._performSearch(QStringLiteral("nine")));
        QCOMPARE(names(catalogue.searchResults()), QStringList{"Planet Nine"});
        QCOMPARE(panel.targets(), before);

        // Blanks clear the results and send nothing.
        await(catalogue._performSearch(QStringLiteral("   ")));
        QVERIFY(catalogue.searchResults().isEmpty());
        QCOMPARE(catalogue.searchQuery(), QString());
        QCOMPARE(panel.targets(), before);
    }

    // Searches typed while the categories are still being asked share the requests in flight.
    void parallelSearchesShareRequests()
    {
        XtreamPanel panel(server);
        threeCategories(panel);
        MovieCatalogue catalogue(xtreamProfile(panel));
        await(catalogue._loadInitialData());
        QVERIFY(waitFor([&] { return catalogue.isCached(QStringLiteral("A")); }));
        // The delay holds the request for B open while the second and third searches start;
        // without it they might find B cached already and prove nothing.
        panel.setFault(QStringLiteral("get_vod_streams"), QStringLiteral("B"), XtreamPanel::Fault::Delay, 300);
        // The tasks start when called and are awaited only later, so the three searches overlap.
        auto first = catalogue._performSearch(QStringLiteral("p"));
        auto second = catalogue._performSearch(QStringLiteral("pl"));
        auto third = catalogue._performSearch(QStringLiteral("pla"));
        // All three are awaited before the counts are read and before the catalogue goes out of
        // scope. The tasks are moved because they cannot be copied.
        await(std::move(first));
        await(std::move(second));
        await(std::move(third));
        QCOMPARE(panel.count(QStringLiteral("get_vod_streams"), QStringLiteral("B")), 1);
        QCOMPARE(panel.count(QStringLiteral("get_vod_streams"), QStringLiteral("C")), 1);
        // The last search started owns the query and the results. The five names all contain
        // "pla", and the earlier searches must not add theirs to the list.
        QCOMPARE(catalogue.searchQuery(), QStringLiteral("pla"));
        QCOMPARE(catalogue.searchResults().size(), 5);
    }

    // A category that fails during the search ends it with the films found before it.
    void xtreamSearchFailsPartWay()
    {
        XtreamPanel panel(server);
        threeCategories(panel);
        // B stands between A and C, so the test shows both that the films of A are kept and that C
        // is not asked.
        panel.setFault(QStringLiteral("get_vod_streams"), QStringLiteral("B"), XtreamPanel::Fault::Status500);
        MovieCatalogue catalogue(xtreamProfile(panel));
        await(catalogue._loadInitialData());
        QVERIFY(waitFor([&] { return catalogue.isCached(QStringLiteral("A")); }));
        LogCapture log;
        await(catalogue._performSearch(QStringLiteral("planet")));
        QVERIFY(log.contains(QStringLiteral("Search error: Failed to load movies")));
        QCOMPARE(names(catalogue.searchResults()), (QStringList{"Red Planet", "Blue Planet"}));
        QCOMPARE(panel.count(QStringLiteral("get_vod_streams"), QStringLiteral("C")), 0);
    }

    // A category chosen while another is loading owns the grid; the late one is cached, not shown. A
    // search left while it runs shows nothing.
    void lateResultsDropped()
    {
        XtreamPanel panel(server);
        threeCategories(panel);
        // A is the first category, so _loadInitialData selects it and its films are still on their
        // way when C is chosen below.
        panel.setFault(QStringLiteral("get_vod_streams"), QStringLiteral("A"), XtreamPanel::Fault::Delay, 300);
        MovieCatalogue catalogue(xtreamProfile(panel));
        await(catalogue._loadInitialData());
        await(catalogue._loadMoviesForCategory(QStringLiteral("C")));
        // The check has to wait until A has arrived, since a late result could replace the grid
        // only from then on. The limit of 3000 leaves ample room for the delay of 300.
        QVERIFY(waitFor([&] { return catalogue.isCached(QStringLiteral("A")); }, 3000));
        QCOMPARE(names(catalogue.movies()), QStringList{"Green Planet"});
        QCOMPARE(catalogue.selectedCategoryId(), QStringLiteral("C"));

        // B is not cached yet, so the delay keeps the search running until it is cancelled.
        panel.setFault(QStringLiteral("get_vod_streams"), QStringLiteral("B"), XtreamPanel::Fault::Delay, 300);
        auto searching = catalogue._performSearch(QStringLiteral("planet"));
        QVERIFY(catalogue.isSearching());
        // Cancelling clears the searching flag at once, while the task itself goes on to its end.
        catalogue._cancelSearch();
        QVERIFY(!catalogue.isSearching());
        // Awaited so that the abandoned search has finished before the results are checked; it
        // must not write them or bring the query back.
        await(std::move(searching));
        QVERIFY(catalogue.searchResults().isEmpty());
        QCOMPARE(catalogue.searchQuery(), QString());
    }

    // --- gateway

    // Films are rebuilt by the gateway table; a failed category stays empty for the life of the
    // catalogue; the search asks the whole list, maps its rows and keeps each id once.
    void gatewayCatalogue()
    {
        MakerServer maker(server);
        ApiService::setBaseUrl(maker.apiUrl());
        ApiService::setRequestTimeout(500ms);
        // The counters are shared pointers because the route handler copies them and the server, a
        // member of the class, outlives this function. A local counter would leave the handler
        // with a dangling reference.
        auto categoryRequests = std::make_shared<std::atomic_int>(0);
        auto wholeRequests = std::make_shared<std::atomic_int>(0);
        server.route("POST", QStringLiteral("/qorvex/api.php"), [=](const FixtureRequest &req) {
            const QJsonObject body = QJsonDocument::fromJson(req.body).object();
            const QString action = body.value(QStringLiteral("action")).toString();
            if (action == QLatin1String("get_categories"))
                return MakerServer::success(array(R"([{"category_id":"1","category_name":"One"},{"category_id":"2","category_name":"Two"}])"));
            // A request without a category_id asks for the whole list, which is what the search
            // does. It is counted apart from the requests for a category.
            const bool whole = !body.contains(QStringLiteral("category_id"));
            (whole ? *wholeRequests : *categoryRequests) += 1;
            // The answer reports success but carries an object where a list of films is expected,
            // so the failure arises while the data is read and not in the transport.
            if (body.value(QStringLiteral("category_id")).toString() == QLatin1String("2"))
                return MakerServer::success(QJsonObject{{QStringLiteral("rows"), 1}});
            // The first two rows have no id and share an address, so they get the same id made
            // from it. The third keeps its own id 5.
            return MakerServer::success(array(R"([{"name":"Road Film","url":"http:\/\/127.0.0.1/f/1.mp4","logo":"L"},)"
                                              R"({"name":"Road Film again","url":"http:\/\/127.0.0.1/f/1.mp4"},)"
                                              R"({"name":"Other","stream_id":5}])"));
        });
        MovieCatalogue catalogue(OpenedProfile::gateway(QStringLiteral("gu"), QStringLiteral("gp"), QStringLiteral("g_1")));
        await(catalogue._loadInitialData());
        // The grid shows the 3 rows as they came, repeated id included; ids are made unique only
        // in the search.
        QVERIFY(waitFor([&] { return !catalogue.isLoadingMovies() && catalogue.movies().size() == 3; }));
        QCOMPARE(catalogue.movies().at(0).text(QLatin1StringView("stream_icon")), QStringLiteral("L"));
        QCOMPARE(catalogue.movies().at(0).text(QLatin1StringView("category_id")), QStringLiteral("1"));

        LogCapture log;
        await(catalogue._loadMoviesForCategory(QStringLiteral("2")));
        QVERIFY(log.contains(QStringLiteral("Error fetching movies from Firestore: Streams data is not a list")));
        QVERIFY(catalogue.movies().isEmpty());
        // Chosen again, the failed category sends nothing, unlike an Xtream category. The count of
        // 2 is one request for category 1, made by the first load, and one for category 2.
        await(catalogue._loadMoviesForCategory(QStringLiteral("2")));
        await(catalogue._loadMoviesForCategory(QStringLiteral("1")));
        QCOMPARE(categoryRequests->load(), 2);

        await(catalogue._performSearch(QStringLiteral("road")));
        QCOMPARE(wholeRequests->load(), 1);
        QCOMPARE(names(catalogue.searchResults()), QStringList{"Road Film"}); // the second maps to the same id
        QCOMPARE(catalogue.searchResults().at(0).text(QLatin1StringView("stream_id")), stableTextId(u"http://127.0.0.1/f/1.mp4"));
        // The whole list is not kept between searches, so the same query sends a second request.
        await(catalogue._performSearch(QStringLiteral("road")));
        QCOMPARE(wholeRequests->load(), 2);
    }

    // --- locked lists

    void lockedLists()
    {
        Preferences &store = Preferences::instance();
        // The two kinds of locked list have separate keys under the same profile id, so p9 can
        // hold both without mixing them.
        store.setStringList(QStringLiteral("locked_movies_p9"), {QStringLiteral("5501")});
        store.setStringList(QStringLiteral("locked_m3u_movies_p9"), {QStringLiteral("1_2")});
        // The locked ids are read from the preferences, so no panel has to answer at this address.
        MovieCatalogue xtream(OpenedProfile::xtream(QStringLiteral("http://127.0.0.1:1"), QStringLiteral("u"), QStringLiteral("p"),
                                                    QStringLiteral("p9")));
        xtream._loadLockedMovies();
        QCOMPARE(xtream.lockedMovieIds(), QSet<QString>{QStringLiteral("5501")});
        MovieCatalogue file(OpenedProfile::playlistFile(catalogueFixture(QStringLiteral("films.m3u")), QStringLiteral("p9")));
        file._loadLockedM3UMovies();
        QCOMPARE(file.lockedM3UMovieIds(), QSet<QString>{QStringLiteral("1_2")});
        // A stored value that is not a list leaves the set as it was.
        store.setString(QStringLiteral("locked_m3u_movies_p9"), QStringLiteral("1_2"));
        LogCapture log;
        // The second read fails and is logged, and the set from the first read stays. Emptying it
        // here would unlock films because of an unreadable value.
        file._loadLockedM3UMovies();
        QVERIFY(log.contains(QStringLiteral("Error getting locked M3U movies: ")));
        QCOMPARE(file.lockedM3UMovieIds(), QSet<QString>{QStringLiteral("1_2")});
    }
};

// The catalogue's tasks and the fixture server depend on the event loop of the QCoreApplication
// made here; no display is needed.
QTEST_GUILESS_MAIN(TstMovieCatalogue)
#include "tst_movie_catalogue.moc"
