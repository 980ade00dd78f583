/*
 * Shows the download page in a real root window and follows what the user sees from start to
 * failure. A local server holds back a 404 answer for 800 ms, so the test first finds the spinner,
 * then polls the page until it reports failure. Item properties are checked before the screenshot,
 * which confirms that the text is really painted and centred.
 */
#include "platform/HostWindow.h"
#include "platform/NavigationService.h"
#include "platform/Preferences.h"
#include "screens/download/DownloadPlaylistPage.h"
#include "playlist/PlaylistDownloadWorker.h"
#include "support/FixtureServer.h"
#include "support/TestSupport.h"
#include "support/ViewProbe.h"

#include <QQuickItem>
#include <QtTest>

#include <memory>

using namespace qorvex;
using namespace qorvex::test;

// The view of the download page in the root window: black, the spinner while downloading, the failure
// text afterwards.
class TstDownloadView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsSpinnerThenFailure()
    {
        TempDataDir dataDir;
        Preferences prefs(dataDir.path() + QStringLiteral("/p.ini"));
        FixtureServer server;
        QVERIFY(server.start() != 0);
        HostWindow::setQuitHandler([] {});
        RootWindow harness;
        QVERIFY2(harness.start(), qPrintable(harness.error()));
        QVERIFY(harness.resize(QSize(800, 600)));
        QVERIFY(harness.show(new PlaceholderPage(QStringLiteral("Below"))));

        DownloadPlaylistSettings settings;
        settings.preferences = &prefs;
        // The playlist host refuses after a while, so the spinner is seen first.
        FixtureResponse refused = FixtureResponse::text("no such list", "text/plain", 404);
        refused.delayMs = 800;
        server.route("GET", QStringLiteral("/list.m3u"), refused);
        auto *page = new DownloadPlaylistPage(server.url(QStringLiteral("/list.m3u")).toString(),
                                              {QStringLiteral("Profile 1"), QString()}, {}, settings);
        // Turns null if the page is deleted, so the polling below fails cleanly and does not read
        // a dead object.
        QPointer<DownloadPlaylistPage> guard(page);
        QVERIFY(harness.push(page));
        QQuickItem *view = harness.view();
        QVERIFY(view);
        QCOMPARE(view->property("color").value<QColor>(), QColor(Qt::black));
        QQuickItem *spinner = harness.item(QStringLiteral("spinner"));
        QQuickItem *failure = harness.item(QStringLiteral("failureText"));
        QVERIFY(spinner && failure);
        QVERIFY(!page->failed());
        QVERIFY(spinner->isVisible());
        QVERIFY(!failure->isVisible());

        // Polling keeps the event loop running, which the download needs in order to get on.
        QTRY_VERIFY_WITH_TIMEOUT(guard && guard->failed(), 10000);
        QVERIFY(!spinner->isVisible());
        QVERIFY(failure->isVisible());
        // The catalogue's words for the failure, in white, in the middle of the black page.
        QCOMPARE(failure->property("text").toString(), QStringLiteral("Failed to download playlist"));
        const QImage shot = harness.grab(QStringLiteral("download_failed"));
        QCOMPARE(shot.pixelColor(3, 3), QColor(Qt::black));
        const QRect ink = lightInk(shot, shot.rect());
        // A minimum width keeps a few stray light pixels from passing as the text.
        QVERIFY(ink.width() > 100);
        // Sideways the centre may be off by 3 pixels; vertically it is enough that the ink crosses
        // the middle line, since letter shapes make its box uneven.
        QVERIFY2(qAbs(ink.center().x() - shot.width() / 2) <= 3 && ink.top() < shot.height() / 2 && ink.bottom() > shot.height() / 2,
                 qPrintable(QStringLiteral("the text's ink spans %1,%2 %3x%4").arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())));
        HostWindow::setQuitHandler({});
    }
};

// Needs a GUI application, unlike the tests that run without a window.
QTEST_MAIN(TstDownloadView)
#include "tst_download_view.moc"
