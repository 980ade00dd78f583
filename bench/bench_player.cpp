// Player figures, run by hand under an X server with OpenGL (Xvfb + Mesa will do):
//   build/default/bench/qorvex_bench_player [--delay=MS] [CYCLES] [ROUNDS]
// The clip (3 s of testsrc2 and a sine, MPEG-TS, made by ffmpeg) is served by the benchmark's own HTTP
// server; the server and both clients talk over a loopback with MS (20) ms of delay each way: in a network
// namespace of the benchmark's own whose loopback delays every packet (unshare -rn, tc netem), or, where
// none can be made, through an in-process proxy that holds every piece of data for the delay (and the
// first bytes of a connection for a handshake's round trip). --delay=0 runs without delay.
// 1. The user's path: from the key that opens the player page (a key press on the root window whose
//    handler pushes the page, as the browsers do) to the first frame its video item draws, against a
//    bare libmpv client with the same options making its core and render context and drawing into an
//    offscreen framebuffer, from nothing to its first frame after loadfile, in ROUNDS (31) alternating
//    rounds of one run (run it on a quiet machine); both sides are timed when libmpv's render call for
//    the first frame returns, and the page also when the window has swapped that frame onto the screen;
// 2. CYCLES (200) open/close cycles of the page (headless players) with the process's memory, threads
//    and file descriptors before and after.
#include "BenchClip.h"
#include "BenchViewWarnings.h"
#include "BenchWait.h"
#include "BenchWindow.h"
#include "app/ApplicationRoot.h"
#include "platform/ConsoleLog.h"
#include "platform/HostWindow.h"
#include "platform/NavigationService.h"
#include "platform/Preferences.h"
#include "player/MpvHandle.h"
#include "player/MpvLibrary.h"
#include "player/MpvVideoItem.h"
#include "player/PlayerCore.h"
#include "screens/player/WatchMoviePage.h"
#include "support/FixtureServer.h"
#include "support/MediaRoutes.h"
#include "support/TestMedia.h"
#include "support/TestSupport.h"
#include "support/ViewProbe.h"
#include "ui/Fonts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QHostAddress>
#include <QKeyEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <unistd.h>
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

// One proxied connection, on the proxy's thread: what each side sends reaches the other side the delay
// later, and the client's first bytes no sooner than three delays after it connected (the handshake's
// round trip and the way there, as over a delayed loopback).
class DelayedLink : public QObject
{
public:
    DelayedLink(QTcpSocket *client, quint16 upstreamPort, int delayMs, const QElapsedTimer &clock, QObject *parent)
        : QObject(parent), client(client), delay(delayMs), clock(clock), opensAt(clock.elapsed() + 3 * delayMs)
    {
        client->setParent(this);
        server = new QTcpSocket(this);
        server->connectToHost(QHostAddress::LocalHost, upstreamPort);
        timer.setTimerType(Qt::PreciseTimer);
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, this, &DelayedLink::deliver);
        connect(client, &QTcpSocket::readyRead, this, [this] { queue(toServer, std::max(now() + delay, opensAt), this->client->readAll()); });
        connect(server, &QTcpSocket::readyRead, this, [this] { queue(toClient, now() + delay, server->readAll()); });
        connect(client, &QTcpSocket::disconnected, this, [this] { queue(toServer, now() + delay, {}, true); });
        connect(server, &QTcpSocket::disconnected, this, [this] { queue(toClient, now() + delay, {}, true); });
    }

private:
    struct Piece
    {
        qint64 due;
        QByteArray bytes;
        bool close = false;
    };

    qint64 now() const { return clock.elapsed(); }

    void queue(std::deque<Piece> &to, qint64 due, QByteArray bytes, bool close = false)
    {
        if (!to.empty())
            due = std::max(due, to.back().due);
        to.push_back({due, std::move(bytes), close});
        schedule();
    }

    void schedule()
    {
        qint64 next = -1;
        for (const auto *to : {&toServer, &toClient}) {
            if (!to->empty() && (next < 0 || to->front().due < next))
                next = to->front().due;
        }
        if (next >= 0)
            timer.start(int(std::max<qint64>(0, next - now())));
    }

    void deliver()
    {
        const auto flush = [this](std::deque<Piece> &to, QTcpSocket *socket) {
            while (!to.empty() && to.front().due <= now()) {
                Piece piece = std::move(to.front());
                to.pop_front();
                if (piece.close) {
                    socket->disconnectFromHost();
                    if (++closed == 2)
                        deleteLater();
                } else {
                    socket->write(piece.bytes);
                }
            }
        };
        flush(toServer, server);
        flush(toClient, client);
        schedule();
    }

    QTcpSocket *client;
    QTcpSocket *server = nullptr;
    int delay;
    const QElapsedTimer &clock;
    qint64 opensAt;
    std::deque<Piece> toServer, toClient;
    QTimer timer;
    int closed = 0;
};

