#include "models/CatalogueRecord.h"
#include "models/OpenedProfile.h"
#include "platform/NavigationService.h"
#include "platform/Preferences.h"
#include "platform/SnackbarQueue.h"
#include "player/MpvLibrary.h"
#include "player/PlayerCore.h"
#include "screens/home/HomePage.h"
#include "screens/player/WatchMoviePage.h"
#include "screens/profiles/Profiles.h"
#include "screens/livetv/BrowserModels.h"
#include "screens/livetv/LiveTvScreen.h"
#include "models/AccountSuffix.h"
#include "services/ApiService.h"
#include "services/RecentlyWatched.h"
#include "services/ProfileStore.h"
#include "services/catalogue/LiveTvCatalogue.h"
#include "support/AwaitTask.h"
#include "support/FixtureServer.h"
#include "support/MakerServer.h"
#include "support/SilentPositionSource.h"
#include "support/TestMedia.h"
#include "support/TestSupport.h"
#include "support/XtreamPanel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QtTest>

using namespace qorvex;
using namespace qorvex::test;

namespace {

// The page a channel tap pushes, standing in for the player: it keeps what it was given.
class PlayerStandIn : public Page
{
    Q_OBJECT
public:
    // Inside each initializer's parentheses the name means the parameter, outside them the member,
    // so the arguments are moved into the fields of the same name.
    PlayerStandIn(QString address, QString title) : address(std::move(address)), title(std::move(title)) {}
    // Answers with the real player page's class name instead of its own.
    QString pageKind() const override { return QStringLiteral("WatchMoviePage"); }
    QUrl viewSource() const override { return {}; }
    QString address, title;
};

// Builds a record from key and value pairs. QJsonObject::insert replaces an existing key, so the
// last of two equal keys wins.
StreamRecord row(std::initializer_list<QPair<QString, QJsonValue>> fields)
{
    QJsonObject o;
    for (const auto &f : fields)
        o.insert(f.first, f.second);
    return StreamRecord(o);
}

// Other tests spell out the parts of this account: the path /live/alice/s3cret-pass/42.ts and the
// key locked_channels_xtream_1_aa. A change here has to be made there as well.
OpenedProfile xtreamProfile()
{
    return OpenedProfile::xtream(closedAddress(), QStringLiteral("alice"),
                                 QStringLiteral("s3cret-pass"), QStringLiteral("xtream_1_aa"));
}

// The player factory captures this, so a Harness must stay where it was built. It never deletes
// the screen or the players itself, and a pointer in players should not be followed once its page
// has been popped; the tap test reads only the count after its pop.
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
            // The stored list is read here, at the moment the player is made, because a look at it
            // after the tap could not tell whether the channel was recorded before or after the
            // page opened.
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

// Qt Test runs each private slot as a test, apart from init(), which it calls before each of them,
// and the slot ending in _data, which supplies rows to its namesake. The data directory is a
// member, so it lasts for the whole run and one test's files would reach the next without init().
class TstLiveTvScreen : public QObject
{
    Q_OBJECT

    TempDataDir data;

private Q_SLOTS:
    void init()
    {
        // Two resets are needed. Asking for filePath() creates a new instance while the old file
        // may still be there, so that instance has to be dropped too; the next use then starts
        // with no file behind it.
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
        // An xtream address is put together from the profile's server, user and password plus the
        // stream_id, here 42, whatever addresses the row carries.
        const QString xtreamLive = closedAddress(QStringLiteral("/live/alice/s3cret-pass/42.ts"));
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
        // A kind other than 0 or 1 ends in the playlist file profile. Gateway addresses have a
        // test of their own.
        OpenedProfile profile = kind == 0 ? xtreamProfile()
                              : kind == 1 ? OpenedProfile::demo()
                                          : OpenedProfile::playlistFile(QStringLiteral("/nowhere.m3u"), QStringLiteral("local_1"));
        // The screen is never pushed: working out an address takes just the profile and the
        // record.
        LiveTvScreen screen(profile);
        QCOMPARE(screen.channelAddress(StreamRecord(fields)), expected);
    }

