// The series browser without a view, where it differs from the films browser: the card values, the
// search mode that follows the field's text, the search results' keys, the category tap and scroll, the
// open decision (PIN lists, playlist entries playing at once, the default transition, one details page
// of a kind on top, the failure's console line and snackbar), late information, the side loaders (the
// series favourites, the clock, a weather look-up that ends with its screen).
#include "l10n/AppLocalizations.h"
#include "models/CatalogueRecord.h"
#include "models/OpenedProfile.h"
#include "platform/NavigationService.h"
#include "platform/Preferences.h"
#include "platform/SnackbarQueue.h"
#include "screens/series/InfosSeries.h"
#include "screens/series/Series.h"
#include "screens/series/SeriesCard.h"
#include "services/ApiService.h"
#include "services/catalogue/SeriesCatalogue.h"
#include "support/AwaitTask.h"
#include "support/FixtureServer.h"
#include "support/SilentPositionSource.h"
#include "support/TestSupport.h"
#include "support/XtreamPanel.h"
#include "ui/ParentalPinDialog.h"

#include <QJsonDocument>
#include <QtTest>

using namespace qorvex;
using namespace qorvex::test;

namespace {

// Takes the real player's place, so a tap that plays an episode can be checked without a view or a
// media library. It keeps the three texts the factory is given, and openDecisions compares them.
class PlayerStandIn : public Page
{
    Q_OBJECT
public:
    PlayerStandIn(QString address, QString title, QString episode)
        : address(std::move(address)), title(std::move(title)), episode(std::move(episode)) {}
    // Must stay equal to the page kind that the openDecisions rows expect on top after a playlist
    // entry is tapped.
    QString pageKind() const override { return QStringLiteral("WatchMoviePage"); }
    QUrl viewSource() const override { return {}; }
    QString address, title, episode;
};

// Text that does not parse, or is not a JSON object, gives an empty object here and no error. A
// typing slip in a row's JSON therefore shows up as default card values such as "Unknown Series"
// and "0.0".
QJsonObject object(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// The id is fixed because favouritesAreTheSeriesLists spells it out inside its preference keys, as
// in "favorite_series_demo_profile". Changing it here means changing those keys too.
OpenedProfile demoProfile()
{
    OpenedProfile p = OpenedProfile::demo();
    p.isM3U = true;
    p.profileId = QStringLiteral("demo_profile");
    return p;
}

// A series screen on a navigation service of its own. The screen pointer is only borrowed after
// the push: nothing here deletes it, and it must not be used once nav has gone.
struct Harness
{
    NavigationService nav;
    Series *screen;

    explicit Harness(OpenedProfile profile)
    {
        screen = new Series(std::move(profile));
        // Set before the screen is pushed, so no tap can reach the real player page. The fourth
        // argument, a flag, is dropped because no test looks at it.
        screen->setPlayerPageFactory([](const QString &address, const QString &title, const QString &episode, bool) -> Page * {
            return new PlayerStandIn(address, title, episode);
        });
        nav.push(screen);
    }
    // Null when there is no overlay and also when the top one is of another kind, so the tests can
    // poll it until the prompt is up.
    ParentalPinDialog *prompt() const { return qobject_cast<ParentalPinDialog *>(nav.topOverlay()); }
    // All three parts are needed: a screen that is not loading may simply have nothing yet, and
    // the tests go on to use its first category and its cards.
    bool ready() const { return screen->selectedCategoryIndex() == 0 && !screen->isLoading() && !screen->items().isEmpty(); }
};

} // namespace

// The server lives for the whole run, while the panel and the preferences are made anew before
// each test and each data row. A test that needs a screen builds its own Harness, after setting
// the preferences and panel answers it wants.
class TstSeriesScreen : public QObject
{
    Q_OBJECT

    TempDataDir data;
    // Declared before the panel, which is built on it, so that the panel is destroyed first.
    FixtureServer server;
    std::unique_ptr<XtreamPanel> panel;