// A loopback port in front of the clip server whose connections carry the delay, on a thread of its own.
class DelayProxy
{
public:
    quint16 start(quint16 upstreamPort, int delayMs)
    {
        clock.start();
        thread.start();
        quint16 port = 0;
        QMetaObject::invokeMethod(
            &holder,
            [&] {
                listener = new QTcpServer(&holder);
                QObject::connect(listener, &QTcpServer::newConnection, listener, [this, upstreamPort, delayMs] {
                    while (QTcpSocket *client = listener->nextPendingConnection())
                        new DelayedLink(client, upstreamPort, delayMs, clock, listener);
                });
                if (listener->listen(QHostAddress::LocalHost, 0))
                    port = listener->serverPort();
            },
            Qt::BlockingQueuedConnection);
        return port;
    }
    DelayProxy() { holder.moveToThread(&thread); }
    ~DelayProxy()
    {
        if (!thread.isRunning())
            return;
        QMetaObject::invokeMethod(&holder, [this] { delete listener; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }

private:
    QThread thread;
    QObject holder;
    QTcpServer *listener = nullptr;
    QElapsedTimer clock;
};

// Where the benchmark runs its network: QORVEX_BENCH_NETNS names the delay of the namespace it was
// started in; otherwise, with a delay asked, it starts itself again in a namespace of its own when one
// with a delayed loopback can be made here.
constexpr auto kNamespaceVariable = "QORVEX_BENCH_NETNS";

std::string namespaceSetUp(int delayMs)
{
    return "ip link set lo up && tc qdisc add dev lo root netem delay " + std::to_string(delayMs) + "ms";
}

void runInDelayedNamespace(int argc, char **argv, int delayMs)
{
    const std::string probe = "unshare -rn sh -c '" + namespaceSetUp(delayMs) + "' >/dev/null 2>&1";
    if (std::system(probe.c_str()) != 0)
        return; // no namespace with a delayed loopback here: the proxy stands in
    setenv(kNamespaceVariable, std::to_string(delayMs).c_str(), 1);
    const std::string script = namespaceSetUp(delayMs) + " && exec \"$0\" \"$@\"";
    std::vector<char *> args{const_cast<char *>("unshare"), const_cast<char *>("-rn"), const_cast<char *>("sh"),
                             const_cast<char *>("-c"), const_cast<char *>(script.c_str())};
    for (int i = 0; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    execvp("unshare", args.data());
    unsetenv(kNamespaceVariable); // exec failed: go on with the proxy
}

// The window the user has: a key press on it opens the player page.
class PlayKey : public QObject
{
public:
    PlayKey(ApplicationRoot &root, QString address) : root(root), address(std::move(address)) {}
    QPointer<WatchMoviePage> page;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->key() != Qt::Key_Return)
            return QObject::eventFilter(watched, event);
        page = new WatchMoviePage(address, QStringLiteral("bench"), std::nullopt, std::nullopt, false, [](QObject *parent) {
            return new PlayerCore(PlayerConfig{VideoTarget::RenderApi, QStringLiteral("null")}, parent);
        });
        root.navigation()->push(page, {Transition::None});
        return true;
    }

private:
    ApplicationRoot &root;
    QString address;
};

// The user's path, timed from the key press to the page's video item's first frame: drawn (libmpv's
// render call returned on the render thread, the point the bare client below is timed at) and shown (the
// window's next swap after it). Where the time goes: the time to the file loaded, per side.
std::vector<double> pageLoadedAt, bareLoadedAt, pageShownAt;

double pageFirstFrameMs(ApplicationRoot &root, PlayKey &key)
{
    QQuickWindow *window = root.window();
    std::atomic<std::int64_t> shownNs{0};
    std::atomic<MpvVideoItem *> video{nullptr};
    const auto swaps = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        MpvVideoItem *item = video.load();
        if (shownNs.load() == 0 && item && item->firstFrameDrawnAt())
            shownNs = std::chrono::steady_clock::now().time_since_epoch().count();
    }, Qt::DirectConnection);
    const auto start = std::chrono::steady_clock::now();
    const auto sinceStart = [&](std::chrono::steady_clock::time_point t) {
        return std::chrono::duration<double, std::milli>(t - start).count();
    };
    QTest::keyClick(window, Qt::Key_Return);
    QPointer<WatchMoviePage> page = key.page;
    double loadedMs = -1;
    if (auto *core = page ? qobject_cast<PlayerCore *>(page->playerEngine()) : nullptr)
        QObject::connect(core, &PlayerCore::fileLoaded, core, [&] {
            if (loadedMs < 0)
                loadedMs = sinceStart(std::chrono::steady_clock::now());
        });
    // The waits sleep in the event loop, as the application's UI thread does.
    waitUntil([&] {
        if (!video.load() && page) {
            if (QQuickItem *view = test::pageView(window->contentItem(), page))
                video = qobject_cast<MpvVideoItem *>(test::findItem(view, QStringLiteral("video")));
        }
        return video.load() && video.load()->firstFrameDrawnAt();
    }, 15000);
    waitUntil([&] { return shownNs.load() != 0; }, 1000);
    QObject::disconnect(swaps);
    MpvVideoItem *item = video.load();
    const auto drawn = item ? item->firstFrameDrawnAt() : std::nullopt;
    pageLoadedAt.push_back(loadedMs);
    pageShownAt.push_back(shownNs.load() ? sinceStart(std::chrono::steady_clock::time_point(
                                               std::chrono::steady_clock::duration(shownNs.load())))
                                         : -1);
    if (page) {
        page->_handleBack();
        // The popped view is deleted later; this function runs outside the application's event loop, where
        // the waits' nested loops would leave that to after the page: delete it now, as that loop does.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    waitUntil([&] { return page.isNull(); }, 5000);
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
    int delayMs = 20;
    std::vector<char *> positional;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--delay=", 8) == 0)
            delayMs = std::max(0, std::atoi(argv[i] + 8));
        else
            positional.push_back(argv[i]);
    }
    const char *inNamespace = std::getenv(kNamespaceVariable);
    if (delayMs > 0 && !inNamespace)
        runInDelayedNamespace(argc, argv, delayMs);

    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    bench::stopOnViewWarnings();
    std::setlocale(LC_NUMERIC, "C");
    ConsoleLog::setEchoToStderr(false);
    if (!MpvLibrary::load() || !test::TestMedia::ffmpegAvailable()) {
        std::fprintf(stderr, "usage: %s [--delay=MS] [CYCLES] [ROUNDS] (libmpv and ffmpeg needed)\n", argv[0]);
        return 2;
    }
    const int cycles = positional.size() > 0 ? std::atoi(positional[0]) : 200;
    const int rounds = positional.size() > 1 ? std::max(1, std::atoi(positional[1])) : 31;
    qputenv("QORVEX_WINDOWED", "1");
    test::TempDataDir data;
    Preferences::resetInstance();
    HostWindow::setQuitHandler([] {});

    test::FixtureServer server;
    if (!bench::serveClip(test::TestMedia::Kind::Clip, data.path(), server))
        return 2;
    DelayProxy proxy;
    quint16 port = server.port();
    if (delayMs > 0 && inNamespace) {
        std::printf("network: loopback of the benchmark's own network namespace, %d ms delay each way (netem)\n", delayMs);
    } else if (delayMs > 0) {
        port = proxy.start(server.port(), delayMs);
        if (port == 0) {
            std::fprintf(stderr, "the delaying proxy could not start\n");
            return 2;
        }
        std::printf("network: loopback through the in-process delaying proxy, %d ms delay each way "
                    "(no network namespace with a delayed loopback can be made here)\n", delayMs);
    } else {
        std::printf("network: loopback, no delay\n");
    }
    const QString address = QStringLiteral("http://127.0.0.1:%1/media/clip.ts").arg(port);

    ApplicationRoot root;
    if (!bench::startRootWindow(root, QSize(960, 540), 300))
        return 2;
    QQuickWindow *window = root.window();
    PlayKey key(root, address);
    window->installEventFilter(&key);
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    const QByteArray loadBefore = loadavg.open(QIODevice::ReadOnly) ? loadavg.readAll() : QByteArray("?\n");

    // One pair first, not counted: the first open of a process pays for libmpv's and the driver's
    // one-time set-up, and the page's view is compiled once. Then rounds that alternate which side goes
    // first, so a spell of load elsewhere on the machine falls on both sides alike; the figures are
    // medians, and the median of the ratios of the pairs.
    bareFirstFrameMs(address);
    pageFirstFrameMs(root, key);
    pageLoadedAt.clear();
    bareLoadedAt.clear();
    pageShownAt.clear();
    std::vector<double> page, bare, ratios;
    for (int i = 0; i < rounds; ++i) {
        double b, p;
        if (i % 2 == 0) {
            b = bareFirstFrameMs(address);
            p = pageFirstFrameMs(root, key);
        } else {
            p = pageFirstFrameMs(root, key);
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
    window->removeEventFilter(&key);
    const QByteArray loadAfter = loadavg.seek(0) ? loadavg.readAll() : QByteArray("?\n");
    const double p = median(page), b = median(bare);
    std::printf("load average before: %s", loadBefore.constData());
    std::printf("load average after:  %s", loadAfter.constData());
    std::printf("first drawn frame: page from the key %.1f ms (%.1f to %.1f), bare libmpv from loadfile %.1f ms "
                "(%.1f to %.1f), %d rounds; ratio of medians %.2f, median ratio of pairs %.2f\n",
                p, *std::min_element(page.begin(), page.end()), *std::max_element(page.begin(), page.end()), b,
                *std::min_element(bare.begin(), bare.end()), *std::max_element(bare.begin(), bare.end()), rounds,
                p / b, median(ratios));
    std::printf("page's first frame shown (the window's swap after it) %.1f ms; ratio of the shown median to the bare "
                "median %.2f\n",
                median(pageShownAt), median(pageShownAt) / b);
    std::printf("file loaded after: page %.1f ms, bare libmpv %.1f ms (medians)\n", median(pageLoadedAt),
                median(bareLoadedAt));
    std::fflush(stdout);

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
    std::fflush(stdout);
    return 0;
}
