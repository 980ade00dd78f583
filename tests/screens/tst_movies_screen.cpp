// The films browser without a view: the card values, the open decision with a recording navigator and
// the PIN prompt answered by the test, the rules for opens that overlap or come late, keys and focus,
// the search view, the grid scroll and the details page's play action.
#include "l10n/AppLocalizations.h"
#include "models/CatalogueRecord.h"
#include "models/OpenedProfile.h"
#include "platform/NavigationService.h"
#include "platform/Preferences.h"
#include "platform/SnackbarQueue.h"
#include "screens/browser/BrowserOpening.h"
#include "screens/home/DemoCatalogue.h"
#include "screens/home/HubTargets.h"
#include "screens/movies/Infosmovies.h"
#include "screens/movies/MovieCard.h"
#include "screens/movies/MoviesScreen.h"
#include "screens/series/InfosSeries.h"
#include "screens/series/Series.h"
#include "services/ApiService.h"
#include "services/RecentlyWatched.h"
#include "services/catalogue/MovieCatalogue.h"
#include "support/AwaitTask.h"
#include "support/FixtureServer.h"
#include "support/TestSupport.h"
#include "support/XtreamPanel.h"
#include "ui/ParentalPinDialog.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QScopeGuard>
#include <QJsonDocument>
#include <QtTest>

using namespace qorvex;
using namespace qorvex::test;

namespace {

// The page an open pushes in place of the player: it keeps what it was given.
class PlayerStandIn : public Page
{
    Q_OBJECT
public:
    // In each initializer the name outside the brackets is the member and the one inside is the
    // parameter of the same name, so the argument is moved into the member.
    PlayerStandIn(QString address, QString title) : address(std::move(address)), title(std::move(title)) {}
    // openDecisions compares this text with its "pushed" column, so the rows for the player must
    // use the same word.
    QString pageKind() const override { return QStringLiteral("WatchMoviePage"); }
    QUrl viewSource() const override { return {}; }
    QString address, title;
};

// Malformed JSON gives an empty object without any error; a broken row would then show up as
// "Unknown Movie" or a missing id.
QJsonObject object(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// Turns the demo catalogue's variant maps into records and keeps their order, which later tests
// rely on: at(1) is demo_movie_2 and at(2) is demo_movie_3.
StreamRecords demoFilms()
{
    StreamRecords out;
    for (const QVariant &f : demo::movies())
        out.append(StreamRecord(QJsonObject::fromVariantMap(f.toMap())));
    return out;
}

// The profile id is the tail of the preference keys, so the tests lock demo films under
// locked_movies_demo_profile.
OpenedProfile demoProfile()
{
    OpenedProfile p = OpenedProfile::demo();
    p.isM3U = true; // the home hub opens the demo profile with both flags
    p.profileId = QStringLiteral("demo_profile");
    return p;
}

// A navigator with the browser on it; the player pages it pushes are recorded.
struct Harness
{
    // The navigator owns the pages pushed on it. The pointers below only refer to them and must
    // not be used once the navigator has dropped the page, as lateInformationPushesNothing shows
    // with its QPointer.
    NavigationService nav;
    MoviesScreen *screen;
    QList<PlayerStandIn *> players;

    // The factory is set before the push, so that no open can reach the real player page. Its
    // lambda keeps a pointer to this Harness, which therefore has to stay where it was built.
    explicit Harness(OpenedProfile profile, StreamRecords demo = {})
    {
        screen = new MoviesScreen(std::move(profile), std::move(demo));
        screen->setPlayerPageFactory([this](const QString &address, const QString &title) -> Page * {
            auto *p = new PlayerStandIn(address, title);
            players.append(p);
            return p;
        });
        nav.push(screen);
    }

    // Null while another kind of page is on top, so it serves both as an accessor and as a
    // condition for waitFor.
    Infosmovies *details() const { return qobject_cast<Infosmovies *>(nav.currentPage()); }
    ParentalPinDialog *prompt() const { return qobject_cast<ParentalPinDialog *>(nav.topOverlay()); }
    // Both halves are needed: right after the push isLoading() can still be false because loading
    // has not begun, and the selected category tells that state from the finished one.
    bool ready() const { return screen->selectedCategoryIndex() == 0 && !screen->isLoading(); }
};

} // namespace

class TstMoviesScreen : public QObject
{
    Q_OBJECT

    TempDataDir data;
    // One server runs for the whole class. The panel is declared after it and so is destroyed
    // first, while the server it was built on still exists.
    FixtureServer server;
    std::unique_ptr<XtreamPanel> panel;

