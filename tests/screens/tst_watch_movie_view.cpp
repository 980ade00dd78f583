#include "platform/HostWindow.h"
#include "platform/NavigationService.h"
#include "platform/Preferences.h"
#include "player/MpvLibrary.h"
#include "player/MpvVideoItem.h"
#include "player/PlayerCore.h"
#include "screens/player/WatchMoviePage.h"
#include "support/FixtureServer.h"
#include "support/MediaRoutes.h"
#include "support/ScreenBlock.h"
#include "support/TestMedia.h"
#include "support/TestSupport.h"
#include "support/ViewProbe.h"

#include <QGuiApplication>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <clocale>
#include <functional>
#include <memory>

using namespace qorvex;
using namespace qorvex::test;

namespace {

bool isAccent(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) < 90 && qBlue(c) < 90;
}

bool isWhite(QRgb c)
{
    return qRed(c) > 220 && qGreen(c) > 220 && qBlue(c) > 220;
}

// Pixels of the image inside the item's rectangle that pass the test.
int countPixels(const QImage &image, QQuickItem *item, const std::function<bool(QRgb)> &test)
{
    const QRect r = sceneRect(item).toRect().intersected(image.rect());
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += test(image.pixel(x, y)) ? 1 : 0;
    return n;
}

QPoint centreOf(QQuickItem *item)
{
    return sceneRect(item).center().toPoint();
}

// The largest change of colour between pixels two apart along row y of the image.
int largestStepAlong(const QImage &image, int y)
{
    int largest = 0;
    for (int x = 2; x < image.width(); ++x) {
        const QRgb a = image.pixel(x - 2, y), b = image.pixel(x, y);
        largest = qMax(largest, qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b)));
    }
    return largest;
}

// The largest step along the sharpest row (every third) from `first` to `last`: the test picture's one
// sharp edge (yellow to blue; its colour edges are soft in the compressed clip) is crossed here and there
// by its moving stripe, so a single row may find none.
int sharpestStepIn(const QImage &image, int first, int last)
{
    int step = 0;
    for (int r = qMax(0, first); r <= qMin(last, image.height() - 1); r += 3)
        step = qMax(step, largestStepAlong(image, r));
    return step;
}

// How much redder than green a pixel is.
int redness(QRgb c)
{
    return qRed(c) - qGreen(c);
}

// Pixels (every second one of every second row) inside the rectangle that differ between the images.
int changedPixels(const QImage &a, const QImage &b, const QRect &area)
{
    const QRect r = area.intersected(a.rect()).intersected(b.rect());
    int changed = 0;
    for (int y = r.top(); y <= r.bottom(); y += 2)
        for (int x = r.left(); x <= r.right(); x += 2)
            changed += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return changed;
}

// Counts the frames the window swaps onto the screen while it lives (the render thread's signal). The
// counts live in a state the slot holds a share of: a disconnect does not wait for a slot that is running
// on the render thread.
class FrameCounter
{
    struct State
    {
        std::atomic<int> count{0};
        std::atomic<std::int64_t> lastNs{0};
    };

public:
    explicit FrameCounter(QQuickWindow *window)
        : state(std::make_shared<State>())
    {
        std::shared_ptr<State> shared = state;
        connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [shared] {
            ++shared->count;
            shared->lastNs = std::chrono::steady_clock::now().time_since_epoch().count();
        }, Qt::DirectConnection);
    }
    ~FrameCounter() { QObject::disconnect(connection); }
    FrameCounter(const FrameCounter &) = delete;
    FrameCounter &operator=(const FrameCounter &) = delete;

    int frames() const { return state->count.load(); }
    // Waits until no frame has been swapped for quietMs (false when that does not come within boundMs).
    bool waitForQuiet(int quietMs, int boundMs)
    {
        state->lastNs = std::chrono::steady_clock::now().time_since_epoch().count();
        return QTest::qWaitFor([&] {
            const auto sinceMs = (std::chrono::steady_clock::now().time_since_epoch().count() - state->lastNs.load()) / 1000000;
            return sinceMs >= quietMs;
        }, boundMs);
    }

private:
    std::shared_ptr<State> state;
    QMetaObject::Connection connection;
};

} // namespace

// The player page in the application's root window under Xvfb (Mesa): the clip is drawn through the
// render API into the video item, under the controls overlay, which the pointer works as a user does.
class TstWatchMovieView : public QObject
{
    Q_OBJECT

    // In a 1920x1080 window, a block of the 640x360 film's picture across its yellow-to-blue edge, below
    // the paused sign and above the bottom shade.
    static constexpr QRect kPictureBlock{840, 650, 240, 180};
    // Below this blockiness a picture is smooth (a 3x nearest-neighbour copy is near 1).
    static constexpr double kSmooth = 0.15;

    std::unique_ptr<TempDataDir> data;
    std::unique_ptr<RootWindow> harness;
    QQuickWindow *window = nullptr;
    FixtureServer media;

    // A player page over a page to go back to, for an address of the media server.
    WatchMoviePage *openPage(const QString &path, bool live = false, const QString &title = QStringLiteral("Clip"))
    {
        if (!harness->show(new PlaceholderPage(QStringLiteral("Below"))))
            return nullptr;
        auto *page = new WatchMoviePage(media.url(path).toString(), title, std::nullopt, live, false,
                                        [](QObject *parent) {
                                            return new PlayerCore(PlayerConfig{VideoTarget::RenderApi, QStringLiteral("null")}, parent);
                                        });
        return harness->push(page) ? page : nullptr;
    }

    // The page's controls no longer hide after 5 s at rest (a tap still hides them); until the test ends.
    static void keepControlsUp()
    {
        using namespace std::chrono_literals;
        WatchMoviePage::setDelays(3s, 1h);
    }

    // Waits until the page's picture moves and the player plays.
    bool waitUntilPlaying(WatchMoviePage *page)
    {
        auto *video = qobject_cast<MpvVideoItem *>(harness->item(QStringLiteral("video")));
        return video && QTest::qWaitFor([&] { return video->framesDrawn() > 3 && page->isPlaying() && !page->isBuffering(); }, 15000);
    }

    // The controls layer of the current page (the LIVE badge's parent; the badge is there, hidden, on a
    // film's page too).
    QQuickItem *controlsLayer() const
    {
        QQuickItem *badge = harness->item(QStringLiteral("liveBadge"));
        return badge ? badge->parentItem() : nullptr;
    }

    // Hides the page's controls with a tap on the picture and waits until they have faded out.
    bool hideControls(WatchMoviePage *page)
    {
        page->_toggleControls();
        QQuickItem *layer = controlsLayer();
        return layer && QTest::qWaitFor([&] { return !page->controlsVisible() && layer->opacity() == 0; }, 5000);
    }

