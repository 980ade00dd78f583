// What the player page draws and costs while nothing on it moves but the picture, run by hand under an X
// server with OpenGL (Xvfb + Mesa will do):
//   build/default/bench/qorvex_bench_player_redraws [SECONDS] [ROUNDS] [WIDTHxHEIGHT]
// The page plays a 20 s clip (testsrc2 640x360 at 25 frames a second and a sine, MPEG-TS, made by
// ffmpeg, served on the loopback) in the application's root window of WIDTHxHEIGHT (1920x1080), over a
// plain page. Once it plays, its controls shown (kept up by the page's own hide delay, the pointer
// still), for SECONDS (5) the frames the window swaps, the frames libmpv draws into the video item and
// the processor time of the process are counted; then a tap hides the controls and they are counted
// again; then the film is paused, left a second to settle, and counted a third time. Side by side, in the
// same run, Debian's `mpv` (when it is installed) plays the same address in a window of the same size,
// with the same audio output (none) and the GPU output allowed on a software renderer (--gpu-sw=yes):
// playing with its on-screen controller shown, playing without it, then paused; its processor time is
// taken over the same span. ROUNDS (3) rounds; the figures are the medians.
#include "BenchPlayerPage.h"
#include "BenchProcess.h"
#include "BenchWindow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QPointer>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <unistd.h>
#include <vector>

using namespace qorvex;
using bench::cpuSeconds;
using bench::spin;
using bench::waitUntil;

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The event loop runs for that long, asleep between events: no polling tick of its own, so that the
// span's processor time is the application's alone.
void idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Span
{
    double windowFrames = 0; // a second
    double videoFrames = 0;  // a second, drawn by libmpv into the item
    double cpu = 0;          // processor seconds a wall second (1 is one core)
};

// Counts the window's swapped frames and the item's video frames over the span, with the process's CPU.
Span measure(QQuickWindow *window, MpvVideoItem *video, int seconds)
{
    std::atomic<int> swaps{0};
    const auto counter = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&swaps] { ++swaps; },
                                          Qt::DirectConnection);
    const int drawn0 = video->framesDrawn();
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    idle(seconds * 1000);
    const double cpu = cpuSeconds() - cpu0;
    const double elapsed = wall.nsecsElapsed() / 1e9;
    QObject::disconnect(counter);
    return {swaps.load() / elapsed, (video->framesDrawn() - drawn0) / elapsed, cpu / elapsed};
}

struct PageFigures
{
    Span shown, playing, paused;
};

// The page playing the clip with its controls shown (kept up by the page's own hide delay, the pointer
// still), then with them hidden, then paused with them hidden.
bool measurePage(ApplicationRoot &root, const QString &address, int seconds, PageFigures *out)
{
    QQuickWindow *window = root.window();
    bench::PlayingPage opened = bench::openPlayingPage(root, address);
    QPointer<WatchMoviePage> page = opened.page;
    bool ok = page && page->controlsVisible();
    if (ok) {
        // The controls have come in well within the settling second.
        idle(1000);
        out->shown = measure(window, opened.video, seconds);
        ok = page->isPlaying() && page->controlsVisible();
        // A tap on the picture hides the controls; their fade ends well within the settling second.
        page->_toggleControls();
        idle(1000);
        out->playing = measure(window, opened.video, seconds);
        ok = ok && page->isPlaying() && !page->controlsVisible();
        page->playerEngine()->setPaused(true);
        waitUntil([&] { return !page->isPlaying(); }, 5000);
        idle(1000);
        out->paused = measure(window, opened.video, seconds);
        ok = ok && !page->isPlaying() && !page->controlsVisible();
        if (!ok)
            std::fprintf(stderr, "the page's controls or its playing state changed during the measurement\n");
    }
    bench::closePlayerPage(page, 500);
    return ok;
}

// Debian's mpv player on the address, driven through its JSON IPC socket.
class MpvPlayer
{
public:
    static bool installed() { return !QStandardPaths::findExecutable(QStringLiteral("mpv")).isEmpty(); }

    enum class Controller { Hidden, Shown };

