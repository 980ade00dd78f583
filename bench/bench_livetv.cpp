// Live TV screen figures, run by hand under an X server with OpenGL (Xvfb + Mesa will do):
//   build/default/bench/qorvex_bench_livetv [CHANNELS] [WIDTHxHEIGHT]
// The screen in the application's root window, for an Xtream-codes account (a loopback panel) and for a
// playlist file (after the screen's one parse), each with a category of CHANNELS (50,000) channels:
//   open    the category chosen from the list, until its grid shows (the panel's reply fetched and read;
//           the playlist's channels taken from the parse), plus half a second;
//   scroll  the grid scrolled through 60 rows at its fastest flick speed (maximumFlickVelocity);
//   baseline the same scroll over the empty category's grid: what a frame of the window costs on this
//           machine when nothing is made;
//   keys    into the grid, 40 steps Down, 4 Right and 4 Left (across the row of five and back: a fifth
//           Left would hand the focus to the category list), 40 Up, one key every 60 ms (each starts the
//           300 ms scroll of the selection into view and the 250 ms growth of the focused card).
// For each phase: the frames drawn, the longest time between two frames and the 99th percentile, and the
// longest time the UI thread's event loop did not turn (a 1 ms timer measures the gaps), the longest
// time a frame held the UI thread (animations, polish, and the wait for the scene graph's sync), and the
// processor time the UI thread spent for each frame (the program's own work: events, bindings,
// delegates). One frame is 16 ms. Under Xvfb the drawing is Mesa's software rasteriser, whose threads
// share the processors with everything else on the machine.
// Memory, in a pass after all timings: the process's resident size with the screen shown on a category of
// no channels (Xtream) or of one channel (playlist), and with the big category shown, each against the
// level before the screen was pushed (freed memory handed back to the system before each reading).
#include "BenchViewWarnings.h"
#include "BenchWait.h"
#include "BenchWindow.h"
#include "app/ApplicationRoot.h"
#include "platform/ConsoleLog.h"
#include "platform/HostWindow.h"
#include "platform/NavigationService.h"
#include "platform/Preferences.h"
#include "screens/livetv/LiveTvScreen.h"
#include "services/ApiService.h"
#include "support/FixtureServer.h"
#include "support/TestSupport.h"
#include "support/ViewProbe.h"
#include "support/XtreamPanel.h"
#include "ui/Fonts.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <clocale>
#include <ctime>
#include <cstdio>
#include <malloc.h>
#include <mutex>
#include <vector>

using namespace qorvex;
using bench::spin;
using bench::waitUntil;

namespace {

qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

long rssKb()
{
    malloc_trim(0);
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// Frame times of a window and the UI thread's event-loop gaps, over one phase.
class FrameProbe
{
public:
    explicit FrameProbe(QQuickWindow *window)
    {
        clock.start();
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [this] {
            std::lock_guard lock(mutex);
            swaps.push_back(clock.nsecsElapsed());
        }, Qt::DirectConnection);
        // The UI thread's share of a frame: from the animations' advance through polish to the end of the
        // scene graph's sync (the UI thread waits for the sync); the render thread's drawing.
        QObject::connect(window, &QQuickWindow::afterAnimating, window, [this] {
            std::lock_guard lock(mutex);
            animated = clock.nsecsElapsed();
            // The processor time the UI thread spent since the previous frame began: events, bindings,
            // animations, polish (what the program itself does for a frame).
            const qint64 cpu = threadCpuNs();
            if (lastUiCpu > 0)
                uiCpu.push_back(cpu - lastUiCpu);
            lastUiCpu = cpu;
        }, Qt::DirectConnection);
        QObject::connect(window, &QQuickWindow::afterSynchronizing, window, [this] {
            std::lock_guard lock(mutex);
            if (animated > 0)
                longestUiPart = std::max(longestUiPart, clock.nsecsElapsed() - animated);
            animated = 0;
        }, Qt::DirectConnection);
        QObject::connect(window, &QQuickWindow::beforeRendering, window, [this] {
            std::lock_guard lock(mutex);
            renderStart = clock.nsecsElapsed();
        }, Qt::DirectConnection);
        QObject::connect(window, &QQuickWindow::afterRendering, window, [this] {
            std::lock_guard lock(mutex);
            longestRender = std::max(longestRender, clock.nsecsElapsed() - renderStart);
        }, Qt::DirectConnection);
        ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker, &QTimer::timeout, [this] {
            const qint64 now = clock.nsecsElapsed();
            longestGap = std::max(longestGap, now - lastTick);
            lastTick = now;
        });
    }

