// The frames the root window draws under Xvfb (Mesa), with animations at the pace of the wall clock: a
// screen on which nothing moves draws nothing once its entrance has ended, also while a page with
// endless animations lies covered below it (a Live TV browser whose logo request hangs included); a screen
// with an endless motion keeps drawing, also when it is shown again after another page covered it.
#include "app/ApplicationRoot.h"
#include "l10n/Localization.h"
#include "models/ProfileArguments.h"
#include "platform/HostWindow.h"
#include "platform/NavigationService.h"
#include "platform/Preferences.h"
#include "screens/home/HomePage.h"
#include "screens/livetv/LiveTvScreen.h"
#include "screens/matches/MatchesPage.h"
#include "screens/movies/Infosmovies.h"
#include "screens/movies/MoviesScreen.h"
#include "screens/plans/UpgradeScreen.h"
#include "screens/profiles/Profiles.h"
#include "screens/series/InfosSeries.h"
#include "screens/series/Series.h"
#include "screens/settings/SettingsPage.h"
#include "services/ApiService.h"
#include "support/BrowsingCatalogue.h"
#include "support/FixtureServer.h"
#include "support/MakerServer.h"
#include "support/PosterPictures.h"
#include "support/TestSupport.h"
#include "support/ViewProbe.h"
#include "support/XtreamPanel.h"
#include "ui/Fonts.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>

using namespace qorvex;
using namespace qorvex::test;

namespace {

// The longest entrance animation of a page (the profiles screen's) has ended this long after the page
// came: the animations run at the pace of the wall clock.
constexpr int kEntranceMs = 1500;

} // namespace

