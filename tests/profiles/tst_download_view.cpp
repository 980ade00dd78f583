#include "platform/NavigationService.h"
#include "platform/Preferences.h"
#include "screens/download/DownloadPlaylistPage.h"
#include "playlist/PlaylistDownloadWorker.h"
#include "support/FixtureServer.h"
#include "support/TestSupport.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtTest>

#include <memory>

using namespace qorvex;

// The view of the download page: black, the spinner while downloading, the failure text afterwards.
class TstDownloadView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsSpinnerThenFailure()
    {
        test::TempDataDir dataDir;
        Preferences prefs(dataDir.path() + QStringLiteral("/p.ini"));
        test::FixtureServer server;
        QVERIFY(server.start() != 0);
        NavigationService nav;
        nav.push(new PlaceholderPage(QStringLiteral("Below")));

        DownloadPlaylistSettings settings;
        settings.preferences = &prefs;
        auto *page = new DownloadPlaylistPage(server.url(QStringLiteral("/status/404")).toString(),
                                              {QStringLiteral("Profile 1"), QString()}, {}, settings);

        QQmlEngine engine;
        QQmlComponent component(&engine, page->viewSource());
        std::unique_ptr<QObject> view(
            component.createWithInitialProperties({{QStringLiteral("page"), QVariant::fromValue<QObject *>(page)}}));
        QVERIFY2(view, qPrintable(component.errorString()));
        QCOMPARE(view->property("color").value<QColor>(), QColor(Qt::black));
        auto *spinner = view->findChild<QQuickItem *>(QStringLiteral("spinner"));
        auto *failure = view->findChild<QQuickItem *>(QStringLiteral("failureText"));
        QVERIFY(spinner && failure);
        QVERIFY(spinner->isVisible());
        QVERIFY(!failure->isVisible());

        nav.push(page);
        QTRY_VERIFY_WITH_TIMEOUT(page->failed(), 10000);
        QVERIFY(!spinner->isVisible());
        QVERIFY(failure->isVisible());
        QCOMPARE(failure->property("text").toString(), page->failureText());
        view.reset();
    }
};

QTEST_MAIN(TstDownloadView)
#include "tst_download_view.moc"
