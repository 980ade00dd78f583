#include "l10n/Localization.h"
#include "models/AccountSuffix.h"
#include "models/OpenedProfile.h"
#include "models/SeriesInfo.h"
#include "platform/NavigationService.h"
#include "platform/Preferences.h"
#include "screens/series/InfosSeries.h"
#include "screens/series/SeriesOpening.h"
#include "services/ApiService.h"
#include "services/RecentlyWatched.h"
#include "services/ServiceError.h"
#include "support/AwaitTask.h"
#include "support/FixtureServer.h"
#include "support/MakerServer.h"
#include "support/TestSupport.h"
#include "support/XtreamPanel.h"

#include <QFile>
#include <QJsonDocument>
#include <QtTest>

using namespace qorvex;
using namespace qorvex::test;
using namespace std::chrono_literals;

namespace {

// Text that does not parse, or whose top level is not an object, comes back as an empty object
// instead of an error, so a typing mistake in a test's JSON shows up only as missing values.
QJsonObject object(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// A loopback address, so a test that sets no server of its own stays on this machine. init() puts
// it in place again before each test run.
const QString kGateway = QStringLiteral("http://127.0.0.1:9/qorvex");

// The titles of each listed season's episodes, seasons joined by "|", episodes by ",".
QString seasonTitles(const SeriesInfo &info)
{
    // A season without episodes adds an empty text, so the separators still count the seasons:
    // "a|" means two seasons, the second one empty. No season at all and a single empty season
    // both give "", which is why the labels and the count are compared as well.
    QStringList seasons;
    for (const QJsonValue &s : info.seasons()) {
        QStringList titles;
        for (const QJsonValue &e : info.episodesOf(s.toObject()))
            titles.append(e.toObject().value(QLatin1StringView("title")).toString());
        seasons.append(titles.join(QLatin1Char(',')));
    }
    return seasons.join(QLatin1Char('|'));
}

// The position goes in along with the season because seasonLabel() falls back on it: a season
// without a number at index 1 is labelled "Season 2".
QStringList labels(const SeriesInfo &info)
{
    QStringList out;
    const QJsonArray seasons = info.seasons();
    for (qsizetype i = 0; i < seasons.size(); ++i)
        out.append(SeriesInfo::seasonLabel(seasons.at(i).toObject(), i));
    return out;
}

// Builds the profile that a data row names by text. Any kind other than the three tested for falls
// through to the demo profile, so a misspelt kind gives demo and no error.
OpenedProfile profileOf(const QString &kind)
{
    if (kind == QLatin1String("xtream"))
        return OpenedProfile::xtream(QStringLiteral("http://p.example"), QStringLiteral("u"), QStringLiteral("pw"), QStringLiteral("x"));
    if (kind == QLatin1String("gateway")) {
        OpenedProfile p = OpenedProfile::gateway(QStringLiteral("u"), QStringLiteral("pw"), QStringLiteral("g"));
        // The gateway factory takes no server address, so it is set by hand. The tests on page
        // arguments and on proxied playback expect this address back.
        p.serverUrl = QStringLiteral("http://p.example");
        return p;
    }
    if (kind == QLatin1String("m3u"))
        return OpenedProfile::playlistFile(QStringLiteral("/tmp/series.m3u"), QStringLiteral("m"));
    OpenedProfile demo = OpenedProfile::demo();
    demo.isM3U = true; // the home hub opens the demo profile with both flags
    demo.profileId = QStringLiteral("demo_profile");
    return demo;
}

// A page below the details page, and what the details page asked the player page for.
struct PlayedEpisode
{
    // The address as handed to the player; for a gateway profile that is already the stream-proxy
    // form.
    QString address;
    // The series name and the episode title joined, as in "Show - Episode"; episodeTitle holds the
    // second part alone.
    QString title;
    QString episodeTitle;
    // True for gateway profiles, whose streams go through the proxy.
    bool proxy = false;
};

// Puts a details page on a navigation stack and records each player page it asks for. The factory
// captures this, so a Harness must stay at its address, neither copied nor moved, for as long as
// its page can play something.
struct Harness
{
    NavigationService nav;
    // A QPointer turns null by itself if the page is deleted, so it does not dangle when the
    // navigation drops the page.
    QPointer<InfosSeries> page;
    QList<PlayedEpisode> played;

    explicit Harness(SeriesPageArguments arguments)
    {
        // The page below comes first, so the details page is not the bottom of the stack, as it
        // would not be in the app.
        nav.push(new PlaceholderPage(QStringLiteral("Series")));
        page = new InfosSeries(std::move(arguments));
        page->setPlayerPageFactory([this](const QString &a, const QString &t, const QString &e, bool p) -> Page * {
            // The request is recorded before the placeholder is returned, so a test can read it as
            // soon as the player page is on the stack.
            played.append({a, t, e, p});
            return new PlaceholderPage(QStringLiteral("WatchMoviePage"));
        });
        nav.push(page);
    }
};

} // namespace

// Most tests come as a pair: the _data slot lists the rows, and the slot of the same name runs
// once for each of them, with init() before every run. The fixture server is started once and
// shared, so tests that need replies register them anew.
class TstSeriesDetails : public QObject
{
    Q_OBJECT

    FixtureServer server;

private Q_SLOTS:
    // When this check fails QtTest runs none of the tests, so the later ones can rely on a
    // listening server.
    void initTestCase() { QVERIFY(server.start()); }

    void init()
    {
        // Both stores outlive a single test, so leftovers would decide later results. In
        // playEpisode, for example, the row without id and address expects no recently watched
        // key, while earlier rows for the same account have written exactly that key.
        ApiService::resetForTests();
        ApiService::setGatewayHost(kGateway);
        Preferences &store = Preferences::instance();
        for (const QString &key : store.keys())
            store.remove(key);
    }

    // --- seasons and episodes

