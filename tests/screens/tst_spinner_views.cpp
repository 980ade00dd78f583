// Every loading spinner of the application on its own page in the root window under Xvfb (Mesa), held
// on screen by a load that does not answer: each is drawn in its own colour, which stands out from what
// lies around it, in English and Arabic. Run under the Controls style the application gets (Fusion on
// Linux) and again under Basic.
#include "l10n/Localization.h"
#include "models/OpenedProfile.h"
#include "models/ProfileArguments.h"
#include "platform/HostWindow.h"
#include "platform/NavigationService.h"
#include "platform/Page.h"
#include "platform/Preferences.h"
#include "player/MpvLibrary.h"
#include "player/PlayerCore.h"
#include "screens/download/DownloadPlaylistPage.h"
#include "screens/home/HomePage.h"
#include "screens/livetv/LiveTvScreen.h"
#include "screens/matches/MatchesPage.h"
#include "screens/movies/MoviesScreen.h"
#include "screens/multiscreen/MultiScreenLayout.h"
#include "screens/multiscreen/StreamPlayerSlot.h"
#include "screens/player/WatchMoviePage.h"
#include "screens/profiles/M3UController.h"
#include "screens/profiles/NewCheckM3UPage.h"
#include "screens/profiles/ProfileDialogs.h"
#include "screens/series/Series.h"
#include "services/ApiService.h"
#include "support/FixtureServer.h"
#include "support/MakerServer.h"
#include "support/TestSupport.h"
#include "support/ViewProbe.h"
#include "support/XtreamPanel.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtTest>

#include <functional>
#include <memory>

using namespace qorvex;
using namespace qorvex::test;

namespace {

// In milliseconds: 86,400,000, which still fits an int.
constexpr int kNever = 24 * 3600 * 1000; // a reply held back for a day: the load never ends in a test

// The expected colours are written out here instead of being read from the application, so a
// changed colour in a view shows up as a failing row.
QColor white() { return QColor(0xFF, 0xFF, 0xFF); }
QColor accentBlue() { return QColor(0x1E, 0x88, 0xE5); }
QColor playerRed() { return QColor(0xFF, 0x33, 0x33); }

// Each channel is compared on its own and the limit is included. For white, a pixel counts when
// red, green and blue are all 215 or more, which takes in slightly blended edge pixels of the thin
// arc.
bool near(QColor c, QColor target, int tolerance = 40)
{
    return qAbs(c.red() - target.red()) <= tolerance && qAbs(c.green() - target.green()) <= tolerance
        && qAbs(c.blue() - target.blue()) <= tolerance;
}

// Sum of the three channel differences, from 0 to 765 (black against white). A mean grey of 205 is
// 3 * 50 = 150 away from white, just enough for the check in spinnerColours().
int distance(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
}

// What a grab shows of a spinner: the pixels of its box in its colour, and the mean colour of the band
// around the box (as wide as half the box), with the pixels of that band in the spinner's colour.
struct SpinnerInk
{
    // The mean colour stays invalid when the band has no pixels, so aroundPixels has to be looked
    // at along with it.
    int inColour = 0;
    int aroundInColour = 0;
    int aroundPixels = 0;
    QColor around;
};

// Works in image pixels. The caller passes a box in scene coordinates, so the two match only while
// the window is grabbed at a scale of one.
SpinnerInk inkOf(const QImage &image, const QRect &box, QColor colour)
{
    SpinnerInk ink;
    // A 40x40 box at (100,100) gives a band rectangle of 80x80 at (80,80): 6400 pixels, of which
    // 4800 lie around the box. Near the window's edge the clipping leaves fewer, and pixelColor()
    // is never asked for a point outside the image.
    const QRect band = box.adjusted(-box.width() / 2, -box.height() / 2, box.width() / 2, box.height() / 2)
                           .intersected(image.rect());
    qint64 r = 0, g = 0, b = 0;
    // QRect's bottom() and right() are the last row and column inside, hence <=. For an empty
    // intersection they lie before top() and left(), and the loops do not run.
    for (int y = band.top(); y <= band.bottom(); ++y) {
        for (int x = band.left(); x <= band.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (box.contains(x, y)) {
                ink.inColour += near(c, colour) ? 1 : 0;
                // The spinner's own pixels stay out of the mean, or they would pull it towards the
                // colour it is compared with.
                continue;
            }
            ink.aroundInColour += near(c, colour) ? 1 : 0;
            r += c.red();
            g += c.green();
            b += c.blue();
            ++ink.aroundPixels;
        }
    }
    if (ink.aroundPixels > 0)
        ink.around = QColor(int(r / ink.aroundPixels), int(g / ink.aroundPixels), int(b / ink.aroundPixels));
    return ink;
}

// Ids run from first to first + count - 1, so callers can give two categories separate films. An
// empty poster address leaves the films without a picture to load.
QJsonArray films(int first, int count, const QString &poster)
{
    QJsonArray out;
    for (int n = first; n < first + count; ++n)
        out.append(QJsonObject{{"stream_id", n}, {"name", QStringLiteral("Held Film %1").arg(n)}, {"stream_icon", poster},
                               {"rating", "7.5"}, {"container_extension", "mp4"}});
    return out;
}

// The category id matches the single category that livePanel() sets up; with another one the
// channels would not belong to the list they are served in.
QJsonArray channels(int count, const QString &logo)
{
    QJsonArray out;
    for (int n = 1; n <= count; ++n)
        out.append(QJsonObject{{"stream_id", 500 + n}, {"name", QStringLiteral("Held Channel %1").arg(n)},
                               {"stream_icon", logo}, {"category_id", "1"}});
    return out;
}

} // namespace