    // Reads the address and the account from the current panel, so it can be called only after
    // init() has made one.
    OpenedProfile panelProfile() const
    {
        return OpenedProfile::xtream(panel->serverUrl(), panel->username(), panel->password(), QStringLiteral("xtream_s"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A failure in initTestCase makes Qt Test skip all the test functions, so none of them
        // runs against a server that is not listening.
        QVERIFY(server.start());
    }

    void init()
    {
        // The instance is dropped twice on purpose. The first drop makes filePath() come from a
        // fresh instance, the file is then deleted, and the second drop discards whatever that
        // instance had read before the deletion. Otherwise one test's locks or favourites could
        // reach the next.
        Preferences::resetInstance();
        QFile::remove(Preferences::instance().filePath());
        Preferences::resetInstance();
        // The same PIN as in the openDecisions row that unlocks an entry. The two must change
        // together.
        Preferences::instance().setString(QStringLiteral("parental_pin"), QStringLiteral("4321"));
        ApiService::resetForTests();
        // A new panel for each test, so that answers, faults and request counts set up on the last
        // one are not carried over.
        panel = std::make_unique<XtreamPanel>(server);
    }

    // Each row is one catalogue entry as JSON with the title, poster and rating text its card must
    // show. Rows without a name also check the "Unknown Series" title.
    void cardValues_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("poster");
        QTest::addColumn<QString>("rating");
        QTest::newRow("rounded to one decimal") << QByteArray("{\"name\":\"S\",\"rating\":7.26}") << "S" << "" << "7.3";
        QTest::newRow("a whole number") << QByteArray("{\"rating\":8}") << "Unknown Series" << "" << "8.0";
        // The rating may come as text: "12" is read as a number, held at 10 and written with one
        // decimal, "10.0".
        QTest::newRow("held at 10") << QByteArray("{\"rating\":\"12\"}") << "Unknown Series" << "" << "10.0";
        QTest::newRow("not a number") << QByteArray("{\"rating\":\"abc\"}") << "Unknown Series" << "" << "0.0";
        QTest::newRow("no rating keys") << QByteArray("{}") << "Unknown Series" << "" << "0.0";
        // The fallback depends on the key being absent, not on its value being usable. Here
        // "rating" is present but empty, so it reads as 0.0 and the 4 under "rating_5based" is not
        // looked at.
        QTest::newRow("an empty rating does not fall back")
            << QByteArray("{\"rating\":\"\",\"rating_5based\":\"4\"}") << "Unknown Series" << "" << "0.0";
        // The value is shown as it stands and not doubled to a scale of ten: 4.5 gives "4.5", not
        // "9.0".
        QTest::newRow("rating_5based when there is no rating") << QByteArray("{\"rating_5based\":4.5}") << "Unknown Series" << "" << "4.5";
        QTest::newRow("stream_icon when there is no cover")
            << QByteArray("{\"stream_icon\":\"http://i/s.jpg\"}") << "Unknown Series" << "http://i/s.jpg" << "0.0";
        // The same rule as for the rating: a "cover" key that is present wins even when empty, so
        // the poster is "" although "stream_icon" has an address.
        QTest::newRow("an empty cover is used as it is")
            << QByteArray("{\"cover\":\"\",\"stream_icon\":\"http://i/s.jpg\"}") << "Unknown Series" << "" << "0.0";
        QTest::newRow("cover first") << QByteArray("{\"cover\":\"http://i/c.jpg\",\"stream_icon\":\"http://i/s.jpg\"}")
                                     << "Unknown Series" << "http://i/c.jpg" << "0.0";
    }
    void cardValues()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QString, title);
        QFETCH(QString, poster);
        QFETCH(QString, rating);
        const StreamRecord record(object(entry));
        QCOMPARE(series_card::title(record), title);
        QCOMPARE(series_card::poster(record), poster);
        QCOMPARE(series_card::rating(record), rating);
    }

