// The player page's frame time with its shades blurred against plain, run by hand under an X server with
// OpenGL (Xvfb + Mesa will do):
//   build/default/bench/qorvex_bench_player_frames [SECONDS] [ROUNDS] [WIDTHxHEIGHT]
// The page plays a 20 s clip (testsrc2 and a sine, MPEG-TS, made by ffmpeg, served on the loopback) in the
// application's root window of WIDTHxHEIGHT (1920x1080), its controls shown throughout. The window is
// redrawn as fast as it can go: every swap asks for the next frame. For SECONDS (8, at most 8) on each
// side, in half-second turns, the shades are drawn over the picture's blurred parts or over the picture
// itself (their gradients only, as before the blur); the frames swapped are counted and each frame's time on the render thread
// (from the start of its synchronisation to its swap) is taken. ROUNDS (3) pages in turn; the figures
// are the medians of the rounds, and the median of the rounds' ratios of the two sides.
#include "BenchPlayerPage.h"
#include "BenchProcess.h"
#include "BenchWindow.h"
#include "player/MpvVideoItem.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

using namespace qorvex;
using bench::cpuSeconds;
using bench::spin;
using bench::waitUntil;

namespace {

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

struct Figures
{
    double framesPerSecond = 0;
    double renderMedianMs = 0; // one frame on the render thread, synchronisation to swap
    double renderP95Ms = 0;
    double cpuPerSecond = 0; // CPU seconds of the process per wall second
};

// Times the frames of the window, drawing it continuously, for `seconds` on each side: the blurred
// parts of the picture under the shades are drawn and left out in turn every half second (the picture
// is drawn through its texture either way), so that both sides see the same
// load elsewhere on the machine; each frame counts for the side that its synchronisation found.
struct Sides
{
    Figures blurred, plain;
};

Sides measure(QQuickWindow *window, MpvVideoItem *video, int seconds)
{
    std::mutex lock;
    std::vector<double> frameMs[2];
    int frames[2] = {0, 0};
    std::atomic<std::int64_t> syncStartNs{0};
    std::atomic<int> shown{-1}; // the side being drawn: 1 blurred, 0 plain, -1 not counted
    std::atomic<int> syncSide{-1};
    const auto now = [] { return std::chrono::steady_clock::now().time_since_epoch().count(); };
    const auto sync = QObject::connect(window, &QQuickWindow::beforeSynchronizing, window, [&] {
        syncStartNs = now();
        syncSide = shown.load();
    }, Qt::DirectConnection);
    const auto swapped = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        const int side = syncSide.load();
        if (side < 0)
            return;
        const std::lock_guard<std::mutex> guard(lock);
        ++frames[side];
        frameMs[side].push_back((now() - syncStartNs.load()) / 1e6);
    }, Qt::DirectConnection);
    // Every swap asks for the next frame (on the window's own thread).
    const auto again = QObject::connect(window, &QQuickWindow::frameSwapped, window, [window] { window->update(); },
                                        Qt::QueuedConnection);
    window->update();
    spin(500);
    double wallOf[2] = {0, 0}, cpuOf[2] = {0, 0};
    constexpr int sliceMs = 500;
    for (int slice = 0; slice < 2 * seconds * 1000 / sliceMs; ++slice) {
        const int side = slice % 2 == 0 ? 1 : 0;
        // The page's binding of the opacity to the controls' stays: the controls do not change.
        video->setBlurredOpacity(side == 1 ? 1.0 : 0.0);
        shown = -1;
        spin(60); // the frame in flight when the side changed is not counted
        shown = side;
        const double cpu0 = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        spin(sliceMs);
        shown = -1;
        wallOf[side] += wall.nsecsElapsed() / 1e9;
        cpuOf[side] += cpuSeconds() - cpu0;
    }
    QObject::disconnect(sync);
    QObject::disconnect(swapped);
    QObject::disconnect(again);
    spin(100);
    const std::lock_guard<std::mutex> guard(lock);
    Figures f[2];
    for (int side = 0; side < 2; ++side) {
        f[side].framesPerSecond = frames[side] / wallOf[side];
        f[side].cpuPerSecond = cpuOf[side] / wallOf[side];
        f[side].renderMedianMs = percentile(frameMs[side], 0.5);
        f[side].renderP95Ms = percentile(frameMs[side], 0.95);
    }
    return {f[1], f[0]};
}

