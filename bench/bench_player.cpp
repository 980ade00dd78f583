// Player figures, run by hand under an X server with OpenGL (Xvfb + Mesa will do):
//   build/default/bench/qorvex_bench_player CLIP-ADDRESS [CYCLES] [ROUNDS]
// 1. the player page's start (player, video output, openMedia) to its first drawn frame, against a bare
//    libmpv client with the same options making its core and render context and drawing into an offscreen
//    framebuffer, in ROUNDS (31) alternating rounds of one run (run it on a quiet machine); both sides are
//    timed when libmpv's render call for the first frame returns, and the page also when the window has
//    swapped that frame onto the screen;
// 2. CYCLES (200) open/close cycles of the page (headless players) with the process's memory, threads
//    and file descriptors before and after.
#include "BenchWait.h"
#include "platform/ConsoleLog.h"
#include "platform/NavigationService.h"
#include "player/MpvHandle.h"
#include "player/MpvLibrary.h"
#include "player/MpvVideoItem.h"
#include "player/PlayerCore.h"
#include "screens/player/WatchMoviePage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <vector>

using namespace qorvex;
using bench::spin;
using bench::waitUntil;

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The player page in a window of its own: time from the push (which starts openMedia) to the video
// item's first frame: drawn (libmpv's render call returned on the render thread, the point the bare
// client below is timed at), shown (the window's next swap after it) and heard (the item's signal on the
// UI thread). Where the time goes: from the start to the file loaded, per side (the rest is the first
// picture).
std::vector<double> pageLoadedAt, bareLoadedAt, pageShownAt, pageHeardAt;

double pageFirstFrameMs(const QString &address)
{
    NavigationService nav;
    nav.push(new PlaceholderPage(QStringLiteral("Below")), {Transition::None});
    auto *page = new WatchMoviePage(address, QStringLiteral("bench"), std::nullopt, std::nullopt, false, [](QObject *parent) {
        return new PlayerCore(PlayerConfig{VideoTarget::RenderApi, QStringLiteral("null")}, parent);
    });
    QQuickWindow window;
    window.resize(960, 540);
    auto *video = new MpvVideoItem(window.contentItem());
    video->setSize(QSizeF(960, 540));
    window.show();
    waitUntil([&] { return window.isExposed(); }, 5000);
    // The first swap after the first frame was drawn (the render thread).
    std::atomic<std::int64_t> shownNs{0};
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] {
        if (shownNs.load() == 0 && video->firstFrameDrawnAt())
            shownNs = std::chrono::steady_clock::now().time_since_epoch().count();
    }, Qt::DirectConnection);
    const auto start = std::chrono::steady_clock::now(); // the push starts the page: player, video output, openMedia
    const auto sinceStart = [&](std::chrono::steady_clock::time_point t) {
        return std::chrono::duration<double, std::milli>(t - start).count();
    };
    nav.push(page, {Transition::None});
    double loadedMs = -1;
    if (auto *core = qobject_cast<PlayerCore *>(page->playerEngine()))
        QObject::connect(core, &PlayerCore::fileLoaded, core, [&] { loadedMs = sinceStart(std::chrono::steady_clock::now()); });
    // The wait sleeps in the event loop, as the application's UI thread does (a polling wait would take
    // a core from libmpv's and the render thread).
    double heardMs = -1;
    QEventLoop wait;
    QObject::connect(video, &MpvVideoItem::firstFrameDrawn, &wait, [&] {
        heardMs = sinceStart(std::chrono::steady_clock::now());
        wait.quit();
    });
    QTimer::singleShot(15000, &wait, &QEventLoop::quit);
    video->setOutput(page->videoController());
    wait.exec();
    waitUntil([&] { return shownNs.load() != 0; }, 1000);
    const auto drawn = video->firstFrameDrawnAt();
    pageLoadedAt.push_back(loadedMs);
    pageHeardAt.push_back(heardMs);
    pageShownAt.push_back(shownNs.load() ? sinceStart(std::chrono::steady_clock::time_point(
                                               std::chrono::steady_clock::duration(shownNs.load())))
                                         : -1);
    nav.pop();
    delete video;
    spin(50);
    return drawn ? sinceStart(*drawn) : -1;
}

std::atomic<bool> bareUpdate{false};

// A bare libmpv client: the same options, its own render context on an offscreen surface; time from
// loadfile to the first frame it renders.
double bareFirstFrameMs(const QString &address)
{
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext gl;
    gl.create();
    gl.makeCurrent(&surface);
    QOpenGLFramebufferObject fbo(960, 540);
    // From nothing, as the page: the core and its render context are made inside the timed span.
    QElapsedTimer clock;
    clock.start();
    MpvHandle core = createMpvHandle(PlayerConfig{VideoTarget::RenderApi, QStringLiteral("null")});
    MpvLibrary &mpv = MpvLibrary::api();
    mpv_opengl_init_params init{[](void *, const char *name) -> void * {
                                    return reinterpret_cast<void *>(QOpenGLContext::currentContext()->getProcAddress(name));
                                },
                                nullptr};
    mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_OPENGL)},
                                 {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &init},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    mpv_render_context *ctx = nullptr;
    mpv.render_context_create(&ctx, core.get(), params);
    bareUpdate = false;
    mpv.render_context_set_update_callback(ctx, [](void *) { bareUpdate = true; }, nullptr);
    const QByteArray file = address.toUtf8();
    const char *cmd[] = {"loadfile", file.constData(), nullptr};
    mpv.command_async(core.get(), 0, cmd);
    double ms = -1, loadedMs = -1;
    while (clock.elapsed() < 15000) {
        while (const mpv_event *e = mpv.wait_event(core.get(), 0)) {
            if (e->event_id == MPV_EVENT_NONE)
                break;
            if (e->event_id == MPV_EVENT_FILE_LOADED && loadedMs < 0)
                loadedMs = clock.nsecsElapsed() / 1e6;
        }
        if (bareUpdate.exchange(false)) {
            if (mpv.render_context_update(ctx) & MPV_RENDER_UPDATE_FRAME) {
                mpv_opengl_fbo target{int(fbo.handle()), 960, 540, 0};
                mpv_render_param rp[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &target}, {MPV_RENDER_PARAM_INVALID, nullptr}};
                mpv.render_context_render(ctx, rp);
                ms = clock.nsecsElapsed() / 1e6;
                break;
            }
        }
        QThread::usleep(500);
    }
    bareLoadedAt.push_back(loadedMs);
    mpv.render_context_set_update_callback(ctx, nullptr, nullptr);
    mpv.render_context_free(ctx);
    core.reset();
    gl.doneCurrent();
    return ms;
}