    // The search field's text turns the search view on and off; Escape leaves it; Select is passed on;
    // Up in the first row stays; a category tap moves no focus.
    void searchAndFocusRules()
    {
        Harness h(demoProfile());
        QVERIFY(waitFor([&] { return h.ready(); }));
        // Hovering a card moves the focus into the grid, which gives the category tap below a pane
        // that it must leave alone.
        h.screen->cardHovered(1);
        QCOMPARE(h.screen->focusPane(), int(PosterBrowser::GridPane));
        h.screen->categoryTapped(0); // the selected one: loaded again, the selection back on the first card
        QCOMPARE(h.screen->focusPane(), int(PosterBrowser::GridPane));
        QCOMPARE(h.screen->selectedIndex(), 0);

        h.screen->searchTextEdited(QStringLiteral("  "));
        QVERIFY(h.screen->isSearchMode()); // spaces turn it on but search nothing
        h.screen->searchTextEdited(QString());
        QVERIFY(!h.screen->isSearchMode()); // deleting the last character shows the grid
        h.screen->searchTextEdited(QStringLiteral("a"));
        // The search ends later than the call that starts it, so its state is waited for, while
        // search mode itself is checked straight after the edit.
        QVERIFY(waitFor([&] { return h.screen->searchViewState() == PosterBrowser::SearchResults; }));
        QCOMPARE(h.screen->searchResults().size(), 2);
        QVERIFY(h.screen->placeholderText().isEmpty());
        QVERIFY(h.screen->noResultsText().isEmpty());
        // Remembered, not named: what matters is that hovering a result leaves it as it was.
        const int pane = h.screen->focusPane();
        h.screen->resultHovered(1); // hovering moves neither the search highlight nor the focus
        QCOMPARE(h.screen->selectedSearchIndex(), 0);
        QCOMPARE(h.screen->focusPane(), pane);
        // Hovering did not move the focus, so the results pane is given it by hand before the keys
        // are sent there.
        h.screen->paneFocused(PosterBrowser::ResultsPane);
        QVERIFY(h.screen->searchResultsKey(Qt::Key_Up, false)); // the first row: nothing, still handled
        QCOMPARE(h.screen->focusPane(), int(PosterBrowser::ResultsPane));
        QVERIFY(h.screen->searchResultsKey(Qt::Key_Right, false));
        QCOMPARE(h.screen->selectedSearchIndex(), 1);
        // False means that the key was not handled and is passed on. The depth of 1 shows that no
        // page was opened by it either.
        QVERIFY(!h.screen->searchResultsKey(Qt::Key_Select, false));
        QCOMPARE(h.nav.depth(), 1);
        QVERIFY(h.screen->searchResultsKey(Qt::Key_Escape, false));
        QVERIFY(!h.screen->isSearchMode());
        // Search mode ends within the key call, but the focus may reach the categories later, so
        // that part is waited for.
        QVERIFY(waitFor([&] { return h.screen->focusPane() == PosterBrowser::CategoriesPane && h.screen->isCategoriesFocused(); }));

        // Categories scroll by the series' entry pitch: 80 units, the window less 100, toward the middle.
        QCOMPARE(h.screen->categoryScrollTarget(20, 1.0, 1080, 1e6), 20 * 80 - (1080 - 100) / 2.0 + 40);
        // Entry 1 works out at 80 - 490 + 40 = -370, which is above the top of the list, so the
        // target is held at 0. Entry 20 above gives 1600 - 490 + 40 = 1150.
        QCOMPARE(h.screen->categoryScrollTarget(1, 1.0, 1080, 1e6), 0.0);
    }