    void begin()
    {
        {
            std::lock_guard lock(mutex);
            swaps.clear();
            longestUiPart = longestRender = animated = 0;
            uiCpu.clear();
            lastUiCpu = threadCpuNs(); // begin() runs on the UI thread
        }
        longestGap = 0;
        lastTick = clock.nsecsElapsed();
        ticker.start(1);
    }

    void end(const char *source, const char *phase)
    {
        ticker.stop();
        longestGap = std::max(longestGap, clock.nsecsElapsed() - lastTick);
        std::vector<qint64> frames;
        {
            std::lock_guard lock(mutex);
            for (size_t i = 1; i < swaps.size(); ++i)
                frames.push_back(swaps[i] - swaps[i - 1]);
        }
        std::sort(frames.begin(), frames.end());
        const double longest = frames.empty() ? 0 : frames.back() / 1e6;
        const double p99 = frames.empty() ? 0 : frames[std::min(frames.size() - 1, frames.size() * 99 / 100)] / 1e6;
        const double median = frames.empty() ? 0 : frames[frames.size() / 2] / 1e6;
        qint64 uiPart = 0, render = 0;
        std::vector<qint64> cpu;
        {
            std::lock_guard lock(mutex);
            uiPart = longestUiPart;
            render = longestRender;
            cpu = uiCpu;
        }
        std::sort(cpu.begin(), cpu.end());
        std::printf("%-9s %-7s frames %4zu  longest frame %6.1f ms  p99 %5.1f  median %5.1f  | UI thread: longest gap %6.1f ms, "
                    "longest share of a frame %5.1f ms, processor time a frame: longest %5.1f ms, p99 %5.1f, median %4.1f%s\n",
                    source, phase, frames.size() + (frames.empty() ? 0 : 1), longest, p99, median, longestGap / 1e6,
                    uiPart / 1e6, cpu.empty() ? 0.0 : cpu.back() / 1e6,
                    cpu.empty() ? 0.0 : cpu[std::min(cpu.size() - 1, cpu.size() * 99 / 100)] / 1e6,
                    cpu.empty() ? 0.0 : cpu[cpu.size() / 2] / 1e6, longest > 16.0 ? "  (over 16 ms)" : "");
        Q_UNUSED(render);
        std::fflush(stdout);
    }

private:
    QElapsedTimer clock;
    std::mutex mutex;
    std::vector<qint64> swaps;
    qint64 animated = 0;
    qint64 lastUiCpu = 0;
    std::vector<qint64> uiCpu;
    qint64 longestUiPart = 0;
    qint64 renderStart = 0;
    qint64 longestRender = 0;
    QTimer ticker;
    qint64 lastTick = 0;
    qint64 longestGap = 0;
};

QJsonObject panelChannel(int i, int category)
{
    return QJsonObject{{QStringLiteral("num"), i + 1},
                       {QStringLiteral("name"), QStringLiteral("Channel %1 FHD | Sports Events and News").arg(i)},
                       {QStringLiteral("stream_type"), QStringLiteral("live")},
                       {QStringLiteral("stream_id"), 100000 + i},
                       {QStringLiteral("stream_icon"), QString()},
                       {QStringLiteral("epg_channel_id"), QStringLiteral("channel%1.example.epg.identifier").arg(i)},
                       {QStringLiteral("added"), QStringLiteral("1660568200")},
                       {QStringLiteral("is_adult"), 0},
                       {QStringLiteral("category_id"), QString::number(category)},
                       {QStringLiteral("custom_sid"), QJsonValue::Null},
                       {QStringLiteral("tv_archive"), 1},
                       {QStringLiteral("direct_source"), QString()},
                       {QStringLiteral("tv_archive_duration"), QStringLiteral("3")}};
}

QString writePlaylist(const QString &path, int channels, bool withBig)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QByteArray out = "#EXTM3U\n";
    out += "#EXTINF:-1 tvg-id=\"one\" group-title=\"Alone\",The Only Channel\nhttp://127.0.0.1:9/live/u/p/1.ts\n";
    for (int i = 0; withBig && i < channels; ++i) {
        out += "#EXTINF:-1 tvg-id=\"ch" + QByteArray::number(i) + "\" group-title=\"Big Sports\",Channel "
            + QByteArray::number(i) + " FHD | Sports Events and News\n";
        out += "http://127.0.0.1:9/live/user/pass/" + QByteArray::number(100000 + i) + ".ts\n";
        if (out.size() > (4 << 20)) {
            file.write(out);
            out.clear();
        }
    }
    file.write(out);
    return path;
}

struct Harness
{
    ApplicationRoot *root;
    QQuickWindow *window;
    FrameProbe probe;

    explicit Harness(ApplicationRoot *r) : root(r), window(r->window()), probe(r->window()) {}

    QQuickItem *find(const QString &name) const { return test::findItem(window->contentItem(), name, true); }