    void seasonShapes_data()
    {
        // Providers send seasons and episodes in several shapes; each row gives one of them with
        // the labels, titles and count it must lead to.
        QTest::addColumn<QByteArray>("info");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("episodes"); // per season
        QTest::addColumn<QString>("count");
        QTest::newRow("map by season") << QByteArray(R"({"seasons":[{"season_number":1},{"season_number":2}],"episodes":{"1":[{"title":"a"}],"2":[{"title":"b"},{"title":"c"}]}})")
                                       << QStringList{"Season 1", "Season 2"} << "a|b,c" << "2 Seasons";
        // Here the season number is a text, not a number; both forms must find the episodes under
        // the key "2".
        QTest::newRow("numbers as texts") << QByteArray(R"({"seasons":[{"season_number":"2"}],"episodes":{"2":[{"title":"b"}]}})")
                                          << QStringList{"Season 2"} << "b" << "1 Season";
        // Episodes sent as a plain list carry no season, so they all go to season 1. Season 2
        // stays listed with nothing in it, hence "a,b|".
        QTest::newRow("plain list is season 1's") << QByteArray(R"({"seasons":[{"season_number":1},{"season_number":2}],"episodes":[{"title":"a"},{"title":"b"}]})")
                                                  << QStringList{"Season 1", "Season 2"} << "a,b|" << "2 Seasons";
        // The second season has no number: its label comes from its position, not from its name,
        // and it must not pick up the episodes under the key "null". So "x" appears nowhere and
        // the second part is empty.
        QTest::newRow("season without number") << QByteArray(R"({"seasons":[{"season_number":1},{"name":"Extras"}],"episodes":{"1":[{"title":"a"}],"null":[{"title":"x"}]}})")
                                               << QStringList{"Season 1", "Season 2"} << "a|" << "2 Seasons";
        // QJsonObject keeps its keys sorted as text, which gives 1, 10, 2. The seasons made from
        // them must be ordered by value, so that season 10 comes after season 2.
        QTest::newRow("seasons empty: one per key in numeric order")
            << QByteArray(R"({"seasons":[],"episodes":{"10":[{"title":"j"}],"2":[{"title":"b"}],"1":[{"title":"a"}]}})")
            << QStringList{"Season 1", "Season 2", "Season 10"} << "a|b|j" << "3 Seasons";
        // With neither a seasons list nor keys to derive one from, the plain list still needs a
        // season to be reached through, so a single season 1 is made.
        QTest::newRow("seasons missing, plain list") << QByteArray(R"({"episodes":[{"title":"a"}]})") << QStringList{"Season 1"} << "a" << "1 Season";
        QTest::newRow("nothing") << QByteArray(R"({"info":{}})") << QStringList() << "" << "0 Seasons";
        // An empty map has no keys and so yields no season, unlike a plain list with an episode in
        // it.
        QTest::newRow("empty episodes map") << QByteArray(R"({"seasons":[],"episodes":{}})") << QStringList() << "" << "0 Seasons";
    }

    // Each row is checked three ways, since one text alone can hide a wrong number of seasons.
    void seasonShapes()
    {
        QFETCH(QByteArray, info);
        QFETCH(QStringList, labels);
        QFETCH(QString, episodes);
        QFETCH(QString, count);
        const SeriesInfo series(object(info));
        // The leading :: is needed: the fetched column named labels hides the helper function of
        // the same name.
        QCOMPARE(::labels(series), labels);
        QCOMPARE(seasonTitles(series), episodes);
        QCOMPARE(series.seasonCount(), count);
    }

    // --- the page's shown values

    void mappers_data()
    {
        // Each row lists the six shown values in a fixed order, which mappers() repeats when it
        // reads them; a change to one order has to be made in the other.
        QTest::addColumn<QByteArray>("info");
        QTest::addColumn<QStringList>("shown"); // title, year, genre, rating, plot, backdrop
        QTest::newRow("defaults") << QByteArray("{}")
                                  << QStringList{"Unknown Series", "N/A", "Drama", "0.0", "No description available.", ""};
        // The date is cut to its first four characters, "2016-07-15" to "2016". A whole rating is
        // shown without decimals, as "9", and the cover wins over the backdrop list.
        QTest::newRow("full date cut to the year")
            << QByteArray(R"({"name":"N","releaseDate":"2016-07-15","genre":"G","rating":9,"plot":"P","cover":"C","backdrop_path":["B"]})")
            << QStringList{"N", "2016", "G", "9", "P", "C"};
        // The values taken when the first choice is missing: releasedate, rating_5based,
        // description and the first entry of backdrop_path. A date shorter than four characters,
        // such as "ab", is shown whole.
        QTest::newRow("second choices") << QByteArray(R"({"releasedate":"ab","rating_5based":4.5,"description":"D","backdrop_path":["B","X"]})")
                                        << QStringList{"Unknown Series", "ab", "Drama", "4.5", "D", "B"};
        // A key that is present but null must not stop the search: releaseDate is null, so the
        // year comes from releasedate. Where no second choice exists the default is shown.
        QTest::newRow("null counts as missing") << QByteArray(R"({"name":null,"releaseDate":null,"releasedate":"1999","rating":null,"plot":null})")
                                                << QStringList{"Unknown Series", "1999", "Drama", "0.0", "No description available.", ""};
    }

    void mappers()
    {
        QFETCH(QByteArray, info);
        QFETCH(QStringList, shown);
        // The row's object is placed under "info" and nothing is put beside it, so every value has
        // to come from there or from a default.
        const SeriesInfo series(QJsonObject{{QStringLiteral("info"), object(info)}});
        // The extra parentheses keep the commas inside the braces from being read as further
        // arguments of the macro.
        QCOMPARE((QStringList{series.title(), series.year(), series.genre(), series.rating(), series.plot(), series.backdrop()}), shown);
    }

