/*
 * Runs SeriesCatalogue against four kinds of profile: a playlist file, the built-in demo, an
 * Xtream panel and a gateway. A typical test prepares the server's answers and the stored
 * preferences, builds a catalogue, awaits _loadInitialData() and then waits for the first
 * category's series, which can arrive after that call has returned. From there it picks categories
 * or searches, and compares the lists, the log lines and the number of requests the server saw.
 * The tests share one server, the Preferences store and the static settings of ApiService;
 * cleanup() clears the last two so that no test sees what another left.
 */
#include "models/AccountKey.h"
#include "models/CatalogueRecord.h"
#include "models/OpenedProfile.h"
#include "platform/Preferences.h"
#include "services/ApiService.h"
#include "services/catalogue/SeriesCatalogue.h"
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

// Text that is not a JSON array gives an empty array rather than an error, so a typing slip in a
// literal shows up as an empty list in the test that uses it.
QJsonArray array(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).array();
}

// Text that does not hold an object gives an empty object, as array() does for lists.
QJsonObject object(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

class TstSeriesCatalogue : public QObject
{
    Q_OBJECT

    FixtureServer server;

    // The profile id is the same for each test that calls this, so cleanup() is what separates the
    // preferences two of them store.
    static OpenedProfile xtreamProfile(const XtreamPanel &panel)
    {
        return OpenedProfile::xtream(panel.serverUrl(), panel.username(), panel.password(), QStringLiteral("x_1"));
    }

    // Categories "A" (series 1 and 2), "5" sent as a number (series 2 again, one without an id and two
    // without an id that share an address) and "C" (series 4).
    static void threeCategories(XtreamPanel &panel)
    {
        // The ids differ in JSON type on purpose: "A" and "C" are text and 5 is a number.
        // storedOrderAndHidden() depends on that difference, while ids() shows the number as the
        // text "5".
        panel.setList(QStringLiteral("get_series_categories"), QString(),
                      array(R"([{"category_id":"A","category_name":"A"},{"category_id":5,"category_name":"Five"},)"
                            R"({"category_id":"C","category_name":"C"}])"));
        // The ids are the number 1 and the text "2". Category 5 sends the second series again with
        // the number 2, so a search finds the duplicate only when ids are compared as text.
        panel.setList(QStringLiteral("get_series"), QStringLiteral("A"),
                      array(R"([{"name":"Coast Guard","series_id":1},{"name":"Coast Lights","series_id":"2"}])"));
        // Five rows in all. A category shows the five of them, while a search drops the repeated
        // series 2 and the second row with the shared address.
        panel.setList(QStringLiteral("get_series"), QStringLiteral("5"),
                      array(R"([{"name":"Coast Lights","series_id":2},{"name":"Coast Nameless"},{"name":"Coast Nameless"},)"
                            R"({"name":"Coast Url","url":"http:\/\/127.0.0.1/s/u"},{"name":"Coast Url again","url":"http:\/\/127.0.0.1/s/u"}])"));
        // "Harbour" does not contain "coast", so a search for that word has to ask for this
        // category without gaining a result from it.
        panel.setList(QStringLiteral("get_series"), QStringLiteral("C"), array(R"([{"name":"Harbour","series_id":4}])"));
    }

private Q_SLOTS:
    // Qt Test runs none of the test functions when this check fails, so they can rely on a
    // listening server.
    void initTestCase() { QVERIFY(server.start()); }

    // Qt Test calls this after each test function and after each data row, also when the test
    // failed.
    void cleanup()
    {
        Preferences &store = Preferences::instance();
        for (const QString &key : store.keys())
            store.remove(key);
        // gatewayCatalogue() changes the base address and the request timeout, which are static
        // and would otherwise carry over into the tests that follow.
        ApiService::resetForTests();
    }

    // --- the playlist series rules

    void isM3USeriesChannel_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("series");
        // The group decides alone here, as nothing in the name hints at a series.
        QTest::newRow("group drama, any name") << "Quiet Harbour" << "Drama" << true;
        QTest::newRow("show inside a group title") << "Award Night 2021" << "Shows" << true;
        // The reverse case: "Misc" says nothing and the word "Series" in the name is enough.
        QTest::newRow("name word") << "Harbour Series" << "Misc" << true;
        // The match ignores case, and the name still counts although the group "Kids" is no series
        // group.
        QTest::newRow("upper case") << "ANIME HOUR" << "Kids" << true;
        QTest::newRow("arabic name") << "الحلقة 1" << "عام" << true;
        QTest::newRow("arabic group") << "الغريب" << "مسلسلات تركية" << true;
        // Episode numbering is not one of the signs. playlistCatalogue() relies on the same rule
        // when the group "Late" comes out empty.
        QTest::newRow("season and episode numbers alone") << "Night Patrol S01E02" << "Late" << false;
        QTest::newRow("film only") << "Quiet Harbour" << "Movies" << false;
        QTest::newRow("empty") << "" << "" << false;
    }

    void isM3USeriesChannel()
    {
        QFETCH(QString, name);
        QFETCH(QString, group);
        QFETCH(bool, series);
        // The address and the absent logo are the same for each row, including the three that
        // expect false, so the .mkv ending cannot be what makes a series.
        QCOMPARE(SeriesCatalogue::_isM3USeriesChannel(M3UChannel(name, u"http://127.0.0.1/x.mkv", std::nullopt, group)), series);
    }

    void m3uChannelToSeriesMap()
    {
        const M3UChannel channel(u"Harbour Lights S01E01", u"http://127.0.0.1/series/lights-1.mkv",
                                 std::optional<QStringView>(u"http://127.0.0.1/p/l.jpg"), u"Drama");
        // The id joins two stable ids with an underscore, the one of the address first and the one
        // of the name second, so two entries that share an address but not a name stay apart. The
        // rating is the text "0.0" while rating_5based is a number, and a playlist has nothing to
        // fill the descriptive fields with, so they are empty texts.
        const QJsonObject expected{
            {QStringLiteral("series_id"), stableTextId(u"http://127.0.0.1/series/lights-1.mkv") + QLatin1Char('_')
                                              + stableTextId(u"Harbour Lights S01E01")},
            {QStringLiteral("name"), QStringLiteral("Harbour Lights S01E01")},
            {QStringLiteral("cover"), QStringLiteral("http://127.0.0.1/p/l.jpg")},
            {QStringLiteral("plot"), QString()},
            {QStringLiteral("cast"), QString()},
            {QStringLiteral("director"), QString()},
            {QStringLiteral("genre"), QString()},
            {QStringLiteral("release_date"), QString()},
            {QStringLiteral("rating"), QStringLiteral("0.0")},
            {QStringLiteral("rating_5based"), 0.0},
            {QStringLiteral("backdrop_path"), QJsonArray{QStringLiteral("http://127.0.0.1/p/l.jpg")}},
            {QStringLiteral("youtube_trailer"), QString()},
            {QStringLiteral("episode_run_time"), QString()},
            {QStringLiteral("category_id"), QStringLiteral("Drama")},
            {QStringLiteral("url"), QStringLiteral("http://127.0.0.1/series/lights-1.mkv")},
            {QStringLiteral("group"), QStringLiteral("Drama")},
            {QStringLiteral("isM3U"), true},
        };
        // Whole objects are compared, so an extra key or a value of another JSON type fails as
        // well as a wrong value.
        QCOMPARE(SeriesCatalogue::_m3uChannelToSeriesMap(channel).toJson(), expected);
        // Without a logo the cover is present but empty: text() returns an empty string and not
        // the "missing" default passed to it. The backdrop list likewise keeps one empty entry
        // instead of being empty.
        const StreamRecord bare = SeriesCatalogue::_m3uChannelToSeriesMap(M3UChannel(u"X", u"u", std::nullopt, u"G"));
        QCOMPARE(bare.text(QLatin1StringView("cover"), QStringLiteral("missing")), QString());
        QCOMPARE(bare.value(QLatin1StringView("backdrop_path")).toArray(), QJsonArray{QString()});
    }

    // --- the gateway series entry: six keys for a category, five for the search, nothing else

    void gatewaySeries_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QByteArray>("expected"); // the whole entry without category_id
        // With neither a stream_id nor an address the id falls back to the text "1".
        QTest::newRow("empty row") << QByteArray("{}")
                                   << QByteArray(R"({"name":"Unknown","cover":"","series_id":"1","rating":"","num":""})");
        // The logo becomes the cover and stream_id becomes series_id. The row's own cover, url and
        // plot are dropped, and 77, 4.5 and 3 stay numbers instead of turning into text.
        QTest::newRow("values kept as sent")
            << QByteArray(R"({"name":"N","logo":"L","stream_id":77,"rating":4.5,"num":3,"cover":"ignored","url":"u","plot":"p"})")
            << QByteArray(R"({"name":"N","cover":"L","series_id":77,"rating":4.5,"num":3})");
        // An explicit null counts as a missing value. As this row has an address, its id is
        // derived from that and not set to "1"; the "@" marks the place where the test puts the
        // computed id.
        QTest::newRow("null falls to the default")
            << QByteArray(R"({"name":null,"logo":null,"stream_id":null,"url":"http:\/\/127.0.0.1/s/1"})")
            << QByteArray(R"({"name":"Unknown","cover":"","series_id":"@","rating":"","num":""})");
    }

    void gatewaySeries()
    {
        QFETCH(QByteArray, row);
        QFETCH(QByteArray, expected);
        const QJsonObject source = object(row);
        QJsonObject want = object(expected);
        // The expected id is computed with stableTextId() from the row's own address, because a
        // data row written as plain JSON cannot call it.
        if (want.value(QLatin1StringView("series_id")) == QJsonValue(QStringLiteral("@")))
            want.insert(QStringLiteral("series_id"), stableTextId(source.value(QLatin1StringView("url")).toString()));
        // Without a category the entry has five keys and no category_id at all, which differs from
        // an empty one when whole objects are compared.
        QCOMPARE(SeriesCatalogue::gatewaySeries(source, std::nullopt).toJson(), want);
        // The same entry with a category differs by this one key, so the second comparison reuses
        // the expected object.
        want.insert(QStringLiteral("category_id"), QStringLiteral("9"));
        QCOMPARE(SeriesCatalogue::gatewaySeries(source, QStringLiteral("9")).toJson(), want);
    }

    // --- playlist file

    // The series groups in order of their first series (a group title holding "show" or "drama" makes
    // every entry a series); the file is read once; the search looks at names only and lists an entry
    // met in two groups once; saved order and hidden ids do not apply.
    void playlistCatalogue()
    {
        // The test deletes the playlist halfway through, so it works on a copy in a temporary
        // directory and leaves the fixture alone.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("mixed.m3u"));
        QVERIFY(QFile::copy(catalogueFixture(QStringLiteral("films.m3u")), path));
        const OpenedProfile profile = OpenedProfile::playlistFile(path, QStringLiteral("m_1"));
        SeriesCatalogue catalogue(profile);
        // Both preferences would change the result if a playlist honoured them: "Kids" would move
        // to the front and "Shows" would vanish. They are written before the load so that it has
        // the chance to read them.
        Preferences::instance().setString(catalogue.orderKey(), QStringLiteral(R"([{"category_id":"Kids"}])"));
        Preferences::instance().setStringList(catalogue.hiddenKey(), {QStringLiteral("Shows")});
        QVERIFY(catalogue.orderKey().startsWith(QStringLiteral("series_categories_order_")));
        QVERIFY(catalogue.hiddenKey().startsWith(QStringLiteral("hidden_series_categories_")));
        await(catalogue._loadInitialData());
        // Group titles serve as category ids. "Movies" is listed because one of its entries is a
        // series by its name, and "Late" is missing because none of its entries is.
        QCOMPARE(ids(catalogue.categories()),
                 (QStringList{"Shows", "Drama", "Series", "Movies", "مسلسلات تركية", "Kids"}));
        // The first category's series can still be on their way when the initial load returns,
        // hence the wait.
        QVERIFY(waitFor([&] { return !catalogue.seriesList().isEmpty(); }));
        QCOMPARE(names(catalogue.seriesList()), QStringList{"Award Night 2021"});
        QCOMPARE(catalogue.seriesList().at(0).text(QLatin1StringView("category_id")), QStringLiteral("Shows"));

        // From here on the file is gone, so the category loads and searches below succeed only
        // from what was kept in memory.
        QVERIFY(QFile::remove(path));
        await(catalogue._loadSeriesForCategory(QStringLiteral("Drama")));
        // "Award Night 2021" was also the single entry of "Shows", so one entry can sit in two
        // groups. The search for it below has to merge the two.
        QCOMPARE(names(catalogue.seriesList()), (QStringList{"Harbour Lights S01E01", "Quiet Harbour", "Award Night 2021"}));
        await(catalogue._loadSeriesForCategory(QStringLiteral("Movies")));
        QCOMPARE(names(catalogue.seriesList()), QStringList{"Drama Queen 1988"}); // by its name
        await(catalogue._loadSeriesForCategory(QStringLiteral("Late")));
        QVERIFY(catalogue.seriesList().isEmpty()); // "S01E02" alone makes no series
        // An empty result is remembered like a full one. Only whether the load succeeded matters,
        // as the failing Xtream category in xtreamCachingByRequestCounts() shows.
        QVERIFY(catalogue.isCached(QStringLiteral("Late")));

        await(catalogue._performSearch(QStringLiteral("AWARD")));
        QCOMPARE(names(catalogue.searchResults()), QStringList{"Award Night 2021"});
        // The entries of the group "Drama" do not turn up, since the search ignores group titles
        // and none of their names holds the word.
        await(catalogue._performSearch(QStringLiteral("drama")));
        QCOMPARE(names(catalogue.searchResults()), QStringList{"Drama Queen 1988"});
        await(catalogue._performSearch(QStringLiteral("الحلقة")));
        QCOMPARE(names(catalogue.searchResults()), QStringList{"الحلقة 1"});
    }

    void playlistWithoutPath()
    {
        // A profile without a path is treated as an empty playlist: loading, fetching a category
        // and searching each give an empty list and do not throw.
        SeriesCatalogue catalogue(OpenedProfile::playlistFile(QString()));
        await(catalogue._loadInitialData());
        QVERIFY(catalogue.categories().isEmpty());
        QVERIFY(await(catalogue._fetchSeriesByCategory(QStringLiteral("Drama"))).isEmpty());
        QVERIFY(await(catalogue._searchAllSeries(QStringLiteral("a"))).isEmpty());
    }

    // --- demo

    // One category; its two built-in series carry their episodes, which play the demo clips; the search
    // reads the built-in series, not the list the hub hands over.
    void demoCatalogue()
    {
        // One series with a name and an id of its own, so that it can be told apart from the
        // built-in ones when the search looks for it.
        const StreamRecords hub{StreamRecord(QJsonObject{{QStringLiteral("name"), QStringLiteral("Hub Only")},
                                                         {QStringLiteral("series_id"), QStringLiteral("1")}})};
        OpenedProfile demo = OpenedProfile::demo();
        // The profile claims to be a playlist as well. The demo category must still appear, so the
        // demo flag has to win over this one.
        demo.isM3U = true;
        SeriesCatalogue catalogue(demo, hub);
        await(catalogue._loadInitialData());
        QCOMPARE(ids(catalogue.categories()), QStringList{"demo_series_1"});
        QCOMPARE(catalogue.categories().first().name(), QStringLiteral("Demo Category 1"));
        QVERIFY(waitFor([&] { return catalogue.seriesList().size() == 2; }));
        for (const StreamRecord &s : catalogue.seriesList()) {
            // Episodes are an object keyed by season number as text, so the list for the first
            // season is found under "1".
            const QJsonArray episodes = s.value(QLatin1StringView("episodes")).toObject().value(QLatin1StringView("1")).toArray();
            QCOMPARE(episodes.size(), 3);
            for (const QJsonValue &e : episodes) {
                QCOMPARE(e.toObject().value(QLatin1StringView("id")).toString().size(), 3);
                // The clips are local files, so playing an episode of the demo needs no server.
                QVERIFY(e.toObject().value(QLatin1StringView("stream_url")).toString().startsWith(QLatin1String("file://")));
            }
            QCOMPARE(s.value(QLatin1StringView("seasons")).toArray().size(), 1);
        }
        // An id other than that of the one demo category gives an empty list, not the built-in
        // series.
        QVERIFY(await(catalogue._fetchSeriesByCategory(QStringLiteral("demo_series_2"))).isEmpty());

        // The name is taken from the loaded list, so the test does not depend on the wording of
        // the demo data. Upper case shows that the search ignores case here too.
        const QString second = catalogue.seriesList().at(1).name();
        await(catalogue._performSearch(second.toUpper()));
        QCOMPARE(names(catalogue.searchResults()), QStringList{second});
        await(catalogue._performSearch(QStringLiteral("hub only")));
        QVERIFY(catalogue.searchResults().isEmpty());
        // The list handed to the constructor is still held and readable through demoSeries(); the
        // search merely does not use it.
        QCOMPARE(catalogue.demoSeries().size(), 1);
    }

    // --- Xtream-codes

    void storedOrderAndHidden_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("none") << QString() << QStringList() << QStringList{"A", "5", "C"};
        // Saved ids come first in their saved order, "gone" is skipped, and the category that was
        // not saved follows: C, A, then 5.
        QTest::newRow("C then A, unknown ids ignored")
            << R"([{"category_id":"gone"},{"category_id":"C"},{"category_id":"A"}])" << QStringList() << QStringList{"C", "A", "5"};
        // The order is matched with the JSON type included, so the text "5" does not find the
        // number 5 and the panel's own order stays.
        QTest::newRow("the number 5 is not the text 5") << R"([{"category_id":"5"}])" << QStringList() << QStringList{"A", "5", "C"};
        // With the number saved the match succeeds and 5 moves to the front, followed by A and C
        // in the panel's order.
        QTest::newRow("saved as a number") << R"([{"category_id":5}])" << QStringList() << QStringList{"5", "A", "C"};
        QTest::newRow("hidden text id") << QString() << QStringList{"C"} << QStringList{"A", "5"};
        // The hidden list holds only texts, so a category whose id was sent as a number cannot be
        // hidden through it.
        QTest::newRow("hidden 5 keeps the number 5") << QString() << QStringList{"5"} << QStringList{"A", "5", "C"};
        // The text is valid JSON but its entry is no object. The saved order is dropped with a log
        // line, and hiding still works: A goes, 5 and C remain.
        QTest::newRow("unreadable order") << "[1]" << QStringList{"A"} << QStringList{"5", "C"};
    }

    void storedOrderAndHidden()
    {
        QFETCH(QString, order);
        QFETCH(QStringList, hidden);
        QFETCH(QStringList, expected);
        XtreamPanel panel(server);
        threeCategories(panel);
        SeriesCatalogue catalogue(xtreamProfile(panel));
        // Nothing is stored for an empty value, so the "none" row covers preferences that do not
        // exist, not ones that exist and are empty.
        if (!order.isEmpty())
            Preferences::instance().setString(catalogue.orderKey(), order);
        if (!hidden.isEmpty())
            Preferences::instance().setStringList(catalogue.hiddenKey(), hidden);
        LogCapture log;
        await(catalogue._loadInitialData());
        QCOMPARE(ids(catalogue.categories()), expected);
        // Checked in both directions: the error line must appear for the unreadable order and must
        // be absent in the other rows.
        QCOMPARE(log.contains(QStringLiteral("Error loading saved series categories order: ")), order == QLatin1String("[1]"));
        // The logged number is counted after hiding, so the row that hides "C" logs 2 and not 3.
        QVERIFY(log.contains(QStringLiteral("Categories loaded: ") + QString::number(expected.size())));
    }

    // Each category is asked once; a failed request empties the grid, caches nothing and is asked again.
    void xtreamCachingByRequestCounts()
    {
        XtreamPanel panel(server);
        threeCategories(panel);
        // Category C answers with an object where a list belongs, which has to count as a failed
        // load and not as an empty category.
        panel.setFault(QStringLiteral("get_series"), QStringLiteral("C"), XtreamPanel::Fault::Object);
        SeriesCatalogue catalogue(xtreamProfile(panel));
        await(catalogue._loadInitialData());
        // Category A must have arrived before the switching starts, or the request count for it
        // below would not show that the second visit came from the cache.
        QVERIFY(waitFor([&] { return catalogue.seriesList().size() == 2; }));
        await(catalogue._loadSeriesForCategory(QStringLiteral("5")));
        await(catalogue._loadSeriesForCategory(QStringLiteral("A")));
        await(catalogue._loadSeriesForCategory(QStringLiteral("5")));
        // The grid shows the rows as the panel sent them, duplicates included; merging by id
        // belongs to the search.
        QCOMPARE(catalogue.seriesList().size(), 5);
        // The initial load made this one request. Returning to A later added none.
        QCOMPARE(panel.count(QStringLiteral("get_series"), QStringLiteral("A")), 1);
        QCOMPARE(panel.count(QStringLiteral("get_series"), QStringLiteral("5")), 1);

        LogCapture log;
        await(catalogue._loadSeriesForCategory(QStringLiteral("C")));
        QVERIFY(log.contains(QStringLiteral("Error loading series for category: ")));
        QVERIFY(catalogue.seriesList().isEmpty());
        // Were the failure cached, the retry below would show an empty grid even though the panel
        // has recovered.
        QVERIFY(!catalogue.isCached(QStringLiteral("C")));
        panel.setFault(QStringLiteral("get_series"), QStringLiteral("C"), XtreamPanel::Fault::None);
        await(catalogue._loadSeriesForCategory(QStringLiteral("C")));
        QCOMPARE(names(catalogue.seriesList()), QStringList{"Harbour"});
        // One request failed and one succeeded.
        QCOMPARE(panel.count(QStringLiteral("get_series"), QStringLiteral("C")), 2);
    }

    void xtreamCategoriesFail()
    {
        XtreamPanel panel(server);
        panel.setFault(QStringLiteral("get_series_categories"), QString(), XtreamPanel::Fault::Status500);
        SeriesCatalogue catalogue(xtreamProfile(panel));
        LogCapture log;
        // The await returns normally although the panel answers with status 500: the load catches
        // the error, logs it and leaves the categories empty.
        await(catalogue._loadInitialData());
        QVERIFY(log.contains(QStringLiteral("Error loading initial data: Failed to load series categories")));
        QVERIFY(catalogue.categories().isEmpty());
    }

    // The search walks the categories in display order and keeps each series id once, else each
    // address's id once, and every entry with neither; what it fetched is cached.
    void xtreamSearch()
    {
        XtreamPanel panel(server);
        threeCategories(panel);
        SeriesCatalogue catalogue(xtreamProfile(panel));
        await(catalogue._loadInitialData());
        // Waiting here keeps the load of the first category from overlapping the search.
        QVERIFY(waitFor([&] { return catalogue.isCached(QStringLiteral("A")); }));
        await(catalogue._performSearch(QStringLiteral("coast")));
        // Category A gives Guard and Lights. Category 5 repeats Lights under id 2, which is
        // dropped, then adds both nameless rows, as nothing identifies them, and the first of the
        // two rows that share an address. C adds nothing.
        QCOMPARE(names(catalogue.searchResults()),
                 (QStringList{"Coast Guard", "Coast Lights", "Coast Nameless", "Coast Nameless", "Coast Url"}));
        QVERIFY(!catalogue.isSearching());
        // The first search visited the three categories and so filled the cache. The two searches
        // that follow must leave the list of requests unchanged.
        const QByteArrayList before = panel.targets();
        await(catalogue._performSearch(QStringLiteral("harb")));
        QCOMPARE(names(catalogue.searchResults()), QStringList{"Harbour"});
        // A query of blanks counts as no query: it clears the previous results without asking the
        // panel.
        await(catalogue._performSearch(QStringLiteral("  ")));
        QVERIFY(catalogue.searchResults().isEmpty());
        QCOMPARE(panel.targets(), before);
    }

    // A category that fails during the search fails the search: no results, and both console lines.
    void xtreamSearchFails()
    {
        XtreamPanel panel(server);
        threeCategories(panel);
        // Category A is cached and would give matches, so the test shows that partial results are
        // thrown away when a later category fails.
        panel.setFault(QStringLiteral("get_series"), QStringLiteral("5"), XtreamPanel::Fault::Status500);
        SeriesCatalogue catalogue(xtreamProfile(panel));
        await(catalogue._loadInitialData());
        QVERIFY(waitFor([&] { return catalogue.isCached(QStringLiteral("A")); }));
        // Called directly, the search passes its failure on to the caller, with "Search failed: "
        // put in front of the cause.
        const Outcome<StreamRecords> direct = awaitOutcome(catalogue._searchAllSeries(QStringLiteral("coast")));
        QCOMPARE(direct.thrown, QStringLiteral("Search failed: Failed to load series"));
        // Capturing starts after the direct call, so both lines must come from _performSearch():
        // the inner one with the bare cause, the outer one with the prefix added.
        LogCapture log;
        await(catalogue._performSearch(QStringLiteral("coast")));
        QVERIFY(log.contains(QStringLiteral("Error in _searchAllSeries: Failed to load series")));
        QVERIFY(log.contains(QStringLiteral("Search error: Search failed: Failed to load series")));
        QVERIFY(catalogue.searchResults().isEmpty());
        QVERIFY(!catalogue.isSearching());
    }

    // A category chosen while another loads owns the grid; a search overtaken by a newer one, or left,
    // shows nothing of its own.
    void staleResultsNeverShown()
    {
        XtreamPanel panel(server);
        threeCategories(panel);
        // The delay keeps the automatic load of A running while the test selects C.
        panel.setFault(QStringLiteral("get_series"), QStringLiteral("A"), XtreamPanel::Fault::Delay, 300);
        SeriesCatalogue catalogue(xtreamProfile(panel));
        await(catalogue._loadInitialData());
        await(catalogue._loadSeriesForCategory(QStringLiteral("C")));
        // The late answer must really have come in before the grid is checked; otherwise the test
        // would pass without the race having happened. The answer is still cached, it just does
        // not reach the grid.
        QVERIFY(waitFor([&] { return catalogue.isCached(QStringLiteral("A")); }, 3000));
        QCOMPARE(names(catalogue.seriesList()), QStringList{"Harbour"});
        QCOMPARE(catalogue.selectedCategoryId(), QStringLiteral("C"));

        panel.setFault(QStringLiteral("get_series"), QStringLiteral("5"), XtreamPanel::Fault::Delay, 300);
        // Both searches are started before either is awaited, so they overlap. The slow one is
        // still waiting for category 5 when the newer one takes over.
        auto slow = catalogue._performSearch(QStringLiteral("coast"));
        auto fast = catalogue._performSearch(QStringLiteral("harbour"));
        await(std::move(slow));
        await(std::move(fast));
        QCOMPARE(names(catalogue.searchResults()), QStringList{"Harbour"});
        // Both searches need category 5, yet the panel is asked once: the second joins the request
        // that is already running.
        QCOMPARE(panel.count(QStringLiteral("get_series"), QStringLiteral("5")), 1); // shared while in flight

        auto left = catalogue._performSearch(QStringLiteral("zzz"));
        // Cancelling while the task is alive must not leave the searching state on. The task is
        // still awaited so that it has ended before the catalogue goes away.
        catalogue._cancelSearch();
        await(std::move(left));
        QVERIFY(catalogue.searchResults().isEmpty());
        QVERIFY(!catalogue.isSearching());
    }

    // Real panels' series lists load whole and are found by name, each series once.
    void corpusSeriesLists_data()
    {
        QTest::addColumn<QString>("file");
        for (const char *f : {"xtream/provider-de-2026/get_series.json", "xtream/xc_vm-docs/get_series.json",
                              "xtream/panels-2018/eternal/get_series.json", "xtream/panels-2018/iris/get_series.json",
                              "xtream/panels-2018/tnt/get_series.json"})
            QTest::newRow(f) << QString::fromLatin1(f);
    }

    void corpusSeriesLists()
    {
        QFETCH(QString, file);
        QFile f(corpusPath(file));
        // A missing file skips the row instead of failing it, so the test also runs where the
        // corpus is not installed.
        if (!f.open(QIODevice::ReadOnly))
            QSKIP(qPrintable(QStringLiteral("not in the corpus: ") + file));
        const QJsonArray rows = QJsonDocument::fromJson(f.readAll()).array();
        XtreamPanel panel(server);
        panel.setList(QStringLiteral("get_series_categories"), QString(), array(R"([{"category_id":"C","category_name":"C"}])"));
        panel.setList(QStringLiteral("get_series"), QStringLiteral("C"), rows);
        SeriesCatalogue catalogue(xtreamProfile(panel));
        await(catalogue._loadInitialData());
        QVERIFY(waitFor([&] { return catalogue.isCached(QStringLiteral("C")); }));
        // The grid keeps as many entries as the panel sent rows, so nothing is filtered or merged
        // on loading.
        QCOMPARE(catalogue.seriesList().size(), rows.size());
        // An empty list is a valid answer; there is no first series to search for.
        if (rows.isEmpty())
            return;
        const QJsonObject first = rows.at(0).toObject();
        const QString name = first.value(QLatin1StringView("name")).toString();
        await(catalogue._performSearch(name));
        QVERIFY(!catalogue.searchResults().isEmpty());
        // Results keep the order of the panel, so searching for the first row's name must give
        // that row first. Ids are compared as text, because panels send them as numbers or as
        // strings.
        QCOMPARE(catalogue.searchResults().at(0).text(QLatin1StringView("series_id")), recordValueText(first.value(QLatin1StringView("series_id"))));
        QSet<QString> seen;
        for (const StreamRecord &r : catalogue.searchResults()) {
            const QString id = r.text(QLatin1StringView("series_id"));
            // QVERIFY2 prints the repeated id, which is hard to find by hand in a long list.
            QVERIFY2(!seen.contains(id), qPrintable(id));
            seen.insert(id);
        }
    }

    // --- gateway

    // Every request goes to the profile's API address; rows are mapped (six keys); a failed category
    // stays empty; the search asks the whole list each time, maps it without category and keeps each id once.
    void gatewayCatalogue()
    {
        MakerServer maker(server);
        // Nothing useful answers at this global address, so a request that used it instead of the
        // profile's own would fail. The short timeout keeps such a failure quick.
        ApiService::setBaseUrl(QStringLiteral("http://127.0.0.1:1/elsewhere/api.php"));
        ApiService::setRequestTimeout(500ms);
        // The handler captures by value and may outlive this function, so the counters are shared.
        // They are atomic so that the handler can count from whichever thread it runs on.
        auto categoryRequests = std::make_shared<std::atomic_int>(0);
        auto wholeRequests = std::make_shared<std::atomic_int>(0);
        server.route("POST", QStringLiteral("/qorvex/api.php"), [=](const FixtureRequest &req) {
            const QJsonObject body = QJsonDocument::fromJson(req.body).object();
            const QString action = body.value(QStringLiteral("action")).toString();
            // Other stream types get an empty list before anything is counted, so the numbers
            // below stand for series requests alone.
            if (body.value(QStringLiteral("stream_type")).toString() != QLatin1String("series"))
                return MakerServer::success(QJsonArray());
            if (action == QLatin1String("get_categories"))
                return MakerServer::success(array(R"([{"category_id":"1","category_name":"One"},{"category_id":"2","category_name":"Two"}])"));
            // A request without category_id asks for the whole list; this is what tells a search
            // from a category load.
            const bool whole = !body.contains(QStringLiteral("category_id"));
            (whole ? *wholeRequests : *categoryRequests) += 1;
            // Category 2 answers with an object instead of a list, which makes its load fail.
            if (body.value(QStringLiteral("category_id")).toString() == QLatin1String("2"))
                return MakerServer::success(QJsonObject{{QStringLiteral("rows"), 1}});
            // The first two rows have no stream_id and share an address, so both get the same
            // derived id. The third takes its id from stream_id.
            return MakerServer::success(array(R"([{"name":"Road Show","url":"http:\/\/127.0.0.1/s/1","logo":"L","plot":"x"},)"
                                              R"({"name":"Road Show again","url":"http:\/\/127.0.0.1/s/1"},)"
                                              R"({"name":"Other","stream_id":5}])"));
        });
        OpenedProfile profile = OpenedProfile::gateway(QStringLiteral("gu"), QStringLiteral("gp"), QStringLiteral("g_1"));
        profile.serverUrl = maker.apiUrl();
        SeriesCatalogue catalogue(profile);
        await(catalogue._loadInitialData());
        QCOMPARE(ids(catalogue.categories()), (QStringList{"1", "2"}));
        // A category keeps both rows with the same id; the search below merges them.
        QVERIFY(waitFor([&] { return catalogue.seriesList().size() == 3; }));
        const QJsonObject first = catalogue.seriesList().at(0).toJson();
        // QJsonObject sorts its keys, so this order is fixed. The url and plot of the row are
        // gone, and the logo has become the cover.
        QCOMPARE(first.keys(), (QStringList{"category_id", "cover", "name", "num", "rating", "series_id"}));
        QCOMPARE(first.value(QLatin1StringView("cover")).toString(), QStringLiteral("L"));

        LogCapture log;
        await(catalogue._loadSeriesForCategory(QStringLiteral("2")));
        QVERIFY(log.contains(QStringLiteral("Error fetching series from Firestore: ")));
        QVERIFY(catalogue.seriesList().isEmpty());
        await(catalogue._loadSeriesForCategory(QStringLiteral("2")));
        // One request for category 1 and one for category 2. The second load of 2 sent nothing, so
        // a failed gateway category is remembered as empty, unlike a failed Xtream one.
        QCOMPARE(categoryRequests->load(), 2);

        await(catalogue._performSearch(QStringLiteral("road")));
        QCOMPARE(wholeRequests->load(), 1);
        QCOMPARE(names(catalogue.searchResults()), QStringList{"Road Show"});
        QVERIFY(!catalogue.searchResults().at(0).contains(QLatin1StringView("category_id")));
        await(catalogue._performSearch(QStringLiteral("road")));
        // The same query asks again, so the whole list is not cached between searches.
        QCOMPARE(wholeRequests->load(), 2);
    }

    // --- locked lists: one pair for every profile

    void lockedLists()
    {
        Preferences &store = Preferences::instance();
        store.setStringList(QStringLiteral("locked_series"), {QStringLiteral("77")});
        store.setStringList(QStringLiteral("locked_m3u_series"), {QStringLiteral("1_2")});
        // A list with the profile id in its key must be ignored: the profile p9 below still gets
        // "77" from the common list.
        store.setStringList(QStringLiteral("locked_series_p9"), {QStringLiteral("other")});
        SeriesCatalogue xtream(OpenedProfile::xtream(QStringLiteral("http://127.0.0.1:1"), QStringLiteral("u"), QStringLiteral("p"),
                                                     QStringLiteral("p9")));
        xtream._loadLockedSeries();
        QCOMPARE(xtream.lockedSeriesIds(), QSet<QString>{QStringLiteral("77")});
        SeriesCatalogue file(OpenedProfile::playlistFile(catalogueFixture(QStringLiteral("films.m3u")), QStringLiteral("p1")));
        file._loadLockedM3USeries();
        QCOMPARE(file.lockedM3USeriesIds(), QSet<QString>{QStringLiteral("1_2")});
        // A plain text now sits where a list is expected. Reading it fails with a log line, and
        // the ids loaded before stay in place rather than being cleared.
        store.setString(QStringLiteral("locked_m3u_series"), QStringLiteral("1_2"));
        LogCapture log;
        file._loadLockedM3USeries();
        QVERIFY(log.contains(QStringLiteral("Error getting locked M3U series: ")));
        QCOMPARE(file.lockedM3USeriesIds(), QSet<QString>{QStringLiteral("1_2")});
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstSeriesCatalogue)
#include "tst_series_catalogue.moc"