class TstStillFrames : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempDataDir> data;
    std::unique_ptr<RootWindow> harness;
    std::unique_ptr<FrameCounter> counter;
    QQuickWindow *window = nullptr;
    FixtureServer server;
    std::unique_ptr<MakerServer> maker;
    std::unique_ptr<XtreamPanel> panel;
    // The reply of a logo held on its way, while a state needs one; released after the test function.
    std::shared_ptr<std::atomic_bool> heldLogo;

    NavigationService *nav() const { return harness->navigation(); }

    template<typename T>
    T *top() const
    {
        T *page = nullptr;
        const bool came = QTest::qWaitFor([&] { return (page = qobject_cast<T *>(nav()->currentPage())) != nullptr && harness->view(); }, 8000);
        return came ? page : nullptr;
    }

    HomePage *panelHub()
    {
        ProfileArguments args;
        args.serverUrl = panel->serverUrl();
        args.username = panel->username();
        args.password = panel->password();
        args.profileId = QStringLiteral("xtream_still");
        auto *hub = new HomePage(args);
        if (!harness->show(hub) || !QTest::qWaitFor([&] { return !hub->countsLoading(); }, 8000))
            return nullptr;
        return hub;
    }

    // Brings the window to the named state, from an empty history; false when it does not come.
    bool open(const QString &state)
    {
        if (state == QLatin1String("profiles screen"))
            return harness->show(new Profiles) && top<Profiles>();
        if (state == QLatin1String("Movies browser, demo profile")) {
            ProfileArguments demo;
            demo.profileId = QStringLiteral("demo_profile");
            demo.isDemo = true;
            demo.isM3U = true;
            auto *hub = new HomePage(demo);
            if (!harness->show(hub))
                return false;
            hub->_navigateToMovies();
            MoviesScreen *movies = top<MoviesScreen>();
            return movies && QTest::qWaitFor([&] { return !movies->items().isEmpty() && !movies->isLoading(); }, 8000);
        }
        HomePage *hub = panelHub();
        if (!hub)
            return false;
        if (state == QLatin1String("hub"))
            return true;
        if (state.startsWith(QLatin1String("Movies browser")) || state == QLatin1String("film details page")) {
            hub->_navigateToMovies();
            MoviesScreen *movies = top<MoviesScreen>();
            if (!movies || !QTest::qWaitFor([&] { return !movies->items().isEmpty() && !movies->isLoading() && postersSettled(harness->view()); }, 8000))
                return false;
            if (state == QLatin1String("Movies browser"))
                return true;
            movies->cardClicked(0);
            return top<Infosmovies>();
        }
        if (state == QLatin1String("hub shown again after the settings page")) {
            QQuickItem *hubView = harness->view();
            hub->_openSettings();
            // Covered once the page change has ended: the page stack hides the hub.
            if (!top<SettingsPage>() || !QTest::qWaitFor([&] { return !hubView->isVisible(); }, 5000))
                return false;
            QTest::qWait(500);
            nav()->pop();
            return top<HomePage>() == hub && hubView->isVisible();
        }
        if (state.startsWith(QLatin1String("Series browser")) || state == QLatin1String("series details page")) {
            hub->_navigateToSeries();
            Series *series = top<Series>();
            if (!series || !QTest::qWaitFor([&] { return !series->items().isEmpty() && !series->isLoading() && postersSettled(harness->view()); }, 8000))
                return false;
            if (state == QLatin1String("Series browser"))
                return true;
            series->cardClicked(0);
            return top<InfosSeries>();
        }
        if (state == QLatin1String("a page over the Live TV browser, a logo on its way")) {
            // A category whose one channel's logo request hangs: its card shows the turning ring.
            heldLogo = std::make_shared<std::atomic_bool>(false);
            FixtureResponse logo = FixtureResponse::text(posterPng(1), "image/png");
            logo.heldUntil = heldLogo;
            server.route("GET", QStringLiteral("/held/logo.png"), logo);
            panel->setList(QStringLiteral("get_live_streams"), QStringLiteral("1"),
                           QJsonArray{QJsonObject{{"num", 1}, {"name", "Held Logo Channel"}, {"stream_type", "live"},
                                                  {"stream_id", 190}, {"category_id", "1"},
                                                  {"stream_icon", server.url(QStringLiteral("/held/logo.png")).toString()}}});
            hub->_navigateToLiveTV();
            LiveTvScreen *live = top<LiveTvScreen>();
            if (!live || !QTest::qWaitFor([&] { return live->shownChannels() == 1 && !live->isLoadingChannels(); }, 8000))
                return false;
            QQuickItem *liveView = harness->view();
            // The ring of the card, made while the logo loads.
            const auto ring = [&]() -> QQuickItem * {
                QQuickItem *indicator = findItem(liveView, QStringLiteral("logoLoadingIndicator"));
                return indicator ? qvariant_cast<QQuickItem *>(indicator->property("item")) : nullptr;
            };
            if (!QTest::qWaitFor([&] { return ring() && ring()->isVisible(); }, 8000))
                return false;
            // The page above covers it once its change has ended; the logo is still on its way.
            nav()->push(new PlaceholderPage(QStringLiteral("Above")), {Transition::Fade});
            return top<PlaceholderPage>() && QTest::qWaitFor([&] { return !liveView->isVisible(); }, 5000) && ring();
        }
        if (state == QLatin1String("Live TV browser")) {
            hub->_navigateToLiveTV();
            LiveTvScreen *live = top<LiveTvScreen>();
            return live && QTest::qWaitFor([&] { return live->shownChannels() > 0 && !live->isLoadingChannels(); }, 8000);
        }
        if (state == QLatin1String("settings page") || state == QLatin1String("plans page")) {
            hub->_openSettings();
            if (!top<SettingsPage>())
                return false;
            if (state == QLatin1String("settings page"))
                return true;
            nav()->push(new UpgradeScreen, {Transition::Fade});
            return top<UpgradeScreen>();
        }
        if (state == QLatin1String("matches page")) {
            hub->_navigateToMatches();
            MatchesPage *matches = top<MatchesPage>();
            return matches && QTest::qWaitFor([&] { return !matches->loading(); }, 8000);
        }
        qWarning("no such state: %s", qPrintable(state));
        return false;
    }

    // Lets the page's entrance end: kEntranceMs, then until the window drew nothing for 500 ms (at most
    // 5 s more, for a screen that never stops).
    void settle()
    {
        QTest::qWait(kEntranceMs);
        QElapsedTimer quiet;
        quiet.start();
        int last = counter->frames();
        // A screen that never stops is not quiet: the count below tells.
        (void)QTest::qWaitFor([&] {
            if (counter->frames() != last) {
                last = counter->frames();
                quiet.restart();
            }
            return quiet.elapsed() >= 500;
        }, 5000);
    }

    int framesOver(int ms)
    {
        const int before = counter->frames();
        QTest::qWait(ms);
        return counter->frames() - before;
    }