    // The long clip's page in a 1280 x 720 window, once it plays; null when it does not.
    WatchMoviePage *openPlaying(bool live = false)
    {
        if (!harness->resize(QSize(1280, 720)))
            return nullptr;
        WatchMoviePage *page = openPage(QStringLiteral("/media/long.ts"), live);
        return page && waitUntilPlaying(page) ? page : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!MpvLibrary::load())
            QSKIP("libmpv is not installed");
        if (!TestMedia::ffmpegAvailable())
            QSKIP("ffmpeg is not installed");
        const QString folder = qEnvironmentVariable("QORVEX_DATA_DIR") + QStringLiteral("/media");
        QVERIFY(!TestMedia::make(TestMedia::Kind::Clip, folder).isEmpty());
        QVERIFY(!TestMedia::make(TestMedia::Kind::LongClip, folder).isEmpty());
        QVERIFY(!TestMedia::make(TestMedia::Kind::FilmClip, folder).isEmpty());
        addMediaRoutes(media, folder);
        QVERIFY(media.start());
        data = std::make_unique<TempDataDir>();
        Preferences::resetInstance();
        HostWindow::setQuitHandler([] {});
        harness = std::make_unique<RootWindow>();
        QVERIFY2(harness->start(), qPrintable(harness->error()));
        window = harness->window();
    }

    void cleanupTestCase()
    {
        harness.reset();
        Preferences::resetInstance();
    }

    void cleanup()
    {
        WatchMoviePage::resetDelays();
    }

    void playsAndTheVideoAreaChanges()
    {
        // The controls stay up until a tap hides them, however long the machine takes.
        keepControlsUp();
        QVERIFY(harness->resize(QSize(960, 540)));
        QVERIFY(harness->show(new PlaceholderPage(QStringLiteral("Below"))));
        auto *page = new WatchMoviePage(media.url(QStringLiteral("/media/long.ts")).toString(), QStringLiteral("Clip"),
                                        std::nullopt, std::nullopt, false, [](QObject *parent) {
                                            return new PlayerCore(PlayerConfig{VideoTarget::RenderApi, QStringLiteral("null")}, parent);
                                        });
        QPointer<WatchMoviePage> guard(page);
        const auto pushedAt = std::chrono::steady_clock::now();
        QVERIFY(harness->push(page));
        QQuickItem *view = harness->view();
        QVERIFY(view);
        auto *video = qobject_cast<MpvVideoItem *>(findItem(view, QStringLiteral("video")));
        QVERIFY(video);
        QCOMPARE(video->size(), QSizeF(window->size()));
        QTRY_VERIFY_WITH_TIMEOUT(video->framesDrawn() > 5, 15000);
        // The picture fills the window. While the controls show, their shades copy it through the item's
        // texture, from which the window is drawn too; with them hidden libmpv draws it straight into the
        // window.
        QVERIFY(page->controlsVisible());
        QTRY_VERIFY(!video->drawsIntoWindow());
        QVERIFY(hideControls(page));
        QTRY_VERIFY(video->drawsIntoWindow());
        // The render thread noted when the first frame was drawn: after the push, before the item heard.
        const auto firstDrawn = video->firstFrameDrawnAt();
        QVERIFY(firstDrawn);
        QVERIFY(*firstDrawn > pushedAt);
        QVERIFY(*firstDrawn < std::chrono::steady_clock::now());

        // Two grabs a second of pictures apart (25 frames) differ in the video area (the middle band,
        // under the overlay).
        const QImage a = harness->grab(QStringLiteral("player_a"));
        const int drawn = video->framesDrawn();
        QTRY_VERIFY_WITH_TIMEOUT(video->framesDrawn() >= drawn + 25, 10000);
        const QImage b = harness->grab(QStringLiteral("player_b"));
        const QRect area(window->width() / 4, window->height() / 3, window->width() / 2, window->height() / 3);
        int changed = 0;
        for (int y = area.top(); y < area.bottom(); y += 4) {
            for (int x = area.left(); x < area.right(); x += 4) {
                if (a.pixel(x, y) != b.pixel(x, y))
                    ++changed;
            }
        }
        QVERIFY2(changed > 100, qPrintable(QString::number(changed)));
        // Not black: the picture is drawn.
        int lit = 0;
        for (int x = area.left(); x < area.right(); x += 8)
            lit += qGray(b.pixel(x, area.center().y())) > 40 ? 1 : 0;
        QVERIFY(lit > 5);

        // Back leaves and the player goes with the page.
        page->_handleBack();
        QTRY_VERIFY(!guard);
        QCOMPARE(harness->navigation()->depth(), 1);
    }

    // The controls as drawn, at two window sizes, paused part-way into the clip: the seek bar's part
    // before the thumb and its thumb in the accent red, the volume slider's part in red with a white
    // thumb, white icons on the glass buttons; then the failure notice with its red icon, and the audio
    // sheet with the red mark on the chosen row.
    void controlsAsDrawn_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1920x1080") << QSize(1920, 1080);
        QTest::newRow("1280x720") << QSize(1280, 720);
    }
    void controlsAsDrawn()
    {
        // The controls stay up until a tap hides them, however long the machine takes.
        keepControlsUp();
        QFETCH(QSize, size);
        QVERIFY(harness->resize(size));
        WatchMoviePage *page = openPage(QStringLiteral("/media/clip.ts"));
        QVERIFY(page);
        QPointer<WatchMoviePage> guard(page);
        QQuickItem *view = harness->view();
        auto *video = qobject_cast<MpvVideoItem *>(findItem(view, QStringLiteral("video")));
        QVERIFY(video);
        QTRY_VERIFY_WITH_TIMEOUT(video->framesDrawn() > 3, 15000);
        page->_togglePlayPause();
        QTRY_VERIFY(!page->isPlaying());
        page->seekBarMoved(1500);
        QTRY_VERIFY_WITH_TIMEOUT(page->positionMs() >= 1400 && !page->isBuffering(), 10000);
        // Paused, the volume pill has widened.
        QTRY_VERIFY(findItem(view, QStringLiteral("volumeSlider"), true));
        harness->settle();
        const QString tag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        const QImage shot = harness->grab(QStringLiteral("player_controls_") + tag);
        QCOMPARE(shot.size(), size);

        const auto centre = centreOf;
        const auto count = countPixels;

        auto *seek = findItem(view, QStringLiteral("seekBar"));
        QVERIFY(seek);
        QQuickItem *seekFill = findItem(seek, QStringLiteral("sliderFill"));
        QVERIFY(seekFill && seekFill->width() > 4);
        QVERIFY2(isAccent(shot.pixel(centre(seekFill))), qPrintable(QColor(shot.pixel(centre(seekFill))).name()));
        auto *seekThumb = seek->property("handle").value<QQuickItem *>();
        QVERIFY(seekThumb);
        QVERIFY(isAccent(shot.pixel(centre(seekThumb))));
        // After the thumb the track is translucent white over the dark shade: neither red nor black.
        const QRectF track = sceneRect(seekFill->parentItem());
        const QRgb rest = shot.pixel(QPoint(int(track.right()) - 3, int(track.center().y())));
        QVERIFY2(!isAccent(rest) && qGray(rest) > 50, qPrintable(QColor(rest).name()));

        auto *volume = findItem(view, QStringLiteral("volumeSlider"), true);
        QVERIFY(volume);
        QQuickItem *volumeFill = findItem(volume, QStringLiteral("sliderFill"));
        QVERIFY(volumeFill && volumeFill->width() > 4);
        QVERIFY(isAccent(shot.pixel(centre(volumeFill))));
        auto *volumeThumb = volume->property("handle").value<QQuickItem *>();
        QVERIFY(volumeThumb && isWhite(shot.pixel(centre(volumeThumb))));

        // The icons are drawn: white on the red primary button and on the back disc, the play sign in
        // the middle of the page while paused.
        auto *playPause = findItem(view, QStringLiteral("playPause"));
        QVERIFY(playPause && isAccent(shot.pixel(QPoint(int(sceneRect(playPause).left()) + 8, centre(playPause).y()))));
        QVERIFY2(count(shot, playPause, isWhite) > 40, qPrintable(QString::number(count(shot, playPause, isWhite))));
        auto *back = findItem(view, QStringLiteral("backButton"));
        QVERIFY(back && count(shot, back, isWhite) > 30);
        auto *volumeIcon = findItem(view, QStringLiteral("volumeIcon"));
        QVERIFY(volumeIcon && count(shot, volumeIcon, isWhite) > 30);

        // The failure notice at the bottom with its red error icon.
        page->_showFriendlyErrorSnackbar();
        QQuickItem *icon = nullptr;
        QTRY_VERIFY((icon = harness->windowItem(QStringLiteral("snackbarIcon"), true)));
        QTRY_VERIFY_WITH_TIMEOUT(count(harness->grab(QStringLiteral("player_notice_") + tag), icon, isAccent) > 20, 5000);
        QVERIFY(sceneRect(icon).top() > size.height() / 2);
        harness->navigation()->snackbars()->clear();

        // The audio sheet: the automatic row chosen, marked in red.
        page->pressGlassButton(QStringLiteral("audio"));
        QQuickItem *mark = nullptr;
        QTRY_VERIFY((mark = harness->windowItem(QStringLiteral("checkMark"), true)));
        QTRY_VERIFY_WITH_TIMEOUT(count(harness->grab(QStringLiteral("player_tracks_") + tag), mark, isAccent) > 20, 5000);
        harness->navigation()->topOverlay()->close();
        QTRY_COMPARE(harness->navigation()->overlayCount(), 0);

        page->_handleBack();
        QTRY_VERIFY(!guard);
    }

    // Under the top and bottom shades the picture is blurred: the sharp edges of the test picture's
    // colour bars, steps of hundreds across two pixels in the middle of the page, are soft in both bands
    // (on rows clear of the controls); with the controls hidden the bands go and the edges are sharp.
    void shadesBlurThePictureBeneath()
    {
        // The controls stay up until a tap hides them, however long the machine takes.
        keepControlsUp();
        WatchMoviePage *page = openPlaying();
        QVERIFY(page);
        QPointer<WatchMoviePage> guard(page);
        QQuickItem *top = harness->item(QStringLiteral("topShade"));
        QQuickItem *bottom = harness->item(QStringLiteral("bottomShade"));
        QVERIFY(top && bottom);
        const int topRow = int(sceneRect(top).bottom() - sceneRect(top).height() * 0.2);
        const int bottomRow = int(sceneRect(bottom).top() + sceneRect(bottom).height() * 0.1);
        const int middleRow = window->height() / 2 + 40;
        harness->settle();
        QVERIFY(page->controlsVisible());
        const QImage shown = harness->grab(QStringLiteral("player_shades"));
        const int middleStep = sharpestStepIn(shown, window->height() / 3, window->height() * 2 / 3);
        const QString steps = QStringLiteral("top %1, bottom %2, middle %3")
                                  .arg(largestStepAlong(shown, topRow))
                                  .arg(largestStepAlong(shown, bottomRow))
                                  .arg(middleStep);
        QVERIFY2(middleStep > 200, qPrintable(steps));
        QVERIFY2(largestStepAlong(shown, topRow) < 40, qPrintable(steps));
        QVERIFY2(largestStepAlong(shown, bottomRow) < 40, qPrintable(steps));

        // A tap on the picture hides the controls and their shades.
        QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(window->width() / 2, middleRow));
        QQuickItem *layer = controlsLayer();
        QVERIFY(layer);
        // Faded out: their fade runs at its own pace, whatever the test's clock.
        QTRY_VERIFY(!page->controlsVisible() && layer->opacity() == 0);
        harness->settle();
        const QImage hidden = harness->grab(QStringLiteral("player_shades_hidden"));
        const int topStep = sharpestStepIn(hidden, 0, int(sceneRect(top).bottom()));
        const int bottomStep = sharpestStepIn(hidden, int(sceneRect(bottom).top()), window->height() - 1);
        QVERIFY2(topStep > 200 && bottomStep > 200, qPrintable(QStringLiteral("top %1, bottom %2").arg(topStep).arg(bottomStep)));
        page->_handleBack();
        QTRY_VERIFY(!guard);
    }

    // The LIVE badge of a live page glows in its own colour beside it: red while playing, more at the
    // height of its pulse than at its low; grey (no red) while paused.
    void liveBadgeGlowsInItsColour()
    {
        // The controls stay up while the pulse is stepped, however long its frames take to draw.
        keepControlsUp();
        WatchMoviePage *page = openPlaying(true);
        QVERIFY(page);
        QPointer<WatchMoviePage> guard(page);
        QQuickItem *badge = harness->item(QStringLiteral("liveBadge"), true);
        QVERIFY(badge);
        const QRectF box = sceneRect(badge);
        // Just left of the badge, in its glow, and further left on the same row, beyond it.
        const QPoint near(int(box.left()) - 3, int(box.center().y()));
        const QPoint far(int(box.left()) - int(box.height()) * 2, int(box.center().y()));
        // The pulse is stepped to the part of its cycle named, its animations held.
        const auto glowAt = [&](double low, double high, const QString &name) {
            if (!harness->stepAnimationsUntil([&] {
                    const double pulse = badge->property("pulse").toDouble();
                    return pulse >= low && pulse <= high;
                }, 3000))
                return -1000;
            const QImage shot = harness->grab(name);
            return redness(shot.pixel(near)) - redness(shot.pixel(far));
        };
        harness->holdAnimations();
        const auto instantAgain = qScopeGuard([this] { harness->setInstantAnimations(true); });
        const int atHeight = glowAt(0.9, 1.0, QStringLiteral("player_live_glow_high"));
        const int atLow = glowAt(0.0, 0.1, QStringLiteral("player_live_glow_low"));
        const QString figures = QStringLiteral("redder beside the badge by %1 at the pulse's height, %2 at its low").arg(atHeight).arg(atLow);
        QVERIFY2(atLow > 30, qPrintable(figures));
        QVERIFY2(atHeight > atLow + 20, qPrintable(figures));

        // Paused: the badge and its glow are grey, far less red at the same point of the pulse.
        page->pressGlassButton(QStringLiteral("playPause"));
        QTRY_VERIFY(!page->isPlaying());
        const int paused = glowAt(0.9, 1.0, QStringLiteral("player_live_glow_paused"));
        harness->setInstantAnimations(true);
        QVERIFY2(paused < atHeight / 2, qPrintable(figures + QStringLiteral(", %1 paused").arg(paused)));
        page->_handleBack();
        QTRY_VERIFY(!guard);
    }

    // An audio sheet over a playing film closes without a choice by a tap beside it, by Escape, by a drag
    // down past half its height or by a flick down, each made with the pointer on the window (the drags
    // start on a row that is not chosen, which must not be chosen by them); a short slow drag lets the
    // panel go back to its place with the sheet still open; a tap on that row chooses it.
    void trackSheetClosesWithoutAChoice_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("tap beside it") << "tap beside" << true << "auto";
        QTest::newRow("Escape") << "escape" << true << "auto";
        QTest::newRow("slow drag past half its height") << "long drag" << true << "auto";
        QTest::newRow("short flick down") << "flick" << true << "auto";
        QTest::newRow("short slow drag") << "short drag" << false << "auto";
        QTest::newRow("tap on the row") << "tap row" << true << "no";
    }
    void trackSheetClosesWithoutAChoice()
    {
        // The controls stay up until a tap hides them, however long the machine takes.
        keepControlsUp();
        QFETCH(QString, gesture);
        QFETCH(bool, closes);
        QFETCH(QString, chosen);
        WatchMoviePage *page = openPlaying();
        QVERIFY(page);
        QPointer<WatchMoviePage> guard(page);
        QTRY_COMPARE_WITH_TIMEOUT(page->playerEngine()->audioTracks().size(), 3, 5000);
        page->pressGlassButton(QStringLiteral("audio"));
        QQuickItem *panel = nullptr;
        QTRY_VERIFY((panel = harness->windowItem(QStringLiteral("trackPanel"), true)));
        harness->settle();
        QPointer<Overlay> sheet = harness->navigation()->topOverlay();
        QVERIFY(sheet);
        auto *list = findItem(panel, QStringLiteral("trackRows"));
        QVERIFY(list);
        QQuickItem *row = nullptr;
        QVERIFY(QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, 1)));
        QVERIFY(row);
        const QRectF placed = sceneRect(panel);
        const QPoint start = centreOf(row);
        // A drag from the row, `distance` pixels down in `steps` moves `everyMs` apart.
        const auto drag = [&](int distance, int steps, int everyMs) {
            QTest::mousePress(window, Qt::LeftButton, {}, start);
            for (int i = 1; i <= steps; ++i)
                QTest::mouseMove(window, start + QPoint(0, distance * i / steps), everyMs);
            QTest::mouseRelease(window, Qt::LeftButton, {}, start + QPoint(0, distance), everyMs);
        };
        const int half = qRound(placed.height() / 2);
        if (gesture == QLatin1String("tap beside"))
            QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(int(placed.center().x()), int(placed.top()) / 2));
        else if (gesture == QLatin1String("escape"))
            QTest::keyClick(window, Qt::Key_Escape);
        else if (gesture == QLatin1String("long drag"))
            drag(half + 6, 12, 40); // under 200 pixels a second
        else if (gesture == QLatin1String("flick"))
            drag(half * 3 / 4, 3, 10); // over 1,000 pixels a second
        else if (gesture == QLatin1String("short drag"))
            drag(half * 3 / 4, 6, 60); // under 200 pixels a second
        else
            QTest::mouseClick(window, Qt::LeftButton, {}, start);
        harness->settle();

        if (closes) {
            QTRY_VERIFY(!sheet || sheet->isClosed());
            QTRY_COMPARE(harness->navigation()->overlayCount(), 0);
        } else {
            QTRY_COMPARE(sceneRect(panel), placed); // the panel goes back up
            QVERIFY(sheet && !sheet->isClosed());
        }
        QCOMPARE(page->selectedAudioTrack().id, chosen);

        // Open again: the mark is on the row chosen last (the automatic one when none was).
        if (!closes) {
            QTest::keyClick(window, Qt::Key_Escape);
            QTRY_COMPARE(harness->navigation()->overlayCount(), 0);
        }
        page->pressGlassButton(QStringLiteral("audio"));
        QTRY_VERIFY(harness->navigation()->overlayCount() == 1 && harness->windowItem(QStringLiteral("trackPanel"), true));
        auto *again = qobject_cast<TrackSheet *>(harness->navigation()->topOverlay());
        QVERIFY(again);
        for (const QVariant &r : again->rows()) {
            const QVariantMap m = r.toMap();
            QCOMPARE(m.value(QStringLiteral("selected")).toBool(), m.value(QStringLiteral("trackId")).toString() == chosen);
        }
        again->close();
        QTRY_COMPARE(harness->navigation()->overlayCount(), 0);
        page->_handleBack();
        QTRY_VERIFY(!guard);
    }

    // The volume pill under the pointer: it opens, and stays open without a flicker while the pointer
    // rests 3 s on its slider, with the controls up; a click on the slider sets the level at that point
    // (never a mute) and the player follows; the keys do not move the slider; a press on the pill beside
    // the slider still mutes, and the next one gives full volume.
    void volumePillUnderThePointer()
    {
        WatchMoviePage *page = openPlaying();
        QVERIFY(page);
        QPointer<WatchMoviePage> guard(page);
        auto *core = qobject_cast<PlayerCore *>(page->playerEngine());
        QVERIFY(core);
        QQuickItem *pill = harness->item(QStringLiteral("volume"));
        QVERIFY(pill);
        QVERIFY(!page->volumeExpanded());
        QTest::mouseMove(window, centreOf(pill));
        harness->settle();
        QVERIFY(page->volumeExpanded());
        QQuickItem *slider = harness->item(QStringLiteral("volumeSlider"), true);
        QVERIFY(slider);

        QTest::mouseMove(window, centreOf(slider));
        harness->settle();
        QSignalSpy pillChanges(page, &WatchMoviePage::volumeExpandedChanged);
        QSignalSpy controlsChanges(page, &WatchMoviePage::controlsVisibleChanged);
        QTest::qWait(3000); // the pointer at rest: what is measured is that nothing changes meanwhile
        QCOMPARE(pillChanges.count(), 0);
        QCOMPARE(controlsChanges.count(), 0);
        QVERIFY(page->volumeExpanded() && slider->isVisible());
        QVERIFY(page->controlsVisible());
        harness->grab(QStringLiteral("player_volume_open"));

        auto *track = slider->property("background").value<QQuickItem *>();
        QVERIFY(track);
        for (const double fraction : {0.3, 0.65}) {
            const QRectF line = sceneRect(track);
            const QPoint at(int(line.left() + fraction * line.width()), int(line.center().y()));
            QTest::mouseMove(window, at);
            harness->settle();
            QTest::mouseClick(window, Qt::LeftButton, {}, at);
            harness->settle();
            const QString where = QStringLiteral("click at %1 of the slider: volume %2").arg(fraction).arg(page->volume());
            QVERIFY2(qAbs(page->volume() - 100 * fraction) < 10, qPrintable(where));
            QTRY_COMPARE(qRound(core->volume()), qRound(page->volume()));
            QVERIFY2(page->volumeExpanded() && slider->isVisible() && page->controlsVisible(), qPrintable(where));
        }

        // The slider takes no keyboard focus: the arrows leave the level alone.
        const double level = page->volume();
        for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down})
            QTest::keyClick(window, key);
        harness->settle();
        QCOMPARE(page->volume(), level);
        QVERIFY(window->activeFocusItem() != slider);

        // A press on the pill's icon, beside the slider: mute, then full volume.
        QQuickItem *icon = harness->item(QStringLiteral("volumeIcon"));
        QVERIFY(icon);
        for (const double expected : {0.0, 100.0}) {
            QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(icon));
            harness->settle();
            QCOMPARE(page->volume(), expected);
            QTRY_COMPARE(core->volume(), expected);
        }

        page->_handleBack();
        QTRY_VERIFY(!guard);
    }

    // The pointer moving over any control keeps the controls up past their hide time, as movement over
    // the picture does; once it rests, they hide after that time.
    void movementOverControlsKeepsThemUp()
    {
        using namespace std::chrono_literals;
        WatchMoviePage::setDelays(3s, 600ms);
        WatchMoviePage *page = openPlaying();
        QVERIFY(page);
        QPointer<WatchMoviePage> guard(page);
        for (const char *name : {"backButton", "playPause", "seekBar", "volume", "volumeSlider", "video"}) {
            QQuickItem *control = harness->item(QString::fromLatin1(name));
            QVERIFY2(control, name);
            const QPoint centre = centreOf(control);
            QTest::mouseMove(window, centre);
            QTRY_VERIFY2(page->controlsVisible(), name);
            // 1.8 s of small moves, three hide times.
            bool alwaysShown = true;
            for (int step = 0; step < 18; ++step) {
                QTest::mouseMove(window, centre + QPoint(step % 2, 0));
                QTest::qWait(100);
                alwaysShown = alwaysShown && page->controlsVisible();
            }
            QVERIFY2(alwaysShown, name);
            QTRY_VERIFY2_WITH_TIMEOUT(!page->controlsVisible(), name, 3000);
        }
        page->_handleBack();
        QTRY_VERIFY(!guard);
    }

    // In Arabic the window is mirrored, the player's controls are not: the seek bar and the volume slider
    // run from the left, each drawn red from its left end to its thumb and translucent after it, a click
    // at a tenth of the bar from the left seeks to a tenth of the film, and the back button, the skips and
    // play/pause keep the left side, the choosers and the volume the right one.
    void arabicControlsRunLeftToRight_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1920x1080") << QSize(1920, 1080);
        QTest::newRow("800x600") << QSize(800, 600);
    }
    void arabicControlsRunLeftToRight()
    {
        // The controls stay up until a tap hides them, however long the machine takes.
        keepControlsUp();
        QFETCH(QSize, size);
        harness->setLanguage(QStringLiteral("ar"));
        const auto english = qScopeGuard([this] { harness->setLanguage(QStringLiteral("en")); });
        QVERIFY(harness->resize(size));
        WatchMoviePage *page = openPage(QStringLiteral("/media/long.ts"));
        QVERIFY(page);
        QPointer<WatchMoviePage> guard(page);
        QVERIFY(waitUntilPlaying(page));
        QVERIFY(page->durationMs() > 15000);
        const QString tag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());

        QQuickItem *playPause = harness->item(QStringLiteral("playPause"));
        QVERIFY(playPause);
        QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(playPause));
        QTRY_VERIFY(!page->isPlaying());

        // Where each control stands, as in English.
        const double middle = size.width() / 2.0;
        const QRectF back = sceneRect(harness->item(QStringLiteral("backButton")));
        QVERIFY2(back.right() < size.width() * 0.15, qPrintable(QString::number(back.left())));
        QVERIFY(sceneRect(playPause).right() < middle);
        QQuickItem *pill = harness->item(QStringLiteral("volume"));
        QVERIFY(pill && sceneRect(pill).left() > middle);

        // A tenth of the way along the bar, from the left.
        auto *seek = harness->item(QStringLiteral("seekBar"));
        QVERIFY(seek);
        auto *seekTrack = seek->property("background").value<QQuickItem *>();
        auto *seekThumb = seek->property("handle").value<QQuickItem *>();
        QQuickItem *seekFill = findItem(seek, QStringLiteral("sliderFill"));
        QVERIFY(seekTrack && seekThumb && seekFill);
        const QRectF bar = sceneRect(seekTrack);
        QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(int(bar.left() + 0.1 * bar.width()), int(bar.center().y())));
        const double tenth = 0.1 * page->durationMs();
        QTRY_VERIFY2_WITH_TIMEOUT(qAbs(page->positionMs() - tenth) < 0.03 * page->durationMs() && !page->isBuffering(),
                                  qPrintable(QStringLiteral("position %1 of %2").arg(page->positionMs()).arg(page->durationMs())), 10000);

        // The red runs from the left end of a track to its thumb, and only there.
        const auto fillEndsAtThumb = [](QQuickItem *track, QQuickItem *fill, QQuickItem *thumb, double fraction) {
            const QRectF line = sceneRect(track), red = sceneRect(fill), knob = sceneRect(thumb);
            const QString where = QStringLiteral("track %1..%2, fill %3..%4, thumb %5..%6")
                                      .arg(line.left()).arg(line.right()).arg(red.left()).arg(red.right())
                                      .arg(knob.left()).arg(knob.right());
            const bool startsLeft = qAbs(red.left() - line.left()) < 1.5;
            const bool endsAtThumb = red.right() >= knob.left() - 1 && red.right() <= knob.right() + 1;
            const bool thumbPlaced = qAbs(knob.center().x() - (line.left() + fraction * line.width())) < knob.width();
            return std::make_pair(startsLeft && endsAtThumb && thumbPlaced, where);
        };
        const auto redAt = [](const QImage &shot, QQuickItem *track, double fraction) {
            const QRectF line = sceneRect(track);
            return isAccent(shot.pixel(QPoint(int(line.left() + fraction * line.width()), int(line.center().y()))));
        };
        const double played = double(page->positionMs()) / page->durationMs();
        harness->settle();
        QImage shot = harness->grab(QStringLiteral("player_ar_seek_") + tag);
        auto [seekRight, seekWhere] = fillEndsAtThumb(seekTrack, seekFill, seekThumb, played);
        QVERIFY2(seekRight, qPrintable(seekWhere));
        QVERIFY(redAt(shot, seekTrack, played / 3));
        QVERIFY(!redAt(shot, seekTrack, 0.5));
        QVERIFY(!redAt(shot, seekTrack, 0.9));

        // The volume slider (open while paused): 30 from the left, then full after a mute and back.
        QQuickItem *volume = harness->item(QStringLiteral("volumeSlider"), true);
        QVERIFY(volume);
        auto *volumeTrack = volume->property("background").value<QQuickItem *>();
        auto *volumeThumb = volume->property("handle").value<QQuickItem *>();
        QQuickItem *volumeFill = findItem(volume, QStringLiteral("sliderFill"));
        QVERIFY(volumeTrack && volumeThumb && volumeFill);
        const QRectF line = sceneRect(volumeTrack);
        const QPoint at(int(line.left() + 0.3 * line.width()), int(line.center().y()));
        QTest::mouseMove(window, at);
        harness->settle();
        QTest::mouseClick(window, Qt::LeftButton, {}, at);
        harness->settle();
        QVERIFY2(qAbs(page->volume() - 30) < 8, qPrintable(QString::number(page->volume())));
        shot = harness->grab(QStringLiteral("player_ar_volume_") + tag);
        auto [volumeRight, volumeWhere] = fillEndsAtThumb(volumeTrack, volumeFill, volumeThumb, page->volume() / 100);
        QVERIFY2(volumeRight, qPrintable(volumeWhere));
        QVERIFY(redAt(shot, volumeTrack, 0.1));
        QVERIFY(!redAt(shot, volumeTrack, 0.7));

        QQuickItem *icon = harness->item(QStringLiteral("volumeIcon"));
        QVERIFY(icon);
        QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(icon));
        QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(icon));
        harness->settle();
        QCOMPARE(page->volume(), 100.0);
        shot = harness->grab(QStringLiteral("player_ar_volume_full_") + tag);
        auto [fullRight, fullWhere] = fillEndsAtThumb(volumeTrack, volumeFill, volumeThumb, 1.0);
        QVERIFY2(fullRight, qPrintable(fullWhere));
        QVERIFY(redAt(shot, volumeTrack, 0.1) && redAt(shot, volumeTrack, 0.5));

        page->_handleBack();
        QTRY_VERIFY(!guard);
    }

    // The title of a live page, in Arabic or in Latin letters and in either language: its letters start
    // just after the back button and end before the LIVE badge, a long one cut short there; nothing of
    // the title's box lies under the badge.
    void titleStandsBetweenBackButtonAndBadge_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<QSize>("size");
        const QString arabic = QStringLiteral("\u0642\u0646\u0627\u0629 \u0627\u0644\u062C\u0632\u064A\u0631\u0629 "
                                              "\u0627\u0644\u0648\u062B\u0627\u0626\u0642\u064A\u0629");
        const QString latin = QStringLiteral("Discovery Science and Nature Documentaries HD International Feed "
                                             "with Extended Late Night Programming and Weekend Specials");
        for (const QSize size : {QSize(1920, 1080), QSize(800, 600)}) {
            const QByteArray tag = QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height());
            for (const char *language : {"en", "ar"}) {
                QTest::newRow(QByteArray("Arabic title, " + QByteArray(language) + ", " + tag).constData())
                    << QString::fromLatin1(language) << arabic << false << size;
                QTest::newRow(QByteArray("long Latin title, " + QByteArray(language) + ", " + tag).constData())
                    << QString::fromLatin1(language) << latin << true << size;
            }
        }
    }
    void titleStandsBetweenBackButtonAndBadge()
    {
        // The controls stay up until a tap hides them, however long the machine takes.
        keepControlsUp();
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(bool, cut);
        QFETCH(QSize, size);
        harness->setLanguage(language);
        const auto english = qScopeGuard([this] { harness->setLanguage(QStringLiteral("en")); });
        QVERIFY(harness->resize(size));
        // A stream that never comes: the page stays dark behind the bar.
        WatchMoviePage *page = openPage(QStringLiteral("/stall/0"), true, title);
        QVERIFY(page);
        QPointer<WatchMoviePage> guard(page);
        QQuickItem *back = harness->item(QStringLiteral("backButton"));
        QQuickItem *badge = harness->item(QStringLiteral("liveBadge"), true);
        QQuickItem *text = harness->item(QStringLiteral("playerTitle"), true);
        QVERIFY(back && badge && text);
        harness->settle();
        QImage shot = harness->grab(QStringLiteral("player_title_%1_%2_%3x%4")
                                        .arg(language, cut ? QStringLiteral("latin") : QStringLiteral("arabic"))
                                        .arg(size.width()).arg(size.height()));
        const QRect backBox = sceneRect(back).toAlignedRect();
        const QRect badgeBox = sceneRect(badge).toAlignedRect();
        const QRect titleBox = sceneRect(text).toAlignedRect();
        // The badge's own letters are not the title's: blank the badge, then look along the title's row
        // from the back button to the window's edge.
        QPainter(&shot).fillRect(badgeBox, Qt::black);
        const QRect row(backBox.right() + 1, titleBox.top(), size.width() - backBox.right() - 1, titleBox.height());
        const QRect ink = lightInk(shot, row);
        const double sh = size.width() / 1920.0;
        const QString where = QStringLiteral("back button ends at %1, title ink %2..%3, title box %4..%5, badge starts at %6")
                                  .arg(backBox.right()).arg(ink.left()).arg(ink.right())
                                  .arg(titleBox.left()).arg(titleBox.right()).arg(badgeBox.left());
        QVERIFY2(!ink.isEmpty(), qPrintable(where));
        // Read from the back button's side: the first letter within a letter's width of the bar's gap.
        QVERIFY2(ink.left() > backBox.right(), qPrintable(where));
        QVERIFY2(ink.left() < backBox.right() + 20 * sh + 30 * sh, qPrintable(where));
        QVERIFY2(ink.right() < badgeBox.left(), qPrintable(where));
        QVERIFY2(titleBox.right() < badgeBox.left(), qPrintable(where));
        QCOMPARE(text->property("truncated").toBool(), cut);
        page->_handleBack();
        QTRY_VERIFY(!guard);
    }

    // A still page draws nothing: once paused (the controls shown, or hidden with a tap) and settled, the
    // window swaps at most 2 frames in 2 s, counted with the animations on the wall clock (an animation
    // repeating forever draws a frame at every tick of it). On a live channel the LIVE badge's pulse runs
    // only while the controls show.
    void stillPageDrawsNothing_data()
    {
        QTest::addColumn<bool>("live");
        QTest::addColumn<bool>("controlsShown");
        QTest::newRow("film, controls hidden") << false << false;
        QTest::newRow("film, controls shown") << false << true;
        QTest::newRow("live channel, controls hidden") << true << false;
    }
    void stillPageDrawsNothing()
    {
        QFETCH(bool, live);
        QFETCH(bool, controlsShown);
        harness->setInstantAnimations(false);
        const auto instantAgain = qScopeGuard([&] { harness->setInstantAnimations(true); });
        WatchMoviePage *page = openPlaying(live);
        QVERIFY(page);
        QPointer<WatchMoviePage> guard(page);
        page->pressGlassButton(QStringLiteral("playPause"));
        QTRY_VERIFY(!page->isPlaying());
        if (!controlsShown)
            QVERIFY(hideControls(page));
        QCOMPARE(page->controlsVisible(), controlsShown);
        FrameCounter counter(window);
        counter.waitForQuiet(500, 5000); // the pause's last pictures and the pill's widening
        const int before = counter.frames();
        QTest::qWait(2000);
        const int drawn = counter.frames() - before;
        QVERIFY2(drawn <= 2, qPrintable(QStringLiteral("%1 frames in 2 s").arg(drawn)));
        page->_handleBack();
        QTRY_VERIFY(!guard);
    }

    // A playing picture with the controls hidden draws at the picture's rate: every frame the window
    // swaps brings a new picture from libmpv (2 frames of slack for the two ends of the span), none comes
    // from what is hidden (the position, the LIVE badge's pulse).
    void playingDrawsAtThePicturesRate_data()
    {
        QTest::addColumn<bool>("live");
        QTest::newRow("film") << false;
        QTest::newRow("live channel") << true;
    }
    void playingDrawsAtThePicturesRate()
    {
        QFETCH(bool, live);
        harness->setInstantAnimations(false);
        const auto instantAgain = qScopeGuard([&] { harness->setInstantAnimations(true); });
        WatchMoviePage *page = openPlaying(live);
        QVERIFY(page);
        QPointer<WatchMoviePage> guard(page);
        QVERIFY(hideControls(page));
        auto *video = qobject_cast<MpvVideoItem *>(harness->item(QStringLiteral("video")));
        QVERIFY(video);
        FrameCounter counter(window);
        const int pictures0 = video->framesDrawn();
        QTest::qWait(2000);
        const int drawn = counter.frames();
        const int pictures = video->framesDrawn() - pictures0;
        const QString figures = QStringLiteral("%1 frames, %2 pictures in 2 s").arg(drawn).arg(pictures);
        QVERIFY2(page->isPlaying() && pictures > 10, qPrintable(figures));
        QVERIFY2(drawn <= pictures + 2, qPrintable(figures));
        page->_handleBack();
        QTRY_VERIFY(!guard);
    }

    // What the page animates still moves where it is seen, on the wall clock: the picture of a playing
    // film under hidden controls; the shades' blurred copies of it while the controls show; the LIVE
    // badge's pulse while the controls show, held while they are hidden and running again when they come
    // back; the buffering ring while it shows. (The controls stay up until a tap hides them.)
    void whatMovesStillMoves()
    {
        keepControlsUp();
        harness->setInstantAnimations(false);
        const auto instantAgain = qScopeGuard([&] { harness->setInstantAnimations(true); });
        const QRect middle(window->width() / 4, window->height() / 3, window->width() / 2, window->height() / 3);

        // The picture.
        WatchMoviePage *page = openPlaying();
        QVERIFY(page);
        QPointer<WatchMoviePage> guard(page);
        auto *video = qobject_cast<MpvVideoItem *>(harness->item(QStringLiteral("video")));
        QVERIFY(video);
        QVERIFY(hideControls(page));
        const QImage before = harness->grab(QStringLiteral("player_moves_picture_a"));
        const int drawn = video->framesDrawn();
        QTRY_VERIFY_WITH_TIMEOUT(video->framesDrawn() >= drawn + 25, 10000);
        const QImage after = harness->grab(QStringLiteral("player_moves_picture_b"));
        QVERIFY2(changedPixels(before, after, middle) > 500, qPrintable(QString::number(changedPixels(before, after, middle))));

        // The controls come with the pointer; under them the top shade's blurred copy follows the playing
        // picture, and with them hidden again the band is sharp.
        QQuickItem *layer = controlsLayer();
        QVERIFY(layer);
        QQuickItem *top = harness->item(QStringLiteral("topShade"));
        QVERIFY(top);
        // A row in the top shade, clear of the top bar: blurred under the shown controls, sharp without.
        const int shadeRow = int(sceneRect(top).bottom() - sceneRect(top).height() * 0.2);
        QTest::mouseMove(window, QPoint(window->width() / 3, window->height() / 2));
        QTRY_VERIFY(page->controlsVisible() && layer->opacity() == 1);
        const QImage shownA = harness->grab(QStringLiteral("player_moves_controls_shown"));
        const int shownStep = largestStepAlong(shownA, shadeRow);
        const QRect band = QRect(0, int(sceneRect(top).bottom() - sceneRect(top).height() * 0.3), window->width(),
                                 int(sceneRect(top).height() * 0.3) - 2);
        const int shownDrawn = video->framesDrawn();
        QTRY_VERIFY_WITH_TIMEOUT(video->framesDrawn() >= shownDrawn + 25, 10000);
        QVERIFY(page->controlsVisible());
        const QImage shownB = harness->grab(QStringLiteral("player_moves_controls_shown_b"));
        QVERIFY2(changedPixels(shownA, shownB, band) > 500, qPrintable(QStringLiteral("%1 pixels of the top shade changed").arg(changedPixels(shownA, shownB, band))));
        QVERIFY(hideControls(page));
        const int hiddenStep = sharpestStepIn(harness->grab(QStringLiteral("player_moves_controls_hidden")), 0, int(sceneRect(top).bottom()));
        const QString steps = QStringLiteral("largest step in the top band: %1 shown, %2 hidden").arg(shownStep).arg(hiddenStep);
        QVERIFY2(shownStep < 40 && hiddenStep > 200, qPrintable(steps));
        page->_handleBack();
        QTRY_VERIFY(!guard);

        // The LIVE badge pulses while the controls show, holds while they are hidden, pulses again after.
        page = openPlaying(true);
        QVERIFY(page);
        guard = page;
        QQuickItem *badge = harness->item(QStringLiteral("liveBadge"), true);
        QVERIFY(badge);
        const auto pulse = [&] { return badge->property("pulse").toDouble(); };
        const QRect badgeArea = sceneRect(badge).toAlignedRect().adjusted(-12, -12, 12, 12);
        QTRY_VERIFY_WITH_TIMEOUT(pulse() >= 0.9, 3000);
        const QImage high = harness->grab(QStringLiteral("player_moves_live_high"));
        QTRY_VERIFY_WITH_TIMEOUT(pulse() <= 0.1, 3000);
        const QImage low = harness->grab(QStringLiteral("player_moves_live_low"));
        QVERIFY2(changedPixels(high, low, badgeArea) > 20, qPrintable(QString::number(changedPixels(high, low, badgeArea))));
        QVERIFY(hideControls(page));
        const double held = pulse();
        QTest::qWait(400);
        QCOMPARE(pulse(), held);
        QTest::mouseMove(window, QPoint(window->width() / 2, window->height() / 3));
        QTRY_VERIFY(page->controlsVisible());
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(pulse() - held) > 0.2, 3000);
        page->_handleBack();
        QTRY_VERIFY(!guard);

        // The buffering ring turns while the stream has not come.
        QVERIFY(harness->show(new PlaceholderPage(QStringLiteral("Below"))));
        page = new WatchMoviePage(media.url(QStringLiteral("/stall/0")).toString(), QStringLiteral("Clip"), std::nullopt, false, false,
                                  [](QObject *parent) {
                                      return new PlayerCore(PlayerConfig{VideoTarget::RenderApi, QStringLiteral("null")}, parent);
                                  });
        guard = page;
        QVERIFY(harness->push(page));
        QQuickItem *ring = nullptr;
        QTRY_VERIFY((ring = harness->item(QStringLiteral("bufferingIndicator"), true)));
        const QRect ringArea = sceneRect(ring).toAlignedRect();
        const QImage turning = harness->grab(QStringLiteral("player_moves_ring_a"));
        QImage turned;
        QTRY_VERIFY_WITH_TIMEOUT(changedPixels(turning, turned = window->grabWindow().convertToFormat(QImage::Format_RGB32), ringArea) > 20, 3000);
        keepScreenshot(turned, QStringLiteral("player_moves_ring_b"));
        QVERIFY(page->isBuffering());
        page->_handleBack();
        QTRY_VERIFY(!guard);
    }

    // The controls come with the pointer and go after 5 s of rest.
    void controlsGoAfterFiveSecondsOfRest()
    {
        harness->setInstantAnimations(false);
        const auto instantAgain = qScopeGuard([&] { harness->setInstantAnimations(true); });
        WatchMoviePage *page = openPlaying();
        QVERIFY(page);
        QPointer<WatchMoviePage> guard(page);
        QVERIFY(hideControls(page));
        QQuickItem *layer = controlsLayer();
        QVERIFY(layer);
        // A real move: the pointer may rest where the last test left it.
        QTest::mouseMove(window, QPoint(window->width() / 4, window->height() / 2));
        QTest::mouseMove(window, QPoint(window->width() / 3, window->height() / 2));
        QElapsedTimer resting;
        resting.start();
        QTRY_VERIFY(page->controlsVisible() && layer->opacity() == 1);
        QTRY_VERIFY_WITH_TIMEOUT(!page->controlsVisible(), 15000);
        QVERIFY2(resting.elapsed() >= 4500, qPrintable(QString::number(resting.elapsed())));
        QTRY_COMPARE(layer->opacity(), 0.0);
        page->_handleBack();
        QTRY_VERIFY(!guard);
    }

    // The 640x360 film in a 1920x1080 window, enlarged three times, read from the window's own
    // framebuffer after each frame on screen (a block clear of the controls and of the paused sign, across
    // the test picture's yellow-to-blue edge): with the controls hidden libmpv draws it straight into the
    // window, with them shown the window draws it from the texture the shades copy, and on a live channel
    // the LIVE badge's pulse draws frames between the pictures. No frame read is a nearest-neighbour copy
    // of the picture, none lacks the picture, and every picture comes to the screen.
    void pictureStaysSmooth_data()
    {
        QTest::addColumn<bool>("live");
        QTest::addColumn<bool>("controlsShown");
        QTest::newRow("film, controls hidden") << false << false;
        QTest::newRow("film, controls shown") << false << true;
        QTest::newRow("live channel, controls shown, badge pulsing") << true << true;
    }
    void pictureStaysSmooth()
    {
        QFETCH(bool, live);
        QFETCH(bool, controlsShown);
        keepControlsUp();
        harness->setInstantAnimations(false);
        const auto instantAgain = qScopeGuard([&] { harness->setInstantAnimations(true); });
        QVERIFY(harness->resize(QSize(1920, 1080)));
        WatchMoviePage *page = openPage(QStringLiteral("/media/film.ts"), live);
        QVERIFY(page);
        QPointer<WatchMoviePage> guard(page);
        QVERIFY(waitUntilPlaying(page));
        auto *video = qobject_cast<MpvVideoItem *>(harness->item(QStringLiteral("video")));
        QVERIFY(video);
        if (controlsShown)
            QTRY_VERIFY(controlsLayer() && controlsLayer()->opacity() == 1);
        else
            QVERIFY(hideControls(page));
        const int pictures0 = video->framesDrawn();
        FrameCounter counter(window);
        ScreenBlock screen(window, kPictureBlock);
        QTRY_VERIFY_WITH_TIMEOUT(screen.framesJudged() >= 20 && video->framesDrawn() >= pictures0 + 10, 15000);
        QCOMPARE(page->controlsVisible(), controlsShown);
        keepScreenshot(screen.last(), QStringLiteral("player_smooth_%1_%2").arg(live ? "live" : "film", controlsShown ? "shown" : "hidden"));
        const QString figures = QStringLiteral("%1 frames read (%2 judged), %3 window frames and %4 pictures: blockiness at most %5, "
                                               "lit pixels at least %6 of %7")
                                    .arg(screen.frames()).arg(screen.framesJudged()).arg(counter.frames())
                                    .arg(video->framesDrawn() - pictures0).arg(screen.highestBlockiness(), 0, 'f', 3)
                                    .arg(screen.lowestLit()).arg(kPictureBlock.width() * kPictureBlock.height());
        qInfo().noquote() << figures;
        QVERIFY2(screen.highestBlockiness() < kSmooth, qPrintable(figures));
        QVERIFY2(screen.lowestLit() > kPictureBlock.width() * kPictureBlock.height() / 2, qPrintable(figures));
        // Every picture libmpv handed over reached the screen: none was drawn only into a copy and passed
        // over before the window's frame (2 frames of slack for the two ends of the span).
        QVERIFY2(video->framesDrawn() - pictures0 <= counter.frames() + 2, qPrintable(figures));
        page->_handleBack();
        QTRY_VERIFY(!guard);
    }

    // The same still picture (the film paused) looks the same with the controls hidden and shown: drawn
    // by libmpv into the window, then from the texture, both smooth and nearly alike.
    void stillPictureAlikeUnderTheControls()
    {
        keepControlsUp();
        QVERIFY(harness->resize(QSize(1920, 1080)));
        WatchMoviePage *page = openPage(QStringLiteral("/media/film.ts"));
        QVERIFY(page);
        QPointer<WatchMoviePage> guard(page);
        QVERIFY(waitUntilPlaying(page));
        page->pressGlassButton(QStringLiteral("playPause"));
        QTRY_VERIFY(!page->isPlaying());
        QVERIFY(hideControls(page));
        const auto readFrame = [&](const QString &name) {
            ScreenBlock screen(window, kPictureBlock);
            window->update();
            if (!QTest::qWaitFor([&] { return screen.frames() >= 1; }, 10000))
                return QImage();
            keepScreenshot(screen.last(), name);
            return screen.last();
        };
        const QImage hidden = readFrame(QStringLiteral("player_still_hidden"));
        QTest::mouseMove(window, QPoint(window->width() / 3, window->height() / 2));
        QTRY_VERIFY(page->controlsVisible() && controlsLayer()->opacity() == 1);
        const QImage shown = readFrame(QStringLiteral("player_still_shown"));
        QVERIFY(!hidden.isNull() && !shown.isNull());
        const BlockDifference d = differenceOf(hidden, shown);
        const QString figures = QStringLiteral("blockiness %1 hidden, %2 shown; mean channel difference %3, %4 % of the pixels far apart")
                                    .arg(blockiness(hidden), 0, 'f', 3).arg(blockiness(shown), 0, 'f', 3)
                                    .arg(d.meanChannel, 0, 'f', 2).arg(100 * d.farShare, 0, 'f', 2);
        qInfo().noquote() << figures;
        QVERIFY2(blockiness(hidden) >= 0 && blockiness(hidden) < kSmooth, qPrintable(figures));
        QVERIFY2(blockiness(shown) >= 0 && blockiness(shown) < kSmooth, qPrintable(figures));
        QVERIFY2(d.meanChannel < 0.3 && d.farShare < 0.003, qPrintable(figures));
        page->_handleBack();
        QTRY_VERIFY(!guard);
    }

    // While the stream has not come, the buffering ring turns in the accent red over the darkened page.
    void bufferingIndicatorInTheAccentRed()
    {
        QVERIFY(harness->resize(QSize(1280, 720)));
        WatchMoviePage *page = openPage(QStringLiteral("/stall/0"));
        QVERIFY(page);
        QPointer<WatchMoviePage> guard(page);
        QQuickItem *ring = nullptr;
        QTRY_VERIFY((ring = harness->item(QStringLiteral("bufferingIndicator"), true)));
        QVERIFY(page->isBuffering());
        harness->settle();
        const QImage shot = harness->grab(QStringLiteral("player_buffering"));
        const int red = countPixels(shot, ring, isAccent);
        QVERIFY2(red > 40, qPrintable(QString::number(red)));
        // Around the ring the page is dark.
        const QPoint beside = sceneRect(ring).bottomRight().toPoint() + QPoint(10, 10);
        QVERIFY2(qGray(shot.pixel(beside)) < 40, qPrintable(QColor(shot.pixel(beside)).name()));
        page->_handleBack();
        QTRY_VERIFY(!guard);
    }
};

int main(int argc, char **argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    TstWatchMovieView t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_watch_movie_view.moc"