    void episodeFields()
    {
        // Holds both candidates for each value, so the checks below show which wins: id over
        // stream_id, stream_url over direct_source, movie_image over stream_icon and cover. The
        // address has blanks around it, which must be trimmed; the \/ is only JSON's escaped
        // slash.
        const QJsonObject full = object(R"({"id":"7","stream_id":"8","title":"T","stream_url":" http:\/\/o.example/e.mp4 ","direct_source":"d","duration":"00:42:00","info":{"movie_image":"M"},"stream_icon":"S"})");
        QCOMPARE(EpisodeRecord::id(full), QStringLiteral("7"));
        QCOMPARE(EpisodeRecord::ownAddress(full), QStringLiteral("http://o.example/e.mp4"));
        QCOMPARE(EpisodeRecord::thumbnail(full, object(R"({"cover":"C"})")), QStringLiteral("M"));
        QCOMPARE(EpisodeRecord::duration(full), QStringLiteral("00:42:00"));
        // The same fields with the first choices gone. The numeric stream_id must come out as the
        // text "8", and direct_source is trimmed just like stream_url.
        const QJsonObject bare = object(R"({"stream_id":8,"direct_source":" d ","stream_icon":"S"})");
        QCOMPARE(EpisodeRecord::id(bare), QStringLiteral("8"));
        QCOMPARE(EpisodeRecord::title(bare), QStringLiteral("Episode"));
        // The position counts from 0 and the shown number from 1, so 2 gives "Episode 3". title()
        // knows no position and stays at plain "Episode".
        QCOMPARE(EpisodeRecord::rowTitle(bare, 2), QStringLiteral("Episode 3"));
        QCOMPARE(EpisodeRecord::ownAddress(bare), QStringLiteral("d"));
        QCOMPARE(EpisodeRecord::thumbnail(bare, object(R"({"cover":"C"})")), QStringLiteral("S"));
        // With no picture of its own an episode takes the cover of the series, the last of the
        // three choices.
        QCOMPARE(EpisodeRecord::thumbnail(QJsonObject(), object(R"({"cover":"C"})")), QStringLiteral("C"));
        // A missing duration is an empty text and not a placeholder such as "00:00:00", so callers
        // can test for it.
        QCOMPARE(EpisodeRecord::duration(QJsonObject()), QString());
    }

    // The real answers: one provider lists no seasons while its episodes are keyed by season.
    void corpusAnswers_data()
    {
        // The file paths are relative to the corpus that corpusPath() resolves.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("year");
        QTest::newRow("provider without seasons") << "xtream/provider-de-2026/get_series_info.json" << "Stranger Things (2016)" << "2016";
        QTest::newRow("documented panel") << "xtream/xc_vm-docs/get_series_info.json" << "Braceface (2001)" << "2001";
    }

    void corpusAnswers()
    {
        QFETCH(QString, file);
        QFETCH(QString, title);
        QFETCH(QString, year);
        // The corpus may not be present on every machine. A file that cannot be opened skips its
        // row and does not fail it.
        QFile f(corpusPath(file));
        if (!f.open(QIODevice::ReadOnly))
            QSKIP(qPrintable(QStringLiteral("not in the corpus: ") + file));
        const QJsonObject answer = QJsonDocument::fromJson(f.readAll()).object();
        const SeriesInfo series(answer);
        QCOMPARE(series.title(), title);
        QCOMPARE(series.year(), year);
        const QJsonArray seasons = series.seasons();
        // Checked before at(0) is read below, as reading an empty array at an index is not
        // allowed. The same goes for the episodes.
        QVERIFY(!seasons.isEmpty());
        const QJsonArray episodes = series.episodesOf(seasons.at(0).toObject());
        QVERIFY(!episodes.isEmpty());
        QVERIFY(!EpisodeRecord::id(episodes.at(0).toObject()).isEmpty());
        const QJsonObject keyed = answer.value(QLatin1StringView("episodes")).toObject();
        // Compares the found episodes with those read straight from the answer under the season's
        // key. A season without a key would look up the empty name, get an empty array and fail
        // here, since episodes was just shown to hold something. This works only for answers whose
        // episodes are keyed by season.
        QCOMPARE(episodes, keyed.value(SeriesInfo::seasonKey(seasons.at(0).toObject()).value_or(QString())).toArray());
    }

    // --- opening a series

    void decide_data()
    {
        // Each row pairs a profile and a list entry with both lock lists, and says whether a PIN
        // is asked for and where the opening leads.
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QStringList>("locked");    // locked_series
        QTest::addColumn<QStringList>("lockedM3U"); // locked_m3u_series
        QTest::addColumn<bool>("askPin");
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("title"); // Player only

        // The targets travel as int, so the enum needs no registration with Qt's type system and a
        // failed comparison prints plain numbers.
        const int player = int(SeriesOpening::Target::Player);
        const int demo = int(SeriesOpening::Target::DemoDetails);
        const int fetch = int(SeriesOpening::Target::FetchDetails);
        const int nothing = int(SeriesOpening::Target::Nothing);
        QTest::newRow("xtream fetches") << "xtream" << QByteArray(R"({"series_id":77,"name":"A"})") << QStringList() << QStringList() << false << fetch << "";
        // The entry's number 77 has to match the stored text "77"; the lock lists hold texts only.
        QTest::newRow("xtream locked by number as text") << "xtream" << QByteArray(R"({"series_id":77})") << QStringList{"77"} << QStringList() << true << fetch << "";
        // The id is on the other list, the one for playlist entries, so a panel series with the
        // same id must open without a PIN.
        QTest::newRow("m3u list does not lock panels") << "gateway" << QByteArray(R"({"series_id":"5"})") << QStringList() << QStringList{"5"} << false << fetch << "";
        // The reverse case: the id is locked for panels only, so this playlist entry plays without
        // a PIN. It goes straight to the player with its own url, without a details page.
        QTest::newRow("m3u entry plays") << "m3u" << QByteArray(R"({"series_id":"1_2","isM3U":true,"url":"http:\/\/o.example/s.mkv","name":"S"})")
                                         << QStringList{"1_2"} << QStringList() << false << player << "S";
        // A locked entry still gets its target; the PIN question comes on top of it and does not
        // replace it. Without a name the title is "Unknown Series".
        QTest::newRow("m3u entry locked by its own list") << "m3u" << QByteArray(R"({"series_id":"1_2","isM3U":true,"url":"u"})")
                                                          << QStringList() << QStringList{"1_2"} << true << player << "Unknown Series";
        // The map holds no episode for season 1, yet the presence of "episodes" is enough for the
        // details page. The demo profile has its isM3U flag set as well, but this entry has not,
        // and the lock is found in locked_series.
        QTest::newRow("demo with episodes") << "demo" << QByteArray(R"({"series_id":"1","episodes":{"1":[]}})") << QStringList{"1"} << QStringList() << true << demo << "";
        // Seasons alone do not open the demo details; without "episodes" there is nothing to do.
        QTest::newRow("demo without episodes") << "demo" << QByteArray(R"({"series_id":"1","seasons":{"1":[]}})") << QStringList() << QStringList() << false << nothing << "";
    }

