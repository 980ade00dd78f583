#include "models/CatalogueRecord.h"
#include "models/OpenedProfile.h"
#include "platform/NavigationService.h"
#include "platform/Preferences.h"
#include "platform/SnackbarQueue.h"
#include "screens/livetv/BrowserModels.h"
#include "screens/livetv/LiveTvScreen.h"
#include "models/AccountSuffix.h"
#include "services/ApiService.h"
#include "services/RecentlyWatched.h"
#include "services/catalogue/LiveTvCatalogue.h"
#include "support/AwaitTask.h"
#include "support/FixtureServer.h"
#include "support/TestSupport.h"
#include "support/XtreamPanel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace qorvex;
using namespace qorvex::test;

namespace {

// The page a channel tap pushes, standing in for the player: it keeps what it was given.
class PlayerStandIn : public Page
{
    Q_OBJECT
public:
    PlayerStandIn(QString address, QString title) : address(std::move(address)), title(std::move(title)) {}
    QString pageKind() const override { return QStringLiteral("WatchMoviePage"); }
    QUrl viewSource() const override { return {}; }
    QString address, title;
};

StreamRecord row(std::initializer_list<QPair<QString, QJsonValue>> fields)
{
    QJsonObject o;
    for (const auto &f : fields)
        o.insert(f.first, f.second);
    return StreamRecord(o);
}

OpenedProfile xtreamProfile()
{
    return OpenedProfile::xtream(QStringLiteral("http://panel.example:8080"), QStringLiteral("alice"),
                                 QStringLiteral("s3cret-pass"), QStringLiteral("xtream_1_aa"));
}

struct Harness
{
    NavigationService nav;
    LiveTvScreen *screen;
    QList<PlayerStandIn *> players;
    QStringList recordedAtPush; // the recently watched list as it was when the player was made

    explicit Harness(OpenedProfile profile)
    {
        screen = new LiveTvScreen(std::move(profile));
        screen->setPlayerPageFactory([this](const QString &address, const QString &title) -> Page * {
            recordedAtPush.append(Preferences::instance().stringOr(
                recently_watched::channelsKey(screen->profile().accountParts())));
            auto *p = new PlayerStandIn(address, title);
            players.append(p);
            return p;
        });
        nav.push(screen);
    }
};

} // namespace

class TstLiveTvScreen : public QObject
{
    Q_OBJECT

    TempDataDir data;

private Q_SLOTS:
    void init()
    {
        Preferences::resetInstance();
        QFile::remove(Preferences::instance().filePath());
        Preferences::resetInstance();
        ApiService::resetForTests();
    }

    void channelAddresses_data()
    {
        QTest::addColumn<int>("kind"); // 0 xtream, 1 demo, 2 playlist file, 3 gateway
        QTest::addColumn<QJsonObject>("fields");
        QTest::addColumn<QString>("expected");
        const QString xtreamLive = QStringLiteral("http://panel.example:8080/live/alice/s3cret-pass/42.ts");
        QTest::newRow("xtream ignores the row's own addresses")
            << 0 << QJsonObject{{"stream_id", 42}, {"stream_url", "http://other/a"}, {"url", "http://other/b"}} << xtreamLive;
        QTest::newRow("demo plays its own address")
            << 1 << QJsonObject{{"stream_id", "d1"}, {"stream_url", "file:///demo/ch1/index.m3u8"}} << "file:///demo/ch1/index.m3u8";
        QTest::newRow("playlist file: stream_url before url")
            << 2 << QJsonObject{{"stream_id", "1"}, {"stream_url", "http://a/1"}, {"url", "http://a/2"}} << "http://a/1";
        QTest::newRow("playlist file: an empty stream_url does not fall back")
            << 2 << QJsonObject{{"stream_id", "1"}, {"stream_url", ""}, {"url", "http://a/2"}} << "";
        QTest::newRow("playlist file: null counts as absent")
            << 2 << QJsonObject{{"stream_id", "1"}, {"stream_url", QJsonValue::Null}, {"url", "http://a/2"}} << "http://a/2";
    }
    void channelAddresses()
    {
        QFETCH(int, kind);
        QFETCH(QJsonObject, fields);
        QFETCH(QString, expected);
        OpenedProfile profile = kind == 0 ? xtreamProfile()
                              : kind == 1 ? OpenedProfile::demo()
                                          : OpenedProfile::playlistFile(QStringLiteral("/nowhere.m3u"), QStringLiteral("local_1"));
        LiveTvScreen screen(profile);
        QCOMPARE(screen.channelAddress(StreamRecord(fields)), expected);
    }

    void gatewayAddressIsRewrittenOnce()
    {
        ApiService::setGatewayHost(QStringLiteral("http://gw.example:8080"));
        LiveTvScreen screen(OpenedProfile::gateway(QStringLiteral("KEY-1"), QStringLiteral("pw"), QStringLiteral("g1")));
        const QString source = QStringLiteral("http://src.example/live/u/p/7.ts");
        const QString address = screen.channelAddress(row({{"stream_id", "7"}, {"url", source}}));
        QCOMPARE(address, ApiService::proxyStreamUrl(source));
        QVERIFY(address.startsWith(QStringLiteral("http://gw.example:8080/stream/")));
        QVERIFY(!address.contains(QStringLiteral("/stream/aHR0cDovL2d3"))); // not the proxy form of the proxy form
    }