    void gatewayAddressIsRewrittenOnce()
    {
        // The host must be set before any address is built, as both the screen's result and the
        // expected value depend on it. init() resets the service before the next test.
        ApiService::setGatewayHost(QStringLiteral("http://gw.example:8080"));
        LiveTvScreen screen(OpenedProfile::gateway(QStringLiteral("KEY-1"), QStringLiteral("pw"), QStringLiteral("g1")));
        const QString source = QStringLiteral("http://src.example/live/u/p/7.ts");
        const QString address = screen.channelAddress(row({{"stream_id", "7"}, {"url", source}}));
        // The expected value applies proxyStreamUrl exactly once to the source, so a second
        // rewrite would make the two differ.
        QCOMPARE(address, ApiService::proxyStreamUrl(source));
        QVERIFY(address.startsWith(QStringLiteral("http://gw.example:8080/stream/")));
        QVERIFY(!address.contains(QStringLiteral("/stream/aHR0cDovL2d3"))); // not the proxy form of the proxy form
    }

    void tapRecordsBeforeThePlayerAndIgnoresASecondTap()
    {
        Harness h(xtreamProfile());
        const StreamRecord channel = row({{"stream_id", 42}, {"name", "News"}});
        // Both taps start before the test goes back to waiting, so the second arrives while the
        // first is still under way.
        auto first = h.screen->_onChannelTap(channel);
        auto second = h.screen->_onChannelTap(channel); // a double click
        QVERIFY(waitFor([&] { return h.players.size() == 1; }));
        QCOMPARE(h.players.first()->title, QStringLiteral("News"));
        QCOMPARE(h.players.first()->address, closedAddress(QStringLiteral("/live/alice/s3cret-pass/42.ts")));
        const QJsonArray stored = QJsonDocument::fromJson(h.recordedAtPush.first().toUtf8()).array();
        QCOMPARE(stored.size(), 1); // recorded before the player page opened
        // The address handed to the player holds the password, yet the stored entry for the same
        // channel must not.
        QVERIFY(!h.recordedAtPush.first().contains(QStringLiteral("s3cret-pass")));
        // A tap counts as running for as long as its player page is open; the pop below is what
        // lets it end.
        QVERIFY(h.screen->isTapRunning());
        h.nav.pop(); // the user goes back from the player
        QVERIFY(waitFor([&] { return !h.screen->isTapRunning(); }));
        // Counted again after the tap has ended, so a second tap that was merely delayed until
        // then would show up as another player.
        QCOMPARE(h.players.size(), 1);
    }

    void lockedChannelCancelledIsNeitherPlayedNorRecorded()
    {
        // The key ends in the profile's account suffix and the list holds ids as text. It is
        // stored before the harness exists, so the lock is there from the screen's first moment.
        Preferences::instance().setStringList(QStringLiteral("locked_channels_xtream_1_aa"), {"42"});
        Harness h(xtreamProfile());
        auto tap = h.screen->_onChannelTap(row({{"stream_id", "42"}}));
        QVERIFY(waitFor([&] { return h.nav.topOverlay() != nullptr; }));
        // The method is called by name, and invokeMethod returns false when no such invokable
        // method exists, so a rename fails here and not in the wait below.
        QVERIFY(QMetaObject::invokeMethod(h.nav.topOverlay(), "cancelParentalPin"));
        QVERIFY(waitFor([&] { return !h.screen->isTapRunning(); }));
        QVERIFY(h.players.isEmpty());
        // The key itself must be missing; a stored empty list would fail this too.
        QVERIFY(!Preferences::instance().contains(recently_watched::channelsKey(h.screen->profile().accountParts())));
        QVERIFY(h.nav.topOverlay() == nullptr); // the prompt closed itself
    }