// One root window serves all rows. For each row showHeld() sets up replies that do not come, opens
// the page and names its spinner item; spinnerColours() then finds that item, grabs the window and
// lets inkOf() count pixels in and around it; cleanup() takes the page away before the servers it
// was waiting on.
class TstSpinnerViews : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempDataDir> data;
    std::unique_ptr<RootWindow> harness;
    // Borrowed from the harness and valid only until cleanupTestCase() resets it.
    QQuickWindow *window = nullptr;
    FixtureServer server;
    std::unique_ptr<MakerServer> maker;
    std::unique_ptr<XtreamPanel> panel; // the panel of the current row, on a port of its own

    // A loopback address whose reply never comes (a stalled media or playlist download).
    QString stalled() const { return server.url(QStringLiteral("/stall/0")).toString(); }
    // Answered by the route that initTestCase() sets up, a day late, so a picture with this
    // address stays in its loading state.
    QString heldPicture() const { return server.url(QStringLiteral("/held/picture.png")).toString(); }

    // A panel with two film (or series) categories; the first one's list is held when `holdFirst`,
    // otherwise the second one's, which a search then waits for.
    OpenedProfile posterPanel(const char *categories, const char *streams, bool holdFirst)
    {
        panel = std::make_unique<XtreamPanel>(server);
        panel->setList(QString::fromLatin1(categories), QString(),
                       QJsonArray{QJsonObject{{"category_id", "10"}, {"category_name", "Drama"}},
                                  QJsonObject{{"category_id", "11"}, {"category_name", "Comedy"}}});
        // Films 1 to 6 go to the first category and 7 to 12 to the second, with none in both.
        // showHeld() waits for exactly 6 items before searching, so these counts and that check
        // have to change together.
        panel->setList(QString::fromLatin1(streams), QStringLiteral("10"), films(1, 6, QString()));
        panel->setList(QString::fromLatin1(streams), QStringLiteral("11"), films(7, 6, QString()));
        panel->setFault(QString::fromLatin1(streams), QString::fromLatin1(holdFirst ? "10" : "11"), XtreamPanel::Fault::Hang);
        return OpenedProfile::xtream(panel->serverUrl(), panel->username(), panel->password(), QStringLiteral("xtream_held"));
    }

    // The logos are held in both cases. With holdChannels the list itself hangs and the grid's
    // spinner shows; without it the six channels arrive and each logo is left loading.
    OpenedProfile livePanel(bool holdChannels)
    {
        panel = std::make_unique<XtreamPanel>(server);
        panel->setList(QStringLiteral("get_live_categories"), QString(),
                       QJsonArray{QJsonObject{{"category_id", "1"}, {"category_name", "News"}}});
        panel->setList(QStringLiteral("get_live_streams"), QStringLiteral("1"), channels(6, heldPicture()));
        if (holdChannels)
            panel->setFault(QStringLiteral("get_live_streams"), QStringLiteral("1"), XtreamPanel::Fault::Hang);
        return OpenedProfile::xtream(panel->serverUrl(), panel->username(), panel->password(), QStringLiteral("xtream_held"));
    }

    // Enters the browser's search and types a text; the search then waits for the held category.
    bool searchHeld(PosterBrowser *screen)
    {
        QQuickItem *field = harness->item(QStringLiteral("searchField"), true);
        if (!field)
            return false;
        QTest::mouseClick(window, Qt::LeftButton, {}, sceneRect(field).center().toPoint());
        // Typing has to wait for the focus and the search mode, because key events go to whichever
        // item has the focus at that moment.
        if (!QTest::qWaitFor([&] { return field->hasActiveFocus() && screen->isSearchMode(); }))
            return false;
        typeText(window, QStringLiteral("film"));
        return QTest::qWaitFor([&] { return screen->searchViewState() == PosterBrowser::SearchLoading; });
    }

    // The screens get a factory instead of a finished player, so they create the engine themselves
    // and pass the parent it is to belong to.
    static std::function<PlaybackEngine *(QObject *)> quietPlayer()
    {
        return [](QObject *parent) { return new PlayerCore(PlayerConfig{VideoTarget::RenderApi, QStringLiteral("null")}, parent); };
    }

    // Opens the page (or overlay) whose spinner the row names with its load held, and returns the name of
    // the spinner item (looked for in the whole window); empty when the page could not be brought there.
    QString showHeld(const QString &spinner)
    {
        // All three lists are held, so that no figure of the hub can arrive. The replies are set
        // before the page exists, since its load may start as soon as it is shown.
        if (spinner == QLatin1String("hubFigures")) {
            FixtureResponse held = MakerServer::categoryList(12);
            held.delayMs = kNever;
            for (const char *action : {"get_live_categories", "get_vod_categories", "get_series_categories"})
                maker->setPanelReply(QString::fromLatin1(action), held);
            ProfileArguments args;
            args.serverUrl = server.baseUrl();
            args.username = QStringLiteral("user");
            args.password = QStringLiteral("pass");
            args.profileId = QStringLiteral("xtream_1_0badf00d");
            auto *hub = new HomePage(args);
            return harness->show(hub) && hub->countsLoading() ? QStringLiteral("countsProgress") : QString();
        }
        if (spinner == QLatin1String("matches")) {
            FixtureResponse held = FixtureResponse::json(MakerServer::defaultMatches());
            held.delayMs = kNever;
            maker->setMatchesReply(held);
            auto *page = new MatchesPage();
            return harness->show(page) && page->bodyState() == QLatin1String("loading") ? QStringLiteral("matchesSpinner") : QString();
        }
        if (spinner == QLatin1String("liveTvChannels") || spinner == QLatin1String("channelLogo")) {
            // Two rows share this screen. One waits for the channel list to be loading; the other
            // needs that list to have arrived and a logo indicator to exist, as the logos only
            // come with their channels.
            const bool channelsHeld = spinner == QLatin1String("liveTvChannels");
            auto *screen = new LiveTvScreen(livePanel(channelsHeld));
            if (!harness->show(screen))
                return {};
            const bool there = QTest::qWaitFor([&] {
                return channelsHeld ? screen->isLoadingChannels()
                                    : !screen->isLoadingChannels() && harness->item(QStringLiteral("logoLoadingIndicator"), true);
            }, 8000);
            return there ? QString::fromLatin1(channelsHeld ? "channelsSpinner" : "logoLoadingIndicator") : QString();
        }
        // Only the film list hangs, the categories still answer, so the spinner is waited for
        // instead of being expected at once.
        if (spinner == QLatin1String("filmsGrid")) {
            auto *screen = new MoviesScreen(posterPanel("get_vod_categories", "get_vod_streams", true));
            return harness->show(screen) && QTest::qWaitFor([&] { return screen->showsLoadingSpinner(); }, 8000)
                ? QStringLiteral("itemsSpinner") : QString();
        }
        if (spinner == QLatin1String("filmPoster")) {
            // Builds its own panel because posterPanel() gives its films no picture address. Here
            // the list arrives in full and the pictures are what is held.
            panel = std::make_unique<XtreamPanel>(server);
            panel->setList(QStringLiteral("get_vod_categories"), QString(),
                           QJsonArray{QJsonObject{{"category_id", "10"}, {"category_name", "Drama"}}});
            panel->setList(QStringLiteral("get_vod_streams"), QStringLiteral("10"), films(1, 6, heldPicture()));
            auto *screen = new MoviesScreen(OpenedProfile::xtream(panel->serverUrl(), panel->username(), panel->password(),
                                                                  QStringLiteral("xtream_held")));
            return harness->show(screen) && QTest::qWaitFor([&] {
                return screen->items().size() == 6 && harness->item(QStringLiteral("posterLoadingIndicator"), true);
            }, 8000) ? QStringLiteral("posterLoadingIndicator") : QString();
        }
        if (spinner == QLatin1String("filmsSearch") || spinner == QLatin1String("seriesSearch")) {
            // The cast gives the conditional operator a common type: the two screen classes are
            // unrelated pointers to it, and the second then converts to the base by itself.
            PosterBrowser *screen = spinner == QLatin1String("filmsSearch")
                ? static_cast<PosterBrowser *>(new MoviesScreen(posterPanel("get_vod_categories", "get_vod_streams", false)))
                : new Series(posterPanel("get_series_categories", "get_series", false));
            // The first category has to be complete before the search starts, so that the hanging
            // second category is the one thing left to wait for.
            if (!harness->show(screen) || !QTest::qWaitFor([&] { return screen->items().size() == 6 && !screen->isLoading(); }, 8000))
                return {};
            harness->settle();
            return searchHeld(screen) ? QStringLiteral("searchLoading") : QString();
        }
        if (spinner == QLatin1String("multiViewSlot")) {
            multiview::MultiViewProfile demo;
            demo.isDemo = true;
            auto *screen = new MultiScreenLayout(QStringLiteral("grid"), demo, quietPlayer());
            if (!harness->show(screen))
                return {};
            // The demo profile needs no panel. The channel carries its own stream address, and
            // that is the one that stalls.
            screen->onChannelSelected(1, QJsonObject{{"stream_id", 1}, {"name", "Held"}, {"stream_url", stalled()}}, nullptr);
            // The slot's player may not exist yet, so the pointer is tested before its state is
            // read.
            return QTest::qWaitFor([&] { return screen->playerOf(1) && screen->playerOf(1)->isBuffering(); }, 8000)
                ? QStringLiteral("slotSpinner") : QString();
        }
        if (spinner == QLatin1String("channelSelector")) {
            panel = std::make_unique<XtreamPanel>(server);
            panel->setFault(QStringLiteral("get_live_categories"), QString(), XtreamPanel::Fault::Hang);
            const multiview::MultiViewProfile account{panel->username(), panel->password(), panel->serverUrl() + QLatin1Char('/'),
                                                      false, QStringLiteral("xtream_held"), false};
            auto *screen = new MultiScreenLayout(QStringLiteral("grid"), account, quietPlayer());
            if (!harness->show(screen))
                return {};
            screen->_openChannelPicker(1);
            harness->settle();
            // Here the category list itself hangs. One overlay means that the picker did open; its
            // spinner lies in that overlay and not in the page.
            return harness->navigation()->overlayCount() == 1 ? QStringLiteral("categoriesSpinner") : QString();
        }
        if (spinner == QLatin1String("progressDialog")) {
            if (!harness->show(new PlaceholderPage(QStringLiteral("Below"))))
                return {};
            // No load is involved in this row: the dialog shows its spinner for as long as it is
            // open, over a plain page.
            harness->navigation()->openOverlay(new ProgressDialog());
            harness->settle();
            return QStringLiteral("progressSpinner");
        }
        if (spinner == QLatin1String("submitButton")) {
            // An access key being looked up: the button's spinner alone (a playlist address is checked
            // under the progress dialog, whose backdrop dims the page).
            FixtureResponse held = MakerServer::failure(QStringLiteral("unknown key"));
            held.delayMs = kNever;
            maker->setApiReply(QStringLiteral("verify_hidden_m3u_key"), held);
            auto *page = new NewCheckM3UPage();
            if (!harness->show(page))
                return {};
            page->controller()->setM3uUrl(QStringLiteral("HELD-KEY-1"));
            page->controller()->submit();
            harness->settle();
            // The overlay count tells the two routes apart. With a dialog open the input was taken
            // for a playlist address, and the button would be measured through the backdrop.
            return page->controller()->isLoading() && harness->navigation()->overlayCount() == 0 ? QStringLiteral("submitSpinner")
                                                                                                 : QString();
        }
        if (spinner == QLatin1String("downloadPage")) {
            // The callback can stay empty, because the download it would report on does not
            // finish.
            auto *page = new DownloadPlaylistPage(stalled(), DownloadProfile{QStringLiteral("Held"), QStringLiteral("m3u_held")},
                                                  [](const QString &) {});
            return harness->show(page) ? QStringLiteral("spinner") : QString();
        }
        if (spinner == QLatin1String("playerBuffering")) {
            auto *page = new WatchMoviePage(stalled(), QStringLiteral("Held"), std::nullopt, true, false, quietPlayer());
            return harness->show(page) && QTest::qWaitFor([&] { return page->isBuffering(); }, 8000)
                ? QStringLiteral("bufferingIndicator") : QString();
        }
        // A name without a branch above ends here and fails the row through the empty result, so a
        // new entry in the table needs a branch with the same spelling.
        return {};
    }