    // Reads the address and login from the current panel at each call, because init replaces the
    // panel. The id xtream_1 ends the lock key locked_movies_xtream_1.
    OpenedProfile panelProfile() const
    {
        return OpenedProfile::xtream(panel->serverUrl(), panel->username(), panel->password(), QStringLiteral("xtream_1"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(server.start());
        panel = std::make_unique<XtreamPanel>(server);
    }

    void init()
    {
        // The first reset drops values held in memory, then the file is removed, and the second
        // reset drops the instance that was made just to ask for the path. The next instance()
        // starts with no stored values.
        Preferences::resetInstance();
        QFile::remove(Preferences::instance().filePath());
        Preferences::resetInstance();
        // The PIN that the "4321" rows of openDecisions type in. It has to be written after the
        // second reset or it would be lost with the old instance.
        Preferences::instance().setString(QStringLiteral("parental_pin"), QStringLiteral("4321"));
        ApiService::resetForTests();
        // A new panel for each row clears the faults, prepared answers and request counts left by
        // the row before.
        panel = std::make_unique<XtreamPanel>(server);
    }

    // --- the poster card

    void cardValues_data()
    {
        QTest::addColumn<QByteArray>("film");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("poster");
        QTest::addColumn<QString>("rating");
        // The rating comes out as text with one decimal: 12 is held at 10 and printed as "10.0".
        QTest::newRow("rating above 10 is held at 10") << QByteArray("{\"name\":\"A\",\"rating\":\"12\"}") << "A" << "" << "10.0";
        QTest::newRow("no rating keys") << QByteArray("{\"name\":\"A\"}") << "A" << "" << "0.0";
        // Text that does not parse counts as zero, the same result as having no rating at all.
        QTest::newRow("a rating that is not a number") << QByteArray("{\"rating\":\"N/A\"}") << "Unknown Movie" << "" << "0.0";
        QTest::newRow("empty rating falls to rating_5based, unconverted")
            << QByteArray("{\"rating\":\"\",\"rating_5based\":\"4\"}") << "Unknown Movie" << "" << "4.0";
        QTest::newRow("numeric rating") << QByteArray("{\"rating\":7}") << "Unknown Movie" << "" << "7.0";
        QTest::newRow("no lower bound") << QByteArray("{\"rating\":\"-2\"}") << "Unknown Movie" << "" << "-2.0";
        // The double nearest to 6.55 lies slightly below it, so one decimal gives "6.5" and not
        // "6.6".
        QTest::newRow("info rating after the own keys") << QByteArray("{\"info\":{\"rating\":\"6.55\"}}") << "Unknown Movie" << "" << "6.5";
        QTest::newRow("only stream_icon") << QByteArray("{\"stream_icon\":\"http://i/a.jpg\"}") << "Unknown Movie" << "http://i/a.jpg" << "0.0";
        // The order is not "own keys first": a cover_big inside info outranks the film's own
        // stream_icon.
        QTest::newRow("info cover_big before the own stream_icon")
            << QByteArray("{\"stream_icon\":\"http://i/own.jpg\",\"info\":{\"cover_big\":\"http://i/info.jpg\"}}") << "Unknown Movie"
            << "http://i/info.jpg" << "0.0";
        QTest::newRow("trimmed, and // gets https:")
            << QByteArray("{\"movie_image\":\"  //cdn.example/p.jpg  \"}") << "Unknown Movie" << "https://cdn.example/p.jpg" << "0.0";
        // An image value may be a list, whose first non-empty text is taken; the empty one at the
        // front is skipped.
        QTest::newRow("a list of an empty text and an address")
            << QByteArray("{\"stream_icon\":[\"\", \"http://i/l.jpg\"]}") << "Unknown Movie" << "http://i/l.jpg" << "0.0";
        QTest::newRow("a map value reads its image keys")
            << QByteArray("{\"cover_big\":{\"poster\":\"http://i/m.jpg\"}}") << "Unknown Movie" << "http://i/m.jpg" << "0.0";
        // The film's own keys and the keys in info follow different orders. Here thumbnail beats
        // poster, while in the next row, inside info, poster beats thumbnail, so the two lists
        // cannot be merged into one.
        QTest::newRow("own thumbnail before own poster")
            << QByteArray("{\"poster\":\"http://i/p.jpg\",\"thumbnail\":\"http://i/t.jpg\"}") << "Unknown Movie" << "http://i/t.jpg" << "0.0";
        QTest::newRow("info poster before info thumbnail")
            << QByteArray("{\"info\":{\"thumbnail\":\"http://i/t.jpg\",\"poster\":\"http://i/p.jpg\"}}") << "Unknown Movie"
            << "http://i/p.jpg" << "0.0";
        // A list is accepted as the value of an image key but not as info itself, so the address
        // in it is ignored and the search goes on to icon.
        QTest::newRow("info that is not a map is passed over")
            << QByteArray("{\"info\":[\"http://i/x.jpg\"],\"icon\":\"http://i/icon.jpg\"}") << "Unknown Movie" << "http://i/icon.jpg" << "0.0";
        // The name is looked for in the film, then in info, and "Unknown Movie" is used when both
        // lack one.
        QTest::newRow("info name when the film has none") << QByteArray("{\"info\":{\"name\":\"Inner\"}}") << "Inner" << "" << "0.0";
    }
    // The three card functions depend on the record alone, so the rows need no screen, panel or
    // profile.
    void cardValues()
    {
        QFETCH(QByteArray, film);
        QFETCH(QString, title);
        QFETCH(QString, poster);
        QFETCH(QString, rating);
        const StreamRecord record(object(film));
        QCOMPARE(movie_card::title(record), title);
        QCOMPARE(movie_card::poster(record), poster);
        QCOMPARE(movie_card::rating(record), rating);
    }

    // --- opening a film

    // What a tap pushes, by profile, lock and the answer to the PIN prompt.
    void openDecisions_data()
    {
        QTest::addColumn<QString>("profile");       // demo, playlist, panel
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("lockKey");       // the preference key the entry's id is locked under ("" none)
        QTest::addColumn<QString>("pin");           // "" no prompt expected, "cancel", or the PIN typed
        QTest::addColumn<QString>("pushed");        // the page kind on top afterwards ("" nothing)
        QTest::addColumn<QString>("address");       // the player's or details page's address
        QTest::addColumn<QString>("title");         // the player's title, or the details page's title

        // This entry carries its own info object, and the details page receives it unchanged, as
        // the comparison with film.toJson() checks.
        const QByteArray demo1 = "{\"name\":\"Demo Film 1\",\"stream_id\":\"demo_movie_1\",\"stream_url\":\"file:///clip1.ts\",\"info\":{\"genre\":\"Test\"}}";
        QTest::newRow("demo film opens its details without a fetch")
            << "demo" << demo1 << "" << "" << "Infosmovies" << "file:///clip1.ts" << "Demo Film 1";
        QTest::newRow("locked demo film, PIN cancelled")
            << "demo" << demo1 << "locked_movies_demo_profile" << "cancel" << "" << "" << "";
        // The typed PIN equals the parental_pin stored by init, and the open then goes on exactly
        // as in the unlocked row.
        QTest::newRow("locked demo film, right PIN")
            << "demo" << demo1 << "locked_movies_demo_profile" << "4321" << "Infosmovies" << "file:///clip1.ts" << "Demo Film 1";
        // The isM3U mark sends this film straight to the player and makes the playlist list, not
        // the film list, the one that can lock it.
        const QByteArray m3u = "{\"name\":\"Film A\",\"stream_id\":\"m7\",\"url\":\"http://media/a.mkv\",\"isM3U\":true}";
        QTest::newRow("playlist film plays at once") << "playlist" << m3u << "" << "" << "WatchMoviePage" << "http://media/a.mkv" << "Film A";
        QTest::newRow("playlist film locked in the playlist list asks")
            << "playlist" << m3u << "locked_m3u_movies_local_1" << "4321" << "WatchMoviePage" << "http://media/a.mkv" << "Film A";
        // The id is stored under the film list's key, yet the pin column is empty: the test then
        // answers no prompt, and the open has to finish without one.
        QTest::newRow("playlist film: the film list does not lock it")
            << "playlist" << m3u << "locked_movies_local_1" << "" << "WatchMoviePage" << "http://media/a.mkv" << "Film A";
        QTest::newRow("playlist film without a name")
            << "playlist" << QByteArray("{\"stream_id\":\"m8\",\"url\":\"http://media/b.mkv\",\"isM3U\":true}") << "" << ""
            << "WatchMoviePage" << "http://media/b.mkv" << "Unknown Movie";
        // The address column of the panel rows holds the path alone, since the server's address is
        // known only at run time; openDecisions puts it in front.
        const QByteArray panelFilm = "{\"name\":\"Panel Film\",\"stream_id\":123,\"container_extension\":\"mp4\"}";
        // The entry is named "Panel Film" but the page must show "From Panel", which proves that
        // the fetched information is used and not the entry.
        QTest::newRow("panel film opens its fetched details")
            << "panel" << panelFilm << "" << "" << "Infosmovies" << "/movie/user/pass/123.mp4" << "From Panel";
        QTest::newRow("locked panel film, PIN cancelled")
            << "panel" << panelFilm << "locked_movies_xtream_1" << "cancel" << "" << "" << "";
    }
    void openDecisions()
    {
        QFETCH(QString, profile);
        QFETCH(QByteArray, entry);
        QFETCH(QString, lockKey);
        QFETCH(QString, pin);
        QFETCH(QString, pushed);
        QFETCH(QString, address);
        QFETCH(QString, title);

        const StreamRecord film{object(entry)};
        // The lock is stored before the screen is built, so the screen starts with it. text()
        // turns the number 123 into "123", the form in which ids are kept in the list.
        if (!lockKey.isEmpty())
            Preferences::instance().setStringList(lockKey, {film.text(QLatin1StringView("stream_id"))});
        // Prepared for all rows, though only the panel film asks for it.
        panel->setObject(QStringLiteral("get_vod_info"), QStringLiteral("123"),
                         object("{\"info\":{\"name\":\"From Panel\",\"genre\":\"Noir\"},\"movie_data\":{\"stream_id\":123}}"));
        // The playlist path need not exist, because the test hands the film to the tap itself and
        // does not pick it from a loaded list.
        OpenedProfile p = profile == QLatin1String("demo")       ? demoProfile()
                        : profile == QLatin1String("playlist") ? OpenedProfile::playlistFile(QStringLiteral("/nowhere.m3u"), QStringLiteral("local_1"))
                                                               : panelProfile();
        Harness h(p);
        // The spy is attached before the tap, since an open that has nothing to wait for could
        // finish before the call returns.
        QSignalSpy finished(h.screen, &MoviesScreen::openFinished);
        auto tap = h.screen->_onMovieTap(film);
        if (!pin.isEmpty()) {
            QVERIFY(waitFor([&] { return h.prompt() != nullptr; }));
            // The prompt names the film it was raised for, so that the user knows what the PIN
            // unlocks.
            QCOMPARE(h.prompt()->itemName(), film.name());
            if (pin == QLatin1String("cancel")) {
                h.prompt()->cancelParentalPin();
            } else {
                h.prompt()->onParentalPinChanged(pin);
                h.prompt()->confirmParentalPin();
            }
        }
        // openFinished also comes after a cancelled prompt, so one wait covers every row.
        QVERIFY(waitFor([&] { return finished.size() == 1; }));
        QVERIFY(!h.prompt());
        // The running mark must be cleared by now, or the browser would ignore the next tap.
        QVERIFY(!h.screen->isTapRunning());
        if (pushed.isEmpty()) {
            // A cancelled PIN leaves the browser itself on top, with nothing pushed over it.
            QCOMPARE(h.nav.currentPage(), h.screen);
            return;
        }
        QCOMPARE(h.nav.currentPage()->pageKind(), pushed);
        if (auto *player = qobject_cast<PlayerStandIn *>(h.nav.currentPage())) {
            QCOMPARE(player->address, address);
            QCOMPARE(player->title, title);
            return;
        }
        // Rows that reach this point opened the details page; the player rows returned above.
        Infosmovies *d = h.details();
        QVERIFY(d);
        QCOMPARE(d->title(), title);
        const InfosmoviesArguments &a = d->arguments();
        if (profile == QLatin1String("demo")) {
            QCOMPARE(a.videoUrl, address);
            QCOMPARE(a.movieData, film.toJson()); // the demo entry itself
            QCOMPARE(a.username.value_or(QString()), QStringLiteral("demo"));
            QVERIFY(a.isDemo);
            // The demo page gets no stream id, whereas the panel page below gets "123" as text
            // although the entry holds a number.
            QVERIFY(!a.streamId);
        } else {
            // Adds the panel's address in front of the path from the row, for example
            // /movie/user/pass/123.mp4.
            QCOMPARE(a.videoUrl, panel->serverUrl() + address);
            QCOMPARE(a.streamId.value_or(QString()), QStringLiteral("123"));
            QCOMPARE(a.username.value_or(QString()), panel->username());
            QCOMPARE(d->genre(), QStringLiteral("Noir"));
            QVERIFY(!a.isDemo);
        }
        // Holds for both kinds of details page: the profile id has to be handed on, as the
        // recently watched list is kept by account.
        QCOMPARE(a.profileId, p.profileId);
    }

    // While a category loads, a spinner stands in for the film grid.
    void loadingShowsTheSpinner()
    {
        // Delays the film list of category 10 by 300 ms, long enough for waitFor to catch the
        // loading state.
        panel->setFault(QStringLiteral("get_vod_streams"), QStringLiteral("10"), XtreamPanel::Fault::Delay, 300);
        Harness h(panelProfile());
        // Waits for loading to start before it waits for the end; checking for "not loading"
        // straight away could pass before anything had begun.
        QVERIFY(waitFor([&] { return h.screen->isLoading(); }));
        QVERIFY(h.screen->showsLoadingSpinner());
        QVERIFY(waitFor([&] { return !h.screen->isLoading(); }));
        QVERIFY(!h.screen->showsLoadingSpinner());
    }

    // A refused information request still opens the page. Title, backdrop and rating then come
    // from the tapped entry through the fallback, and the rating stays "8" as delivered, without
    // the card's added decimal.
    void failedInformationShowsTheEntry()
    {
        panel->setFault(QStringLiteral("get_vod_info"), QStringLiteral("9"), XtreamPanel::Fault::Status500);
        Harness h(panelProfile());
        QSignalSpy finished(h.screen, &MoviesScreen::openFinished);
        auto tap = h.screen->_onMovieTap(StreamRecord(object("{\"stream_id\":9,\"name\":\"Own Name\",\"stream_icon\":\"http://i/9.jpg\",\"rating\":\"8\"}")));
        QVERIFY(waitFor([&] { return finished.size() == 1; }));
        QVERIFY(h.details());
        QCOMPARE(h.details()->title(), QStringLiteral("Own Name"));
        QCOMPARE(h.details()->backdrop(), QStringLiteral("http://i/9.jpg"));
        QCOMPARE(h.details()->rating(), QStringLiteral("8"));
    }

    // A playlist film needs its name as the player's title, so the number 42 makes the opening
    // fail. The failure must end the open normally, push nothing and tell the user.
    void badEntryShowsTheErrorSnackbar()
    {
        Harness h(OpenedProfile::playlistFile(QStringLiteral("/nowhere.m3u"), QStringLiteral("local_1")));
        QSignalSpy finished(h.screen, &MoviesScreen::openFinished);
        // A name that is not text fails the opening.
        auto tap = h.screen->_onMovieTap(StreamRecord(object("{\"stream_id\":\"1\",\"name\":42,\"url\":\"http://a/b\",\"isM3U\":true}")));
        QVERIFY(waitFor([&] { return finished.size() == 1; }));
        QCOMPARE(h.nav.currentPage(), h.screen);
        QVERIFY(h.players.isEmpty());
        const SnackbarRequest &shown = h.nav.snackbars()->currentRequest();
        QCOMPARE(shown.title, AppLocalizations::current().text(AppLocalizations::Key::errorTitle));
        // Compares only the start of the message, the translated text and a colon, because the
        // detail after it comes from the error.
        QVERIFY2(shown.message.startsWith(AppLocalizations::current().text(AppLocalizations::Key::failedToLoadMovies) + QStringLiteral(": ")),
                 qPrintable(shown.message));
        QVERIFY(shown.atBottom);
        QCOMPARE(h.nav.snackbars()->color(), SnackbarRequest::errorColor());
    }

    // A panel whose information never comes: each tap on a film or a series opens its details page with
    // the fallback information once the bound has passed, and a later tap opens it again.
    void informationThatNeverComes_data()
    {
        QTest::addColumn<QString>("kind");
        // Index of the card in the first category. It has to belong to the same item as the id
        // chosen in the test: card 0 to film 5501, card 1 to series 78.
        QTest::addColumn<int>("card");
        QTest::addColumn<QString>("title");
        QTest::newRow("film") << "film" << 0 << "The Long Road";
        QTest::newRow("series") << "series" << 1 << "Cold Case Files";
    }

    void informationThatNeverComes()
    {
        QFETCH(QString, kind);
        QFETCH(int, card);
        QFETCH(QString, title);
        const bool series = kind == QLatin1String("series");
        const QString action = series ? QStringLiteral("get_series_info") : QStringLiteral("get_vod_info");
        const QString id = series ? QStringLiteral("78") : QStringLiteral("5501");
        panel->setFault(action, id, XtreamPanel::Fault::Hang);
        const int boundMs = 400;
        // The bound is shortened from 15 s to 400 ms so that two taps take about a second, and the
        // guard restores it even when a check fails and returns early.
        opening::setInformationTimeout(std::chrono::milliseconds(boundMs));
        const auto restore = qScopeGuard([] { opening::setInformationTimeout(std::chrono::seconds(15)); });

        // Harness always builds a MoviesScreen, so this test sets up its own navigator to run the
        // series browser through the same steps.
        NavigationService nav;
        // The cast gives both branches of the conditional one common pointer type; without it
        // Series and MoviesScreen pointers have none that the compiler would pick.
        PosterBrowser *screen = series ? static_cast<PosterBrowser *>(new Series(panelProfile()))
                                       : new MoviesScreen(panelProfile());
        nav.push(screen);
        // Besides a finished load this asks for more items than the card index, so that the click
        // below hits an existing card.
        QVERIFY(waitFor([&] { return screen->selectedCategoryIndex() == 0 && !screen->isLoading() && screen->items().size() > card; }));
        QSignalSpy finished(screen, &PosterBrowser::openFinished);
        for (int tap = 1; tap <= 2; ++tap) {
            QElapsedTimer clock;
            clock.start();
            screen->cardClicked(card);
            QVERIFY(waitFor([&] { return finished.size() == tap; }, boundMs + 5000));
            // At least 350 ms must pass, which shows that the page opened because the bound ran
            // out and not because the request failed early.
            QVERIFY2(clock.elapsed() >= boundMs - 50, qPrintable(QString::number(clock.elapsed())));
            // The browser and one details page; a second page from the same tap would make it
            // three.
            QCOMPARE(nav.depth(), 2);
            QObject *details = nav.currentPage();
            QVERIFY(series ? qobject_cast<InfosSeries *>(details) != nullptr : qobject_cast<Infosmovies *>(details) != nullptr);
            QCOMPARE(details->property("title").toString(), title);
            QCOMPARE(details->property("plot").toString(), QStringLiteral("No description available."));
            // The count grows with each tap, so the fallback is not kept: every open asks the
            // panel again.
            QCOMPARE(panel->count(action, id), tap);
            nav.goBack();
            // The next tap has to wait until the running mark is cleared, since a tap during an
            // open is ignored.
            QVERIFY(waitFor([&] { return nav.currentPage() == screen && !screen->isTapRunning(); }));
        }
    }

    // A second tap while the first open waits for its information is ignored: one request, one page.
    void tapWhileAnOpenRunsIsIgnored()
    {
        panel->setObject(QStringLiteral("get_vod_info"), QStringLiteral("5"), object("{\"info\":{\"name\":\"Five\"}}"));
        // The delay holds back the answer set above by 300 ms, which keeps the first open waiting
        // while the second tap arrives.
        panel->setFault(QStringLiteral("get_vod_info"), QStringLiteral("5"), XtreamPanel::Fault::Delay, 300);
        Harness h(panelProfile());
        QVERIFY(waitFor([&] { return h.ready(); }));
        QSignalSpy finished(h.screen, &MoviesScreen::openFinished);
        const StreamRecord film(object("{\"stream_id\":5,\"name\":\"Five\"}"));
        // Both calls are made before the event loop runs again, so the second one meets an open
        // that cannot have finished.
        auto first = h.screen->_onMovieTap(film);
        auto second = h.screen->_onMovieTap(film);
        QVERIFY(waitFor([&] { return finished.size() == 1; }));
        // Gives a wrongly started second open a moment to show itself before the counts are
        // checked.
        QTest::qWait(100);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(panel->count(QStringLiteral("get_vod_info"), QStringLiteral("5")), 1);
        QCOMPARE(h.nav.depth(), 2);
        QVERIFY(h.details());
    }

    // Information that comes after the browser was covered (the profiles screen) or closed pushes nothing.
    void lateInformationPushesNothing()
    {
        panel->setFault(QStringLiteral("get_vod_info"), QStringLiteral("6"), XtreamPanel::Fault::Delay, 300);
        Harness h(panelProfile());
        QSignalSpy finished(h.screen, &MoviesScreen::openFinished);
        auto covered = h.screen->_onMovieTap(StreamRecord(object("{\"stream_id\":6,\"name\":\"Six\"}")));
        // Pushed while the answer is still 300 ms away, so the browser is alive but no longer the
        // current page when the information comes.
        auto *over = new PlaceholderPage(QStringLiteral("Profiles"));
        h.nav.push(over);
        // The open still reports its end even though it pushes nothing; depth 2 is the browser and
        // the cover, without a details page.
        QVERIFY(waitFor([&] { return finished.size() == 1; }));
        QCOMPARE(h.nav.currentPage(), over);
        QCOMPARE(h.nav.depth(), 2);

        QVERIFY(h.nav.pop());
        // A QPointer turns null when its object is deleted. h.screen keeps its old value after the
        // stack is cleared and must not be used from there on.
        QPointer<MoviesScreen> screen(h.screen);
        auto closed = h.screen->_onMovieTap(StreamRecord(object("{\"stream_id\":6,\"name\":\"Six\"}")));
        h.nav.clearAndPush(new PlaceholderPage(QStringLiteral("HomePage"))); // the browser itself goes
        // Waits because the page need not be deleted inside clearAndPush itself.
        QVERIFY(waitFor([&] { return !screen; }));
        // Longer than the 300 ms delay, so the answer has had time to arrive before the stack is
        // checked again.
        QTest::qWait(500); // the answer arrives for a browser that is gone
        QCOMPARE(h.nav.depth(), 1);
        QCOMPARE(h.nav.currentPage()->pageKind(), QStringLiteral("HomePage"));
    }

    // The locked lists are known when the first tap comes, before any event ran.
    void earlyTapStillAsksForThePin()
    {
        const StreamRecords films = demoFilms();
        // Stored before the browser is built. The tap follows without a wait for ready(), so a
        // browser that read its locks in a later event would open the film without asking.
        Preferences::instance().setStringList(QStringLiteral("locked_movies_demo_profile"), {QStringLiteral("demo_movie_2")});
        Harness h(demoProfile(), films);
        auto tap = h.screen->_onMovieTap(films.at(1));
        QVERIFY(waitFor([&] { return h.prompt() != nullptr; }));
        h.prompt()->cancelParentalPin();
        QVERIFY(waitFor([&] { return !h.screen->isTapRunning(); }));
        QCOMPARE(h.nav.currentPage(), h.screen);
    }

    // --- keys, focus and the search view on the demo catalogue

    void keysAndFocus()
    {
        // The five demo films lie in rows of three, indexes 0 to 2 above 3 and 4. The expected
        // indexes below follow from that.
        Harness h(demoProfile(), demoFilms());
        QVERIFY(waitFor([&] { return h.ready() && h.screen->items().size() == 5; }));
        QCOMPARE(h.screen->focusPane(), int(PosterBrowser::CategoriesPane));
        QVERIFY(h.screen->isCategoriesFocused());
        // Here and below the result tells whether the key was handled; false leaves it to others.
        QVERIFY(!h.screen->categoryKey(Qt::Key_Down, true)); // a held key does nothing
        QVERIFY(h.screen->categoryKey(Qt::Key_Down, false)); // the only category: nothing, still handled
        QCOMPARE(h.screen->selectedCategoryIndex(), 0);
        QVERIFY(!h.screen->categoryKey(Qt::Key_Select, false));

        // Left only moves the focused look to the grid; the keys stay in the list.
        QVERIFY(h.screen->categoryKey(Qt::Key_Left, false));
        QVERIFY(!h.screen->isCategoriesFocused());
        QCOMPARE(h.screen->focusPane(), int(PosterBrowser::CategoriesPane));
        // A real focus event on the list brings the focused look back there, after Left had moved
        // only the look.
        h.screen->paneFocused(PosterBrowser::CategoriesPane);
        QVERIFY(h.screen->isCategoriesFocused());

        // Unlike Left, Right moves the keys as well as the look into the grid.
        QVERIFY(h.screen->categoryKey(Qt::Key_Right, false));
        QCOMPARE(h.screen->focusPane(), int(PosterBrowser::GridPane));
        QVERIFY(!h.screen->isCategoriesFocused());
        QSignalSpy scrolls(h.screen, &PosterBrowser::gridScrollRequested);
        // Starting at 0: Right to 1 and 2, then Right stops at the row's end. Down stays at 2,
        // since index 5 does not exist. Left goes to 1, Down to 4, Right stops at the last film,
        // Up returns to 1. Moves that change nothing still count as handled.
        const QList<QPair<int, int>> moves{{Qt::Key_Right, 1}, {Qt::Key_Right, 2}, {Qt::Key_Right, 2}, {Qt::Key_Down, 2},
                                           {Qt::Key_Left, 1}, {Qt::Key_Down, 4}, {Qt::Key_Right, 4}, {Qt::Key_Up, 1}};
        for (const auto &[key, expected] : moves) {
            QVERIFY(h.screen->gridKey(key, false));
            QCOMPARE(h.screen->selectedIndex(), expected);
        }
        // The changes are 1, 2, 1, 4 and 1; the three blocked moves ask for no scroll.
        QCOMPARE(scrolls.size(), 5); // one per move that changed the selection
        // The grid does not take Select, while Return opens the film further down and the search
        // results do accept Select.
        QVERIFY(!h.screen->gridKey(Qt::Key_Select, false));
        QCOMPARE(h.nav.depth(), 1);
        // The first Left goes from 1 to 0 and the second leaves the grid, with the selection
        // staying at 0.
        QVERIFY(h.screen->gridKey(Qt::Key_Left, false));
        QVERIFY(h.screen->gridKey(Qt::Key_Left, false)); // column 0: back to the categories
        QCOMPARE(h.screen->focusPane(), int(PosterBrowser::CategoriesPane));
        QVERIFY(h.screen->isCategoriesFocused());
        QCOMPARE(h.screen->selectedIndex(), 0);

        // The pointer takes the selection and the focus into the grid; Enter opens the selected film.
        h.screen->cardHovered(3);
        // Index 3 is the first card of the second row, which is why Return below opens "Demo Film
        // 4".
        QCOMPARE(h.screen->selectedIndex(), 3);
        QVERIFY(!h.screen->isCategoriesFocused());
        QVERIFY(h.screen->gridKey(Qt::Key_Return, false));
        QVERIFY(waitFor([&] { return h.details() != nullptr; }));
        QCOMPARE(h.details()->title(), QStringLiteral("Demo Film 4"));
        // Coming back finds the browser as it was.
        QVERIFY(h.nav.pop());
        QCOMPARE(h.screen->selectedIndex(), 3);
        QCOMPARE(h.screen->focusPane(), int(PosterBrowser::GridPane));
    }

    void searchView()
    {
        Harness h(demoProfile(), demoFilms());
        QVERIFY(waitFor([&] { return h.ready(); }));
        // The field's focus turns the search view on before anything is typed.
        h.screen->paneFocused(PosterBrowser::SearchFieldPane);
        // Search mode follows the focus and not the text: the placeholder and the clear button
        // show while the query is still empty.
        QVERIFY(h.screen->isSearchMode());
        QVERIFY(h.screen->showsClearButton());
        QCOMPARE(h.screen->searchViewState(), int(PosterBrowser::SearchPlaceholder));
        h.screen->searchTextEdited(QStringLiteral("zzz"));
        // The result view is waited for, because it may change some time after the text was
        // edited.
        QVERIFY(waitFor([&] { return h.screen->searchViewState() == PosterBrowser::SearchNoResults; }));
        QCOMPARE(h.screen->noResultsText(), QStringLiteral("No movies found"));
        h.screen->searchTextEdited(QString()); // deleting the query shows the placeholder again
        QVERIFY(waitFor([&] { return h.screen->searchViewState() == PosterBrowser::SearchPlaceholder; }));
        QVERIFY(h.screen->isSearchMode());

        // Matches all five demo films although the case differs from "Demo Film 1".
        h.screen->searchTextEdited(QStringLiteral("film"));
        QVERIFY(waitFor([&] { return h.screen->searchViewState() == PosterBrowser::SearchResults; }));
        QCOMPARE(h.screen->searchResults().size(), 5);
        // Result 4 sits in the second row, so the first Up goes to 4 - 3 = 1 and the second leaves
        // the results for the field.
        h.screen->resultHovered(4);
        QCOMPARE(h.screen->focusPane(), int(PosterBrowser::ResultsPane));
        QVERIFY(h.screen->searchResultsKey(Qt::Key_Up, false));
        QCOMPARE(h.screen->selectedSearchIndex(), 1);
        QVERIFY(h.screen->searchResultsKey(Qt::Key_Up, false)); // first row: back into the field
        QCOMPARE(h.screen->focusPane(), int(PosterBrowser::SearchFieldPane));
        QVERIFY(!h.screen->searchResultsKey(Qt::Key_Escape, false));
        // The selection stayed at 1 when the focus went up to the field, so Select opens "Demo
        // Film 2".
        QVERIFY(h.screen->searchResultsKey(Qt::Key_Select, false)); // Select opens from the results
        QVERIFY(waitFor([&] { return h.details() != nullptr; }));
        QCOMPARE(h.details()->title(), QStringLiteral("Demo Film 2"));
        QVERIFY(h.nav.pop());

        // The close button: the grid again, the field empty, the categories focused after a frame.
        QSignalSpy reset(h.screen, &PosterBrowser::searchTextReset);
        h.screen->_cancelSearch();
        QVERIFY(!h.screen->isSearchMode());
        // The field's text belongs to the view, so one signal has to tell it to clear along with
        // searchText().
        QCOMPARE(reset.size(), 1);
        QCOMPARE(h.screen->searchText(), QString());
        QVERIFY(h.screen->searchResults().isEmpty());
        QVERIFY(waitFor([&] { return h.screen->focusPane() == PosterBrowser::CategoriesPane && h.screen->isCategoriesFocused(); }));
        QCOMPARE(h.screen->items().size(), 5);
    }

    void gridScrollFollowsTheRealRow()
    {
        Harness h(demoProfile(), demoFilms());
        QVERIFY(waitFor([&] { return h.ready() && !h.screen->items().isEmpty(); }));
        // The target is the top of the selected row less three tenths of the window: row 1 gives
        // 445 - 324 = 121.
        h.screen->cardHovered(4); // row 1
        const double pitch = 445, window = 1080;
        QCOMPARE(h.screen->gridScrollTarget(pitch, window, 10000), 445 - 0.3 * 1080);
        h.screen->cardHovered(1); // row 0
        // Row 0 would give 0 - 324 = -324, which is held at 0, the top of the grid.
        QCOMPARE(h.screen->gridScrollTarget(pitch, window, 10000), 0.0);
        h.screen->cardHovered(4);
        // The computed 121 exceeds the largest scroll position, 50, and is held there.
        QCOMPARE(h.screen->gridScrollTarget(pitch, window, 50), 50.0); // no further than the end
    }

    // --- the details page

    void playRecordsThenPlays()
    {
        const StreamRecords films = demoFilms();
        NavigationService nav;
        // Takes a copy of the stored list at the moment the player page is made. Reading the
        // preference afterwards could not show whether the film was recorded before or after the
        // push.
        QStringList storedAtPush;
        QList<PlayerStandIn *> players;
        InfosmoviesArguments args;
        args.movieData = films.first().toJson();
        args.videoUrl = films.first().text(QLatin1StringView("stream_url"));
        args.serverUrl = args.username = args.password = QStringLiteral("demo");
        args.profileId = QStringLiteral("demo_profile");
        args.isDemo = true;
        // Built from the same four values as the arguments, so the key read here is the one the
        // page writes to.
        const AccountParts account{args.serverUrl, args.username, args.password, args.profileId};
        const QString key = recently_watched::moviesKey(account);
        args.makePlayerPage = [&](const QString &address, const QString &title) -> Page * {
            storedAtPush.append(Preferences::instance().stringOr(key));
            players.append(new PlayerStandIn(address, title));
            return players.last();
        };
        auto *page = new Infosmovies(args);
        nav.push(page);
        // The demo entry has no info name: the title is its own name, and the player gets it.
        QCOMPARE(page->title(), QStringLiteral("Demo Film 1"));
        // Called directly in place of a key or click. It records the film and then asks
        // makePlayerPage for the page, so one call must leave one player.
        page->_playMovie();
        QCOMPARE(players.size(), 1);
        QCOMPARE(players.first()->title, QStringLiteral("Demo Film 1"));
        QCOMPARE(players.first()->address, args.videoUrl);
        const QJsonArray first = QJsonDocument::fromJson(storedAtPush.first().toUtf8()).array();
        QCOMPARE(first.size(), 1); // recorded before the player opened
        QCOMPARE(first.at(0).toObject().value(QStringLiteral("stream_id")).toString(), QStringLiteral("demo_movie_1"));
        QVERIFY(nav.pop());
        // A second play of the same film must not add a second entry; the list in the preferences
        // stays at length 1.
        page->_playMovie(); // the same film again: still one entry
        QCOMPARE(QJsonDocument::fromJson(Preferences::instance().stringOr(key).toUtf8()).array().size(), 1);
    }

    // The keys of the focused "Play Now": Enter, Return, the keypad Enter, Select and Space play; a held
    // key's repeats are taken and play nothing; other keys go on.
    void playButtonKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<bool>("consumed");
        QTest::addColumn<bool>("plays");
        QTest::newRow("Return") << int(Qt::Key_Return) << false << true << true;
        QTest::newRow("Enter") << int(Qt::Key_Enter) << false << true << true;
        QTest::newRow("Select") << int(Qt::Key_Select) << false << true << true;
        QTest::newRow("Space") << int(Qt::Key_Space) << false << true << true;
        // A repeat is consumed but does not play. If it were passed on instead, a held key could
        // still set off something else.
        QTest::newRow("held Return") << int(Qt::Key_Return) << true << true << false;
        QTest::newRow("held Space") << int(Qt::Key_Space) << true << true << false;
        QTest::newRow("Down goes on") << int(Qt::Key_Down) << false << false << false;
        QTest::newRow("Escape goes on") << int(Qt::Key_Escape) << false << false << false;
    }
    // Checks the rule twice: first the static function on its own, then a page that has to obey
    // it.
    void playButtonKeys()
    {
        QFETCH(int, key);
        QFETCH(bool, repeat);
        QFETCH(bool, consumed);
        QFETCH(bool, plays);
        // The extra brackets are needed because the preprocessor would otherwise split the macro's
        // arguments at the comma inside the braces.
        QCOMPARE(Infosmovies::playButtonKey(key, repeat), (Infosmovies::PlayKey{consumed, plays}));
        // The page plays exactly when the rule says so.
        const StreamRecords films = demoFilms();
        NavigationService nav;
        // Counts the player pages made, so both a missing and a doubled play would show.
        int made = 0;
        // Only the entry, its address and the factory are filled in; the account fields keep their
        // defaults.
        InfosmoviesArguments args;
        args.movieData = films.first().toJson();
        args.videoUrl = films.first().text(QLatin1StringView("stream_url"));
        args.makePlayerPage = [&](const QString &address, const QString &title) -> Page * {
            ++made;
            return new PlayerStandIn(address, title);
        };
        auto *page = new Infosmovies(args);
        nav.push(page);
        QCOMPARE(page->playButtonKeyPressed(key, repeat), consumed);
        QCOMPARE(made, plays ? 1 : 0);
    }

    // The hub's stand-in is gone: its arguments make the films browser with the demo lists.
    void hubMakesTheBrowser()
    {
        // The keys are plain strings, so a renamed key would not fail to compile; it would show
        // here as a wrong count, flag or id.
        QVariantMap arguments{{QStringLiteral("serverUrl"), QStringLiteral("demo")}, {QStringLiteral("username"), QStringLiteral("demo")},
                              {QStringLiteral("password"), QStringLiteral("demo")}, {QStringLiteral("profileId"), QStringLiteral("demo_profile")},
                              {QStringLiteral("isM3U"), true}, {QStringLiteral("isDemo"), true},
                              {QStringLiteral("demoMovies"), demo::movies()}, {QStringLiteral("demoKidsMovies"), demo::kidsMovies()}};
        // This page is not pushed on a navigator, so the unique_ptr has to own and delete it.
        std::unique_ptr<Page> page(makeMoviesScreen(arguments));
        auto *screen = qobject_cast<MoviesScreen *>(page.get());
        QVERIFY(screen);
        QVERIFY(screen->isDemo());
        QCOMPARE(screen->demoMovies().size(), 5);
        QCOMPARE(screen->demoKidsMovies().size(), 1);
        // The third record checks that the order of the demo list and the ids survive the
        // conversion from variant maps.
        QCOMPARE(screen->demoMovies().at(2).text(QLatin1StringView("stream_id")), QStringLiteral("demo_movie_3"));
        QCOMPARE(screen->profile().profileId.value_or(QString()), QStringLiteral("demo_profile"));
    }
};

// Runs with an event loop but no display, as no view is loaded. The moc include below serves both
// Q_OBJECT classes defined in this source, the test class and PlayerStandIn.
QTEST_GUILESS_MAIN(TstMoviesScreen)
#include "tst_movies_screen.moc"