    // A playlist profile whose entries carry the account in the path (http://host:port/USER/PASS/ID.ts),
    // opened from the profiles screen, its Live TV screen reached from the hub and a channel played by the
    // real player page and libmpv: the stream is fetched at its own address, while no console line and no
    // stored value holds the account in clear, percent-encoded or base64url.
    void pathFormAccountLeavesNoTrace()
    {
        // libmpv and ffmpeg are optional on a test machine: without either, the test is skipped
        // and not failed.
        if (!MpvLibrary::load())
            QSKIP("libmpv is not installed");
        const QString clip = TestMedia::make(TestMedia::Kind::Clip, data.path() + QStringLiteral("/media"));
        if (clip.isEmpty())
            QSKIP("ffmpeg could not make the clip");
        FixtureServer server;
        QVERIFY(server.start());
        MakerServer maker(server); // the hub's own requests stay on this machine
        ApiService::setBaseUrl(maker.apiUrl());
        // The player page's one fallback goes to a gateway on this machine, which knows no stream.
        const quint16 gatewayPort = server.addPort();
        QVERIFY(gatewayPort);
        const QByteArray setting = qgetenv("QORVEX_GATEWAY_HOST");
        qputenv("QORVEX_GATEWAY_HOST", QByteArray("http://127.0.0.1:") + QByteArray::number(gatewayPort));
        // A failed QVERIFY returns from the function at once, so the variable is put back by a
        // scope guard. Otherwise later tests in this process would keep a gateway address whose
        // server is gone.
        const auto restore = qScopeGuard([setting] {
            qputenv("QORVEX_GATEWAY_HOST", setting);
            ApiService::resetForTests();
        });
        // The order is variable, reset, base URL: the service starts afresh with the local gateway
        // in the environment, and nothing set before the reset is relied on after it.
        ApiService::resetForTests();
        ApiService::setBaseUrl(maker.apiUrl());

        const QString user = QStringLiteral("qvuser7");
        // The @ makes the percent-encoded form, Vq7%40Lm3xZ, differ from the clear one, so the
        // search at the end tells the two apart.
        const QString password = QStringLiteral("Vq7@Lm3xZ");
        const QString stream = server.baseUrl() + QLatin1Char('/') + user + QLatin1Char('/') + password;
        // Entry 0 is One with id 12345, the channel that plays; entry 1 is Two with id 12346, the
        // dead one. The clicks and the history checks below count on this order.
        const QByteArray playlist = "#EXTM3U\n#EXTINF:-1 tvg-id=\"one\" group-title=\"News\",One\n" + stream.toUtf8()
            + "/12345.ts\n#EXTINF:-1 group-title=\"News\",Two\n" + stream.toUtf8() + "/12346.ts\n";
        server.route("GET", QStringLiteral("/lists/family.m3u"), FixtureResponse::text(playlist, "audio/x-mpegurl"));
        QFile file(clip);
        QVERIFY(file.open(QIODevice::ReadOnly));
        FixtureResponse media;
        media.body = file.readAll();
        media.withHeader("Content-Type", "video/mp2t");
        server.route("GET", QLatin1Char('/') + user + QLatin1Char('/') + password + QLatin1Char('*'), media);
        // The second channel is dead: libmpv's own lines about it quote its address.
        server.route("GET", QLatin1Char('/') + user + QLatin1Char('/') + password + QStringLiteral("/12346.ts"),
                     FixtureResponse::text("gone", "text/plain", 404));
        // The profile's username and password are empty, so the account appears only in the paths
        // inside the playlist, and masking cannot lean on the profile's own fields.
        Preferences::instance().setString(
            QString::fromLatin1(ProfileStore::kLocalProfilesKey),
            QStringLiteral(R"([{"profileId":"m3u_leak","name":"Family","url":"%1","username":"","password":"","type":"m3u_without_credentials"}])")
                .arg(server.url(QStringLiteral("/lists/family.m3u")).toString()));

        // Capturing starts before the first page is made, so that lines from opening the profile
        // and the hub are searched as well.
        LogCapture log;
        NavigationService nav;
        auto *profiles = new Profiles();
        nav.push(profiles);
        profiles->_onProfileTap(1);
        HomePage *hub = nullptr;
        QVERIFY(waitFor([&] { return (hub = qobject_cast<HomePage *>(nav.currentPage())) != nullptr; }, 10000));
        hub->_navigateToLiveTV();
        // Read straight after the call with no wait: the hub is expected to push the screen
        // synchronously.
        auto *screen = qobject_cast<LiveTvScreen *>(nav.currentPage());
        QVERIFY(screen);
        // This puts the real player page in use, with a player core that has no video target
        // because the test has no window. It must be set before the first click.
        screen->setPlayerPageFactory([](const QString &address, const QString &title) -> Page * {
            return new WatchMoviePage(address, title, std::nullopt, true, false, [](QObject *parent) {
                return new PlayerCore(PlayerConfig{VideoTarget::None, QStringLiteral("null")}, parent);
            });
        });
        QVERIFY(waitFor([&] {
            return screen->selectedCategoryIndex() == 0 && !screen->isLoadingChannels()
                && static_cast<StreamListModel *>(screen->channelsModel())->count() == 2;
        }, 10000));
        screen->channelClicked(1);
        WatchMoviePage *player = nullptr;
        QVERIFY(waitFor([&] { return (player = qobject_cast<WatchMoviePage *>(nav.currentPage())) != nullptr; }, 5000));
        // Popping before this line appears could close the player before libmpv had written
        // anything about the failing address, leaving its masking untested.
        QVERIFY(waitFor([&] { return log.contains(QStringLiteral("Error opening media: ")); }, 15000));
        nav.pop();
        // A click made while a tap is still running is ignored, so the next channel has to wait
        // for this one to finish.
        QVERIFY(waitFor([&] { return !screen->isTapRunning(); }, 5000));
        screen->channelClicked(0);
        // Until this cast succeeds, player still holds the page popped above or null; each poll
        // assigns it afresh, so it ends up as the new page.
        QVERIFY(waitFor([&] { return (player = qobject_cast<WatchMoviePage *>(nav.currentPage())) != nullptr; }, 5000));
        // A known duration shows that the stream was opened and read, which the presence of the
        // page alone does not.
        QVERIFY(waitFor([&] { return player->playerEngine() && player->playerEngine()->durationMs() > 2500; }, 15000));
        // The stream itself was asked for at the address as the playlist gives it.
        bool fetched = false;
        for (const FixtureRequest &r : server.requests())
            fetched = fetched || r.path == QLatin1Char('/') + user + QLatin1Char('/') + password + QStringLiteral("/12345.ts");
        // Masking must touch only what is logged or stored: the request itself still carries the
        // real user and password.
        QVERIFY(fetched);
        nav.pop();
        QVERIFY(waitFor([&] { return !screen->isTapRunning(); }, 5000));

        const QString masked = server.baseUrl() + QStringLiteral("/***/***/12345.ts");
        QVERIFY2(log.lines().contains(QStringLiteral("WatchMoviePage original URL: ") + masked), qPrintable(log.joined()));
        QVERIFY(log.lines().contains(QStringLiteral("WatchMoviePage resolved URL: ") + masked));
        const AccountParts account = screen->profile().accountParts();
        const QJsonArray records =
            QJsonDocument::fromJson(Preferences::instance().stringOr(recently_watched::channelsKey(account)).toUtf8()).array();
        // The newest channel comes first: One was played last and is at 0, Two is at 1.
        QCOMPARE(records.size(), 2);
        QCOMPARE(records.at(0).toObject().value(QStringLiteral("stream_url")).toString(), masked);
        QCOMPARE(records.at(1).toObject().value(QStringLiteral("stream_url")).toString(),
                 server.baseUrl() + QStringLiteral("/***/***/12346.ts"));
        // libmpv's lines about the dead channel passed the masking too.
        QVERIFY(log.contains(QStringLiteral("[player] ")));

        // The file is read raw, not key by key, so that a trace under any key is found.
        QFile ini(Preferences::instance().filePath());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QString stored = QString::fromUtf8(ini.readAll());
        // Makes sure the history really reached the file; the checks for absence below would pass
        // on an empty one.
        QVERIFY(stored.contains(QStringLiteral("recently_watched_channels_")));
        const QString console = log.joined();
        // Two secrets in three forms give six searches of each text. For the user name, which has
        // only letters and digits, the percent-encoded form equals the clear one.
        for (const QString &secret : {password, user}) {
            const QByteArray utf8 = secret.toUtf8();
            for (const QString &form : {secret, QString::fromLatin1(QUrl::toPercentEncoding(secret)),
                                        QString::fromLatin1(utf8.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))}) {
                QVERIFY2(!console.contains(form), qPrintable(form));
                QVERIFY2(!stored.contains(form), qPrintable(form));
            }
        }
    }