private Q_SLOTS:
    void initTestCase()
    {
        loadBundledFonts();
        data = std::make_unique<TempDataDir>();
        Preferences::resetInstance();
        QVERIFY(server.start());
        maker = std::make_unique<MakerServer>(server);
        ApiService::resetForTests();
        ApiService::setBaseUrl(maker->apiUrl());
        panel = std::make_unique<XtreamPanel>(server);
        serveBrowsingCatalogue(*panel, *maker, server);
        HostWindow::setQuitHandler([] {});
        harness = std::make_unique<RootWindow>();
        QVERIFY2(harness->start(), qPrintable(harness->error()));
        window = harness->window();
        QVERIFY(harness->resize(QSize(1280, 720)));
        counter = std::make_unique<FrameCounter>(window);
        // The frames are those of animations at their real pace.
        harness->setInstantAnimations(false);
        QTest::mouseMove(window, QPoint(window->width() - 2, window->height() - 2));
    }

    // A held logo is let go, and the catalogue's channel list is the usual one again.
    void cleanup()
    {
        if (!heldLogo)
            return;
        heldLogo->store(true);
        heldLogo.reset();
        serveBrowsingCatalogue(*panel, *maker, server);
    }

    void cleanupTestCase()
    {
        counter.reset();
        harness.reset();
        Localization::instance()->setLanguage(QStringLiteral("en"));
        Preferences::resetInstance();
    }

    // Still screens: at most two frames in two seconds once the entrance has ended. The browsers and the
    // details pages lie over a hub whose tiles animate without end; Live TV and Series tick a timer every
    // second.
    void stillScreensDrawNothing_data()
    {
        QTest::addColumn<QString>("state");
        for (const char *state : {"Movies browser", "film details page", "Series browser", "series details page",
                                  "Live TV browser", "a page over the Live TV browser, a logo on its way", "settings page",
                                  "plans page", "matches page"})
            QTest::newRow(state) << QString::fromLatin1(state);
    }

    void stillScreensDrawNothing()
    {
        QFETCH(QString, state);
        QVERIFY2(open(state), "the screen did not come");
        settle();
        const int frames = framesOver(2000);
        QVERIFY2(frames <= 2, qPrintable(QStringLiteral("%1 frames in 2 s").arg(frames)));
    }

    // Screens with an endless motion draw on: the hub (its tiles, logo and live dot), the hub again after
    // another page covered it, the demo badge over the demo profile's films, the profiles screen's
    // logo.
    void endlessMotionsDraw_data()
    {
        QTest::addColumn<QString>("state");
        for (const char *state : {"hub", "hub shown again after the settings page", "Movies browser, demo profile", "profiles screen"})
            QTest::newRow(state) << QString::fromLatin1(state);
    }

    void endlessMotionsDraw()
    {
        QFETCH(QString, state);
        QVERIFY2(open(state), "the screen did not come");
        settle();
        const int frames = framesOver(2000);
        QVERIFY2(frames >= 10, qPrintable(QStringLiteral("%1 frames in 2 s").arg(frames)));
    }
};

QTEST_MAIN(TstStillFrames)
#include "tst_still_frames.moc"