struct Usage
{
    long rssKb = 0;
    int threads = 0;
    int fds = 0;
};

Usage usage()
{
    Usage u;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                u.rssKb = line.mid(6).trimmed().split(' ').first().toLong();
            if (line.startsWith("Threads:"))
                u.threads = line.mid(8).trimmed().toInt();
        }
    }
    u.fds = int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
    return u;
}

void openCloseCycle(NavigationService &nav, const QString &address)
{
    auto *page = new WatchMoviePage(address, QStringLiteral("bench"), std::nullopt, std::nullopt, false, [](QObject *parent) {
        return new PlayerCore(PlayerConfig{VideoTarget::None, QStringLiteral("null")}, parent);
    });
    QPointer<WatchMoviePage> guard(page);
    nav.push(page, {Transition::None});
    waitUntil([&] { return page->playerEngine()->positionMs() > 0; }, 10000);
    page->_handleBack();
    waitUntil([&] { return guard.isNull(); }, 5000);
}

} // namespace

int main(int argc, char **argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    ConsoleLog::setEchoToStderr(false);
    if (argc < 2 || !MpvLibrary::load()) {
        std::fprintf(stderr, "usage: %s CLIP-ADDRESS [CYCLES] [ROUNDS] (libmpv needed)\n", argv[0]);
        return 2;
    }
    const QString address = QString::fromLocal8Bit(argv[1]);
    const int cycles = argc > 2 ? std::atoi(argv[2]) : 200;
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 31;
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    const QByteArray loadBefore = loadavg.open(QIODevice::ReadOnly) ? loadavg.readAll() : QByteArray("?\n");

    // One pair first, not counted: the first open of a process pays for libmpv's and the driver's
    // one-time set-up. Then rounds that alternate which side goes first, so a spell of load elsewhere on
    // the machine falls on both sides alike; the figures are medians, and the median of the ratios of
    // the pairs.
    bareFirstFrameMs(address);
    pageFirstFrameMs(address);
    pageLoadedAt.clear();
    bareLoadedAt.clear();
    pageShownAt.clear();
    pageHeardAt.clear();
    std::vector<double> page, bare, ratios;
    for (int i = 0; i < rounds; ++i) {
        double b, p;
        if (i % 2 == 0) {
            b = bareFirstFrameMs(address);
            p = pageFirstFrameMs(address);
        } else {
            p = pageFirstFrameMs(address);
            b = bareFirstFrameMs(address);
        }
        if (b <= 0 || p <= 0) {
            std::fprintf(stderr, "round %d: no frame drawn (page %.1f ms, bare %.1f ms)\n", i, p, b);
            return 1;
        }
        bare.push_back(b);
        page.push_back(p);
        ratios.push_back(p / b);
    }
    const double p = median(page), b = median(bare);
    std::printf("load average before: %s", loadBefore.constData());
    std::printf("first drawn frame: page %.1f ms (%.1f to %.1f), bare libmpv %.1f ms (%.1f to %.1f), %d rounds; "
                "ratio of medians %.2f, median ratio of pairs %.2f\n",
                p, *std::min_element(page.begin(), page.end()), *std::max_element(page.begin(), page.end()), b,
                *std::min_element(bare.begin(), bare.end()), *std::max_element(bare.begin(), bare.end()), rounds,
                p / b, median(ratios));
    std::printf("page's first frame shown (the window's swap after it) %.1f ms, heard on the UI thread %.1f ms; "
                "ratio of the shown median to the bare median %.2f\n",
                median(pageShownAt), median(pageHeardAt), median(pageShownAt) / b);
    std::printf("file loaded after: page %.1f ms, bare libmpv %.1f ms (medians)\n", median(pageLoadedAt),
                median(bareLoadedAt));

    NavigationService nav;
    nav.push(new PlaceholderPage(QStringLiteral("Below")), {Transition::None});
    for (int i = 0; i < 10; ++i)
        openCloseCycle(nav, address); // warm-up: the allocator and libmpv's one-time state
    spin(300);
    const Usage before = usage();
    for (int i = 0; i < cycles; ++i)
        openCloseCycle(nav, address);
    spin(500);
    const Usage after = usage();
    std::printf("%d open/close cycles: rss %ld -> %ld KiB, threads %d -> %d, fds %d -> %d\n", cycles, before.rssKb,
                after.rssKb, before.threads, after.threads, before.fds, after.fds);
    return 0;
}
