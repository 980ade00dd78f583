// The series browser in the application's root window under Xvfb (Mesa), against a loopback panel:
// opened from the hub's tile, moved by keys, a series' details page, its second season picked, an
// episode playing (moving pictures), and the grid as it was on the way back; English and Arabic.
#include "app/ApplicationRoot.h"
#include "l10n/Localization.h"
#include "models/ProfileArguments.h"
#include "platform/HostWindow.h"
#include "platform/NavigationService.h"
#include "platform/Preferences.h"
#include "platform/Scaling.h"
#include "platform/SnackbarQueue.h"
#include "player/MpvLibrary.h"
#include "player/MpvVideoItem.h"
#include "screens/home/HomePage.h"
#include "screens/series/InfosSeries.h"
#include "screens/series/Series.h"
#include "services/ApiService.h"
#include "support/FixtureServer.h"
#include "support/MakerServer.h"
#include "support/PosterPictures.h"
#include "support/ScrollSamples.h"
#include "support/TestSupport.h"
#include "support/ViewProbe.h"
#include "support/XtreamPanel.h"
#include "ui/Fonts.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QtTest>

#include <memory>

using namespace qorvex;
using namespace qorvex::test;


// The tests share one root window, one server and one main panel, all set up in initTestCase. Each
// test sets the language and size it needs and opens a series screen of its own, so it does not
// depend on where the one before it ended.
class TstSeriesScreenView : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempDataDir> data;
    std::unique_ptr<RootWindow> harness;
    // Belongs to the harness: null until initTestCase has started it, and not to be used after
    // cleanupTestCase.
    QQuickWindow *window = nullptr;
    FixtureServer server;
    std::unique_ptr<XtreamPanel> panel;
    std::unique_ptr<MakerServer> maker;

    // Gives null when there is no such item, which the search view test uses to show that a text
    // is absent.
    QQuickItem *item(const QString &name) const { return harness->item(name, true); }
    // The grid is on the right of the categories, and on the left in Arabic. The same key then
    // steps to the next card of a row, as the cards are mirrored too.
    int towardGrid() const { return Localization::instance()->isRightToLeft() ? Qt::Key_Left : Qt::Key_Right; }

    // A real click sent through the window, so it also leaves the pointer resting on the target.
    // Tests that care about hovering move it away afterwards.
    void click(QQuickItem *target) { QTest::mouseClick(window, Qt::LeftButton, {}, pixelRect(target).center()); }

    // The series browser opened from the hub's tile, once it shows its first category's `count` series,
    // with the pointer over no card; null when it does not come.
    Series *openFromHub(const ProfileArguments &args, int count)
    {
        auto *hub = new HomePage(args);
        // The tile is clicked only after the hub's counts have come and the window has settled, so
        // that its position is final.
        if (!harness->show(hub) || !QTest::qWaitFor([&] { return !hub->countsLoading(); }, 5000))
            return nullptr;
        harness->settle();
        QQuickItem *tile = item(QStringLiteral("tile3"));
        if (!tile)
            return nullptr;
        click(tile);
        Series *screen = nullptr;
        // The assignment sits inside the condition, so the last look also leaves the screen in the
        // variable.
        if (!QTest::qWaitFor([&] { return (screen = qobject_cast<Series *>(harness->navigation()->currentPage())) != nullptr; }, 5000))
            return nullptr;
        // The expected count tells the first category's list from the empty one the screen starts
        // with.
        if (!QTest::qWaitFor([&] { return harness->view() && screen->items().size() == count && !screen->isLoading(); }, 8000))
            return nullptr;
        // The click left the pointer where the tile was, and a card may now lie under it. Hovering
        // a card would move the selection and the focus, so the pointer is parked in the corner.
        QTest::mouseMove(window, QPoint(window->width() - 2, window->height() - 2));
        return screen;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Skipping here skips all the tests, since flow needs real playback and the setup below is
        // shared.
        if (!MpvLibrary::load())
            QSKIP("libmpv is not installed");
        loadBundledFonts();
        data = std::make_unique<TempDataDir>();
        // Dropped once the temporary data directory is in place, so that the next instance is made
        // with that directory.
        Preferences::resetInstance();
        QVERIFY(server.start());
        maker = std::make_unique<MakerServer>(server);
        ApiService::resetForTests();
        // Set after the reset, and pointing at the loopback maker server, so that service requests
        // stay on this machine.
        ApiService::setBaseUrl(maker->apiUrl());
        panel = std::make_unique<XtreamPanel>(server);
        panel->setList(QStringLiteral("get_series_categories"), QString(),
                       QJsonArray{QJsonObject{{"category_id", "30"}, {"category_name", "Crime"}}});
        QJsonArray shows;
        // Ids 801 to 807, with ratings from 6.3 to 8.1 (6 + 7 * 0.3). Each show names category 30,
        // the one category of this panel.
        for (int n = 1; n <= 7; ++n)
            shows.append(QJsonObject{{"series_id", 800 + n}, {"name", QStringLiteral("Loopback Show %1").arg(n)},
                                     {"cover", server.url(QStringLiteral("/c/%1.png").arg(n)).toString()},
                                     {"rating", QString::number(6 + n * 0.3, 'f', 1)}, {"category_id", "30"}});
        panel->setList(QStringLiteral("get_series"), QStringLiteral("30"), shows);
        // The id and the extension decide the address that is played: 9202 with "mp4" is asked for
        // as /series/user/pass/9202.mp4, which flow looks for. The episode number is used neither
        // there nor in the row's item name.
        const auto episode = [](int id, int number, const QString &title) {
            return QJsonObject{{"id", QString::number(id)}, {"episode_num", number}, {"title", title},
                               {"container_extension", "mp4"}, {"info", QJsonObject{{"duration", "00:00:05"}}}};
        };
        // Only show 802 has information, because flow opens the second card. Its first season has
        // one episode and its second has two, so a second episode row can appear only after the
        // second season is picked.
        panel->setObject(QStringLiteral("get_series_info"), QStringLiteral("802"),
                         QJsonObject{{"info", QJsonObject{{"name", "Loopback Show 2"}, {"genre", "Crime"}, {"releaseDate", "2021-03-01"},
                                                          {"rating", "8.1"}, {"plot", "Two seasons served by the test's panel."}}},
                                     {"seasons", QJsonArray{QJsonObject{{"season_number", 1}, {"name", "Season 1"}},
                                                            QJsonObject{{"season_number", 2}, {"name", "Season 2"}}}},
                                     {"episodes", QJsonObject{{"1", QJsonArray{episode(9101, 1, "First of one")}},
                                                              {"2", QJsonArray{episode(9201, 1, "First of two"), episode(9202, 2, "Second of two")}}}}});
        // One cover for each show, at the addresses given in the list above. The tests wait for
        // these pictures before they grab the window.
        for (int n = 1; n <= 7; ++n)
            server.route("GET", QStringLiteral("/c/%1.png").arg(n), FixtureResponse::text(posterPng(n), "image/png"));
        // The clip comes from the directory named in the environment. Without that variable the
        // path is /film1.mp4, and the check below stops the run unless such a file exists.
        QFile clip(qEnvironmentVariable("QORVEX_DEMO_MEDIA_DIR") + QStringLiteral("/film1.mp4"));
        QVERIFY(clip.open(QIODevice::ReadOnly));
        // Any episode is answered with the same clip, so the picture cannot tell which one plays.
        // That is why flow also looks at the requested path.
        server.route("GET", QStringLiteral("/series/user/pass/*"), FixtureResponse::text(clip.readAll(), "video/mp4"));
        // An empty handler, so that a request to quit does not end the test program.
        HostWindow::setQuitHandler([] {});
        harness = std::make_unique<RootWindow>();
        QVERIFY2(harness->start(), qPrintable(harness->error()));
        // Taken only after a successful start, when the window exists.
        window = harness->window();
    }

    void cleanupTestCase()
    {
        // The window and its pages go first, while the panel and the server they talk to are still
        // there. When the setup was skipped there is no harness, and resetting a null pointer does
        // nothing.
        harness.reset();
        // The tests change the language of a shared instance, so it is put back to English.
        Localization::instance()->setLanguage(QStringLiteral("en"));
        Preferences::resetInstance();
    }

    // The series browser's window: the plain background colour with a blue glow at the top left and a
    // purple one at the bottom right (the bottom left corner stays plain). Its search view shows only its
    // centred symbols, no text; its cards are start-aligned columns, titles included (mirrored in Arabic).
    void windowAndSearchSymbols_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        QTest::newRow("en-1920x1080") << "en" << QSize(1920, 1080);
        QTest::newRow("en-1280x720") << "en" << QSize(1280, 720);
        QTest::newRow("ar-1280x720") << "ar" << QSize(1280, 720);
    }

    void windowAndSearchSymbols()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        const QString name = QStringLiteral("series-browser-%1-%2x%3").arg(language).arg(size.width()).arg(size.height());
        harness->setLanguage(language);
        QVERIFY(harness->resize(size));
        ProfileArguments args;
        args.profileId = QStringLiteral("demo_profile");
        args.isDemo = true;
        args.isM3U = true;
        // The demo profile has its own two series; the panel's seven are not used here.
        Series *screen = openFromHub(args, 2);
        QVERIFY(screen);
        // Status 1 of a Qt Quick Image is Ready. The second card's picture is waited for so that
        // the grabbed grid shows loaded posters.
        QTRY_COMPARE(findItem(item(QStringLiteral("posterCard1")), QStringLiteral("posterImage"))->property("status").toInt(), 1);
        harness->settle();
        const QImage grid = harness->grab(name + QStringLiteral("-grid"));
        const bool rtl = language == QLatin1String("ar");
        // The glows belong to the window, not to the layout: they stay where they are in Arabic.
        QCOMPARE(backdropTint(grid, backdropPoint(grid, 140, -140)), QStringLiteral("plain"));
        // Negative offsets count from the right and bottom edges, so this point is near the bottom
        // right corner, while the one above, with 140 and -140, is near the bottom left.
        QCOMPARE(backdropTint(grid, backdropPoint(grid, -140, -100)), QStringLiteral("purple"));
        if (!rtl)
            QCOMPARE(backdropTint(grid, backdropPoint(grid, 140, 260)), QStringLiteral("blue"));
        QQuickItem *title = findItem(item(QStringLiteral("posterCard0")), QStringLiteral("posterTitle"));
        // The effective alignment is the one after mirroring. The plain horizontalAlignment
        // property would not show the change that Arabic makes.
        QCOMPARE(title->property("effectiveHorizontalAlignment").toInt(), int(rtl ? Qt::AlignRight : Qt::AlignLeft));

        click(item(QStringLiteral("searchField")));
        // The click alone turns search mode on, before a letter is typed. That is how the
        // placeholder comes to be shown.
        QTRY_VERIFY(screen->isSearchMode());
        const QRectF view = sceneRect(item(QStringLiteral("searchView")));
        // The symbol must exist with its centre less than 2 pixels from the view's, and the text
        // item must be absent. A failed check returns from this lambda alone: the test is marked
        // as failed, but the lines after the call still run.
        const auto showsOnlySymbol = [&](const char *iconName, const char *textName) {
            QQuickItem *icon = item(QString::fromLatin1(iconName));
            QVERIFY(icon);
            QVERIFY(qAbs(sceneRect(icon).center().x() - view.center().x()) < 2);
            QVERIFY(!item(QString::fromLatin1(textName)));
        };
        QCOMPARE(screen->searchViewState(), int(PosterBrowser::SearchPlaceholder));
        showsOnlySymbol("placeholderIcon", "placeholderText");
        harness->grab(name + QStringLiteral("-search-placeholder"));
        // Sent to the window key by key, so the letters reach the search field through the focus
        // that the click gave it.
        for (char c : QByteArray("zzz"))
            QTest::keyClick(window, c);
        QTRY_COMPARE(screen->searchViewState(), int(PosterBrowser::SearchNoResults));
        harness->settle();
        showsOnlySymbol("noResultsIcon", "noResultsText");
        harness->grab(name + QStringLiteral("-search-none"));
        // Leaves search mode before the next row changes the language and the size.
        screen->_cancelSearch();
        harness->settle();
    }

    void flow_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        QTest::newRow("en-1920x1080") << "en" << QSize(1920, 1080);
        QTest::newRow("ar-1280x720") << "ar" << QSize(1280, 720);
    }

    void flow()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        const QString name = QStringLiteral("series-panel-%1-%2x%3").arg(language).arg(size.width()).arg(size.height());
        harness->setLanguage(language);
        QVERIFY(harness->resize(size));
        ProfileArguments args;
        // A real account on the loopback panel, so that the lists, the details and the episode are
        // all fetched over HTTP.
        args.serverUrl = panel->serverUrl();
        args.username = panel->username();
        args.password = panel->password();
        args.profileId = QStringLiteral("xtream_series");
        Series *screen = openFromHub(args, 7);
        QVERIFY(screen);
        harness->settle();
        // The same word is expected in the Arabic row: this heading does not change with the
        // language.
        QCOMPARE(item(QStringLiteral("browserTitle"))->property("text").toString(), QStringLiteral("Series"));
        QTRY_COMPARE(findItem(item(QStringLiteral("posterCard0")), QStringLiteral("posterImage"))->property("status").toInt(), 1);
        harness->grab(name + QStringLiteral("-categories"));

        QTest::keyClick(window, Qt::Key(towardGrid()));
        QTRY_VERIFY(item(QStringLiteral("itemsGrid"))->hasActiveFocus());
        // The first press moved from the categories into the grid, on its first card. This one
        // moves from card 0 to card 1, which is show 802.
        QTest::keyClick(window, Qt::Key(towardGrid()));
        QCOMPARE(screen->selectedIndex(), 1);
        harness->settle();
        harness->grab(name + QStringLiteral("-grid"));
        QTest::keyClick(window, Qt::Key_Return);
        // The details page comes only after its information has been fetched, so it gets a longer
        // wait.
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<InfosSeries *>(harness->navigation()->currentPage()), 5000);
        auto *details = qobject_cast<InfosSeries *>(harness->navigation()->currentPage());
        // Numbered from 0, so this chip is the second season. The page becomes current before its
        // view is loaded, hence the wait for both.
        QTRY_VERIFY(harness->view() && item(QStringLiteral("seasonChip1")));
        harness->settle();
        QCOMPARE(details->title(), QStringLiteral("Loopback Show 2"));
        click(item(QStringLiteral("seasonChip1")));
        QTRY_COMPARE(details->selectedSeasonIndex(), 1);
        // The second row exists only in the second season's list, so its arrival shows that the
        // episodes were really exchanged.
        QTRY_VERIFY(item(QStringLiteral("episodeRow1")));
        harness->settle();
        harness->grab(name + QStringLiteral("-details"));

        click(item(QStringLiteral("episodeRow1")));
        QTRY_COMPARE(harness->navigation()->currentPage()->pageKind(), QStringLiteral("WatchMoviePage"));
        QQuickItem *video = nullptr;
        // Looked up again at each try, as the video item does not exist until the player's view is
        // loaded.
        QTRY_VERIFY_WITH_TIMEOUT((video = harness->item(QStringLiteral("video"))), 5000);
        auto *mpv = qobject_cast<MpvVideoItem *>(video);
        QVERIFY(mpv);
        // Several frames must have been drawn before the first grab, or it could catch the picture
        // before playback has begun.
        QTRY_VERIFY_WITH_TIMEOUT(mpv->framesDrawn() > 5, 15000);
        const QImage a = harness->grab(name + QStringLiteral("-playing-a"));
        const int drawn = mpv->framesDrawn();
        // More than twelve further frames separate the two grabs, so that the clip has had time to
        // change.
        QTRY_VERIFY_WITH_TIMEOUT(mpv->framesDrawn() > drawn + 12, 15000);
        const QImage b = harness->grab(name + QStringLiteral("-playing-b"));
        // The middle half of the window each way: at 1920x1080 it starts at 480, 270 and is 960 by
        // 540. Changes near the edges, outside the pictures' centre, do not count as movement.
        const QRect middle(window->width() / 4, window->height() / 4, window->width() / 2, window->height() / 2);
        QVERIFY2(changedPixels(a, b, middle) > 50, "the episode's pictures do not move");
        bool askedEpisode = false;
        // All requests so far are searched, since others, such as the covers, arrive at the same
        // server.
        for (const FixtureRequest &r : server.requests())
            askedEpisode = askedEpisode || r.path == QLatin1String("/series/user/pass/9202.mp4");
        QVERIFY(askedEpisode); // the second season's second episode

        // The episode played without a failure notice, on a machine without a sound device too.
        QVERIFY(!harness->navigation()->snackbars()->showing());
        // Nothing is waiting its turn either: the check above sees only a notice already on show.
        QCOMPARE(harness->navigation()->snackbars()->pendingCount(), 0);
        QVERIFY(harness->navigation()->pop()); // the player
        QTRY_VERIFY(qobject_cast<InfosSeries *>(harness->navigation()->currentPage()));
        QVERIFY(harness->navigation()->pop()); // the details page
        // The pointer is compared, so it must be the very screen that was left and not a new one
        // of the same kind.
        QTRY_COMPARE(harness->navigation()->currentPage(), screen);
        QTRY_VERIFY(harness->view() && item(QStringLiteral("itemsGrid")));
        harness->settle();
        // The screen's own state was kept beneath the other pages; its view must then show that
        // state and give the grid the focus again.
        QCOMPARE(screen->selectedIndex(), 1);
        QTRY_VERIFY(item(QStringLiteral("itemsGrid"))->hasActiveFocus());
        harness->grab(name + QStringLiteral("-back"));
    }

    // A letter typed into the search field and deleted again ends search mode and shows the grid: Down
    // from the field then goes into the grid, on the card selected there, and the grid's keys work on;
    // with results shown, Down goes into them.
    void downFromAnEmptiedSearchField()
    {
        harness->setLanguage(QStringLiteral("en"));
        QVERIFY(harness->resize(QSize(1280, 720)));
        ProfileArguments args;
        args.serverUrl = panel->serverUrl();
        args.username = panel->username();
        args.password = panel->password();
        args.profileId = QStringLiteral("xtream_series");
        Series *screen = openFromHub(args, 7);
        QVERIFY(screen);
        harness->settle();
        QTest::keyClick(window, Qt::Key(towardGrid()));
        QQuickItem *grid = item(QStringLiteral("itemsGrid"));
        QTRY_VERIFY(grid->hasActiveFocus());
        QTest::keyClick(window, Qt::Key(towardGrid()));
        QTest::keyClick(window, Qt::Key_Down);
        // From card 1, Down leads to card 4, as this window size puts three cards in a row.
        QCOMPARE(screen->selectedIndex(), 4);

        QQuickItem *field = item(QStringLiteral("searchField"));
        QVERIFY(field);
        click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_L);
        QTRY_VERIFY(screen->isSearchMode());
        QTest::keyClick(window, Qt::Key_Backspace);
        QTRY_VERIFY(!screen->isSearchMode());
        QCOMPARE(field->property("text").toString(), QString());
        // The pointer taken before the search is used again: the grid is hidden in search mode but
        // not destroyed.
        QTRY_VERIFY(grid->isVisible());
        harness->settle();
        // Ending search mode must leave the focus in the field, or the Down below would start from
        // somewhere else.
        QVERIFY(field->hasActiveFocus());
        QCOMPARE(screen->focusPane(), int(PosterBrowser::SearchFieldPane));

        QTest::keyClick(window, Qt::Key_Down);
        // The screen changes its pane while it handles the key, so this is checked at once. The
        // item's own focus follows through the view and is waited for.
        QCOMPARE(screen->focusPane(), int(PosterBrowser::GridPane));
        QTRY_VERIFY(grid->hasActiveFocus());
        // Down only enters the grid here. Had the grid handled the same press as well, the
        // selection would have left card 4.
        QCOMPARE(screen->selectedIndex(), 4);
        QCOMPARE(field->property("text").toString(), QString());
        harness->settle();
        // The mark shows that card 4 is also drawn as the current one, which the index alone would
        // not prove.
        QVERIFY(findItem(item(QStringLiteral("posterCard4")), QStringLiteral("playMark"), true));
        harness->grab(QStringLiteral("series-emptied-field-down"));
        // One row up from card 4 is card 1, so the grid now receives the keys itself.
        QTest::keyClick(window, Qt::Key_Up);
        QCOMPARE(screen->selectedIndex(), 1);
        QVERIFY(grid->hasActiveFocus());

        click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        // All seven shows begin with this word, so there are results for Down to go into.
        typeText(window, QStringLiteral("Loopback"));
        QTRY_COMPARE_WITH_TIMEOUT(screen->searchViewState(), int(PosterBrowser::SearchResults), 8000);
        harness->settle();
        QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(screen->focusPane(), int(PosterBrowser::ResultsPane));
        QTRY_VERIFY(item(QStringLiteral("searchResultsGrid"))->hasActiveFocus());
        screen->_cancelSearch();
        harness->settle();
    }

    // Sixty series categories on a panel of their own: thirty presses of Down, then a held Down (its
    // press and a burst of the key's repeats) move the selection 31 steps and its entry stays inside the
    // list. Down in the search field with the placeholder keeps the keys there; with results it moves
    // into them.
    void heldKeyAndTheSearchField()
    {
        harness->setLanguage(QStringLiteral("en"));
        QVERIFY(harness->resize(QSize(1280, 720)));
        QTest::mouseMove(window, QPoint(window->width() - 2, window->height() - 2));
        // A second panel on the same server with its own address and account, so the shared
        // panel's lists stay as they are for the other tests.
        XtreamPanel many(server);
        QJsonArray categories;
        for (int i = 1; i <= 60; ++i) {
            categories.append(QJsonObject{{"category_id", QString::number(i)}, {"category_name", QStringLiteral("Shelf %1").arg(i)}});
            // Only the first category holds a series. The others answer with empty lists, which
            // keeps the many category changes light.
            many.setList(QStringLiteral("get_series"), QString::number(i),
                         i == 1 ? QJsonArray{QJsonObject{{"series_id", 900}, {"name", "Sixty Show"}, {"category_id", "1"}}} : QJsonArray());
        }
        many.setList(QStringLiteral("get_series_categories"), QString(), categories);
        // Shown directly and not through the hub, since this test starts from the category list
        // having the focus.
        auto *screen = new Series(OpenedProfile::xtream(many.serverUrl(), many.username(), many.password(), QStringLiteral("xtream_sixty")));
        QVERIFY(harness->show(screen));
        QTRY_VERIFY_WITH_TIMEOUT(screen->items().size() == 1 && !screen->isLoading(), 8000);
        harness->settle();
        QQuickItem *list = item(QStringLiteral("categoryList"));
        QVERIFY(list);
        QTRY_VERIFY(list->hasActiveFocus());
        // Starts at entry 0 and ends at entry 31, so sixty categories leave the end of the list
        // out of reach. The helper answers with a description of what went wrong, empty when all
        // went well.
        const QString held = pressThenHoldDown(*harness, 0, 30, 20, [&] { return screen->selectedCategoryIndex(); });
        QVERIFY2(held.isEmpty(), qPrintable(held));

        QQuickItem *field = item(QStringLiteral("searchField"));
        QVERIFY(field);
        click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        QTRY_COMPARE(screen->searchViewState(), int(PosterBrowser::SearchPlaceholder));
        // The helper is also given the text to search for, "Sixty", which matches the single
        // series "Sixty Show". The checks below rely on the results that it brings.
        const QString kept = downKeepsTheField(*harness, field, QStringLiteral("Sixty"));
        QVERIFY2(kept.isEmpty(), qPrintable(kept));
        // Checked before the results are waited for: typing and the earlier Down must both have
        // left the keys in the field.
        QCOMPARE(screen->focusPane(), int(PosterBrowser::SearchFieldPane));
        QTRY_COMPARE_WITH_TIMEOUT(screen->searchViewState(), int(PosterBrowser::SearchResults), 8000);
        harness->settle();
        QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(screen->focusPane(), int(PosterBrowser::ResultsPane));
        QTRY_VERIFY(item(QStringLiteral("searchResultsGrid"))->hasActiveFocus());
    }

    // The search results stand with the top of their first row 50 units below the top of the search
    // view, and the focused first card, grown, is drawn whole inside the results' frame.
    void searchResultsTop_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        QTest::newRow("en-1920x1080") << "en" << QSize(1920, 1080);
        QTest::newRow("ar-1280x720") << "ar" << QSize(1280, 720);
    }

    void searchResultsTop()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        harness->setLanguage(language);
        QVERIFY(harness->resize(size));
        QTest::mouseMove(window, QPoint(window->width() / 2, 2)); // over the header, no card
        auto *screen = new Series(OpenedProfile::xtream(panel->serverUrl(), panel->username(), panel->password(),
                                                        QStringLiteral("xtream_series")));
        QVERIFY(harness->show(screen));
        QTRY_VERIFY_WITH_TIMEOUT(screen->items().size() == 7 && !screen->isLoading(), 8000);
        QQuickItem *field = item(QStringLiteral("searchField"));
        QVERIFY(field);
        click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        typeText(window, QStringLiteral("Loopback"));
        QTRY_COMPARE_WITH_TIMEOUT(screen->searchViewState(), int(PosterBrowser::SearchResults), 8000);
        // Moves into the results, so that the first card has the focus and is drawn grown when it
        // is measured.
        QTest::keyClick(window, Qt::Key_Down);
        QTRY_VERIFY(item(QStringLiteral("searchResultsGrid"))->hasActiveFocus());
        harness->settle();

        QQuickItem *results = item(QStringLiteral("searchResultsGrid"));
        const QRectF view = sceneRect(item(QStringLiteral("searchView")));
        const QRectF frame = sceneRect(item(QStringLiteral("searchResultsArea")));
        // Both cards stand in the first row. The focused one is grown and the other is not, so the
        // second gives the poster's plain top to measure against.
        QQuickItem *first = findItem(results, QStringLiteral("posterCard0"));
        QQuickItem *second = findItem(results, QStringLiteral("posterCard1"));
        QVERIFY(first && second);
        // The 50 units are scaled to the window's height, so the expected distance in pixels
        // differs between the two sizes.
        const double band = harness->scaling()->h(50);
        const QRectF grown = sceneRect(findItem(first, QStringLiteral("posterBox")));
        const QRectF plain = sceneRect(findItem(second, QStringLiteral("posterBox")));
        // All the measured positions in one message, shared by the three checks, so that a failure
        // shows which of them moved.
        const QString where = QStringLiteral("view top %1, frame top %2, first row %3, its plain poster %4, the grown one %5, band %6")
                                  .arg(view.top()).arg(frame.top()).arg(sceneRect(first).top()).arg(plain.top())
                                  .arg(grown.top()).arg(band);
        // Less than one pixel of difference is allowed, for rounding when the units are scaled.
        QVERIFY2(qAbs(sceneRect(first).top() - view.top() - band) < 1, qPrintable(where));
        QVERIFY2(qAbs(plain.top() - view.top() - band) < 1, qPrintable(where));
        // The grown poster must reach more than a pixel above the plain one, which proves that it
        // did grow, and must not pass the top of the frame, where it would be cut.
        QVERIFY2(grown.top() < plain.top() - 1 && grown.top() >= frame.top(), qPrintable(where));
        harness->grab(QStringLiteral("series-results-top-%1-%2x%3").arg(language).arg(size.width()).arg(size.height()));
        screen->_cancelSearch();
        harness->settle();
    }

    // Another category's series take the place of a grid scrolled down: the grid keeps showing the list
    // it has while they load, then eases from where it stood to its top over 300 ms.
    void gridEasesToTheTop()
    {
        harness->setLanguage(QStringLiteral("en"));
        QVERIFY(harness->resize(QSize(1280, 720)));
        QTest::mouseMove(window, QPoint(window->width() / 2, 2)); // over the header, no card
        XtreamPanel shelves(server);
        QJsonArray categories;
        // Two categories of thirty shows each, with ids 1001 to 1030 and 2001 to 2030. Three cards
        // in a row make ten rows, enough to scroll far down.
        for (int c = 1; c <= 2; ++c) {
            categories.append(QJsonObject{{"category_id", QString::number(c)}, {"category_name", QStringLiteral("Shelf %1").arg(c)}});
            QJsonArray shows;
            for (int n = 1; n <= 30; ++n)
                shows.append(QJsonObject{{"series_id", c * 1000 + n}, {"name", QStringLiteral("Shelf %1 Show %2").arg(c).arg(n)},
                                         {"category_id", QString::number(c)}});
            shelves.setList(QStringLiteral("get_series"), QString::number(c), shows);
        }
        shelves.setList(QStringLiteral("get_series_categories"), QString(), categories);
        // Only the second category is slow. Its delay keeps the screen loading while the checks
        // after the key press look at the old grid.
        shelves.setFault(QStringLiteral("get_series"), QStringLiteral("2"), XtreamPanel::Fault::Delay, 600);
        auto *screen = new Series(OpenedProfile::xtream(shelves.serverUrl(), shelves.username(), shelves.password(),
                                                        QStringLiteral("xtream_shelves")));
        QVERIFY(harness->show(screen));
        QTRY_VERIFY_WITH_TIMEOUT(screen->items().size() == 30 && !screen->isLoading(), 8000);
        harness->settle();
        QQuickItem *grid = item(QStringLiteral("itemsGrid"));
        QVERIFY(grid);
        QTRY_VERIFY(item(QStringLiteral("categoryList"))->hasActiveFocus());
        // Scrolled well down its ten rows, as the mouse wheel leaves it.
        const double old = scrollTo(grid, 0.8);
        // The grid must stand far enough from its top for the easing to be measured; a short way
        // would give too few different offsets.
        QVERIFY(old > 1000);
        QCOMPARE(scrollOffset(grid), old);

        // The harness otherwise lets animations finish at once. They are held before the key is
        // pressed, so that the easing cannot run before it is sampled.
        harness->holdAnimations();
        // Puts instant animations back even when a check below returns early, so that the next
        // test does not run with them held.
        const auto instantAgain = qScopeGuard([this] { harness->setInstantAnimations(true); });
        QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(screen->selectedCategoryIndex(), 1);
        QVERIFY(screen->isLoading());
        QVERIFY(grid->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), 8000);
        // The first card's name shows that the second category's list is already in the grid
        // before the offsets are taken.
        QCOMPARE(screen->items().first().text(QLatin1StringView("name")), QStringLiteral("Shelf 2 Show 1"));
        const QList<double> offsets = offsetsToTheTop(*harness, grid, QStringLiteral("series-grid-easing"));
        // The sampled offsets are judged against the position the grid was left at, because the
        // easing must start there and not jump to the top. An empty answer means that it did.
        const QString eased = easesToTheTop(offsets, old);
        QVERIFY2(eased.isEmpty(), qPrintable(eased));
    }
};

// Needs a full application object with a window system, unlike the screen tests without a view,
// because a Qt Quick window is shown.
QTEST_MAIN(TstSeriesScreenView)
#include "tst_series_screen_view.moc"
