// Films browser figures, run by hand under an X server with OpenGL (Xvfb + Mesa will do):
//   build/default/bench/qorvex_bench_movies [FILMS] [SECONDS] [WIDTHxHEIGHT]
// A loopback panel serves one category of FILMS (20,000) films, each with its own poster address
// (small PNGs, answered after 30 ms so that they are still loading while the grid moves). The films
// browser opens in the application's root window and its grid scrolls downward at a steady 3,000
// pixels a second for SECONDS (8) while the posters come in. Printed: the frames drawn, the longest
// frame (the scene graph's synchronisation, rendering and swap of one frame), the 99th percentile and
// the median, the longest time the UI thread's event loop did not turn, and the posters asked for.
#include "BenchViewWarnings.h"
#include "BenchWait.h"
#include "app/ApplicationRoot.h"
#include "platform/HostWindow.h"
#include "platform/NavigationService.h"
#include "platform/Preferences.h"
#include "screens/movies/MoviesScreen.h"
#include "support/FixtureServer.h"
#include "support/PosterPictures.h"
#include "support/XtreamPanel.h"
#include "ui/Fonts.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <mutex>
#include <vector>

using namespace qorvex;
using bench::spin;
using bench::waitUntil;
using namespace qorvex::test;

namespace {

QQuickItem *findNamed(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findNamed(child, name))
            return found;
    return nullptr;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5)));
}

} // namespace