    LiveTvScreen *push(const OpenedProfile &profile)
    {
        auto *screen = new LiveTvScreen(profile);
        root->navigation()->push(screen, {Transition::None});
        waitUntil([&] { return test::pageView(window->contentItem(), screen) != nullptr; }, 10000);
        return screen;
    }

    void pop(LiveTvScreen *screen)
    {
        QPointer<LiveTvScreen> guard(screen);
        root->navigation()->pop();
        waitUntil([&] { return guard.isNull(); }, 5000);
        spin(300);
    }

    static int channelCount(LiveTvScreen *screen)
    {
        return qobject_cast<QAbstractItemModel *>(screen->channelsModel())->rowCount();
    }

    static bool waitForCategories(LiveTvScreen *screen, int count)
    {
        auto *model = qobject_cast<QAbstractItemModel *>(screen->categoriesModel());
        return waitUntil([&] { return model->rowCount() == count && !screen->isLoadingChannels(); }, 60000);
    }

    // The grid scrolled at speed by an animation of the scene's own clock.
    void scroll(const char *source, int rows, const char *phase = "scroll")
    {
        QQuickItem *grid = find(QStringLiteral("channelGrid"));
        if (!grid)
            grid = test::findItem(window->contentItem(), QStringLiteral("channelGrid"));
        const qreal pitch = grid->property("cellHeight").toReal();
        QQmlComponent component(static_cast<QQmlEngine *>(root->engine()));
        component.setData("import QtQuick\nNumberAnimation { property: \"contentY\" }", QUrl());
        QObject *animation = component.create();
        // At the grid's fastest flick (its maximumFlickVelocity, pixels a second).
        const qreal speed = grid->property("maximumFlickVelocity").toReal();
        animation->setProperty("duration", int(rows * pitch / speed * 1000));
        animation->setProperty("target", QVariant::fromValue<QObject *>(grid));
        animation->setProperty("from", grid->property("contentY"));
        animation->setProperty("to", grid->property("contentY").toReal() + rows * pitch);
        probe.begin();
        QMetaObject::invokeMethod(animation, "start");
        waitUntil([&] { return !animation->property("running").toBool(); }, 20000);
        spin(100);
        probe.end(source, phase);
        delete animation;
        // Back to the start for the keys.
        grid->setProperty("contentY", -grid->property("topMargin").toReal());
        spin(200);
    }