    // What the search view shows after each text typed in turn: blanks alone show the placeholder, but
    // blanks after a search clear its results under the last query, so "no results" shows.
    void blankSearchState_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("query");
        QTest::newRow("blanks first") << QStringList{"   "} << int(PosterBrowser::SearchPlaceholder) << "";
        QTest::newRow("a search") << QStringList{"a"} << int(PosterBrowser::SearchResults) << "a";
        QTest::newRow("blanks after a search") << QStringList{"a", "   "} << int(PosterBrowser::SearchNoResults) << "a";
        QTest::newRow("a tab after a search that found nothing")
            << QStringList{"zz", "\t "} << int(PosterBrowser::SearchNoResults) << "zz";
    }
    void blankSearchState()
    {
        QFETCH(QStringList, texts);
        QFETCH(int, state);
        QFETCH(QString, query);
        Harness h(demoProfile());
        QVERIFY(waitFor([&] { return h.ready(); }));
        for (const QString &text : std::as_const(texts)) {
            h.screen->searchTextEdited(text);
            // Each text's search must end before the next text is typed. Blanks typed while "a"
            // was still being searched would test an interrupted search and not the state left by
            // a finished one.
            QVERIFY(waitFor([&] { return !h.screen->catalogue().isSearching(); }));
        }
        QVERIFY(h.screen->isSearchMode());
        QCOMPARE(h.screen->searchViewState(), state);
        // The query is the last one really searched: after "a" and then blanks it is still "a",
        // which is what tells "no results" from the placeholder.
        QCOMPARE(h.screen->catalogue().searchQuery(), query);
        QCOMPARE(h.screen->searchResults().isEmpty(), state != PosterBrowser::SearchResults);
    }

    // While a category loads the series grid keeps what it shows: no spinner in its place.
    void loadingKeepsTheGrid()
    {
        // Category 20's answer is held back so that the loading state lasts long enough to be
        // seen. With an instant answer the wait below could miss it.
        panel->setFault(QStringLiteral("get_series"), QStringLiteral("20"), XtreamPanel::Fault::Delay, 300);
        Harness h(panelProfile());
        QVERIFY(waitFor([&] { return h.screen->isLoading(); }));
        QVERIFY(!h.screen->showsLoadingSpinner());
        // The load is waited out, so the screen is not taken down with its request still under
        // way.
        QVERIFY(waitFor([&] { return !h.screen->isLoading(); }));
    }

    // A row names the kind of profile, the tapped entry, the preference list that locks it, what
    // is done at the PIN prompt and the page expected on top.
    void openDecisions_data()
    {
        QTest::addColumn<QString>("profile");   // demo, playlist, panel
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("lockKey");
        QTest::addColumn<QString>("pin");       // "" no prompt, "cancel", or the PIN typed
        QTest::addColumn<QString>("pushed");    // page kind on top afterwards ("" nothing)
        QTest::addColumn<QString>("title");
        const QByteArray m3u = "{\"name\":\"Show S01E01\",\"series_id\":\"m1\",\"url\":\"http://media/s1.mkv\",\"isM3U\":true}";
        QTest::newRow("playlist entry plays at once") << "playlist" << m3u << "" << "" << "WatchMoviePage" << "Show S01E01";
        QTest::newRow("playlist entry locked in the playlist list")
            << "playlist" << m3u << "locked_m3u_series" << "4321" << "WatchMoviePage" << "Show S01E01";
        // An entry marked "isM3U" is held against "locked_m3u_series" alone. If it did raise a
        // prompt here, nobody would answer it and the wait for openFinished would fail.
        QTest::newRow("playlist entry: the series list does not lock it")
            << "playlist" << m3u << "locked_series" << "" << "WatchMoviePage" << "Show S01E01";
        const QByteArray panelShow = "{\"name\":\"Panel Show\",\"series_id\":77}";
        // The expected title is "From Panel", the name in the fetched information, and not the
        // "Panel Show" of the tapped entry.
        QTest::newRow("panel series opens its details") << "panel" << panelShow << "" << "" << "InfosSeries" << "From Panel";
        QTest::newRow("locked panel series, cancelled") << "panel" << panelShow << "locked_series" << "cancel" << "" << "";
        QTest::newRow("demo entry without episodes opens nothing")
            << "demo" << QByteArray("{\"name\":\"Bare\",\"series_id\":\"9\"}") << "" << "" << "" << "";
    }
    void openDecisions()
    {
        QFETCH(QString, profile);
        QFETCH(QByteArray, entry);
        QFETCH(QString, lockKey);
        QFETCH(QString, pin);
        QFETCH(QString, pushed);
        QFETCH(QString, title);
        const StreamRecord show{object(entry)};
        // The lock is written before the Harness exists, so it holds whether the screen reads the
        // list when it is made or at the tap.
        if (!lockKey.isEmpty())
            Preferences::instance().setStringList(lockKey, {show.text(QLatin1StringView("series_id"))});
        panel->setObject(QStringLiteral("get_series_info"), QStringLiteral("77"),
                         object("{\"info\":{\"name\":\"From Panel\"},\"seasons\":[],\"episodes\":{}}"));
        // The playlist path need not exist, as the entry is handed straight to the tap and nothing
        // has to be loaded from the file. A name other than "demo" or "playlist" gives the panel
        // profile.
        OpenedProfile p = profile == QLatin1String("demo")       ? demoProfile()
                        : profile == QLatin1String("playlist") ? OpenedProfile::playlistFile(QStringLiteral("/nowhere.m3u"), QStringLiteral("local_1"))
                                                               : panelProfile();
        Harness h(p);
        // Connected before the tap, because an open that has nothing to wait for could finish
        // inside the call and its signal would be missed.
        QSignalSpy finished(h.screen, &PosterBrowser::openFinished);
        auto tap = h.screen->_onSeriesTap(show);
        if (!pin.isEmpty()) {
            QVERIFY(waitFor([&] { return h.prompt() != nullptr; }));
            if (pin == QLatin1String("cancel")) {
                h.prompt()->cancelParentalPin();
            } else {
                h.prompt()->onParentalPinChanged(pin);
                h.prompt()->confirmParentalPin();
            }
        }
        // openFinished comes after a refusal or a cancelled prompt as well as after a push, so one
        // wait serves all the rows and the top page is final when it is read.
        QVERIFY(waitFor([&] { return finished.size() == 1; }));
        if (pushed.isEmpty()) {
            QCOMPARE(h.nav.currentPage(), h.screen);
            return;
        }
        QCOMPARE(h.nav.currentPage()->pageKind(), pushed);
        if (auto *player = qobject_cast<PlayerStandIn *>(h.nav.currentPage())) {
            QCOMPARE(player->address, QStringLiteral("http://media/s1.mkv"));
            QCOMPARE(player->title, title);
            // A playlist entry has no separate episode name, so its own name is passed as both the
            // title and the episode.
            QCOMPARE(player->episode, title);
        } else {
            auto *details = qobject_cast<InfosSeries *>(h.nav.currentPage());
            QVERIFY(details);
            QCOMPARE(details->title(), title);
            // The entry's id is the JSON number 77, and the details page receives it as text.
            QCOMPARE(details->arguments().seriesId, QStringLiteral("77"));
        }
    }

    // Pages come with the default transition (not the films' none), and a second details page of the
    // same kind over the first is refused by the navigation service.
    void pushesWithTheDefaultTransition()
    {
        panel->setObject(QStringLiteral("get_series_info"), QStringLiteral("77"), object("{\"info\":{\"name\":\"From Panel\"}}"));
        Harness h(panelProfile());
        // Made after the Harness has pushed the browser, so it counts the details page alone.
        QSignalSpy pushedSpy(&h.nav, &NavigationService::pagePushed);
        QSignalSpy finished(h.screen, &PosterBrowser::openFinished);
        auto tap = h.screen->_onSeriesTap(StreamRecord(object("{\"name\":\"Panel Show\",\"series_id\":77}")));
        QVERIFY(waitFor([&] { return finished.size() == 1; }));
        QCOMPARE(pushedSpy.size(), 1);
        QVERIFY(pushedSpy.first().at(1).toInt() != int(NavigationService::NoTransition));
    }

    void lateInformationPushesNothing()
    {
        // Holds the information back long enough for the second tap and the page pushed on top to
        // come before it.
        panel->setFault(QStringLiteral("get_series_info"), QStringLiteral("78"), XtreamPanel::Fault::Delay, 300);
        Harness h(panelProfile());
        QSignalSpy finished(h.screen, &PosterBrowser::openFinished);
        auto tap = h.screen->_onSeriesTap(StreamRecord(object("{\"name\":\"Late\",\"series_id\":78}")));
        auto second = h.screen->_onSeriesTap(StreamRecord(object("{\"name\":\"Late\",\"series_id\":78}"))); // ignored
        auto *over = new PlaceholderPage(QStringLiteral("Profiles"));
        h.nav.push(over);
        QVERIFY(waitFor([&] { return finished.size() == 1; }));
        // Leaves time for a second finish or a late push to turn up, since the wait above returns
        // at the first signal.
        QTest::qWait(100);
        QCOMPARE(finished.size(), 1);
        // One request for two taps shows that the second was dropped before it asked the panel for
        // anything.
        QCOMPARE(panel->count(QStringLiteral("get_series_info"), QStringLiteral("78")), 1);
        QCOMPARE(h.nav.currentPage(), over);
    }

    void failureWritesTheConsoleAndTheSnackbar()
    {
        // Starts before the tap, so that the console line written on failure is caught.
        LogCapture log;
        Harness h(OpenedProfile::playlistFile(QStringLiteral("/nowhere.m3u"), QStringLiteral("local_1")));
        QSignalSpy finished(h.screen, &PosterBrowser::openFinished);
        // The entry has an address to play, but its name is the number 5 and not text, and opening
        // it ends on the error path.
        auto tap = h.screen->_onSeriesTap(StreamRecord(object("{\"name\":5,\"url\":\"http://a/b\",\"isM3U\":true}")));
        QVERIFY(waitFor([&] { return finished.size() == 1; }));
        QCOMPARE(h.nav.currentPage(), h.screen);
        QVERIFY(log.contains(QStringLiteral("Error: ")));
        const SnackbarRequest &shown = h.nav.snackbars()->currentRequest();
        QCOMPARE(shown.title, AppLocalizations::current().text(AppLocalizations::Key::errorTitle));
        // Compared by its beginning, because what follows the colon is the error's own text.
        QVERIFY(shown.message.startsWith(AppLocalizations::current().text(AppLocalizations::Key::failedToLoadSeriesInfo) + QStringLiteral(": ")));
        QVERIFY(shown.atBottom);
    }

    void sideLoadersRunWhileShown()
    {
        auto h = std::make_unique<Harness>(demoProfile());
        QVERIFY(h->screen->clock().isRunning());
        QSignalSpy ticks(&h->screen->clock(), &HeaderClock::tick);
        // The running flag alone would not show that the clock moves, so a tick has to arrive
        // within a second and a half.
        QVERIFY(ticks.wait(1500));
    }

    // The favourites are the series lists of the profile id as it stands, never the channels' ones.
    void favouritesAreTheSeriesLists()
    {
        Preferences &prefs = Preferences::instance();
        prefs.setStringList(QStringLiteral("favorite_series_demo_profile"), {QStringLiteral("s1"), QStringLiteral("s2")});
        // Each favourite is kept twice: its id in one list and its whole entry, as JSON text, in
        // this one. The ids feed the set and the entries feed the rows.
        prefs.setStringList(QStringLiteral("favorite_series_data_demo_profile"),
                            {QStringLiteral(R"({"series_id":"s1"})"), QStringLiteral(R"({"series_id":"s2","name":"Two"})")});
        prefs.setStringList(QStringLiteral("favorite_channels_demo_profile"), {QStringLiteral("c1")});
        prefs.setStringList(QStringLiteral("favorite_channels_data_demo_profile"), {QStringLiteral(R"({"stream_id":"c1"})")});
        prefs.setStringList(QStringLiteral("favorites_channels_demo_profile"), {QStringLiteral(R"({"stream_id":"c2"})")});
        Harness h(demoProfile());
        // Read without waiting: the favourites must be there as soon as the screen has been
        // pushed.
        QCOMPARE(h.screen->favorites().ids, (QSet<QString>{QStringLiteral("s1"), QStringLiteral("s2")}));
        QCOMPARE(h.screen->favorites().rows.size(), 2);
        QCOMPARE(h.screen->favorites().rows.at(1).toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Two"));
    }

    // A screen closed while its weather look-up waits for a position ends that look-up: opened and
    // closed 50 times, it leaves no look-up pending and no position source alive.
    void closingEndsTheWeatherLookup()
    {
        // The function builds a new Harness for each visit, and destroying that Harness is what
        // closes the screen. The helper answers with a text, and an empty one means nothing was
        // left behind.
        QCOMPARE(weatherLookupsLeftByVisits([] { return std::make_unique<Harness>(demoProfile()); }, 50), QString());
    }
};

// Runs with an event loop but no window system, so nothing in these tests may create a window or
// load a view.
QTEST_GUILESS_MAIN(TstSeriesScreen)
#include "tst_series_screen.moc"
