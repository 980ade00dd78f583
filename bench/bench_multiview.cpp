// Multi-view figures, run by hand under an X server with OpenGL (Xvfb + Mesa will do):
//   build/default/bench/qorvex_bench_multiview CLIP [SECONDS]
// In one run, alternately: one player page playing CLIP in a 1280 x 720 window, and the multi-view grid
// with four slots playing the same CLIP in the same window (each drawn at a quarter of it). For each, the
// process CPU time per second of playback and the resident memory while it plays (after a settling
// second), the median of three rounds. The target: four slots cost at most 4 x one page + 10 %.
#include "BenchProcess.h"
#include "BenchWait.h"
#include "platform/NavigationService.h"
#include "player/MpvLibrary.h"
#include "player/MpvVideoItem.h"
#include "player/PlayerCore.h"
#include "screens/multiscreen/MultiScreenLayout.h"
#include "screens/player/WatchMoviePage.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <functional>
#include <vector>

using namespace qorvex;
using bench::cpuSeconds;
using bench::spin;
using bench::waitUntil;

namespace {

long rssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

struct Figures
{
    double cpuPerSecond = 0; // CPU seconds per wall second
    long rssKb = 0;
    int frames = 0;
};

PlaybackEngine *headlessAudioPlayer(QObject *parent)
{
    return new PlayerCore(PlayerConfig{VideoTarget::RenderApi, QStringLiteral("null")}, parent);
}

// Plays for the given time once every video has drawn a frame and a settling second has passed.
Figures measure(const QList<MpvVideoItem *> &videos, int seconds)
{
    waitUntil([&] { return std::all_of(videos.begin(), videos.end(), [](MpvVideoItem *v) { return v->framesDrawn() > 0; }); },
              20000);
    spin(1000);
    int framesBefore = 0;
    for (MpvVideoItem *v : videos)
        framesBefore += v->framesDrawn();
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    spin(seconds * 1000);
    Figures f;
    f.cpuPerSecond = (cpuSeconds() - cpu0) / (wall.nsecsElapsed() / 1e9);
    f.rssKb = rssKb();
    for (MpvVideoItem *v : videos)
        f.frames += v->framesDrawn();
    f.frames -= framesBefore;
    return f;
}

Figures onePage(QQuickWindow &window, const QString &clip, int seconds)
{
    NavigationService nav;
    nav.push(new PlaceholderPage(QStringLiteral("Below")), {Transition::None});
    auto *page = new WatchMoviePage(clip, QStringLiteral("bench"), std::nullopt, std::nullopt, false, headlessAudioPlayer);
    nav.push(page, {Transition::None});
    auto *video = new MpvVideoItem(window.contentItem());
    video->setSize(window.size());
    video->setOutput(page->videoController());
    const Figures f = measure({video}, seconds);
    nav.pop();
    delete video;
    spin(500);
    return f;
}

Figures fourSlots(QQuickWindow &window, const QString &clip, int seconds)
{
    NavigationService nav;
    nav.push(new PlaceholderPage(QStringLiteral("Below")), {Transition::None});
    auto *screen = new MultiScreenLayout(QStringLiteral("grid"), {}, headlessAudioPlayer);
    nav.push(screen, {Transition::None});
    QList<MpvVideoItem *> videos;
    for (int n = 1; n <= 4; ++n) {
        screen->onChannelSelected(n, QJsonObject{{QStringLiteral("stream_id"), n}, {QStringLiteral("stream_url"), clip}},
                                  nullptr);
        auto *video = new MpvVideoItem(window.contentItem());
        video->setSize(QSizeF(window.width() / 2.0, window.height() / 2.0));
        video->setPosition(QPointF(((n - 1) % 2) * window.width() / 2.0, ((n - 1) / 2) * window.height() / 2.0));
        video->setOutput(screen->playerOf(n)->controller());
        videos.append(video);
    }
    const Figures f = measure(videos, seconds);
    for (MpvVideoItem *v : videos)
        delete v;
    nav.pop();
    spin(500);
    return f;
}

Figures median(std::vector<Figures> runs)
{
    std::sort(runs.begin(), runs.end(), [](const Figures &a, const Figures &b) { return a.cpuPerSecond < b.cpuPerSecond; });
    return runs[runs.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CLIP [SECONDS]\n", argv[0]);
        return 2;
    }
    if (!MpvLibrary::load()) {
        std::fprintf(stderr, "libmpv is not available\n");
        return 1;
    }
    const QString clip = QString::fromLocal8Bit(argv[1]);
    const int seconds = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    QQuickWindow window;
    window.resize(1280, 720);
    window.show();
    waitUntil([&] { return window.isExposed(); }, 5000);

    const long idleRss = rssKb();
    std::vector<Figures> pages, grids;
    for (int round = 0; round < 3; ++round) {
        pages.push_back(onePage(window, clip, seconds));
        grids.push_back(fourSlots(window, clip, seconds));
    }
    const Figures page = median(pages), grid = median(grids);
    const double cpuRatio = page.cpuPerSecond > 0 ? grid.cpuPerSecond / page.cpuPerSecond : 0;
    const long pageMem = page.rssKb - idleRss, gridMem = grid.rssKb - idleRss;
    const double memRatio = pageMem > 0 ? double(gridMem) / pageMem : 0;
    std::printf("idle rss %ld KiB\n", idleRss);
    std::printf("one page:   cpu %.3f s/s, rss %ld KiB (+%ld), frames drawn %d in %d s\n", page.cpuPerSecond, page.rssKb,
                pageMem, page.frames, seconds);
    std::printf("four slots: cpu %.3f s/s, rss %ld KiB (+%ld), frames drawn %d in %d s\n", grid.cpuPerSecond, grid.rssKb,
                gridMem, grid.frames, seconds);
    std::printf("four slots / one page: cpu %.2fx, memory above idle %.2fx (target at most 4.40x)\n", cpuRatio, memRatio);
    return 0;
}
