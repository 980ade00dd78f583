// The frames the window draws and the processor time it costs while nothing on a screen moves, run by
// hand under an X server with OpenGL (Xvfb + Mesa will do):
//   build/default/bench/qorvex_bench_still_frames [SECONDS] [WIDTHxHEIGHT]
// The application's root window of WIDTHxHEIGHT (1920x1080) with its real pages against a loopback
// Xtream-codes panel (with posters) and the maker's server: the hub, then each screen in turn pushed
// over it as the user opens it. Once a screen has loaded and its entrance animations have ended (the
// window drew nothing for 600 ms, or 4 s passed), the frames the window swaps and the processor time of
// the whole process (every thread: the scene graph's and Mesa's too) are counted for SECONDS (5). The
// pointer stays outside the window. Screens with an endless motion (the hub's tiles and logo, the demo
// badge of the demo profile's films browser) draw on; every other row should draw no frame.
#include "BenchViewWarnings.h"
#include "BenchWait.h"
#include "BenchProcess.h"
#include "BenchWindow.h"
#include "app/ApplicationRoot.h"
#include "models/ProfileArguments.h"
#include "platform/ConsoleLog.h"
#include "platform/HostWindow.h"
#include "platform/NavigationService.h"
#include "platform/Preferences.h"
#include "screens/home/HomePage.h"
#include "screens/livetv/LiveTvScreen.h"
#include "screens/matches/MatchesPage.h"
#include "screens/movies/Infosmovies.h"
#include "screens/movies/MoviesScreen.h"
#include "screens/plans/UpgradeScreen.h"
#include "screens/series/InfosSeries.h"
#include "screens/series/Series.h"
#include "screens/settings/SettingsPage.h"
#include "services/ApiService.h"
#include "support/FixtureServer.h"
#include "support/MakerServer.h"
#include "support/BrowsingCatalogue.h"
#include "support/TestSupport.h"
#include "support/ViewProbe.h"
#include "support/XtreamPanel.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace qorvex;
using bench::cpuSeconds;
using bench::spin;
using bench::waitUntil;

namespace {

struct Row
{
    const char *state;
    bool endless; // the screen shows a motion that never ends
    bool reached;
    int frames;
    double seconds;
    double cpu; // processor seconds of the process per wall second
};

// Waits until the window drew nothing for quietMs, at most boundMs.
void settle(const test::FrameCounter &counter, int quietMs, int boundMs)
{
    QElapsedTimer total, quiet;
    total.start();
    quiet.start();
    int last = counter.frames();
    waitUntil([&] {
        if (counter.frames() != last) {
            last = counter.frames();
            quiet.restart();
        }
        return quiet.elapsed() >= quietMs || total.elapsed() >= boundMs;
    }, boundMs + 100);
}

Row measure(const char *state, bool endless, bool reached, const test::FrameCounter &counter, int seconds)
{
    if (!reached) {
        std::fprintf(stderr, "%s: the screen did not load\n", state);
        return {state, endless, false, 0, 0, 0};
    }
    settle(counter, 600, 4000);
    const int frames0 = counter.frames();
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    // Asleep in the event loop for the whole span, without the waits' tick (its wake-ups are not the
    // screen's cost).
    QEventLoop span;
    QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, &span, &QEventLoop::quit);
    span.exec();
    const double elapsed = wall.nsecsElapsed() / 1e9;
    return {state, endless, true, counter.frames() - frames0, elapsed, (cpuSeconds() - cpu0) / elapsed};
}

template<typename T>
T *topPage(ApplicationRoot &root, int boundMs)
{
    T *page = nullptr;
    waitUntil([&] { return (page = qobject_cast<T *>(root.navigation()->currentPage())) != nullptr; }, boundMs);
    return page;
}

QQuickItem *viewOf(ApplicationRoot &root, Page *page)
{
    return page ? test::pageView(root.window()->contentItem(), page) : nullptr;
}

void popBackTo(ApplicationRoot &root, Page *page)
{
    while (root.navigation()->currentPage() != page && root.navigation()->pop()) {
    }
    spin(800);
}

} // namespace