int main(int argc, char **argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    bench::stopOnViewWarnings();
    std::setlocale(LC_NUMERIC, "C");
    const QStringList args = app.arguments();
    const int films = args.size() > 1 ? args.at(1).toInt() : 20000;
    const int seconds = args.size() > 2 ? args.at(2).toInt() : 8;
    QSize size(1920, 1080);
    if (args.size() > 3) {
        const QStringList wh = args.at(3).split(QLatin1Char('x'));
        if (wh.size() == 2)
            size = QSize(wh.at(0).toInt(), wh.at(1).toInt());
    }

    QTemporaryDir dataDir;
    qputenv("QORVEX_DATA_DIR", dataDir.path().toUtf8());
    Preferences::resetInstance();
    loadBundledFonts();
    HostWindow::setQuitHandler([] {});

    FixtureServer server;
    if (!server.start()) {
        std::fprintf(stderr, "the loopback server did not start\n");
        return 1;
    }
    XtreamPanel panel(server);
    panel.setList(QStringLiteral("get_vod_categories"), QString(),
                  QJsonArray{QJsonObject{{"category_id", "1"}, {"category_name", "Everything"}}});
    QJsonArray rows;
    for (int n = 0; n < films; ++n)
        rows.append(QJsonObject{{"stream_id", n + 1}, {"name", QStringLiteral("Film number %1").arg(n + 1)},
                                {"stream_icon", server.url(QStringLiteral("/poster/%1.png").arg(n)).toString()},
                                {"rating", QString::number((n % 100) / 10.0, 'f', 1)}, {"container_extension", "mp4"}});
    panel.setList(QStringLiteral("get_vod_streams"), QStringLiteral("1"), rows);
    std::vector<QByteArray> pictures;
    for (int i = 0; i < 24; ++i)
        pictures.push_back(posterPng(i, QSize(200, 300)));
    auto asked = std::make_shared<std::atomic<int>>(0);
    server.route("GET", QStringLiteral("/poster/*"), [pictures, asked](const FixtureRequest &r) {
        asked->fetch_add(1);
        const int n = r.path.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0).toInt();
        FixtureResponse response = FixtureResponse::text(pictures.at(size_t(n) % pictures.size()), "image/png");
        response.delayMs = 30;
        return response;
    });

    ApplicationRoot root;
    if (!root.start()) {
        std::fprintf(stderr, "the root window could not be made\n");
        return 1;
    }
    QQuickWindow *window = root.window();
    window->resize(size);
    OpenedProfile profile = OpenedProfile::xtream(panel.serverUrl(), panel.username(), panel.password(), QStringLiteral("bench"));
    auto *screen = new MoviesScreen(profile);
    root.navigation()->clearAndPush(screen, {Transition::None});
    QQuickItem *grid = nullptr;
    if (!waitUntil([&] {
            grid = findNamed(window->contentItem(), QStringLiteral("itemsGrid"));
            return grid && screen->items().size() == films && grid->isVisible();
        }, 60000)) {
        std::fprintf(stderr, "the grid did not show %d films\n", films);
        return 1;
    }
    spin(1000); // the first posters and the entrance settle

    // Frame times: from the start of a frame's synchronisation to its swap (render thread or not).
    std::mutex lock;
    std::vector<double> frames;
    QElapsedTimer wall;
    wall.start();
    std::atomic<qint64> frameStart{-1};
    std::atomic<bool> measuring{false};
    QObject::connect(window, &QQuickWindow::beforeSynchronizing, window, [&] { frameStart = wall.nsecsElapsed(); }, Qt::DirectConnection);
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        const qint64 began = frameStart.exchange(-1);
        if (!measuring || began < 0)
            return;
        const std::lock_guard<std::mutex> guard(lock);
        frames.push_back(double(wall.nsecsElapsed() - began) / 1e6);
    }, Qt::DirectConnection);

    // The UI thread's longest gap between two turns of its event loop.
    double longestStall = 0;
    qint64 lastTurn = wall.nsecsElapsed();
    QTimer turns;
    turns.setInterval(1);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        const qint64 now = wall.nsecsElapsed();
        longestStall = std::max(longestStall, double(now - lastTurn) / 1e6);
        lastTurn = now;
    });

    // The scroll: 3,000 pixels a second, moved at every tick by the time that passed.
    const double speed = 3000.0 / 1000.0;
    qint64 lastMove = wall.elapsed();
    QTimer mover;
    mover.setInterval(8);
    QObject::connect(&mover, &QTimer::timeout, [&] {
        const qint64 now = wall.elapsed();
        const double end = grid->property("contentHeight").toDouble() - grid->height();
        const double y = std::min(end, grid->property("contentY").toDouble() + speed * double(now - lastMove));
        lastMove = now;
        grid->setProperty("contentY", y);
    });
    const int askedBefore = asked->load();
    measuring = true;
    lastTurn = wall.nsecsElapsed();
    turns.start();
    mover.start();
    spin(seconds * 1000);
    mover.stop();
    turns.stop();
    measuring = false;

    std::vector<double> copy;
    {
        const std::lock_guard<std::mutex> guard(lock);
        copy = frames;
    }
    const double longest = copy.empty() ? 0 : *std::max_element(copy.begin(), copy.end());
    std::printf("films %d, window %dx%d, %d s scrolling at 3000 px/s, renderer %s\n", films, size.width(), size.height(),
                seconds, window->rendererInterface()->graphicsApi() == QSGRendererInterface::OpenGL ? "OpenGL" : "other");
    std::printf("frames drawn          %zu\n", copy.size());
    std::printf("longest frame         %.2f ms\n", longest);
    std::printf("99th percentile frame %.2f ms\n", percentile(copy, 0.99));
    std::printf("median frame          %.2f ms\n", percentile(copy, 0.5));
    std::printf("longest UI stall      %.2f ms\n", longestStall);
    std::printf("scrolled to           %.0f px (row %d)\n", grid->property("contentY").toDouble(),
                int(grid->property("contentY").toDouble() / std::max(1.0, grid->property("cellHeight").toDouble())));
    std::printf("posters asked         %d while scrolling, %d in all\n", asked->load() - askedBefore, asked->load());
    std::printf("%s\n", longest <= 16.0 ? "no frame longer than 16 ms" : "a frame took longer than 16 ms");
    return 0;
}
