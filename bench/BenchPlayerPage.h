#pragma once

#include "BenchClip.h"
#include "BenchViewWarnings.h"
#include "BenchWait.h"
#include "app/ApplicationRoot.h"
#include "platform/ConsoleLog.h"
#include "platform/HostWindow.h"
#include "platform/NavigationService.h"
#include "platform/Preferences.h"
#include "player/MpvVideoItem.h"
#include "player/PlayerCore.h"
#include "screens/player/WatchMoviePage.h"
#include "support/TestSupport.h"
#include "support/ViewProbe.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <clocale>
#include <memory>
#include <optional>

namespace qorvex::bench {

// What the player benchmarks set up once the application object exists: the numeric locale libmpv
// needs, a stop at a view's warning, a quiet console, the command line, a windowed player and a
// throw-away data folder with fresh preferences. Null, with the usage on stderr, when the command line
// cannot be read or libmpv or ffmpeg is missing.
inline std::unique_ptr<test::TempDataDir> preparePlayerBench(int argc, char **argv, PlayerBenchArgs &args)
{
    stopOnViewWarnings();
    std::setlocale(LC_NUMERIC, "C");
    ConsoleLog::setEchoToStderr(false);
    if (!readPlayerBenchArgs(argc, argv, args))
        return nullptr;
    qputenv("QORVEX_WINDOWED", "1");
    auto data = std::make_unique<test::TempDataDir>();
    Preferences::resetInstance();
    HostWindow::setQuitHandler([] {});
    return data;
}

// The player page on the address, pushed over the root's page with a player of no audio output, once
// its picture moves and it plays (the page, its view, its video item); a null page when it does not
// within 15 s.
struct PlayingPage
{
    QPointer<WatchMoviePage> page;
    QQuickItem *view = nullptr;
    MpvVideoItem *video = nullptr;
};

inline PlayingPage openPlayingPage(ApplicationRoot &root, const QString &address)
{
    QQuickWindow *window = root.window();
    PlayingPage out;
    out.page = new WatchMoviePage(address, QStringLiteral("Bench"), std::nullopt, std::nullopt, false, [](QObject *parent) {
        return new PlayerCore(PlayerConfig{VideoTarget::RenderApi, QStringLiteral("null")}, parent);
    });
    root.navigation()->push(out.page, {Transition::None});
    waitUntil([&] {
        out.view = out.page ? test::pageView(window->contentItem(), out.page) : nullptr;
        out.video = out.view ? qobject_cast<MpvVideoItem *>(test::findItem(out.view, QStringLiteral("video"))) : nullptr;
        return out.video && out.video->framesDrawn() > 3 && out.page->isPlaying() && !out.page->isBuffering();
    }, 15000);
    if (!out.video || !out.page || !out.page->isPlaying())
        out.page.clear();
    return out;
}

// Leaves the player page (if it is still there) and waits until it and its player have gone, then lets
// the window settle for `settleMs`.
inline void closePlayerPage(QPointer<WatchMoviePage> page, int settleMs)
{
    if (page) {
        page->_handleBack();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    waitUntil([&] { return page.isNull(); }, 5000);
    spin(settleMs);
}

} // namespace qorvex::bench