private Q_SLOTS:
    void initTestCase()
    {
        data = std::make_unique<TempDataDir>();
        Preferences::resetInstance();
        QVERIFY(server.start());
        // Registered once for the run and on the server itself, while the maker server is replaced
        // after each row.
        server.route("GET", QStringLiteral("/held/*"), [](const FixtureRequest &) {
            FixtureResponse held = FixtureResponse::text("", "image/png");
            held.delayMs = kNever;
            return held;
        });
        maker = std::make_unique<MakerServer>(server);
        ApiService::resetForTests();
        ApiService::setBaseUrl(maker->apiUrl());
        // With an empty handler, a quit asked for through the host window does not end the test
        // run.
        HostWindow::setQuitHandler([] {});
        harness = std::make_unique<RootWindow>();
        QVERIFY2(harness->start(), qPrintable(harness->error()));
        window = harness->window();
        // A fixed size keeps the layouts, and with them the spinner boxes, comparable between rows
        // and styles.
        QVERIFY(harness->resize(QSize(1280, 720)));
        // The style asked for is the one the controls get.
        if (qEnvironmentVariableIsSet("QT_QUICK_CONTROLS_STYLE"))
            QCOMPARE(QQuickStyle::name(), qEnvironmentVariable("QT_QUICK_CONTROLS_STYLE"));
        qInfo("Controls style: %s", qPrintable(QQuickStyle::name()));
    }

    void cleanup()
    {
        // Whatever the row held goes with its page; the next row starts from a plain page.
        while (Overlay *top = harness->navigation()->topOverlay())
            harness->navigation()->closeOverlay(top);
        // The order matters: the page goes first, so its pending requests are dropped while the
        // maker server and panel behind them still exist.
        QVERIFY(harness->show(new PlaceholderPage(QStringLiteral("Between"))));
        maker = std::make_unique<MakerServer>(server); // the default replies again
        panel.reset();
    }

    void cleanupTestCase()
    {
        // The window is taken down explicitly. Left to the destructor it would outlive the
        // servers, which are declared after it and therefore destroyed earlier.
        harness.reset();
        Localization::instance()->setLanguage(QStringLiteral("en"));
        Preferences::resetInstance();
    }

    // Each spinner while its load is held: in its page's colour (white on the dark pages, the accent blue
    // over the Live TV grid, the player's red while it buffers), standing out from what lies around it.
    void spinnerColours_data()
    {
        QTest::addColumn<QString>("spinner");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("needsPlayer");
        // Fourteen spinners in two languages make 28 rows, named like "matches-ar". The first
        // field is the key that showHeld() compares, not an item name.
        const struct { const char *name; QColor colour; bool player; } rows[] = {
            {"hubFigures", white(), false},
            {"matches", white(), false},
            {"liveTvChannels", accentBlue(), false},
            {"channelLogo", white(), false},
            {"filmsGrid", white(), false},
            {"filmPoster", white(), false},
            {"filmsSearch", white(), false},
            {"seriesSearch", white(), false},
            {"multiViewSlot", white(), true},
            {"channelSelector", white(), false},
            {"progressDialog", white(), false},
            {"submitButton", white(), false},
            {"downloadPage", white(), false},
            {"playerBuffering", playerRed(), true},
        };
        for (const auto &row : rows)
            for (const char *language : {"en", "ar"})
                QTest::addRow("%s-%s", row.name, language)
                    << QString::fromLatin1(row.name) << QString::fromLatin1(language) << row.colour << row.player;
    }

    void spinnerColours()
    {
        QFETCH(QString, spinner);
        QFETCH(QString, language);
        QFETCH(QColor, colour);
        QFETCH(bool, needsPlayer);
        // Without libmpv just the two player spinners are skipped, four rows in all. The && keeps
        // the library from being loaded for the others.
        if (needsPlayer && !MpvLibrary::load())
            QSKIP("libmpv is not installed");
        // Set before the page is built, so the page is laid out in the row's language from the
        // start.
        harness->setLanguage(language);
        const QString name = showHeld(spinner);
        QVERIFY2(!name.isEmpty(), "the load could not be held with its spinner on screen");
        harness->settle();
        QQuickItem *shown = harness->windowItem(name, true);
        QVERIFY2(shown, qPrintable(name + QStringLiteral(" is not shown")));
        // Rounds outwards to whole pixels, so the box covers the spinner's edges and they are not
        // counted as its surroundings.
        const QRect box = sceneRect(shown).toAlignedRect();
        // A collapsed item could not be judged by its pixels. At 10 pixels the band is still 5
        // wide on each side.
        QVERIFY(box.width() >= 10 && box.height() >= 10);
        const QImage shot = harness->grab(QStringLiteral("spinner-%1-%2").arg(spinner, language));
        const SpinnerInk ink = inkOf(shot, box, colour);
        // Put together before the checks so that each of them reports the same measurements when
        // it fails.
        const QString seen = QStringLiteral("%1 pixels in %2 of %3x%4 box; around it %5 (%6 of %7 pixels in that colour)")
                                 .arg(ink.inColour).arg(colour.name()).arg(box.width()).arg(box.height())
                                 .arg(ink.around.name()).arg(ink.aroundInColour).arg(ink.aroundPixels);
        // Drawn in its colour...
        QVERIFY2(ink.inColour >= 3, qPrintable(seen));
        // ... which is not the colour around it.
        QVERIFY2(distance(ink.around, colour) >= 150, qPrintable(seen));
        // Fewer than one pixel in twenty around the box may have the spinner's colour, which the
        // mean alone could hide. With 4800 pixels around, 239 pass (4780 < 4800) and 240 do not. A
        // band without pixels fails too, as 0 < 0 is false.
        QVERIFY2(ink.aroundInColour * 20 < ink.aroundPixels, qPrintable(seen));
    }
};

// Creates the application object before initTestCase() runs, which the Qt Quick window needs.
QTEST_MAIN(TstSpinnerViews)
#include "tst_spinner_views.moc"