    void decide()
    {
        QFETCH(QString, profile);
        QFETCH(QByteArray, entry);
        QFETCH(QStringList, locked);
        QFETCH(QStringList, lockedM3U);
        QFETCH(bool, askPin);
        QFETCH(int, target);
        QFETCH(QString, title);
        const SeriesOpening o = SeriesOpening::decide(profileOf(profile), StreamRecord(object(entry)),
                                                      QSet<QString>(locked.cbegin(), locked.cend()),
                                                      QSet<QString>(lockedM3U.cbegin(), lockedM3U.cend()));
        QCOMPARE(o.askPin, askPin);
        QCOMPARE(int(o.target), target);
        QCOMPARE(o.title, title);
        // The address and the episode title are checked for the player target alone. The episode
        // title is the entry's raw name: where the name is missing it is empty, although the title
        // reads "Unknown Series".
        if (o.target == SeriesOpening::Target::Player) {
            QCOMPARE(o.videoUrl, object(entry).value(QLatin1StringView("url")).toString());
            QCOMPARE(o.episodeTitle, object(entry).value(QLatin1StringView("name")).toString());
        }
        // A name that is not a text must raise ServiceError for a playlist entry. The check does
        // not depend on the row's entry, but it runs with the row's profile, and so covers all
        // four kinds.
        QVERIFY_THROWS_EXCEPTION(ServiceError, SeriesOpening::decide(profileOf(profile), StreamRecord(object(R"({"name":5,"isM3U":true})")), {}, {}));
    }

    void pageArguments()
    {
        // The demo profile gives the word "demo" as server and user name rather than leaving them
        // out. value_or() turns an absent value into an empty text, so it shows up as a failed
        // comparison.
        const SeriesPageArguments demo = SeriesOpening::pageArguments(profileOf(QStringLiteral("demo")), QStringLiteral("1"), {});
        QCOMPARE(demo.serverUrl.value_or(QString()), QStringLiteral("demo"));
        QCOMPARE(demo.username.value_or(QString()), QStringLiteral("demo"));
        QVERIFY(demo.isDemo && !demo.isGateway);
        QCOMPARE(demo.profileId.value_or(QString()), QStringLiteral("demo_profile"));
        // The gateway flag has to reach the page, since playing through the proxy depends on it.
        const SeriesPageArguments gateway = SeriesOpening::pageArguments(profileOf(QStringLiteral("gateway")), QStringLiteral("5"), {});
        QVERIFY(gateway.isGateway && !gateway.isDemo);
        QCOMPARE(gateway.serverUrl.value_or(QString()), QStringLiteral("http://p.example"));
        QCOMPARE(gateway.seriesId, QStringLiteral("5"));
    }

    void fallbackAndDemoInfo()
    {
        // The info a page gets when the fetch fails is built from the list entry. stream_icon is
        // null, so the cover comes from logo; the id comes from the argument, because the entry
        // has none; the entry's seasons are kept, and the episodes become an empty map.
        QCOMPARE(series_info::fallback(object(R"({"name":"N","logo":"L","stream_icon":null,"seasons":[{"season_number":1}]})"), QStringLiteral("9")),
                 object(R"({"info":{"name":"N","series_id":"9","cover":"L","plot":"No description available.","genre":"Unknown"},)"
                        R"("seasons":[{"season_number":1}],"episodes":{}})"));
        // The entry's own series_id wins over the argument and keeps its type: it stays the number
        // 3 and does not become the text "3".
        QCOMPARE(series_info::fallback(object(R"({"series_id":3,"cover":"C","plot":"P","genre":"G"})"), QStringLiteral("3"))
                     .value(QLatin1StringView("info")).toObject(),
                 object(R"({"name":"Unknown Series","series_id":3,"cover":"C","plot":"P","genre":"G"})"));
        // The name stands outside "info" in a demo entry and is copied into it; missing seasons
        // become an empty list, so that the result has the same three parts as a panel's answer.
        const QJsonObject demo = series_info::demo(object(R"({"name":"D","info":{"plot":"p"},"episodes":{"1":[]}})"));
        QCOMPARE(demo, object(R"({"info":{"plot":"p","name":"D"},"seasons":[],"episodes":{"1":[]}})"));
        // A name already inside "info" is not overwritten by the outer one.
        QCOMPARE(series_info::demo(object(R"({"name":"D","info":{"name":"Own"}})")).value(QLatin1StringView("info")).toObject(),
                 object(R"({"name":"Own"})"));
    }

    // Each row is one reply of the panel, with what the log must show and whether the answer is
    // used. The last column also selects the result: empty means the parsed body, anything else
    // means the fallback made from the list entry.
    void fetchFromPanel_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("written"); // the body's line (empty: none is written)
        QTest::addColumn<QString>("line");    // empty: the answer is kept
        const QByteArray answer = R"({"info":{"name":"Panel Show","plot":"The words of the panel."},"seasons":[],"episodes":{"1":[{"id":"1"}]}})";
        QTest::newRow("answer kept whole") << 200 << QByteArray("application/json") << answer << QString::fromUtf8(answer) << "";
        // An error status is reported by its number, and the body of such a reply must not reach
        // the log.
        QTest::newRow("error status") << 500 << QByteArray("text/html") << QByteArray("<html>500 Internal Server Error</html>")
                                      << "" << "Failed to load series info: 500";
        QTest::newRow("not JSON") << 200 << QByteArray("application/json")
                                  << QByteArray("<br /><b>Fatal error</b>: Allowed memory size exhausted")
                                  << "<br /><b>Fatal error</b>: Allowed memory size exhausted" << "Error fetching series info: ";
        // This is valid JSON, but only an object can be series info, so a list counts as a failed
        // fetch just like broken text. The next row does the same with a JSON text.
        QTest::newRow("a list") << 200 << QByteArray("application/json") << QByteArray("[1,{\"info\":2}]")
                                << "[1,{\"info\":2}]" << "Error fetching series info: ";
        QTest::newRow("a JSON text") << 200 << QByteArray("application/json") << QByteArray("\"no such series\"")
                                     << "\"no such series\"" << "Error fetching series info: ";
        // A server may repeat the account's password in its reply. In the log it has to appear as
        // ***, while the rest of the body stays readable.
        QTest::newRow("a page that names the password, masked") << 200 << QByteArray("text/html")
                                                                << QByteArray("<p>user s3cr3t-Pw is not allowed</p>")
                                                                << "<p>user *** is not allowed</p>" << "Error fetching series info: ";
    }