    void keys(const char *source)
    {
        QTest::keyClick(window, Qt::Key_Right); // into the grid
        spin(400);
        probe.begin();
        const auto press = [&](Qt::Key key, int times) {
            for (int i = 0; i < times; ++i) {
                QTest::keyClick(window, key);
                spin(60);
            }
        };
        press(Qt::Key_Down, 40);
        press(Qt::Key_Right, 4);
        press(Qt::Key_Left, 4);
        press(Qt::Key_Up, 40);
        spin(400);
        probe.end(source, "keys");
        auto *screen = qobject_cast<LiveTvScreen *>(root->navigation()->currentPage());
        if (!screen || screen->selectedChannelIndex() != 0 || screen->isCategoriesFocused())
            std::fprintf(stderr, "%s keys: the selection did not come back to the grid's first card\n", source);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    bench::stopOnViewWarnings();
    std::setlocale(LC_NUMERIC, "C");
    ConsoleLog::setEchoToStderr(false);
    const int channels = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50000;
    QSize size(1920, 1080);
    if (argc > 2)
        std::sscanf(argv[2], "%dx%d", &size.rwidth(), &size.rheight());

    test::TempDataDir data;
    Preferences::resetInstance();
    HostWindow::setQuitHandler([] {});
    ApiService::resetForTests();

    // The panel: an empty category and the big one; its reply is made once.
    test::FixtureServer server;
    server.start();
    test::XtreamPanel panel(server);
    panel.setList(QStringLiteral("get_live_categories"), QString(),
                  QJsonArray{QJsonObject{{QStringLiteral("category_id"), QStringLiteral("1")}, {QStringLiteral("category_name"), QStringLiteral("Empty")}},
                             QJsonObject{{QStringLiteral("category_id"), QStringLiteral("2")}, {QStringLiteral("category_name"), QStringLiteral("Big Sports")}}});
    panel.setList(QStringLiteral("get_live_streams"), QStringLiteral("1"), QJsonArray{});
    {
        QJsonArray rows;
        for (int i = 0; i < channels; ++i)
            rows.append(panelChannel(i, 2));
        panel.setReply(QStringLiteral("get_live_streams"), QStringLiteral("2"),
                       test::FixtureResponse::json(QJsonDocument(rows).toJson(QJsonDocument::Compact)));
    }
    const QString alone = writePlaylist(data.path() + QStringLiteral("/alone.m3u"), 0, false);
    const QString big = writePlaylist(data.path() + QStringLiteral("/big.m3u"), channels, true);

    ApplicationRoot root;
    if (!bench::startRootWindow(root, size, 500))
        return 2;
    Harness h(&root);
    QFile load(QStringLiteral("/proc/loadavg"));
    const QByteArray loadAverage = load.open(QIODevice::ReadOnly) ? load.readAll().trimmed() : QByteArray("?");
    std::printf("window %dx%d, %d channels in the big category, load average %s\n", size.width(), size.height(), channels,
                loadAverage.constData());

    const OpenedProfile xtream = OpenedProfile::xtream(panel.serverUrl(), panel.username(), panel.password(),
                                                       QStringLiteral("xtream_1_0badf00d"));
    // Warm-up: the view's components compiled, the fonts and caches of a first showing.
    {
        LiveTvScreen *warm = h.push(OpenedProfile::xtream(panel.serverUrl(), panel.username(), panel.password(), QStringLiteral("warm")));
        Harness::waitForCategories(warm, 2);
        spin(300);
        h.pop(warm);
        // One card made (the one-channel playlist): the first card of a process also pays once for its
        // component's first creation (about 7 ms here), which the phases below leave out.
        LiveTvScreen *card = h.push(OpenedProfile::playlistFile(alone, QStringLiteral("warm_alone")));
        Harness::waitForCategories(card, 1);
        spin(300);
        h.pop(card);
    }

    struct Run
    {
        const char *name;
        OpenedProfile empty;
        OpenedProfile full;
        int emptyCategories;
        int fullCategories;
    };
    const Run runs[] = {
        {"xtream", xtream, xtream, 2, 2},
        {"playlist", OpenedProfile::playlistFile(alone, QStringLiteral("local_alone")),
         OpenedProfile::playlistFile(big, QStringLiteral("local_big")), 1, 2},
    };
    // Opens the big category from the list (a click on its row) and waits until its grid shows.
    const auto openBig = [&](LiveTvScreen *screen, double *ms) {
        auto *categories = qobject_cast<QAbstractItemModel *>(screen->categoriesModel());
        int bigRow = -1;
        for (int r = 0; r < categories->rowCount(); ++r)
            if (categories->index(r, 0).data(Qt::UserRole + 1).toString() == QLatin1String("Big Sports"))
                bigRow = r;
        QElapsedTimer opening;
        opening.start();
        screen->categoryTapped(bigRow);
        const bool opened = waitUntil([&] { return Harness::channelCount(screen) == channels && !screen->isLoadingChannels(); }, 120000);
        if (ms)
            *ms = opening.nsecsElapsed() / 1e6;
        return opened;
    };
    // The timings first, for both sources: the memory readings hand freed memory back to the system,
    // which the application never does, and the pass after such a reading would fault it in again.
    for (const Run &run : runs) {
        // The screen on its empty (or one-channel) first category. The window's own cost of a frame: the
        // same scroll animation over a grid with no cards (the whole scene is drawn again each frame,
        // nothing is made).
        LiveTvScreen *screen = h.push(run.empty);
        Harness::waitForCategories(screen, run.emptyCategories);
        spin(500);
        h.scroll(run.name, 60, "baseline");
        h.pop(screen);

        // The screen on the big category.
        screen = h.push(run.full);
        Harness::waitForCategories(screen, run.fullCategories);
        spin(500);
        h.probe.begin();
        double openMs = 0;
        const bool opened = openBig(screen, &openMs);
        spin(500);
        h.probe.end(run.name, "open");
        if (!opened) {
            std::fprintf(stderr, "%s: the big category did not open\n", run.name);
            return 1;
        }
        std::printf("%-9s open    %.0f ms from the click to the %d channels in the grid\n", run.name, openMs, channels);
        h.scroll(run.name, 60);
        h.keys(run.name);
        h.pop(screen);
        std::fflush(stdout);
    }
    for (const Run &run : runs) {
        const long before = rssKb();
        LiveTvScreen *screen = h.push(run.empty);
        Harness::waitForCategories(screen, run.emptyCategories);
        spin(500);
        const long withEmpty = rssKb();
        h.pop(screen);
        const long beforeFull = rssKb();
        screen = h.push(run.full);
        Harness::waitForCategories(screen, run.fullCategories);
        spin(500);
        if (!openBig(screen, nullptr)) {
            std::fprintf(stderr, "%s: the big category did not open\n", run.name);
            return 1;
        }
        spin(500);
        const long withFull = rssKb();
        std::printf("%-9s memory  screen with the empty category %+.1f MiB, with the big category %+.1f MiB\n", run.name,
                    (withEmpty - before) / 1024.0, (withFull - beforeFull) / 1024.0);
        h.pop(screen);
        std::fflush(stdout);
    }
    return 0;
}