    void tapRecordsBeforeThePlayerAndIgnoresASecondTap()
    {
        Harness h(xtreamProfile());
        const StreamRecord channel = row({{"stream_id", 42}, {"name", "News"}});
        auto first = h.screen->_onChannelTap(channel);
        auto second = h.screen->_onChannelTap(channel); // a double click
        QVERIFY(waitFor([&] { return h.players.size() == 1; }));
        QCOMPARE(h.players.first()->title, QStringLiteral("News"));
        QCOMPARE(h.players.first()->address, QStringLiteral("http://panel.example:8080/live/alice/s3cret-pass/42.ts"));
        const QJsonArray stored = QJsonDocument::fromJson(h.recordedAtPush.first().toUtf8()).array();
        QCOMPARE(stored.size(), 1); // recorded before the player page opened
        QVERIFY(!h.recordedAtPush.first().contains(QStringLiteral("s3cret-pass")));
        QVERIFY(h.screen->isTapRunning());
        h.nav.pop(); // the user goes back from the player
        QVERIFY(waitFor([&] { return !h.screen->isTapRunning(); }));
        QCOMPARE(h.players.size(), 1);
    }

    void lockedChannelCancelledIsNeitherPlayedNorRecorded()
    {
        Preferences::instance().setStringList(QStringLiteral("locked_channels_xtream_1_aa"), {"42"});
        Harness h(xtreamProfile());
        auto tap = h.screen->_onChannelTap(row({{"stream_id", "42"}}));
        QVERIFY(waitFor([&] { return h.nav.topOverlay() != nullptr; }));
        QVERIFY(QMetaObject::invokeMethod(h.nav.topOverlay(), "cancelParentalPin"));
        QVERIFY(waitFor([&] { return !h.screen->isTapRunning(); }));
        QVERIFY(h.players.isEmpty());
        QVERIFY(!Preferences::instance().contains(recently_watched::channelsKey(h.screen->profile().accountParts())));
        QVERIFY(h.nav.topOverlay() == nullptr); // the prompt closed itself
    }

    void keysMoveThroughTheDemoCatalogue()
    {
        Harness h(OpenedProfile::demo());
        QVERIFY(waitFor([&] { return h.screen->selectedCategoryIndex() == 0 && !h.screen->isLoadingChannels(); }));
        auto *grid = static_cast<StreamListModel *>(h.screen->channelsModel());
        QVERIFY(grid->count() > 0);
        QVERIFY(h.screen->isCategoriesFocused());
        QVERIFY(!h.screen->categoryKey(Qt::Key_Down, true)); // a held key does nothing
        QVERIFY(h.screen->categoryKey(Qt::Key_Down, false));
        QCOMPARE(h.screen->selectedCategoryIndex(), 1);
        QVERIFY(h.screen->categoryKey(Qt::Key_Right, false));
        QVERIFY(!h.screen->isCategoriesFocused());
        QCOMPARE(h.screen->selectedChannelIndex(), 0);
        QVERIFY(h.screen->gridKey(Qt::Key_Left, false));
        QVERIFY(h.screen->isCategoriesFocused());
        QVERIFY(!h.screen->gridKey(Qt::Key_Escape, false)); // the window's back action takes Escape
    }

    void searchAndLeavingIt()
    {
        Harness h(OpenedProfile::demo());
        QVERIFY(waitFor([&] { return !h.screen->isLoadingChannels() && h.screen->selectedCategoryIndex() == 0; }));
        h.screen->searchTextEdited(QStringLiteral("   "));
        QVERIFY(h.screen->isSearchMode());
        QVERIFY(waitFor([&] { return h.screen->searchViewState() == LiveTvScreen::SearchPlaceholder; }));
        h.screen->searchTextEdited(QStringLiteral("zzzz-nothing"));
        QVERIFY(waitFor([&] { return h.screen->searchViewState() == LiveTvScreen::SearchNoResults; }));
        h.screen->searchTextEdited(QString());
        QVERIFY(!h.screen->isSearchMode());
        QCOMPARE(h.screen->searchText(), QString());
        QVERIFY(waitFor([&] { return h.screen->isCategoriesFocused(); }));
    }

    // A search that fails part way tells it at the top of the window, on the error red at 80 % opacity.
    void searchFailureSnackbar()
    {
        FixtureServer server;
        QVERIFY(server.start());
        XtreamPanel panel(server);
        panel.setFault(QStringLiteral("get_live_streams"), QStringLiteral("3"), XtreamPanel::Fault::Status500);
        Harness h(OpenedProfile::xtream(panel.serverUrl(), panel.username(), panel.password(), QStringLiteral("x_1")));
        QVERIFY(waitFor([&] { return !h.screen->isLoadingChannels() && h.screen->selectedCategoryIndex() == 0; }));
        h.screen->searchTextEdited(QStringLiteral("news"));
        QVERIFY(waitFor([&] { return h.nav.snackbars()->showing(); }));
        const SnackbarRequest &shown = h.nav.snackbars()->currentRequest();
        QCOMPARE(shown.title, QStringLiteral("Search Error"));
        QVERIFY2(shown.message.startsWith(QStringLiteral("Failed to search channels: ")), qPrintable(shown.message));
        QVERIFY(!h.nav.snackbars()->atBottom());
        const QColor shownColor = h.nav.snackbars()->color();
        QCOMPARE(shownColor.rgb(), SnackbarRequest::errorColor().rgb());
        QCOMPARE(shownColor.alpha(), qRound(0.8 * 255));
        QCOMPARE(shown.durationMs, 3000);
    }
};

QTEST_GUILESS_MAIN(TstLiveTvScreen)
#include "tst_livetv_screen.moc"
