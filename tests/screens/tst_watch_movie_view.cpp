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

#include <clocale>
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
        root->navigation()->push(page, {Transition::None});
        QQuickItem *view = nullptr;
        QTRY_VERIFY((view = pageView(window->contentItem(), page)));
        auto *video = qobject_cast<MpvVideoItem *>(findItem(view, QStringLiteral("video")));
        QVERIFY(video);
        QCOMPARE(video->size(), QSizeF(window->size()));
        QTRY_VERIFY_WITH_TIMEOUT(video->framesDrawn() > 5, 15000);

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