    void keysMoveThroughTheDemoCatalogue()
    {
        Harness h(OpenedProfile::demo());
        // Keys are sent only once the first category is selected and loaded, since the indexes
        // checked below start from there.
        QVERIFY(waitFor([&] { return h.screen->selectedCategoryIndex() == 0 && !h.screen->isLoadingChannels(); }));
        auto *grid = static_cast<StreamListModel *>(h.screen->channelsModel());
        QVERIFY(grid->count() > 0);
        QVERIFY(h.screen->isCategoriesFocused());
        // The second argument says whether the key is auto-repeating, and the result whether the
        // screen used the key.
        QVERIFY(!h.screen->categoryKey(Qt::Key_Down, true)); // a held key does nothing
        QVERIFY(h.screen->categoryKey(Qt::Key_Down, false));
        QCOMPARE(h.screen->selectedCategoryIndex(), 1);
        // Sent without waiting for category 1 to load: the focus moves to the grid at once and
        // starts on card 0.
        QVERIFY(h.screen->categoryKey(Qt::Key_Right, false));
        QVERIFY(!h.screen->isCategoriesFocused());
        QCOMPARE(h.screen->selectedChannelIndex(), 0);
        // From card 0, Left has no card to go to and hands the focus back to the categories.
        QVERIFY(h.screen->gridKey(Qt::Key_Left, false));
        QVERIFY(h.screen->isCategoriesFocused());
        QVERIFY(!h.screen->gridKey(Qt::Key_Escape, false)); // the window's back action takes Escape
    }