    void fetchFromPanel()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, written);
        QFETCH(QString, line);
        XtreamPanel panel(server);
        panel.setAccount(QStringLiteral("user"), QStringLiteral("s3cr3t-Pw"));
        // The reply is bound to this action and to series 31, the id that is fetched below.
        panel.setReply(QStringLiteral("get_series_info"), QStringLiteral("31"), FixtureResponse::text(body, contentType, status));
        const QJsonObject entry = object(R"({"series_id":31,"name":"Entry name","cover":"C"})");
        // Capturing has to begin before the fetch, or its lines would be missed.
        LogCapture log;
        const QJsonObject info = await(series_info::fetch(
            OpenedProfile::xtream(panel.serverUrl(), QStringLiteral("user"), QStringLiteral("s3cr3t-Pw")), QStringLiteral("31"), entry));
        const QStringList lines = log.lines();
        // The first line that holds the fragment, or, with atEnd, that ends with it.
        const auto lineOf = [&lines](const QString &fragment, bool atEnd = false) {
            // Gives the index of the line and not just a yes or no, because the order of two lines
            // is compared further down. -1 means that no line matches.
            for (qsizetype i = 0; i < lines.size(); ++i) {
                if (atEnd ? lines.at(i).endsWith(fragment) : lines.at(i).contains(fragment))
                    return i;
            }
            return qsizetype(-1);
        };
        // Looks through every captured line, so the password may not show up in a logged request
        // address either, whatever the reply was.
        QVERIFY2(!log.contains(QStringLiteral("s3cr3t-Pw")), qPrintable(log.joined()));
        // With no body line expected, the raw body must be absent from the log; otherwise some
        // line has to end with it, whatever stands before it.
        if (written.isEmpty())
            QVERIFY2(lineOf(QString::fromUtf8(body)) < 0, qPrintable(log.joined()));
        else
            QVERIFY2(lineOf(written, true) >= 0, qPrintable(log.joined()));
        if (line.isEmpty()) {
            QCOMPARE(info, object(body));
        } else {
            // Any failure gives exactly what fallback() makes of the entry: await() returns
            // normally and the page still has a name and a cover to show.
            QCOMPARE(info, series_info::fallback(entry, QStringLiteral("31")));
            QVERIFY2(lineOf(line) >= 0, qPrintable(log.joined()));
            // The body is written before it is judged.
            if (!written.isEmpty())
                QVERIFY2(lineOf(written, true) < lineOf(line), qPrintable(log.joined()));
        }
    }

    void fetchFromGateway()
    {
        // Answers on the shared fixture server. The base address set next replaces the one from
        // init(), so the requests of this test reach it.
        MakerServer maker(server);
        ApiService::setBaseUrl(maker.apiUrl());
        // Keeps the test short should a request stay unanswered.
        ApiService::setRequestTimeout(500ms);
        const QJsonObject entry = object(R"({"series_id":"g1","name":"Gate"})");
        const OpenedProfile profile = OpenedProfile::gateway(QStringLiteral("gu"), QStringLiteral("gp"));
        maker.setApiReply(QStringLiteral("get_series_info"), MakerServer::success(object(R"({"info":{"name":"Full"},"episodes":{}})")));
        QJsonObject info = await(series_info::fetch(profile, QStringLiteral("g1"), entry));
        QCOMPARE(info.value(QStringLiteral("info")).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("Full"));
        // The test itself sets no account on ApiService, so this name can only come from the
        // fetch, which takes it over from the profile.
        QCOMPARE(ApiService::username().value_or(QString()), QStringLiteral("gu"));
        // A reply that reports success but carries an empty object is of no use to the page and
        // leads to the fallback, the same as a refusal.
        maker.setApiReply(QStringLiteral("get_series_info"), MakerServer::success(QJsonObject()));
        info = await(series_info::fetch(profile, QStringLiteral("g1"), entry));
        QCOMPARE(info, series_info::fallback(entry, QStringLiteral("g1")));
        // Capturing starts only now, so the error line checked below belongs to the refused
        // request and not to the two before it.
        LogCapture log;
        maker.setApiReply(QStringLiteral("get_series_info"), MakerServer::failure(QStringLiteral("No such series")));
        info = await(series_info::fetch(profile, QStringLiteral("g1"), entry));
        QCOMPARE(info, series_info::fallback(entry, QStringLiteral("g1")));
        QVERIFY(log.contains(QStringLiteral("Error fetching series info: No such series")));
    }

    // --- the details page

    void factsLine()
    {
        // The switch lies exactly at 900, which already counts as one row; 899 does not.
        QVERIFY(!InfosSeries::factsInOneRow(899));
        QVERIFY(InfosSeries::factsInOneRow(900));
    }

    void seasonChips()
    {
        SeriesPageArguments args;
        // No server or account is given: choosing seasons and listing episodes needs the series
        // info alone.
        args.seriesInfo = object(R"({"info":{"name":"S"},"seasons":[{"season_number":1},{"season_number":2}],)"
                                 R"("episodes":{"1":[{"id":"1","title":"One"}],"2":[{"id":"2"},{"id":"3","title":"Three"}]}})");
        Harness h(args);
        QCOMPARE(h.page->seasonLabels(), (QStringList{"Season 1", "Season 2"}));
        QCOMPARE(h.page->selectedSeasonIndex(), 0);
        // The spy is attached after the page is built, so the selection made at the start is not
        // counted.
        QSignalSpy changed(h.page, &InfosSeries::selectedSeasonChanged);
        h.page->selectSeason(1);
        QCOMPARE(changed.count(), 1);
        const QVariantList rows = h.page->episodeRows();
        QCOMPARE(rows.size(), 2);
        // Rows without a title are numbered within their season: the first row of season 2 is
        // "Episode 1", although its id is 2.
        QCOMPARE(rows.at(0).toMap().value(QStringLiteral("title")).toString(), QStringLiteral("Episode 1"));
        QCOMPARE(rows.at(1).toMap().value(QStringLiteral("title")).toString(), QStringLiteral("Three"));
        // Only indexes 0 and 1 exist. An index out of range is ignored and leaves the selection
        // where it was; it is not moved to the nearest season.
        h.page->selectSeason(5);
        QCOMPARE(h.page->selectedSeasonIndex(), 1);
    }

    // The page's keys, over the season chips and the episode rows.
    void keyResults_data()
    {
        using Action = InfosSeries::KeyResult::Action;
        using R = InfosSeries::KeyResult;
        // The rows assume three seasons, a number fixed in keyResults(), so season index 2 is the
        // last. The index column means a season or an episode, depending on the pane.
        QTest::addColumn<int>("pane");
        QTest::addColumn<int>("index"); // the selected season on the chips, the focused row on the rows
        QTest::addColumn<int>("episodes");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("consumed");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("to");
        const int chips = InfosSeries::SeasonsPane, rows = InfosSeries::EpisodesPane;
        // Turns the enums into ints, so that the columns need no registered types.
        const auto row = [](const char *name, int pane, int index, int episodes, BrowserKey key, R expected) {
            QTest::newRow(name) << pane << index << episodes << int(key) << int(expected.consumed) << int(expected.action)
                                << expected.index;
        };
        // The key is taken although nothing happens, so that at the end of a row it does not go on
        // and move something else. Rows with {} expect a default result instead, for keys that the
        // page does not handle itself.
        const R edge{true, Action::None, -1};
        row("chips: right selects the next season", chips, 1, 2, BrowserKey::Right, {true, Action::SelectSeason, 2});
        row("chips: left selects the previous season", chips, 1, 2, BrowserKey::Left, {true, Action::SelectSeason, 0});
        row("chips: left on the first is taken", chips, 0, 2, BrowserKey::Left, edge);
        row("chips: right on the last is taken", chips, 2, 2, BrowserKey::Right, edge);
        // The way down leads to the first episode whichever season is selected: from season index
        // 1 it goes to episode 0.
        row("chips: down to the first episode", chips, 1, 4, BrowserKey::Down, {true, Action::FocusEpisode, 0});
        row("chips: down without episodes is taken", chips, 1, 0, BrowserKey::Down, edge);
        row("chips: up goes on", chips, 1, 4, BrowserKey::Up, {});
        row("chips: enter plays nothing", chips, 1, 4, BrowserKey::Enter, {});
        row("chips: escape goes on", chips, 1, 4, BrowserKey::Escape, {});
        row("rows: down to the next", rows, 0, 4, BrowserKey::Down, {true, Action::FocusEpisode, 1});
        row("rows: down on the last is taken", rows, 3, 4, BrowserKey::Down, edge);
        row("rows: up to the previous", rows, 2, 4, BrowserKey::Up, {true, Action::FocusEpisode, 1});
        // No season is named, hence -1: the focus returns to the chips and the selection stays as
        // it is.
        row("rows: up from the first to the chips", rows, 0, 4, BrowserKey::Up, {true, Action::FocusSeasons, -1});
        row("rows: enter plays the focused", rows, 2, 4, BrowserKey::Enter, {true, Action::Play, 2});
        row("rows: select plays the focused", rows, 3, 4, BrowserKey::Select, {true, Action::Play, 3});
        // The rows run downwards, so left and right have no meaning there; the key is taken and
        // must not change the season behind the rows.
        row("rows: left is taken", rows, 2, 4, BrowserKey::Left, edge);
        row("rows: escape goes on", rows, 2, 4, BrowserKey::Escape, {});
    }
    // Rebuilds the focus from the row's numbers and asks keyResult(), which is static and needs no
    // page.
    void keyResults()
    {
        QFETCH(int, pane);
        QFETCH(int, index);
        QFETCH(int, episodes);
        QFETCH(int, key);
        QFETCH(int, consumed);
        QFETCH(int, action);
        QFETCH(int, to);
        InfosSeries::KeyFocus focus;
        focus.pane = InfosSeries::Pane(pane);
        focus.seasons = 3;
        focus.episodes = episodes;
        (pane == InfosSeries::SeasonsPane ? focus.season : focus.episode) = index;
        // On the rows the selected season is the middle one of three. It has a neighbour on both
        // sides, so a Left that wrongly reached the chips would show up as a season change.
        if (pane == InfosSeries::EpisodesPane)
            focus.season = 1;
        const InfosSeries::KeyResult got = InfosSeries::keyResult(focus, BrowserKey(key));
        QCOMPARE(int(got.consumed), consumed);
        QCOMPARE(int(got.action), action);
        QCOMPARE(got.index, to);
    }

    // The page follows its keys: the chips select seasons (mirrored in Arabic), the rows play through
    // the page's own play step; a tap moves the focus where it was.
    void keysDriveThePage()
    {
        // Each episode has an address of its own, so it can play although no account is given.
        SeriesPageArguments args;
        args.seriesInfo = object(R"({"info":{"name":"S"},"seasons":[{"season_number":1},{"season_number":2}],)"
                                 R"("episodes":{"1":[{"id":"11","stream_url":"http:\/\/e/11"}],)"
                                 R"("2":[{"id":"21","stream_url":"http:\/\/e/21"},{"id":"22","title":"Two","stream_url":"http:\/\/e/22"}]}})");
        Harness h(args);
        QCOMPARE(h.page->focusPane(), int(InfosSeries::SeasonsPane));
        QVERIFY(!h.page->detailsKey(Qt::Key_Right, true)); // a held key does nothing
        QCOMPARE(h.page->selectedSeasonIndex(), 0);
        QVERIFY(h.page->detailsKey(Qt::Key_Right, false));
        QCOMPARE(h.page->selectedSeasonIndex(), 1);
        // The first Down leaves the chips for row 0, the second moves on to row 1, the episode
        // titled "Two".
        QVERIFY(h.page->detailsKey(Qt::Key_Down, false));
        QVERIFY(h.page->detailsKey(Qt::Key_Down, false));
        QCOMPARE(h.page->focusPane(), int(InfosSeries::EpisodesPane));
        QCOMPARE(h.page->focusedEpisodeIndex(), 1);
        QVERIFY(h.page->detailsKey(Qt::Key_Return, false));
        // The key only starts the play step, which finishes later, so the test waits for the
        // recorded request before reading it.
        QVERIFY(waitFor([&] { return h.played.size() == 1; }));
        QCOMPARE(h.played.first().address, QStringLiteral("http://e/22"));
        QCOMPARE(h.played.first().episodeTitle, QStringLiteral("Two"));
        h.nav.pop();
        QCOMPARE(h.page->focusedEpisodeIndex(), 1); // as it was after the player
        // The way back takes two steps as well: from row 1 to row 0, then to the chips.
        QVERIFY(h.page->detailsKey(Qt::Key_Up, false));
        QVERIFY(h.page->detailsKey(Qt::Key_Up, false));
        QCOMPARE(h.page->focusPane(), int(InfosSeries::SeasonsPane));
        // In Arabic the arrow toward the first chip is Right.
        Localization::instance()->setLanguage(QStringLiteral("ar"));
        QVERIFY(h.page->detailsKey(Qt::Key_Right, false));
        // The language belongs to the whole process, so English is restored before the test goes
        // on. The Right key above went from season index 1 to 0, the opposite of what it did in
        // English.
        Localization::instance()->setLanguage(QStringLiteral("en"));
        QCOMPARE(h.page->selectedSeasonIndex(), 0);
        // A tap on a row puts the focus on it.
        h.page->episodeTapped(0);
        QCOMPARE(h.page->focusPane(), int(InfosSeries::EpisodesPane));
        QCOMPARE(h.page->focusedEpisodeIndex(), 0);
        // Choosing a season directly also brings the focus back from the rows to the chips, since
        // the focused row belonged to the season before.
        h.page->selectSeason(1);
        QCOMPARE(h.page->focusPane(), int(InfosSeries::SeasonsPane));
    }

    // Each row gives an item's top and bottom in the content, the present scroll offset and the
    // offset wanted after it.
    void scrollToShow_data()
    {
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("bottom");
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("expected");
        // A viewport of 400 over 2000 of content, a margin of 10.
        QTest::newRow("already in view: no move") << 150.0 << 250.0 << 100.0 << 100.0;
        // The bottom and its margin lie at 810; less the viewport's 400 that gives 410, the
        // smallest move that shows the whole item.
        QTest::newRow("below: its bottom comes to the viewport's end") << 700.0 << 800.0 << 100.0 << 410.0;
        // The top less the margin, 300 - 10, gives 290.
        QTest::newRow("above: its top comes to the viewport's start") << 300.0 << 400.0 << 500.0 << 290.0;
        // Aligning the bottom would give 1200 + 10 - 400 = 810 and push the top at 600 out of
        // view. The top decides, so the offset is 600 - 10 = 590.
        QTest::newRow("taller than the viewport: its top wins") << 600.0 << 1200.0 << 100.0 << 590.0;
        // The margin would lead to 5 - 10 = -5, which is raised to 0.
        QTest::newRow("near the start: not above 0") << 5.0 << 50.0 << 300.0 << 0.0;
        // The bottom rule gives 2000 + 10 - 400 = 1610, but the largest offset is 2000 - 400 =
        // 1600.
        QTest::newRow("near the end: not past it") << 1950.0 << 2000.0 << 100.0 << 1600.0;
    }
    void scrollToShow()
    {
        QFETCH(double, top);
        QFETCH(double, bottom);
        QFETCH(double, offset);
        QFETCH(double, expected);
        // In order: the item's top and bottom, the margin, the present offset, the viewport and
        // the content height.
        QCOMPARE(InfosSeries::scrollToShow(top, bottom, 10, offset, 400, 2000), expected);
    }

    // What playing an episode does, by profile and episode.
    void playEpisode_data()
    {
        // An episode's own address comes first, then one built from the account and the episode
        // id. The rows also tell the two ways of failing apart: a notice on the page or a
        // snackbar.
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QByteArray>("episode");
        QTest::addColumn<QString>("address"); // "": nothing plays; "proxy:" + address: its stream-proxy form
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("snackbar");
        QTest::addColumn<bool>("recorded");
        QTest::newRow("own address on a panel profile") << "xtream" << QByteArray(R"({"id":"5","stream_url":" http:\/\/o.example/e.mp4 "})")
                                                        << "http://o.example/e.mp4" << "" << false << true;
        QTest::newRow("direct source") << "xtream" << QByteArray(R"({"id":"5","direct_source":"http:\/\/o.example/d.mkv"})")
                                       << "http://o.example/d.mkv" << "" << false << true;
        // The built form is server, "series", user name, password, then the id with its extension.
        QTest::newRow("panel address with its extension") << "xtream" << QByteArray(R"({"id":"5","container_extension":"mp4"})")
                                                          << "http://p.example/series/u/pw/5.mp4" << "" << false << true;
        // An extension of blanks counts as missing, so the address ends in .mkv and not in a dot
        // and a blank.
        QTest::newRow("blank extension takes mkv") << "xtream" << QByteArray(R"({"id":"5","container_extension":" "})")
                                                   << "http://p.example/series/u/pw/5.mkv" << "" << false << true;
        QTest::newRow("no id but its own address") << "xtream" << QByteArray(R"({"stream_url":"http:\/\/o.example/e.mp4"})")
                                                   << "http://o.example/e.mp4" << "" << false << true;
        // With neither id nor address the play step stops before the series is recorded, and says
        // so on the page.
        QTest::newRow("no id, no address") << "xtream" << QByteArray(R"({"title":"T"})") << "" << "Invalid episode ID" << false << false;
        // The id is present, so this gets further than the row above: the series is recorded as
        // watched, and only then is there no address to play.
        QTest::newRow("no account to build with") << "demo" << QByteArray(R"({"id":"5"})") << "" << "" << true << true;
        // This episode has no extension either, so mkv is used, and the built address is then
        // wrapped in its proxy form.
        QTest::newRow("gateway proxied") << "gateway" << QByteArray("{\"id\":\"5\"}") << "proxy:http://p.example/series/u/pw/5.mkv" << "" << false << true;
    }

    void playEpisode()
    {
        QFETCH(QString, profile);
        QFETCH(QByteArray, episode);
        QFETCH(QString, address);
        QFETCH(QString, notice);
        QFETCH(bool, snackbar);
        QFETCH(bool, recorded);
        SeriesPageArguments args = SeriesOpening::pageArguments(profileOf(profile), QStringLiteral("42"),
                                                                object(R"({"info":{"name":"Show"}})"));
        // The demo arguments carry the text "demo" as server, so it has to be removed to reach the
        // case without an account.
        if (profile == QLatin1String("demo"))
            args.serverUrl.reset(); // nothing to build a panel address from
        Harness h(args);
        LogCapture log;
        // Calls the play step itself, without the keys, and waits until it is done, so all of its
        // effects can be checked at once.
        await(h.page->_playEpisode(object(episode)));
        QString expected = address;
        // mid(6) cuts off the six characters of "proxy:", leaving the plain address to be wrapped
        // the way the page does it.
        if (expected.startsWith(QLatin1String("proxy:")))
            expected = ApiService::proxyStreamUrl(expected.mid(6));
        if (expected.isEmpty()) {
            QVERIFY(h.played.isEmpty());
        } else {
            QCOMPARE(h.played.size(), 1);
            QCOMPARE(h.played.at(0).address, expected);
            QCOMPARE(h.played.at(0).proxy, profile == QLatin1String("gateway"));
            // An untitled episode is called "Episode" both here and in the joined title, which
            // then reads "Show - Episode".
            const QString episodeTitle = object(episode).value(QLatin1StringView("title")).toString(QStringLiteral("Episode"));
            QCOMPARE(h.played.at(0).episodeTitle, episodeTitle);
            QCOMPARE(h.played.at(0).title, QStringLiteral("Show - ") + episodeTitle);
            QCOMPARE(h.nav.currentPage()->pageKind(), QStringLiteral("WatchMoviePage"));
            QVERIFY(log.contains(QStringLiteral("▶️ Series playback URL: ")));
        }
        // Compared in every row: an empty notice is expected both when the episode plays and when
        // the snackbar reports the failure.
        QCOMPARE(h.page->pageNotice(), notice);
        QCOMPARE(h.nav.snackbars()->showing(), snackbar);
        if (snackbar) {
            QCOMPARE(h.nav.snackbars()->title(), QStringLiteral("Playback Error"));
            QCOMPARE(h.nav.snackbars()->message(), QStringLiteral("Unable to build stream URL for Show - Episode"));
            QVERIFY(h.nav.snackbars()->atBottom());
            QVERIFY(log.contains(QStringLiteral("❌ Series playback failed: No valid stream URL for episode Episode")));
        }
        // Built from args after the demo row dropped its server, so the key is made from the same
        // values the page was given.
        const AccountParts account{args.serverUrl, args.username, args.password, args.profileId, args.isGateway};
        QCOMPARE(Preferences::instance().contains(recently_watched::seriesKey(account)), recorded);
    }

    // The list holds one entry per series, newest first, at most 20; the record's keys are the series form.
    void recentlyWatched()
    {
        // This account has no password and no profile id; the key still keeps a place for what is
        // absent, which gives the "||null" at its end.
        const AccountParts account{QStringLiteral("http://p.example"), QStringLiteral("u"), std::nullopt, std::nullopt, false};
        QCOMPARE(recently_watched::seriesKey(account),
                 QStringLiteral("recently_watched_series_http://p.example|u||null"));
        // Plays one episode of series n on a page of its own. Nothing but Preferences carries over
        // from one call to the next, and each call waits for its play, so the order of the list is
        // the order of the calls.
        const auto play = [&](int n) {
            SeriesPageArguments args;
            args.serverUrl = account.serverUrl;
            args.username = account.username;
            args.seriesId = QString::number(n);
            args.seriesInfo = QJsonObject{{QStringLiteral("info"), QJsonObject{{QStringLiteral("name"), QStringLiteral("S%1").arg(n)}}},
                                          {QStringLiteral("cover"), QStringLiteral("C")}};
            Harness h(args);
            await(h.page->_playEpisode(object(R"({"stream_url":"http:\/\/o.example/e.mp4"})")));
        };
        // Reads the list afresh each time; when nothing is stored it gives an empty array.
        const auto stored = [&] {
            return QJsonDocument::fromJson(Preferences::instance().getString(recently_watched::seriesKey(account)).value_or(QString()).toUtf8()).array();
        };
        // Playing 1, 2 and 1 again leaves two entries with 1 in front: a repeated series moves up
        // and is not added a second time.
        play(1);
        play(2);
        play(1);
        QJsonArray list = stored();
        QCOMPARE(list.size(), 2);
        const QJsonObject first = list.at(0).toObject();
        QCOMPARE(first.value(QLatin1StringView("series_id")).toString(), QStringLiteral("1"));
        // QJsonObject lists its keys in sorted order, so the expected names are sorted too. A
        // field added to the record has to be added here.
        QCOMPARE(first.keys(), (QStringList{"cover", "name", "series_id", "series_info", "server_key", "stream_icon", "watched_at"}));
        QCOMPARE(first.value(QLatin1StringView("cover")).toString(), QStringLiteral("C"));
        QCOMPARE(first.value(QLatin1StringView("server_key")).toString(), QStringLiteral("http://p.example|u||null"));
        // The time is stored without the Z that marks UTC in ISO texts.
        QVERIFY(!first.value(QLatin1StringView("watched_at")).toString().contains(QLatin1Char('Z')));
        // The list starts as 1, 2. Series 3 to 20 fill it to 20 entries, and 21 pushes out the
        // last, which is 2, because 1 was played after it. So 21 stands at index 0 and 1 at index
        // 19.
        for (int n = 3; n <= 21; ++n)
            play(n);
        list = stored();
        QCOMPARE(list.size(), 20);
        QCOMPARE(list.at(0).toObject().value(QLatin1StringView("series_id")).toString(), QStringLiteral("21"));
        QCOMPARE(list.at(19).toObject().value(QLatin1StringView("series_id")).toString(), QStringLiteral("1")); // 2 went out

        // A stored text that is not a JSON list is left as it is; the episode still plays.
        Preferences::instance().setString(recently_watched::seriesKey(account), QStringLiteral("{}"));
        LogCapture log;
        // No series info is given either: neither its absence nor the failed saving may keep the
        // episode from playing.
        SeriesPageArguments args;
        args.serverUrl = account.serverUrl;
        args.username = account.username;
        args.seriesId = QStringLiteral("9");
        Harness h(args);
        await(h.page->_playEpisode(object(R"({"stream_url":"http:\/\/o.example/e.mp4"})")));
        QVERIFY(log.contains(QStringLiteral("Error saving series locally: ")));
        // The unreadable text must not be replaced by a new list, so the stored value is compared
        // as a whole.
        QCOMPARE(Preferences::instance().getString(recently_watched::seriesKey(account)).value_or(QString()), QStringLiteral("{}"));
        QCOMPARE(h.played.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TstSeriesDetails)
#include "tst_series_details.moc"