    MpvPlayer(const QString &address, QSize size, bool paused, Controller controller)
        : socketPath(QDir::temp().filePath(QStringLiteral("qorvex-bench-mpv-%1.sock").arg(::getpid())))
    {
        QFile::remove(socketPath);
        QStringList args{QStringLiteral("--no-config"), QStringLiteral("--really-quiet"), QStringLiteral("--ao=null"),
                         QStringLiteral("--vo=gpu"), QStringLiteral("--gpu-sw=yes"), QStringLiteral("--hwdec=no"),
                         QStringLiteral("--no-border"), QStringLiteral("--keepaspect=no"),
                         QStringLiteral("--loop-file=inf"),
                         QStringLiteral("--geometry=%1x%2+0+0").arg(size.width()).arg(size.height()),
                         QStringLiteral("--input-ipc-server=") + socketPath};
        // Its on-screen controller, when shown, stays up with the pointer still, without the window
        // buttons a borderless window would get.
        if (controller == Controller::Shown)
            args << QStringLiteral("--osc=yes") << QStringLiteral("--script-opts=osc-visibility=always,osc-windowcontrols=no");
        else
            args << QStringLiteral("--osc=no");
        if (paused)
            args << QStringLiteral("--pause");
        args << address;
        process.start(QStringLiteral("mpv"), args);
    }

    ~MpvPlayer()
    {
        if (process.state() != QProcess::NotRunning) {
            command({QStringLiteral("quit")});
            if (!process.waitForFinished(3000)) {
                process.kill();
                process.waitForFinished(3000);
            }
        }
        QFile::remove(socketPath);
    }

    // Waits until the player shows the picture: playing, past its first second; paused, with its video
    // output made and the first picture drawn.
    bool ready(bool paused)
    {
        if (!process.waitForStarted(5000))
            return false;
        if (!waitUntil([&] {
                if (socket.state() != QLocalSocket::ConnectedState)
                    socket.connectToServer(socketPath);
                return socket.state() == QLocalSocket::ConnectedState;
            }, 10000))
            return false;
        return waitUntil([&] {
            if (paused)
                return property(QStringLiteral("vo-configured")).toBool();
            return property(QStringLiteral("playback-time")).toDouble() > 1.0;
        }, 15000);
    }

    // User and system time of the process so far, in seconds.
    double cpuSeconds() const
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(process.processId()));
        if (!stat.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray text = stat.readAll();
        // The fields after the command name (which is in parentheses and may hold spaces).
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 13)
            return 0;
        const double ticks = double(::sysconf(_SC_CLK_TCK));
        return (fields[11].toDouble() + fields[12].toDouble()) / ticks; // utime, stime
    }

    double measure(int seconds)
    {
        const double cpu0 = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        idle(seconds * 1000);
        return (cpuSeconds() - cpu0) / (wall.nsecsElapsed() / 1e9);
    }

private:
    QJsonValue property(const QString &name)
    {
        return command({QStringLiteral("get_property"), name});
    }

    QJsonValue command(const QStringList &words)
    {
        if (socket.state() != QLocalSocket::ConnectedState)
            return {};
        const int id = ++lastRequest;
        QJsonObject request{{QStringLiteral("command"), QJsonArray::fromStringList(words)}, {QStringLiteral("request_id"), id}};
        socket.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
        socket.flush();
        std::optional<QJsonValue> answer;
        waitUntil([&] {
            while (!answer && socket.canReadLine()) {
                const QJsonObject reply = QJsonDocument::fromJson(socket.readLine()).object();
                if (reply.value(QStringLiteral("request_id")).toInt() == id)
                    answer = reply.value(QStringLiteral("data"));
            }
            return answer.has_value() || socket.state() != QLocalSocket::ConnectedState;
        }, 2000);
        return answer.value_or(QJsonValue());
    }

    QString socketPath;
    QProcess process;
    QLocalSocket socket;
    int lastRequest = 0;
};

// mpv on the address, playing or paused, its controller hidden or shown: its CPU over the span; nullopt
// when it did not come up.
std::optional<double> measureMpv(const QString &address, QSize size, bool paused, MpvPlayer::Controller controller, int seconds)
{
    MpvPlayer mpv(address, size, paused, controller);
    if (!mpv.ready(paused))
        return std::nullopt;
    idle(1000);
    return mpv.measure(seconds);
}

} // namespace