// One page playing the clip, measured once it plays with its controls shown.
bool playAndMeasure(ApplicationRoot &root, const QString &address, int seconds, Sides *out)
{
    bench::PlayingPage opened = bench::openPlayingPage(root, address);
    QPointer<WatchMoviePage> page = opened.page;
    auto *video = page ? qobject_cast<MpvVideoItem *>(test::findItem(opened.view, QStringLiteral("video"))) : nullptr;
    const bool ready = page && video && video->blurredParts().size() == 2 && page->controlsVisible();
    if (ready) {
        *out = measure(root.window(), video, seconds);
        video->setBlurredOpacity(1.0);
        if (!page->controlsVisible() || !page->isPlaying())
            std::fprintf(stderr, "the page stopped playing or hid its controls during the measurement\n");
    }
    bench::closePlayerPage(page, 300);
    return ready;
}

Figures medianOf(const std::vector<Figures> &runs)
{
    const auto pick = [&](double Figures::*field) {
        std::vector<double> v;
        for (const Figures &f : runs)
            v.push_back(f.*field);
        return percentile(v, 0.5);
    };
    return {pick(&Figures::framesPerSecond), pick(&Figures::renderMedianMs), pick(&Figures::renderP95Ms),
            pick(&Figures::cpuPerSecond)};
}

void print(const char *side, const Figures &f)
{
    std::printf("%-24s %7.1f frames/s  %6.2f ms a frame  render thread: median %6.2f ms, 95%% %6.2f ms  CPU %4.2f\n",
                side, f.framesPerSecond, f.framesPerSecond > 0 ? 1000 / f.framesPerSecond : 0, f.renderMedianMs,
                f.renderP95Ms, f.cpuPerSecond);
}

} // namespace

int main(int argc, char **argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    bench::PlayerBenchArgs args;
    args.seconds = 8;
    const auto data = bench::preparePlayerBench(argc, argv, args);
    if (!data)
        return 2;
    const int seconds = args.seconds;
    const int rounds = args.rounds;
    const QSize size = args.size;
    // The controls stay shown for the whole measurement.
    WatchMoviePage::setDelays(std::chrono::seconds(3), std::chrono::hours(1));

    test::FixtureServer server;
    if (!bench::serveClip(test::TestMedia::Kind::LongClip, data->path(), server))
        return 2;
    const QString address = server.url(QStringLiteral("/media/long.ts")).toString();

    ApplicationRoot root;
    if (!bench::startRootWindow(root, size, 300))
        return 2;

    std::vector<Figures> blurred, plain;
    for (int round = 0; round < rounds; ++round) {
        Sides sides;
        if (!playAndMeasure(root, address, seconds, &sides)) {
            std::fprintf(stderr, "the page did not play with its controls shown\n");
            return 1;
        }
        blurred.push_back(sides.blurred);
        plain.push_back(sides.plain);
        print("  blurred shades", sides.blurred);
        print("  gradients only", sides.plain);
    }
    std::printf("window %dx%d, %d s a side, %d rounds, the medians:\n", size.width(), size.height(), seconds, rounds);
    print("blurred shades", medianOf(blurred));
    print("gradients only", medianOf(plain));
    // The two sides of a round ran interleaved: their ratios see less of the load elsewhere.
    std::vector<double> frameRatios, renderRatios;
    for (int round = 0; round < rounds; ++round) {
        frameRatios.push_back(plain[round].framesPerSecond / std::max(1e-9, blurred[round].framesPerSecond));
        renderRatios.push_back(blurred[round].renderMedianMs / std::max(1e-9, plain[round].renderMedianMs));
    }
    std::printf("blurred against plain, median of the rounds' ratios: frame time x%.3f, render-thread median x%.3f\n",
                percentile(frameRatios, 0.5), percentile(renderRatios, 0.5));
    return 0;
}