int main(int argc, char **argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    bench::stopOnViewWarnings();
    if (qEnvironmentVariableIsEmpty("QORVEX_DEMO_MEDIA_DIR"))
        qputenv("QORVEX_DEMO_MEDIA_DIR", QORVEX_BENCH_DEMO_MEDIA_DIR);
    std::setlocale(LC_NUMERIC, "C");
    ConsoleLog::setEchoToStderr(false);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QSize size(1920, 1080);
    if (argc > 2)
        std::sscanf(argv[2], "%dx%d", &size.rwidth(), &size.rheight());
    qputenv("QORVEX_WINDOWED", "1");
    test::TempDataDir data;
    Preferences::resetInstance();
    HostWindow::setQuitHandler([] {});

    test::FixtureServer server;
    if (!server.start()) {
        std::fprintf(stderr, "the loopback server could not start\n");
        return 2;
    }
    test::MakerServer maker(server);
    ApiService::resetForTests();
    ApiService::setBaseUrl(maker.apiUrl());
    test::XtreamPanel panel(server);
    test::serveBrowsingCatalogue(panel, maker, server);

    ApplicationRoot root;
    if (!bench::startRootWindow(root, size, 300))
        return 2;
    QQuickWindow *window = root.window();
    QCursor::setPos(window->mapToGlobal(QPoint(size.width() + 50, size.height() + 50)));
    test::FrameCounter counter(window);
    NavigationService *nav = root.navigation();
    std::vector<Row> rows;

    ProfileArguments args;
    args.serverUrl = panel.serverUrl();
    args.username = panel.username();
    args.password = panel.password();
    args.profileId = QStringLiteral("xtream_bench");
    QPointer<HomePage> hub = new HomePage(args);
    nav->clearAndPush(hub, {Transition::None});
    rows.push_back(measure("hub (tiles, logo, live dot)", true,
                           waitUntil([&] { return hub && !hub->countsLoading() && viewOf(root, hub); }, 10000), counter, seconds));

    hub->_navigateToLiveTV();
    LiveTvScreen *live = topPage<LiveTvScreen>(root, 5000);
    rows.push_back(measure("Live TV browser", false,
                           live && waitUntil([&] { return viewOf(root, live) && live->shownChannels() > 0 && !live->isLoadingChannels(); }, 10000),
                           counter, seconds));
    popBackTo(root, hub);

    hub->_navigateToMovies();
    MoviesScreen *movies = topPage<MoviesScreen>(root, 5000);
    rows.push_back(measure("Movies browser", false,
                           movies && waitUntil([&] { return !movies->items().isEmpty() && !movies->isLoading() && test::postersSettled(viewOf(root, movies)); }, 10000),
                           counter, seconds));
    if (movies)
        movies->cardClicked(0);
    Infosmovies *film = topPage<Infosmovies>(root, 5000);
    rows.push_back(measure("film details page", false, film && waitUntil([&] { return viewOf(root, film) != nullptr; }, 5000), counter, seconds));
    popBackTo(root, hub);

    hub->_navigateToSeries();
    Series *series = topPage<Series>(root, 5000);
    rows.push_back(measure("Series browser", false,
                           series && waitUntil([&] { return !series->items().isEmpty() && !series->isLoading() && test::postersSettled(viewOf(root, series)); }, 10000),
                           counter, seconds));
    if (series)
        series->cardClicked(0);
    InfosSeries *show = topPage<InfosSeries>(root, 5000);
    rows.push_back(measure("series details page", false, show && waitUntil([&] { return viewOf(root, show) != nullptr; }, 5000), counter, seconds));
    popBackTo(root, hub);

    hub->_openSettings();
    SettingsPage *settings = topPage<SettingsPage>(root, 5000);
    rows.push_back(measure("settings page", false, settings && waitUntil([&] { return viewOf(root, settings) != nullptr; }, 5000), counter, seconds));
    nav->push(new UpgradeScreen, {Transition::Fade});
    UpgradeScreen *plans = topPage<UpgradeScreen>(root, 5000);
    rows.push_back(measure("plans page", false, plans && waitUntil([&] { return viewOf(root, plans) != nullptr; }, 5000), counter, seconds));
    popBackTo(root, hub);

    hub->_navigateToMatches();
    MatchesPage *matches = topPage<MatchesPage>(root, 5000);
    rows.push_back(measure("matches page", false,
                           matches && waitUntil([&] { return viewOf(root, matches) && !matches->loading(); }, 10000), counter, seconds));
    popBackTo(root, hub);

    ProfileArguments demo;
    demo.profileId = QStringLiteral("demo_profile");
    demo.isDemo = true;
    demo.isM3U = true;
    QPointer<HomePage> demoHub = new HomePage(demo);
    nav->clearAndPush(demoHub, {Transition::None});
    waitUntil([&] { return demoHub && !demoHub->countsLoading(); }, 5000);
    spin(1000);
    demoHub->_navigateToMovies();
    MoviesScreen *demoMovies = topPage<MoviesScreen>(root, 5000);
    rows.push_back(measure("Movies browser, demo (badge)", true,
                           demoMovies && waitUntil([&] { return !demoMovies->items().isEmpty() && !demoMovies->isLoading(); }, 10000),
                           counter, seconds));

    std::printf("window %dx%d, %d s a screen, render loop %s\n", size.width(), size.height(), seconds,
                qEnvironmentVariableIsSet("QSG_RENDER_LOOP") ? qgetenv("QSG_RENDER_LOOP").constData() : "default");
    std::printf("| screen | endless motion | frames in %d s | frames a second | CPU of the process |\n", seconds);
    std::printf("|---|---|---|---|---|\n");
    bool allReached = true;
    for (const Row &row : rows) {
        allReached = allReached && row.reached;
        if (!row.reached) {
            std::printf("| %s | %s | - | - | - |\n", row.state, row.endless ? "yes" : "no");
            continue;
        }
        std::printf("| %s | %s | %d | %.1f | %.0f %% |\n", row.state, row.endless ? "yes" : "no", row.frames,
                    row.frames / row.seconds, row.cpu * 100);
    }
    return allReached ? 0 : 1;
}
