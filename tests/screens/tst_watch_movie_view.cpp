#include "app/ApplicationRoot.h"
#include "platform/HostWindow.h"
#include "platform/NavigationService.h"
#include "platform/Preferences.h"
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

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <chrono>
#include <clocale>
#include <functional>
#include <memory>

using namespace qorvex;
using namespace qorvex::test;

// The player page in the application's root window under Xvfb (Mesa): the clip is drawn through the
// render API into the video item, under the controls overlay.
class TstWatchMovieView : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempDataDir> data;
    std::unique_ptr<ApplicationRoot> root;
    QQuickWindow *window = nullptr;
    FixtureServer media;

private Q_SLOTS:
    void initTestCase()
    {
        if (!MpvLibrary::load())
            QSKIP("libmpv is not installed");
        if (!TestMedia::ffmpegAvailable())
            QSKIP("ffmpeg is not installed");
        const QString folder = qEnvironmentVariable("QORVEX_DATA_DIR") + QStringLiteral("/media");
        QVERIFY(!TestMedia::make(TestMedia::Kind::Clip, folder).isEmpty());
        addMediaRoutes(media, folder);
        QVERIFY(media.start());
        loadBundledFonts();
        data = std::make_unique<TempDataDir>();
        Preferences::resetInstance();
        HostWindow::setQuitHandler([] {});
        root = std::make_unique<ApplicationRoot>();
        QVERIFY(root->start());
        window = root->window();
        QVERIFY(window);
        window->resize(960, 540);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->rendererInterface()->graphicsApi(), QSGRendererInterface::OpenGL);
    }

    void cleanupTestCase()
    {
        root.reset();
        Preferences::resetInstance();
    }

    void playsAndTheVideoAreaChanges()
    {
        root->navigation()->clearAndPush(new PlaceholderPage(QStringLiteral("Below")), {Transition::None});
        auto *page = new WatchMoviePage(media.url(QStringLiteral("/media/clip.ts")).toString(), QStringLiteral("Clip"),
                                        std::nullopt, std::nullopt, false, [](QObject *parent) {
                                            return new PlayerCore(PlayerConfig{VideoTarget::RenderApi, QStringLiteral("null")}, parent);
                                        });
        QPointer<WatchMoviePage> guard(page);
        const auto pushedAt = std::chrono::steady_clock::now();
        root->navigation()->push(page, {Transition::None});
        QQuickItem *view = nullptr;
        QTRY_VERIFY((view = pageView(window->contentItem(), page)));
        auto *video = qobject_cast<MpvVideoItem *>(findItem(view, QStringLiteral("video")));
        QVERIFY(video);
        QCOMPARE(video->size(), QSizeF(window->size()));
        QTRY_VERIFY_WITH_TIMEOUT(video->framesDrawn() > 5, 15000);
        // The render thread noted when the first frame was drawn: after the push, before the item heard.
        const auto firstDrawn = video->firstFrameDrawnAt();
        QVERIFY(firstDrawn);
        QVERIFY(*firstDrawn > pushedAt);
        QVERIFY(*firstDrawn < std::chrono::steady_clock::now());

        // Two grabs a second apart differ in the video area (the middle band, under the overlay).
        const QImage a = grabAndKeep(window, QStringLiteral("player_a"));
        QTest::qWait(1000);
        const QImage b = grabAndKeep(window, QStringLiteral("player_b"));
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
        QCOMPARE(root->navigation()->depth(), 1);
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
        QFETCH(QSize, size);
        window->resize(size);
        QTRY_COMPARE(window->contentItem()->size(), QSizeF(size));
        root->navigation()->clearAndPush(new PlaceholderPage(QStringLiteral("Below")), {Transition::None});
        auto *page = new WatchMoviePage(media.url(QStringLiteral("/media/clip.ts")).toString(), QStringLiteral("Clip"),
                                        std::nullopt, std::nullopt, false, [](QObject *parent) {
                                            return new PlayerCore(PlayerConfig{VideoTarget::RenderApi, QStringLiteral("null")}, parent);
                                        });
        QPointer<WatchMoviePage> guard(page);
        root->navigation()->push(page, {Transition::None});
        QQuickItem *view = nullptr;
        QTRY_VERIFY((view = pageView(window->contentItem(), page)));
        auto *video = qobject_cast<MpvVideoItem *>(findItem(view, QStringLiteral("video")));
        QVERIFY(video);
        QTRY_VERIFY_WITH_TIMEOUT(video->framesDrawn() > 3, 15000);
        page->_togglePlayPause();
        QTRY_VERIFY(!page->isPlaying());
        page->seekBarMoved(1500);
        QTRY_VERIFY_WITH_TIMEOUT(page->positionMs() >= 1400 && !page->isBuffering(), 10000);
        QTest::qWait(400); // the volume pill has widened (300 ms)
        const QString tag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        const QImage shot = grabAndKeep(window, QStringLiteral("player_controls_") + tag);
        QCOMPARE(shot.size(), size);

        const auto isAccent = [](QRgb c) { return qRed(c) > 200 && qGreen(c) < 90 && qBlue(c) < 90; };
        const auto isWhite = [](QRgb c) { return qRed(c) > 220 && qGreen(c) > 220 && qBlue(c) > 220; };
        const auto centre = [&](QQuickItem *item) { return sceneRect(item).center().toPoint(); };
        const auto count = [&](const QImage &image, QQuickItem *item, const std::function<bool(QRgb)> &test) {
            const QRect r = sceneRect(item).toRect().intersected(image.rect());
            int n = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    n += test(image.pixel(x, y)) ? 1 : 0;
            return n;
        };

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
        QTRY_VERIFY((icon = findItem(window->contentItem(), QStringLiteral("snackbarIcon"), true)));
        // Drawn once it has slid in, which takes longer on a busy machine.
        QTRY_VERIFY_WITH_TIMEOUT(count(grabAndKeep(window, QStringLiteral("player_notice_") + tag), icon, isAccent) > 20, 5000);
        QVERIFY(sceneRect(icon).top() > size.height() / 2);
        root->navigation()->snackbars()->clear();

        // The audio sheet: the automatic row chosen, marked in red.
        page->pressGlassButton(QStringLiteral("audio"));
        QQuickItem *mark = nullptr;
        QTRY_VERIFY((mark = findItem(window->contentItem(), QStringLiteral("checkMark"), true)));
        // Drawn once the sheet has faded in, which takes longer on a busy machine.
        QTRY_VERIFY_WITH_TIMEOUT(count(grabAndKeep(window, QStringLiteral("player_tracks_") + tag), mark, isAccent) > 20, 5000);
        root->navigation()->topOverlay()->close();
        QTRY_COMPARE(root->navigation()->overlayCount(), 0);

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