int main(int argc, char **argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    bench::PlayerBenchArgs args;
    args.seconds = 5;
    const auto data = bench::preparePlayerBench(argc, argv, args);
    if (!data)
        return 2;
    const int seconds = args.seconds;
    const int rounds = args.rounds;
    const QSize size = args.size;
    // The controls stay up until the tap that hides them.
    WatchMoviePage::setDelays(std::chrono::seconds(3), std::chrono::hours(1));

    test::FixtureServer server;
    if (!bench::serveClip(test::TestMedia::Kind::FilmClip, data->path(), server))
        return 2;
    const QString address = server.url(QStringLiteral("/media/film.ts")).toString();

    ApplicationRoot root;
    if (!bench::startRootWindow(root, size, 300))
        return 2;
    const bool withMpv = MpvPlayer::installed();
    if (!withMpv)
        std::fprintf(stderr, "mpv is not installed: the page's figures only\n");

    std::vector<double> shownFrames, shownVideo, shownCpu, playFrames, playVideo, playCpu, pauseFrames, pauseCpu;
    std::vector<double> mpvShownCpu, mpvPlayCpu, mpvPauseCpu, shownRatio, playRatio;
    for (int round = 0; round < rounds; ++round) {
        PageFigures page;
        if (!measurePage(root, address, seconds, &page)) {
            std::fprintf(stderr, "the page did not play, or not as asked\n");
            return 1;
        }
        shownFrames.push_back(page.shown.windowFrames);
        shownVideo.push_back(page.shown.videoFrames);
        shownCpu.push_back(page.shown.cpu);
        playFrames.push_back(page.playing.windowFrames);
        playVideo.push_back(page.playing.videoFrames);
        playCpu.push_back(page.playing.cpu);
        pauseFrames.push_back(page.paused.windowFrames);
        pauseCpu.push_back(page.paused.cpu);
        std::printf("  round %d: page playing, controls shown %5.1f frames/s (%5.1f video), CPU %4.2f; hidden %5.1f frames/s"
                    " (%5.1f video), CPU %4.2f; paused %5.1f frames/s, CPU %4.2f",
                    round + 1, page.shown.windowFrames, page.shown.videoFrames, page.shown.cpu, page.playing.windowFrames,
                    page.playing.videoFrames, page.playing.cpu, page.paused.windowFrames, page.paused.cpu);
        if (withMpv) {
            using Controller = MpvPlayer::Controller;
            const std::optional<double> shown = measureMpv(address, size, false, Controller::Shown, seconds);
            const std::optional<double> playing = measureMpv(address, size, false, Controller::Hidden, seconds);
            const std::optional<double> paused = measureMpv(address, size, true, Controller::Hidden, seconds);
            if (!shown || !playing || !paused) {
                std::fprintf(stderr, "\nmpv did not play the clip\n");
                return 1;
            }
            mpvShownCpu.push_back(*shown);
            mpvPlayCpu.push_back(*playing);
            mpvPauseCpu.push_back(*paused);
            shownRatio.push_back(page.shown.cpu / std::max(1e-9, *shown));
            playRatio.push_back(page.playing.cpu / std::max(1e-9, *playing));
            std::printf("; mpv playing, controller shown CPU %4.2f, hidden CPU %4.2f, paused CPU %4.2f", *shown, *playing, *paused);
        }
        std::printf("\n");
    }
    std::printf("window %dx%d, %d s a state, %d rounds, the medians:\n", size.width(), size.height(), seconds, rounds);
    std::printf("%-36s %14s %14s %12s\n", "state", "window frames", "frames/s", "CPU (cores)");
    std::printf("%-36s %14.0f %14.1f %12.2f\n", "page, playing, controls shown", median(shownFrames) * seconds,
                median(shownFrames), median(shownCpu));
    std::printf("%-36s %14.0f %14.1f %12.2f\n", "page, playing, controls hidden", median(playFrames) * seconds,
                median(playFrames), median(playCpu));
    std::printf("%-36s %14.0f %14.1f %12.2f\n", "page, paused, controls hidden", median(pauseFrames) * seconds,
                median(pauseFrames), median(pauseCpu));
    std::printf("video frames drawn by libmpv while playing: %.1f a second with the controls shown, %.1f hidden\n",
                median(shownVideo), median(playVideo));
    if (withMpv) {
        std::printf("%-36s %14s %14s %12.2f\n", "mpv, playing, controller shown", "-", "-", median(mpvShownCpu));
        std::printf("%-36s %14s %14s %12.2f\n", "mpv, playing", "-", "-", median(mpvPlayCpu));
        std::printf("%-36s %14s %14s %12.2f\n", "mpv, paused", "-", "-", median(mpvPauseCpu));
        // Each round's page and mpv ran one after the other: their ratios see less of the load elsewhere.
        std::printf("page against mpv, median of the rounds' ratios: controls shown x%.2f, controls hidden x%.2f\n",
                    median(shownRatio), median(playRatio));
    }
    return 0;
}