    // In the search view, the category list hands the keys only to results the view shows, and the
    // hidden channel grid plays nothing.
    void searchViewTakesTheKeysOnlyWithResults()
    {
        Harness h(OpenedProfile::demo());
        QVERIFY(waitFor([&] { return !h.screen->isLoadingChannels() && h.screen->selectedCategoryIndex() == 0; }));
        h.screen->searchTextEdited(QStringLiteral("zzzz-nothing"));
        QVERIFY(waitFor([&] { return h.screen->searchViewState() == LiveTvScreen::SearchNoResults; }));
        h.screen->paneFocused(LiveTvScreen::CategoriesPane);
        for (int key : {Qt::Key_Right, Qt::Key_Return, Qt::Key_Select}) {
            // The key is reported as used although the focus stays put, because there are no
            // results to move to.
            QVERIFY(h.screen->categoryKey(key, false));
            QCOMPARE(h.screen->focusPane(), int(LiveTvScreen::CategoriesPane));
        }
        // The two handlers differ here: the hidden grid uses up Return without playing, while the
        // empty results pass it on.
        QVERIFY(h.screen->gridKey(Qt::Key_Return, false));
        QVERIFY(h.screen->searchResultsKey(Qt::Key_Return, false) == false);
        // A tap opens its player asynchronously, so the event loop gets 20 ms to bring up a wrong
        // one before the list is checked for being empty.
        QTest::qWait(20);
        QVERIFY(h.players.isEmpty());

        h.screen->searchTextEdited(QStringLiteral("qorvex"));
        QVERIFY(waitFor([&] { return h.screen->searchViewState() == LiveTvScreen::SearchResults; }));
        auto *results = static_cast<StreamListModel *>(h.screen->searchModel());
        // At least two results are needed, as Right moves from card 0 to card 1 and Return plays
        // that one.
        QVERIFY(results->count() > 1);
        h.screen->paneFocused(LiveTvScreen::CategoriesPane);
        QVERIFY(h.screen->categoryKey(Qt::Key_Return, false));
        // The search results share the GridPane value with the channel grid, so the pane alone
        // does not tell which of them is shown.
        QCOMPARE(h.screen->focusPane(), int(LiveTvScreen::GridPane));
        QCOMPARE(h.screen->selectedChannelIndex(), 0);
        QVERIFY(h.screen->searchResultsKey(Qt::Key_Right, false));
        QVERIFY(h.screen->searchResultsKey(Qt::Key_Return, false));
        QVERIFY(waitFor([&] { return h.players.size() == 1; }));
        QCOMPARE(h.players.first()->address, h.screen->channelAddress(results->records().at(1)));
    }

    // The search field: taking the focus leaves the flag (and so the lit card) as it was; Down goes into
    // the cards shown under the field, on the highlighted one, and with none shown keeps the field.
    void searchFieldKeysAndTheFlag()
    {
        Harness h(OpenedProfile::demo());
        QVERIFY(waitFor([&] { return !h.screen->isLoadingChannels() && h.screen->selectedCategoryIndex() == 0; }));
        // Two steps to the right from card 0 end on card 2, so the grid needs at least three
        // cards.
        QVERIFY(static_cast<StreamListModel *>(h.screen->channelsModel())->count() > 2);
        h.screen->paneFocused(LiveTvScreen::SearchFieldPane);
        QVERIFY(h.screen->isCategoriesFocused()); // from the category list: no card lit
        // Left is not used by the screen, which leaves it to the text field for moving the cursor.
        QVERIFY(!h.screen->searchFieldKey(Qt::Key_Left, false));
        QVERIFY(!h.screen->searchFieldKey(Qt::Key_Down, true));
        QCOMPARE(h.screen->focusPane(), int(LiveTvScreen::SearchFieldPane));
        // Outside the search the channel grid stands under the field.
        QVERIFY(h.screen->searchFieldKey(Qt::Key_Down, false));
        QCOMPARE(h.screen->focusPane(), int(LiveTvScreen::GridPane));
        QVERIFY(!h.screen->isCategoriesFocused());
        QVERIFY(h.screen->gridKey(Qt::Key_Right, false));
        QVERIFY(h.screen->gridKey(Qt::Key_Right, false));
        h.screen->paneFocused(LiveTvScreen::SearchFieldPane);
        QVERIFY(!h.screen->isCategoriesFocused()); // from the grid: its card stays lit
        QVERIFY(h.screen->searchFieldKey(Qt::Key_Down, false));
        // Going through the search field keeps the highlighted card: still 2, not back to 0.
        QCOMPARE(h.screen->selectedChannelIndex(), 2);

        h.screen->paneFocused(LiveTvScreen::SearchFieldPane);
        h.screen->searchTextEdited(QStringLiteral("   "));
        QVERIFY(waitFor([&] { return h.screen->searchViewState() == LiveTvScreen::SearchPlaceholder; }));
        // Down is used up even with no cards to enter, and the focus stays in the field.
        QVERIFY(h.screen->searchFieldKey(Qt::Key_Down, false));
        QCOMPARE(h.screen->focusPane(), int(LiveTvScreen::SearchFieldPane));
        h.screen->searchTextEdited(QStringLiteral("zzzz-nothing"));
        QVERIFY(waitFor([&] { return h.screen->searchViewState() == LiveTvScreen::SearchNoResults; }));
        QVERIFY(h.screen->searchFieldKey(Qt::Key_Down, false));
        QCOMPARE(h.screen->focusPane(), int(LiveTvScreen::SearchFieldPane));
        h.screen->searchTextEdited(QStringLiteral("qorvex"));
        QVERIFY(waitFor([&] { return h.screen->searchViewState() == LiveTvScreen::SearchResults; }));
        QVERIFY(h.screen->searchFieldKey(Qt::Key_Down, false));
        QCOMPARE(h.screen->focusPane(), int(LiveTvScreen::GridPane));
        // Results start on card 0, though the channel grid was last on card 2.
        QCOMPARE(h.screen->selectedChannelIndex(), 0);
    }

    void searchAndLeavingIt()
    {
        Harness h(OpenedProfile::demo());
        QVERIFY(waitFor([&] { return !h.screen->isLoadingChannels() && h.screen->selectedCategoryIndex() == 0; }));
        h.screen->searchTextEdited(QStringLiteral("   "));
        // Search mode follows the text at once, even when it is only blanks, while the view state
        // below may come later and is waited for.
        QVERIFY(h.screen->isSearchMode());
        QVERIFY(waitFor([&] { return h.screen->searchViewState() == LiveTvScreen::SearchPlaceholder; }));
        h.screen->searchTextEdited(QStringLiteral("zzzz-nothing"));
        QVERIFY(waitFor([&] { return h.screen->searchViewState() == LiveTvScreen::SearchNoResults; }));
        // Empty text, unlike blanks, ends the search immediately; the return of the focus to the
        // categories is waited for.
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
        // The fault is tied to one action and the value 3, so the first category still loads and
        // it is the search that runs into it. It is set before the harness, whose screen starts
        // loading once pushed.
        panel.setFault(QStringLiteral("get_live_streams"), QStringLiteral("3"), XtreamPanel::Fault::Status500);
        Harness h(OpenedProfile::xtream(panel.serverUrl(), panel.username(), panel.password(), QStringLiteral("x_1")));
        QVERIFY(waitFor([&] { return !h.screen->isLoadingChannels() && h.screen->selectedCategoryIndex() == 0; }));
        h.screen->searchTextEdited(QStringLiteral("news"));
        QVERIFY(waitFor([&] { return h.nav.snackbars()->showing(); }));
        // A reference to the queue's current request, so it is read while the snackbar is still
        // showing.
        const SnackbarRequest &shown = h.nav.snackbars()->currentRequest();
        QCOMPARE(shown.title, QStringLiteral("Search Error"));
        QVERIFY2(shown.message.startsWith(QStringLiteral("Failed to search channels: ")), qPrintable(shown.message));
        QVERIFY(!h.nav.snackbars()->atBottom());
        const QColor shownColor = h.nav.snackbars()->color();
        QCOMPARE(shownColor.rgb(), SnackbarRequest::errorColor().rgb());
        // QColor::rgb() leaves out the alpha, so the opacity needs its own check: 0.8 * 255 = 204.
        QCOMPARE(shownColor.alpha(), qRound(0.8 * 255));
        QCOMPARE(shown.durationMs, 3000);
    }

    // A screen closed while its weather look-up waits for a position ends that look-up.
    void closingEndsTheWeatherLookup()
    {
        // A function that makes a harness is passed, so the helper can open and close screens
        // itself; destroying the harness is what closes one. An empty text means no look-up was
        // left, and any other text is printed by QCOMPARE.
        QCOMPARE(weatherLookupsLeftByVisits([] { return std::make_unique<Harness>(OpenedProfile::demo()); }, 50), QString());
    }
};

// The guiless main creates a QCoreApplication, so tests here must not open windows or widgets. The
// moc file has to be included because the Q_OBJECT classes are defined in this .cpp.
QTEST_GUILESS_MAIN(TstLiveTvScreen)
#include "tst_livetv_screen.moc"
