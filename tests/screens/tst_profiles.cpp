/*
 * Exercises the profile screens end to end: tapping, editing, adding and deleting profiles, with
 * real pages, controllers and ProfileStore behind them and a local fixture server in place of the
 * network. A case seeds the preferences, pushes a page on a Nav, calls the same handlers the
 * screen calls, waits for the outcome, then compares the page on top, the hub's arguments, the
 * snackbar, the stored records and the local_playlists entries. Preferences, ApiService, the
 * global thread pool and the fixture server are shared by the whole process, so init() must put
 * the first two back and clear the request log before each case.
 */
#include "l10n/AppLocalizations.h"
#include "models/ProfileRecord.h"
#include "platform/AppPaths.h"
#include "platform/DataProtection.h"
#include "platform/NavigationService.h"
#include "platform/Overlay.h"
#include "platform/Preferences.h"
#include "screens/download/DownloadPlaylistPage.h"
#include "screens/home/HomePage.h"
#include "screens/profiles/LocalPlaylistController.h"
#include "screens/profiles/LocalPlaylistPage.h"
#include "screens/profiles/M3UController.h"
#include "screens/profiles/NewCheckM3UPage.h"
#include "screens/profiles/ProfileOpening.h"
#include "screens/profiles/ProfileTexts.h"
#include "screens/profiles/Profiles.h"
#include "screens/profiles/XtreamController.h"
#include "screens/profiles/Xtreamcodes.h"
#include "services/ApiService.h"
#include "services/ProfileStore.h"
#include "support/AwaitTask.h"
#include "support/FixtureServer.h"
#include "support/MakerServer.h"
#include "support/TestSupport.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

using namespace qorvex;
using namespace qorvex::test;
using namespace std::chrono_literals;

namespace {

// Compares the path alone, the query being held apart from it, so a request counts whatever
// credentials it carried. The log is emptied only by init(); a test that wants the requests of one
// step takes the count before and after it.
int requestsFor(const FixtureServer &server, const QString &path)
{
    int n = 0;
    for (const FixtureRequest &r : server.requests())
        n += r.path == path ? 1 : 0;
    return n;
}

// The key lookups the gateway received (the hub's own requests left out).
QList<QJsonObject> lookupBodies(const FixtureServer &server)
{
    QList<QJsonObject> out;
    for (const FixtureRequest &r : server.requests()) {
        // A body that is empty, not JSON or not an object parses to an empty QJsonObject, whose
        // action is an empty string, so plain GETs fall out here without a check of their own.
        const QJsonObject body = QJsonDocument::fromJson(r.body).object();
        if (body.value("action").toString() == QLatin1String("verify_hidden_m3u_key"))
            out.append(body);
    }
    return out;
}

// The raw preference text, not parsed records. Tests look in it to prove that a password or key
// was not written readable, and compare it before and after an action to prove that the list was
// not rewritten at all.
QString storedText()
{
    return Preferences::instance().stringOr(QString::fromLatin1(ProfileStore::kLocalProfilesKey));
}

// Reads through a store of its own, so the answer is the list as it is now and not the rows a
// screen holds. Passwords come back readable from here while storedText() does not show them,
// which lets a test check both sides of the protection.
QList<ProfileRecord> stored()
{
    return ProfileStore().readAll().records;
}

// JSON written with single quotes, for fixtures that hold many double quotes.
QByteArray jq(const char *text)
{
    // Turns each single quote into a double one, so the text itself cannot hold an apostrophe.
    // Addresses known only at run time are joined on between two converted pieces and are not
    // converted.
    return QByteArray(text).replace('\'', '"');
}

// Writes straight into the preference and goes round ProfileStore, so a fixture can hold records
// without an id, passwords in plain text, or an edited list that an already built screen has not
// read yet.
void storeList(const QByteArray &json)
{
    Preferences::instance().setString(QString::fromLatin1(ProfileStore::kLocalProfilesKey), QString::fromUtf8(json));
}

// "name/id" of each stored record, in order ("name/-" for a record without an id).
QString storedSummary()
{
    // The test is for the key, not for its content: a record whose id is present but empty would
    // give "B/", one without the key gives "B/-".
    QStringList out;
    for (const ProfileRecord &r : stored())
        out << r.name() + QLatin1Char('/') + (r.contains("profileId") ? r.profileId() : QStringLiteral("-"));
    return out.join(QLatin1Char(','));
}

// The names of a screen's rows after the demo row.
QStringList rowNames(const Profiles &screen)
{
    // Row 0 is the demo row, which is not stored. With it cut off, the names stand in the order of
    // the stored list and can be compared with it.
    QStringList out;
    for (const QVariant &row : screen.displayRows().mid(1))
        out << row.toMap().value("name").toString();
    return out;
}

// Gives a position as the screen's handlers take it, one more than the index in the stored list:
// with A, B and C stored, "B" gives 2 while its record is at index 1. The first of several equal
// names wins; -1 means the name is not shown.
int screenPositionOf(const Profiles &screen, const QString &name)
{
    const QVariantList rows = screen.displayRows();
    for (int i = 1; i < rows.size(); ++i) {
        if (rows.at(i).toMap().value("name").toString() == name)
            return i;
    }
    return -1;
}

// Maps a profile's name to the path of its local copy. Text that is not a JSON object gives an
// empty object, so a broken entry shows up as a failed comparison.
QJsonObject localPlaylists()
{
    return QJsonDocument::fromJson(Preferences::instance().stringOr(QStringLiteral("local_playlists")).toUtf8()).object();
}

// A navigation service with a root page under the page being tested.
struct Nav
{
    NavigationService nav;
    // The root stays under whatever a test pushes, so a depth of 1 has two readings: nothing was
    // opened, or a page took the place of the whole stack. The tests tell them apart by asking
    // hub() or topKind() as well.
    Nav() { nav.push(new PlaceholderPage(QStringLiteral("Root"))); }
    // Has a value only when the page on top is a hub. A hub lower in the stack is not seen, so
    // tests that must rule one out go through nav.pages() instead.
    std::optional<ProfileArguments> hub() const { return homePageArguments(nav.currentPage()); }
    QString topKind() const { return nav.currentPage() ? nav.currentPage()->pageKind() : QString(); }
};

QVariantMap map(std::initializer_list<std::pair<QString, QVariant>> items)
{
    QVariantMap m;
    for (const auto &[k, v] : items)
        m.insert(k, v);
    return m;
}

// Puts all the hub's arguments into one line, so one comparison covers them and a failure shows
// them together. An unset value is written as - and an empty one as '', a difference the tap rules
// depend on: a profile without an id gives id='' for an account but id=- for a local file.
QString argsText(const ProfileArguments &a)
{
    const auto t = [](const std::optional<QString> &v) { return v ? QStringLiteral("'") + *v + QLatin1Char('\'') : QStringLiteral("-"); };
    // The four-argument call fills %1 to %4 in one pass; each later call fills the lowest marker
    // left. The calls therefore have to stand in the order of the markers. The flags come out as 0
    // or 1.
    return QStringLiteral("u=%1 p=%2 s=%3 id=%4 m3u=%5 path=%6 demo=%7 gw=%8 key=%9")
        .arg(t(a.username), t(a.password), t(a.serverUrl), t(a.profileId))
        .arg(a.isM3U)
        .arg(t(a.m3uFilePath))
        .arg(a.isDemo)
        .arg(a.isGateway)
        .arg(a.isKeyAccess);
}

// Holds the process's thread pool, where playlists are cleaned, on one busy thread until release(): a
// cleaning started meanwhile waits, so that a test can act while it is pending.
class HeldPool
{
public:
    // Reads the pool's limit before lowering it, since the destructor has to restore it. When the
    // constructor returns, the single permitted thread is already taken and anything started later
    // has to queue.
    HeldPool()
        : pool(QThreadPool::globalInstance())
        , threads(pool->maxThreadCount())
    {
        // With more than one thread permitted, a cleaning would find a free one beside the blocked
        // job and would not be held.
        pool->setMaxThreadCount(1);
        pool->start([this] {
            running.release();
            held.acquire();
        });
        // Waits until the blocking job really runs. Without this a test could go on, and start its
        // cleaning, while the pool's thread is not yet taken.
        running.acquire();
    }
    // Also runs when a failed check returns early from a test, so that the pool is not left
    // blocked or limited to one thread for the tests after it.
    ~HeldPool()
    {
        release();
        pool->setMaxThreadCount(threads);
    }
    // May be called more than once: the explicit call in a test and the one in the destructor
    // together release the semaphore once.
    void release()
    {
        if (!released)
            held.release();
        released = true;
    }

private:
    QThreadPool *pool;
    const int threads;
    // The two semaphores signal in opposite directions: running goes from the pool's job to the
    // constructor, held from release() to the job. Both start at zero, so each acquire waits for
    // its release.
    QSemaphore running, held;
    bool released = false;
};

} // namespace

// Qt Test runs the private slots in the order they are declared and feeds each function from the
// slot of the same name ending in _data, one run per row. A failed check returns from the function
// it stands in and ends that run only.
class TstProfiles : public QObject
{
    Q_OBJECT

    FixtureServer server;
    // Built on server, which must be listening first, hence a pointer filled in initTestCase().
    // Declared after server, it is destroyed before it.
    std::unique_ptr<MakerServer> maker;
    // One folder for the whole run and not emptied between tests, so files put here need names of
    // their own. Tests that care about what appears beside a file make a temporary folder of their
    // own.
    QTemporaryDir files;

private Q_SLOTS:
    // Runs once before all tests; if the server does not start, the failed check here keeps the
    // others from running.
    void initTestCase()
    {
        QVERIFY(server.start() != 0);
        maker = std::make_unique<MakerServer>(server);
        // What is set here comes back as the password of every profile opened by key in these
        // tests: neither the tapped row nor the page where the key is typed supplies one.
        qputenv("QORVEX_KEY_ACCESS_PASSWORD", "kap-setting");
        qputenv("QORVEX_API_ENDPOINT", maker->apiUrl().toUtf8());
    }

    // Runs before every test function and again before every data row, so no row sees records,
    // copies or a gateway host left by the one before it.
    void init()
    {
        Preferences::instance().remove(QString::fromLatin1(ProfileStore::kLocalProfilesKey));
        Preferences::instance().remove(QString::fromLatin1(ProfileStore::kPlaylistFileProfilesKey));
        Preferences::instance().remove(QStringLiteral("local_playlists"));
        // xtreamEditRoundTrip() turns this on; without the removal the account pages of later
        // tests would find it on too.
        Preferences::instance().remove(QStringLiteral("rememberMe"));
        ApiService::resetForTests();
        // Comes after the reset, so each test starts with its gateway requests going to the
        // fixture server.
        ApiService::setBaseUrl(maker->apiUrl());
        // Several tests expect an exact number of requests or lookups, which holds only if the log
        // starts empty.
        server.clearRequests();
    }

    // --- opening a profile: each kind of row gives the hub's arguments or a snackbar
    void tapRules_data()
    {
        QTest::addColumn<QVariantMap>("row");
        QTest::addColumn<QString>("expected"); // the hub's arguments, or "snackbar:<text>", or "nothing"
        // The file must exist, because a tap on a local file profile looks for it: the "local
        // file" row finds it and opens the hub, the "local file gone" row names a path beside it
        // and gets the snackbar.
        const QString file = files.filePath(QStringLiteral("list.m3u"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#EXTM3U\n");
        f.close();
        const QString closed = closedAddress();

        QTest::newRow("demo") << map({{"isDemo", true}, {"type", "demo"}, {"profileId", "demo_profile_12"}, {"username", ""}})
                              << "u=- p=- s=- id='demo_profile_12' m3u=0 path=- demo=1 gw=0 key=0";
        // The isDemo flag decides, not the type: a row of type m3u opens the demo hub all the
        // same. The missing id arrives as an empty string, not as an unset one.
        QTest::newRow("demo fallback without id") << map({{"isDemo", true}, {"type", "m3u"}})
                                                  << "u=- p=- s=- id='' m3u=0 path=- demo=1 gw=0 key=0";
        // An empty password is still a password; only a row without the key is turned away, as the
        // next xtream row shows. With both addresses present, serverUrl is the one used and "x" is
        // ignored.
        QTest::newRow("xtream, empty password opens")
            << map({{"type", "xtream"}, {"username", "u1"}, {"password", ""}, {"serverUrl", closed}, {"url", "x"}, {"profileId", "xtream_1"}})
            << "u='u1' p='' s='" + closed + "' id='xtream_1' m3u=0 path=- demo=0 gw=0 key=0";
        // Without a serverUrl the address comes from url, here for a playlist profile whose
        // credentials were split off when it was saved.
        QTest::newRow("m3u with credentials, url as address")
            << map({{"type", "m3u_with_credentials"}, {"username", "u"}, {"password", "p"}, {"url", closed}})
            << "u='u' p='p' s='" + closed + "' id='' m3u=0 path=- demo=0 gw=0 key=0";
        QTest::newRow("xtream without password")
            << map({{"type", "xtream"}, {"username", "u"}, {"serverUrl", "http://h"}})
            << "snackbar:" + AppLocalizations::current().missingRequiredCredentials();
        // This type alone makes the hub a gateway one (gw=1). Without isKeyAccess the row's own
        // username and password are passed on and key stays 0.
        QTest::newRow("gateway without key access")
            << map({{"type", "va9ze"}, {"username", "k"}, {"password", "pw"}, {"url", closed}, {"profileId", "m3u_9"}})
            << "u='k' p='pw' s='" + closed + "' id='m3u_9' m3u=0 path=- demo=0 gw=1 key=0";
        QTest::newRow("local file")
            << map({{"type", "local_m3u_file"}, {"url", file}})
            << "u=- p=- s=- id=- m3u=1 path='" + file + "' demo=0 gw=0 key=0";
        QTest::newRow("local file gone")
            << map({{"type", "local_m3u_file"}, {"url", file + ".gone"}, {"profileId", "local_1"}})
            << "snackbar:" + AppLocalizations::current().m3uFileNotFound();
        // There is neither an address to download from nor a recorded copy, so the tap does
        // nothing and gives no message.
        QTest::newRow("m3u url without address nor copy") << map({{"type", "m3u_without_credentials"}, {"name", "Nope"}})
                                                          << "nothing";
        QTest::newRow("unknown type") << map({{"type", "other"}, {"username", "u"}}) << "nothing";
    }

    // Decides from the form of the expected text which of three outcomes to check. Each branch
    // also rules out the others: a snackbar without a hub, nothing with neither, or a hub one
    // level above the root.
    void tapRules()
    {
        QFETCH(QVariantMap, row);
        QFETCH(QString, expected);
        Nav n;
        await(ProfileOpener(&n.nav).handleProfileTap(row));
        if (expected.startsWith(QLatin1String("snackbar:"))) {
            QVERIFY(!n.hub());
            QVERIFY(n.nav.snackbars()->showing());
            // Nine is the length of "snackbar:"; what follows it is the message.
            QCOMPARE(n.nav.snackbars()->message(), expected.mid(9));
            QCOMPARE(n.nav.snackbars()->title(), AppLocalizations::current().errorTitle());
            QVERIFY(n.nav.snackbars()->atBottom());
        } else if (expected == QLatin1String("nothing")) {
            QCOMPARE(n.nav.depth(), 1);
            QVERIFY(!n.nav.snackbars()->showing());
        } else {
            QVERIFY2(n.hub(), qPrintable(n.topKind()));
            QCOMPARE(argsText(*n.hub()), expected);
            QCOMPARE(n.nav.depth(), 2);
        }
    }

    // The cleaned copy takes the stored name with _optimized put before the extension, so copy.m3u
    // gives copy_optimized.m3u. A name that already ends that way marks a cleaned copy and is
    // opened without another pass.
    void tapM3uUrlWithLocalCopyOpensAtOnce_data()
    {
        QTest::addColumn<QString>("stored");  // the file the entry names
        QTest::addColumn<QString>("opened");  // the file the hub opens
        QTest::newRow("the cleaned copy opens as it is") << "copy_optimized.m3u" << "copy_optimized.m3u";
        QTest::newRow("a copy as downloaded is cleaned once") << "copy_playlist.m3u" << "copy_playlist_optimized.m3u";
        QTest::newRow("another name is cleaned too") << "copy.m3u" << "copy_optimized.m3u";
    }

    void tapM3uUrlWithLocalCopyOpensAtOnce()
    {
        QFETCH(QString, stored);
        QFETCH(QString, opened);
        QTemporaryDir dir;
        // Three entries, the second with the address of the first. Cleaning keeps the first entry
        // of an address, so "One" and "Two" remain and "One again" goes; the cleaned text also
        // ends without a line break.
        const QByteArray raw("#EXTM3U\n#EXTINF:-1,One\nhttp://s/1\n#EXTINF:-1,One again\nhttp://s/1\n#EXTINF:-1,Two\nhttp://s/2\n");
        const QString copy = dir.filePath(stored);
        QFile f(copy);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(raw);
        f.close();
        Preferences::instance().setString(QStringLiteral("local_playlists"),
                                          QString::fromUtf8(QJsonDocument(QJsonObject{{"My", copy}, {"Other", "/p/o.m3u"}}).toJson()));
        const QVariantMap row = map({{"type", "m3u_without_credentials"}, {"name", "My"},
                                     {"url", server.url("/list.m3u").toString()}, {"profileId", "m3u_1"}});
        const QString path = dir.filePath(opened);
        // The first open may clean the copy and record the new path; the second starts from that
        // record. Both must give the same path, so a cleaned copy is not cleaned again into a file
        // with the suffix twice.
        for (int open = 0; open < 2; ++open) {
            Nav n;
            await(ProfileOpener(&n.nav).handleProfileTap(row));
            QVERIFY(n.hub());
            QCOMPARE(argsText(*n.hub()), "u=- p=- s=- id='m3u_1' m3u=1 path='" + path + "' demo=0 gw=0 key=0");
            // Only the entry of the opened profile may change. The other one names a file that
            // does not exist and must still be there.
            QCOMPARE(localPlaylists(), QJsonObject({{"My", path}, {"Other", "/p/o.m3u"}}));
        }
        QFile shown(path);
        QVERIFY(shown.open(QIODevice::ReadOnly));
        // When the entry already names a cleaned copy the file is left alone, so here it still
        // holds the repeated address. That is the proof that the name decided and no cleaning ran.
        QCOMPARE(shown.readAll(), stored == opened ? raw : QByteArray("#EXTM3U\n#EXTINF:-1,One\nhttp://s/1\n#EXTINF:-1,Two\nhttp://s/2"));
        f.open(QIODevice::ReadOnly);
        QCOMPARE(f.readAll(), raw); // the stored copy stays as it was
        // The row carries an address on the fixture server, so a download in place of the local
        // copy would show in the count.
        QCOMPARE(requestsFor(server, "/list.m3u"), 0);
    }

    void tapKeyAccess_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("gateway");  // the gateway host afterwards ("same" = unchanged)
        QTest::addColumn<QString>("outcome");  // "hub" or the snackbar text
        const QString before = ApiService::gatewayHost();
        // Both hosts are given and gateway_host is taken; the blanks around it are dropped.
        QTest::newRow("gateway_host wins") << QByteArray("{\"status\":\"success\",\"data\":{\"gateway_host\":\" http://gw.example:81 \",\"xtream_server_id\":\"10.0.0.1:80\"}}")
                                           << "http://gw.example:81" << "hub";
        // An empty gateway_host counts as none, so the server id takes its place.
        QTest::newRow("localhost server id") << QByteArray("{\"status\":\"success\",\"data\":{\"gateway_host\":\"\",\"xtream_server_id\":\"localhost\"}}")
                                             << "localhost" << "hub";
        // A server id that is a number and not a string is passed over: the host stays as it was,
        // and the hub still opens because the key itself was accepted.
        QTest::newRow("numeric server id ignored") << QByteArray("{\"status\":\"success\",\"data\":{\"xtream_server_id\":42}}")
                                                   << "same" << "hub";
        QTest::newRow("refused") << QByteArray("{\"status\":\"error\",\"message\":\"bad key\"}") << "same"
                                 << AppLocalizations::current().keyNoLongerValid();
        // Here the reply claims success but its data cannot be used. The outcome "failure" means
        // that a snackbar must show while its wording is not compared.
        QTest::newRow("data not an object") << QByteArray("{\"status\":\"success\",\"data\":[1]}") << "same"
                                            << "failure";
    }

    // Taps a key-access profile against a prepared gateway reply. Whatever the reply, exactly one
    // lookup with the row's key goes out and no overlay is left; the row decides whether the
    // gateway host changes and whether a hub or a snackbar follows.
    void tapKeyAccess()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, gateway);
        QFETCH(QString, outcome);
        maker->setApiReply(QStringLiteral("verify_hidden_m3u_key"), FixtureResponse::json(reply));
        const QString before = ApiService::gatewayHost();
        Nav n;
        const QVariantMap row = map({{"type", "va9ze"}, {"isKeyAccess", true}, {"key", "KEY-123"}, {"isHiddenKey", true},
                                     {"username", "KEY-123"}, {"url", closedAddress(QStringLiteral("/api.php"))}, {"profileId", "m3u_5"}});
        await(ProfileOpener(&n.nav).handleProfileTap(row));
        QCOMPARE(n.nav.overlayCount(), 0);
        const QList<QJsonObject> lookups = lookupBodies(server);
        QCOMPARE(lookups.size(), 1);
        QCOMPARE(lookups[0].value("hidden_key").toString(), QStringLiteral("KEY-123"));
        // The host is not kept as received but in normalised form, so the expected one goes
        // through the same function before the comparison.
        if (gateway == QLatin1String("same"))
            QCOMPARE(ApiService::gatewayHost(), before);
        else
            QCOMPARE(ApiService::gatewayHost(), ApiService::_normalizeGatewayHost(gateway));
        if (outcome == QLatin1String("hub")) {
            QVERIFY(n.hub());
            // The row has no password; the hub gets the one from the environment setting, with the
            // key as user name.
            QCOMPARE(argsText(*n.hub()),
                     "u='KEY-123' p='kap-setting' s='" + closedAddress(QStringLiteral("/api.php")) + "' id='m3u_5' m3u=0 path=- demo=0 gw=1 key=1");
        } else {
            QVERIFY(!n.hub());
            QVERIFY(n.nav.snackbars()->showing());
            if (outcome != QLatin1String("failure"))
                QCOMPARE(n.nav.snackbars()->message(), outcome);
        }
    }

    // The reply is held back for 3000 ms and the lookup may take 300 ms. Ending in under 2000 ms
    // shows that the bound ended the wait and not the reply, with room for a slow machine. The tap
    // then ends in a snackbar, with no hub and no overlay left.
    void tapKeyAccessBoundedLookup()
    {
        FixtureResponse slow = MakerServer::success(QJsonObject());
        slow.delayMs = 3000;
        maker->setApiReply(QStringLiteral("verify_hidden_m3u_key"), slow);
        Nav n;
        ProfileOpeningSettings settings;
        settings.keyLookupBound = 300ms;
        QElapsedTimer clock;
        clock.start();
        await(ProfileOpener(&n.nav, settings).handleProfileTap(
            map({{"type", "va9ze"}, {"isKeyAccess", true}, {"key", "SLOWKEY"}})));
        QVERIFY(clock.elapsed() < 2000);
        QCOMPARE(n.nav.overlayCount(), 0);
        QVERIFY(!n.hub());
        QVERIFY(n.nav.snackbars()->showing());
    }

    // --- a hub that waits for a cleaning or a key lookup
    // A hub that waits for a cleaning or a key lookup opens only while the page tapped on is still on
    // top: a user who moved on (another page over it, or that page closed) is not taken back to it. The
    // cleaned copy is recorded all the same.
    void aWaitedHubOpensOnlyWhereTheUserStayed_data()
    {
        QTest::addColumn<QString>("wait");    // "cleaning" or "key lookup"
        QTest::addColumn<QString>("moveOn");  // "push" another page, or "pop" the tapped one
        QTest::addColumn<QString>("onTop");   // the page on top afterwards
        QTest::newRow("cleaning, another page over it") << "cleaning" << "push" << "Elsewhere";
        QTest::newRow("cleaning, the page closed") << "cleaning" << "pop" << "Root";
        QTest::newRow("key lookup, another page over it") << "key lookup" << "push" << "Elsewhere";
        QTest::newRow("key lookup, the page closed") << "key lookup" << "pop" << "Root";
    }

    // Starts the opening, moves the user away while it is pending, and only then lets it finish.
    // The order matters: if the wait could end before the push or pop, the hub would open rightly
    // and nothing would be tested.
    void aWaitedHubOpensOnlyWhereTheUserStayed()
    {
        QFETCH(QString, wait);
        QFETCH(QString, moveOn);
        QFETCH(QString, onTop);
        QTemporaryDir dir;
        const QString raw = dir.filePath(QStringLiteral("moved_playlist.m3u"));
        QVERIFY(!writeFile(raw, "#EXTM3U\n#EXTINF:-1,One\nhttp://s/1\n#EXTINF:-1,Again\nhttp://s/1\n").isEmpty());
        Preferences::instance().setString(QStringLiteral("local_playlists"), QString::fromUtf8(QJsonDocument(QJsonObject{{"Moved", raw}}).toJson()));
        maker->setApiReply(QStringLiteral("verify_hidden_m3u_key"),
                           FixtureResponse::json("{\"status\":\"success\",\"data\":{\"gateway_host\":\"\"}}"));
        const QVariantMap row = wait == QLatin1String("cleaning")
            ? map({{"type", "m3u_without_credentials"}, {"name", "Moved"}, {"url", closedAddress()}, {"profileId", "m3u_mv"}})
            : map({{"type", "va9ze"}, {"isKeyAccess", true}, {"key", "KEY-MV"}, {"url", closedAddress()}, {"profileId", "m3u_mv"}});

        Nav n;
        // A page between the root and the hub stands for the one tapped on, so that closing it
        // leaves the root on top.
        n.nav.push(new PlaceholderPage(QStringLiteral("Tapped")));
        // Only the cleaning runs on the pool. The optional leaves it alone for the key lookup, and
        // emplace() builds the holder in place because its semaphores can be neither copied nor
        // moved.
        std::optional<HeldPool> pool;
        if (wait == QLatin1String("cleaning"))
            pool.emplace();
        // A QCoro task starts at once and runs to its first real wait, so when this line is done
        // the opening is under way and the steps below happen while it is pending.
        QCoro::Task<void> opening = ProfileOpener(&n.nav).handleProfileTap(row);
        QVERIFY(!n.hub());
        if (moveOn == QLatin1String("push"))
            n.nav.push(new PlaceholderPage(QStringLiteral("Elsewhere")));
        else
            QVERIFY(n.nav.pop());
        if (pool)
            pool->release();
        await(std::move(opening));

        QCOMPARE(n.topKind(), onTop);
        // Looks at every page, since a hub put under the page on top would not be seen by hub().
        for (const Page *page : n.nav.pages())
            QVERIFY2(!homePageArguments(page), "a hub was opened");
        // Shows that the work itself was done although no hub opened: the cleaned copy was
        // recorded, or the lookup was sent once.
        if (wait == QLatin1String("cleaning"))
            QCOMPARE(localPlaylists().value("Moved").toString(), dir.filePath(QStringLiteral("moved_playlist_optimized.m3u")));
        else
            QCOMPARE(lookupBodies(server).size(), 1);
    }

    // While a tap's opening cleans a copy, another tap on the profiles screen starts nothing: the
    // cleaned profile's hub opens, alone. Once it has opened, a tap works again.
    void aSecondTapWhileCleaningStartsNothing_data()
    {
        // The demo tile is the sharper case: it needs no cleaning, so without the guard its hub
        // would open at once and be on the stack before the first one.
        QTest::addColumn<int>("second"); // the screen position tapped while the first tap cleans
        QTest::newRow("the same tile") << 1;
        QTest::newRow("the demo tile") << 0;
    }

    void aSecondTapWhileCleaningStartsNothing()
    {
        QFETCH(int, second);
        QTemporaryDir dir;
        const QString raw = dir.filePath(QStringLiteral("twice_playlist.m3u"));
        QVERIFY(!writeFile(raw, "#EXTM3U\n#EXTINF:-1,One\nhttp://s/1\n#EXTINF:-1,Again\nhttp://s/1\n").isEmpty());
        storeList(jq("[{'profileId':'m3u_tw','name':'Twice','url':'") + closedAddress().toUtf8()
                  + jq("','username':'','password':'','type':'m3u_without_credentials'}]"));
        Preferences::instance().setString(QStringLiteral("local_playlists"), QString::fromUtf8(QJsonDocument(QJsonObject{{"Twice", raw}}).toJson()));
        Nav n;
        auto *screen = new Profiles();
        n.nav.push(screen);
        // Taken before the first tap, so that its cleaning is sure to be pending at the second.
        // Declared after the Nav, it is also given back before the pages are destroyed.
        HeldPool pool;
        screen->_onProfileTap(1);
        screen->_onProfileTap(second);
        QCOMPARE(n.nav.currentPage(), screen);
        pool.release();
        QVERIFY(waitFor([&] { return n.hub().has_value(); }));
        // Root, profiles screen and one hub. A second hub would make it 4.
        QCOMPARE(n.nav.depth(), 3);
        QCOMPARE(argsText(*n.hub()), "u=- p=- s=- id='m3u_tw' m3u=1 path='" + dir.filePath(QStringLiteral("twice_playlist_optimized.m3u"))
                                         + "' demo=0 gw=0 key=0");

        // Back on the screen, the demo tile must answer again, which shows that the guard was
        // lifted when the first opening ended.
        QVERIFY(n.nav.pop());
        screen->_onProfileTap(0);
        QVERIFY(n.hub() && n.hub()->isDemo);
    }

    // --- the profiles screen
    void profilesScreenRows()
    {
        ProfileStore store;
        store.saveProfileLocally("A", "http://a", "", "", "m3u_a", "m3u_without_credentials");
        store.saveProfileLocally("B", "http://b", "ub", "secret-b", "m3u_b", "xtream");
        store.saveProfileLocally("C", "http://c", "", "", "m3u_c", "m3u_without_credentials");
        Profiles screen;
        QVERIFY(!screen.isLoading());
        const QVariantList rows = screen.displayRows();
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0].toMap().value("isDemo").toBool(), true);
        QCOMPARE(rows[0].toMap().value("type").toString(), QStringLiteral("demo"));
        QVERIFY(rows[0].toMap().value("profileId").toString().startsWith("demo_profile_"));
        // The row holds the password readable, since opening and editing need it, while the stored
        // text below must not contain it.
        QCOMPARE(rows[2].toMap().value("password").toString(), QStringLiteral("secret-b"));
        QVERIFY(!storedText().contains("secret-b"));

        screen.deleteProfile(0); // the demo row stays
        QCOMPARE(screen.displayRows().size(), 4);
        // Screen position 2 is the record at index 1, so B goes while A and C stay.
        screen.deleteProfile(2);
        QCOMPARE(screen.displayRows().size(), 3);
        const QList<ProfileRecord> left = stored();
        QCOMPARE(left.size(), 2);
        QCOMPARE(left[0].name(), QStringLiteral("A"));
        QCOMPARE(left[1].name(), QStringLiteral("C"));
    }

    // A list that cannot be parsed leaves the screen with a single demo row, told apart from the
    // usual one by its type m3u and its fixed id. The stored text must stay exactly as it was, so
    // that opening the screen does not replace a damaged list with an empty one.
    void profilesScreenUnreadableList()
    {
        Preferences::instance().setString(QString::fromLatin1(ProfileStore::kLocalProfilesKey), "{not a list");
        // Created before the screen, because the list is read while the screen is being built and
        // the message would otherwise be missed.
        LogCapture log;
        Profiles screen;
        QCOMPARE(screen.displayRows().size(), 1);
        const QVariantMap row = screen.displayRows()[0].toMap();
        QCOMPARE(row.value("type").toString(), QStringLiteral("m3u"));
        QCOMPARE(row.value("profileId").toString(), QStringLiteral("demo_profile"));
        QVERIFY(log.contains("❌ Error loading profiles: "));
        QCOMPARE(storedText(), QStringLiteral("{not a list"));
    }

    // An empty editor name means that the row cannot be edited; an empty url means that the
    // address handed to the editor is not compared.
    void editDispatch_data()
    {
        QTest::addColumn<QVariantMap>("row");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("url");
        // For a key the editor shows the key itself in its address field, since that is what the
        // user typed there.
        QTest::newRow("key access") << map({{"type", "va9ze"}, {"isKeyAccess", true}, {"key", "K1"}, {"name", "P"}})
                                    << "NewCheckM3UPage" << "K1";
        // The stored record has the address split into host, user name and password. The editor
        // gets it joined again into one playlist address, which parseM3UToXtream() can split once
        // more on saving.
        QTest::newRow("with credentials") << map({{"type", "m3u_with_credentials"}, {"url", "http://h:80"}, {"username", "u"}, {"password", "p"}})
                                          << "NewCheckM3UPage" << "http://h:80?username=u&password=p&type=m3u_plus&output=ts";
        QTest::newRow("xtream") << map({{"type", "xtream"}, {"serverUrl", "http://s"}}) << "Xtreamcodes" << "";
        QTest::newRow("local") << map({{"type", "local_m3u_file"}, {"url", "/x.m3u"}}) << "LocalPlaylistPage" << "/x.m3u";
        QTest::newRow("demo") << map({{"type", "demo"}, {"isDemo", true}}) << "" << "";
    }

    void editDispatch()
    {
        QFETCH(QVariantMap, row);
        QFETCH(QString, editor);
        QFETCH(QString, url);
        QCOMPARE(Profiles::editorKindFor(row), editor);
        if (!url.isEmpty())
            QCOMPARE(Profiles::editorDataFor(row).value("url").toString(), url);
    }

    // The editor is given the index in the stored list, so screen position 1 becomes 0. The record
    // added while the editor is open must show after the pop, which proves that the screen reads
    // the list again when it comes back: demo, A and B make three.
    void editorGetsStoredPositionAndReloads()
    {
        ProfileStore().saveProfileLocally("A", "http://a/list", "", "", "m3u_a", "m3u_without_credentials");
        Nav n;
        auto *screen = new Profiles();
        n.nav.push(screen);
        screen->handleEditPress(1);
        auto *editor = qobject_cast<NewCheckM3UPage *>(n.nav.currentPage());
        QVERIFY(editor);
        QCOMPARE(editor->controller()->editingIndex(), 0);
        QCOMPARE(editor->controller()->m3uUrl(), QStringLiteral("http://a/list"));
        ProfileStore().saveProfileLocally("B", "http://b", "", "", "m3u_b", "m3u_without_credentials");
        n.nav.pop();
        QCOMPARE(screen->displayRows().size(), 3);
    }

    // --- rows read earlier than the last change of the list
    void deleteFromAnOlderProfilesScreen()
    {
        // Screen 1 -> hub -> avatar -> screen 2, delete A there -> back, back -> screen 1, delete B.
        storeList(jq("[{'profileId':'m3u_a','name':'A','url':'http://a','type':'m3u_without_credentials'},"
                  "{'profileId':'m3u_b','name':'B','url':'http://b','type':'m3u_without_credentials'},"
                  "{'profileId':'m3u_c','name':'C','url':'http://c','type':'m3u_without_credentials'}]"));
        Preferences::instance().setString(QStringLiteral("local_playlists"),
                                          QString::fromUtf8(jq("{'A':'/p/a.m3u','B':'/p/b.m3u','C':'/p/c.m3u'}")));
        Nav n;
        auto *first = new Profiles();
        n.nav.push(first);
        ProfileArguments demo;
        demo.isDemo = true;
        // The path goes through a hub because that is how two profiles screens come to be on one
        // stack, each with rows it read at its own time.
        n.nav.push(makeHomePage(demo));
        auto *hub = qobject_cast<HomePage *>(n.nav.currentPage());
        QVERIFY(hub);
        hub->_openProfiles();
        auto *second = qobject_cast<Profiles *>(n.nav.currentPage());
        QVERIFY(second && second != first);
        second->deleteProfile(screenPositionOf(*second, "A"));
        QCOMPARE(storedSummary(), QStringLiteral("B/m3u_b,C/m3u_c"));
        QVERIFY(n.nav.pop());
        QVERIFY(n.nav.pop());
        QCOMPARE(n.nav.currentPage(), first);
        // Shown again: the rows are those of the list as it is now.
        QCOMPARE(rowNames(*first), QStringList({"B", "C"}));
        first->deleteProfile(screenPositionOf(*first, "B"));
        QCOMPARE(storedSummary(), QStringLiteral("C/m3u_c"));
        // Deleting a profile also removes its entry in local_playlists, on the older screen as on
        // the newer one.
        QCOMPARE(localPlaylists(), QJsonObject({{"C", "/p/c.m3u"}}));
    }

    // Each row gives the list as the screen read it and the list as it is when the delete comes.
    // The record must be found by its id, or by its whole content if it has none, and not by its
    // position.
    void staleDelete_data()
    {
        QTest::addColumn<QByteArray>("before"); // what the screen reads
        QTest::addColumn<QByteArray>("now");    // the list when the tile is deleted
        QTest::addColumn<QString>("tile");
        QTest::addColumn<QString>("expected");  // the stored list afterwards
        QTest::addColumn<QStringList>("rows");  // the screen's rows afterwards
        const QByteArray a = jq("{'profileId':'m3u_a','name':'A','url':'http://a','type':'m3u_without_credentials'}");
        const QByteArray b = jq("{'profileId':'m3u_b','name':'B','url':'http://b','type':'m3u_without_credentials'}");
        const QByteArray c = jq("{'profileId':'m3u_c','name':'C','url':'http://c','type':'m3u_without_credentials'}");
        const QByteArray n = jq("{'profileId':'m3u_n','name':'N','url':'http://n','type':'m3u_without_credentials'}");
        const QByteArray a0 = jq("{'name':'A','url':'http://a','type':'m3u_without_credentials'}");
        const QByteArray b0 = jq("{'name':'B','url':'http://b','type':'m3u_without_credentials'}");
        const QByteArray b0edited = jq("{'name':'B','url':'http://b2','type':'m3u_without_credentials'}");
        const QByteArray c0 = jq("{'name':'C','url':'http://c','type':'m3u_without_credentials'}");
        const auto list = [](std::initializer_list<QByteArray> items) {
            return "[" + QByteArrayList(items).join(',') + "]";
        };
        // B was second when the screen read the list, but C is second now. Deleting by position
        // would remove C.
        QTest::newRow("a record before it was deleted") << list({a, b, c}) << list({b, c}) << "B" << "C/m3u_c"
                                                        << QStringList({"A", "C"});
        // The shift the other way: A was first on the screen, and now N is first in the store. N
        // must stay.
        QTest::newRow("a record was added before it") << list({a, b}) << list({n, a, b}) << "A" << "N/m3u_n,B/m3u_b"
                                                      << QStringList({"B"});
        QTest::newRow("without ids: found by content") << list({a0, b0, c0}) << list({b0, c0}) << "B" << "C/-"
                                                       << QStringList({"A", "C"});
        // C now stands where B was. As B's id is no longer in the list nothing is deleted, and the
        // screen drops the stale tile by reading the list again.
        QTest::newRow("gone: nothing changes, rows reload") << list({a, b, c}) << list({a, c}) << "B" << "A/m3u_a,C/m3u_c"
                                                            << QStringList({"A", "C"});
        // Without an id the content is all there is to go by, and the address of B has changed
        // since. The record does not match any more, so it is kept and shown as it is now.
        QTest::newRow("without an id and changed since: gone") << list({a0, b0}) << list({a0, b0edited}) << "B"
                                                               << "A/-,B/-" << QStringList({"A", "B"});
    }

    // The screen must be built between the two writes: it reads the first list, and the position
    // of the tile is looked up in those older rows.
    void staleDelete()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, now);
        QFETCH(QString, tile);
        QFETCH(QString, expected);
        QFETCH(QStringList, rows);
        storeList(before);
        Profiles screen;
        storeList(now);
        screen.deleteProfile(screenPositionOf(screen, tile));
        QCOMPARE(storedSummary(), expected);
        QCOMPARE(rowNames(screen), rows);
    }

    void staleEdit_data()
    {
        QTest::addColumn<QString>("page");     // the editor
        QTest::addColumn<QByteArray>("now");   // the list when the editor saves
        QTest::addColumn<QString>("expected"); // name/id/address of each stored record afterwards ("" = unchanged)
        const QByteArray a = jq("{'profileId':'m3u_a','name':'A','url':'http://a','type':'m3u_without_credentials'}");
        const QByteArray c = jq("{'profileId':'m3u_c','name':'Same','url':'http://c','type':'m3u_without_credentials'}");
        const QByteArray x = jq("{'name':'Same','username':'u','password':'p','serverUrl':'http://old','type':'xtream','profileId':'xtream_x','createdAt':1}");
        const QByteArray m = jq("{'profileId':'m3u_m','name':'Same','url':'http://old:80','username':'u','password':'p','type':'m3u_with_credentials'}");
        // The edited account was at index 1 with A before it. With A deleted that index belongs to
        // the other "Same", which a save by position would overwrite.
        QTest::newRow("account page, a record before it deleted") << "xtream" << "[" + x + "," + c + "]"
                                                                  << "Same/xtream_x/http://new:8080,Same/m3u_c/http://c";
        // When the edited record itself is gone the save must fail and store nothing, rather than
        // bring the profile back or write over C.
        QTest::newRow("account page, edited record gone") << "xtream" << "[" + a + "," + c + "]" << "";
        QTest::newRow("source page, a record before it deleted") << "source" << "[" + m + "," + c + "]"
                                                                 << "Same/m3u_m/http://new:8080,Same/m3u_c/http://c";
        QTest::newRow("source page, edited record gone") << "source" << "[" + a + "," + c + "]" << "";
    }

    // Opens the editor from the profiles screen, changes the list behind it, then saves. If the
    // record is still stored it is updated in its new place and the hub opens; if not, the editor
    // stays on top with its error and the stored text does not change.
    void staleEdit()
    {
        QFETCH(QString, page);
        QFETCH(QByteArray, now);
        QFETCH(QString, expected);
        server.route("GET", "/player_api.php", FixtureResponse::json("{\"user_info\":{\"auth\":1}}"));
        const QByteArray a = jq("{'profileId':'m3u_a','name':'A','url':'http://a','type':'m3u_without_credentials'}");
        const QByteArray c = jq("{'profileId':'m3u_c','name':'Same','url':'http://c','type':'m3u_without_credentials'}");
        const QByteArray x = jq("{'name':'Same','username':'u','password':'p','serverUrl':'http://old','type':'xtream','profileId':'xtream_x','createdAt':1}");
        const QByteArray m = jq("{'profileId':'m3u_m','name':'Same','url':'http://old:80','username':'u','password':'p','type':'m3u_with_credentials'}");
        const bool xtream = page == QLatin1String("xtream");
        storeList("[" + a + "," + (xtream ? x : m) + "," + c + "]");
        Nav n;
        auto *screen = new Profiles();
        n.nav.push(screen);
        // Screen position 2 is the stored index 1, the record named "Same" that lies between A and
        // C.
        screen->handleEditPress(2);
        storeList(now);
        const QString before = storedText();
        const QString address = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
        if (xtream) {
            auto *editor = qobject_cast<Xtreamcodes *>(n.nav.currentPage());
            QVERIFY(editor);
            editor->controller()->setServerUrl(address);
            editor->controller()->_onSaveTap();
            QVERIFY(waitFor([&] { return !editor->controller()->isChecking(); }));
            if (expected.isEmpty()) {
                QCOMPARE(n.nav.currentPage(), editor);
                QCOMPARE(n.nav.snackbars()->message(), QStringLiteral("Failed to save profile: the profile is no longer stored"));
            }
        } else {
            auto *editor = qobject_cast<NewCheckM3UPage *>(n.nav.currentPage());
            QVERIFY(editor);
            // An address with both credentials is saved without a request, so this needs no route
            // on the server. What is stored is the address cut down to scheme, host and port.
            editor->controller()->setM3uUrl(closedAddress(QStringLiteral("/get.php?username=u2&password=p2")));
            await(editor->controller()->checkM3UAndProceed());
            if (expected.isEmpty()) {
                QCOMPARE(n.nav.currentPage(), editor);
                QCOMPARE(editor->controller()->errorMessage(), ProfileTexts::profileNoLongerStored());
                QVERIFY(!editor->controller()->isLoading());
            }
        }
        if (expected.isEmpty()) {
            QVERIFY(!n.hub());
            QCOMPARE(storedText(), before);
            return;
        }
        QVERIFY(n.hub());
        QStringList summary;
        for (const ProfileRecord &r : stored())
            summary << r.name() + '/' + r.profileId() + '/' + r.serverAddress();
        // The order of the records is part of the comparison: the edited one has to stay before
        // its neighbour.
        QCOMPARE(summary.join(','), QString(expected).replace("http://new:8080", xtream ? address : closedAddress()));
    }

    void accountPageNewNamesAreFree_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("snackbar");
        // Position 5 lies past the end, so the record is appended. With one record stored the
        // first name tried is "Profile 2"; that is taken, so the next number is used.
        QTest::newRow("appended: the count + 1 is taken")
            << QByteArray(jq("[{'profileId':'m3u_1','name':'Profile 2','url':'http://a','type':'m3u_without_credentials'}]"))
            << 5 << "Profile 3" << "Profile created successfully";
        // The record at position 0 has no name of its own, so the first name tried is "Profile 1".
        // Its neighbour has that one, which leads to "Profile 2".
        QTest::newRow("edited record without a name: its position + 1 is taken")
            << QByteArray(jq("[{'username':'u','password':'p','serverUrl':'http://s','type':'xtream','profileId':'xtream_1'},"
                  "{'profileId':'m3u_1','name':'Profile 1','url':'http://a','type':'m3u_without_credentials'}]"))
            << 0 << "Profile 2" << "Profile updated successfully";
    }

    // The page is given no name, so the save has to find one. Afterwards the name must occur
    // exactly once in the store and be recorded as the current profile's name.
    void accountPageNewNamesAreFree()
    {
        QFETCH(QByteArray, list);
        QFETCH(int, position);
        QFETCH(QString, name);
        QFETCH(QString, snackbar);
        server.route("GET", "/player_api.php", FixtureResponse::json("{\"user_info\":{}}"));
        storeList(list);
        Nav n;
        auto *page = new Xtreamcodes(map({{"username", "u"}, {"password", "p"}, {"type", "xtream"}}), position);
        n.nav.push(page);
        page->controller()->setServerUrl(QStringLiteral("127.0.0.1:%1").arg(server.port()));
        page->controller()->_onSaveTap();
        QVERIFY(waitFor([&] { return n.hub().has_value(); }));
        QCOMPARE(n.nav.snackbars()->message(), snackbar);
        QCOMPARE(Preferences::instance().stringOr("current_profile_name"), name);
        QStringList names;
        for (const ProfileRecord &r : stored())
            names << r.name();
        QCOMPARE(names.count(name), 1);
    }

    // --- the delete confirmation
    // The tile at place k moves only within its own part of the run, b = min(0.1 k, 1) to
    // e = min(b + 0.4, 1): nothing before it, all of it after; on the way it passes its place (the
    // slide is ease-out-back) while its fade is still behind the clock (ease-in).
    void tileEntrance_data()
    {
        QTest::addColumn<int>("place");
        QTest::addColumn<double>("begin");
        QTest::addColumn<double>("end");
        QTest::newRow("add tile") << 0 << 0.0 << 0.4;
        QTest::newRow("demo") << 1 << 0.1 << 0.5;
        QTest::newRow("fourth stored") << 5 << 0.5 << 0.9;
        // Place 8 starts at 0.8; its part would end at 1.2 and is cut at 1.0, so this tile moves
        // in half the time of the first ones.
        QTest::newRow("seventh stored") << 8 << 0.8 << 1.0;
        // From place 10 on both ends are 1.0 and the part has no length, so there is nothing to
        // interpolate over. The test takes a branch of its own for it.
        QTest::newRow("ninth stored") << 10 << 1.0 << 1.0;
    }

    void tileEntrance()
    {
        QFETCH(int, place);
        QFETCH(double, begin);
        QFETCH(double, end);
        // The comparison of doubles is relative to the smaller value, so against 0.0 only an exact
        // zero passes. The same holds for the other zeros here.
        QCOMPARE(Profiles::tileSlide(place, 0), 0.0);
        QCOMPARE(Profiles::tileFade(place, 0), 0.0);
        QCOMPARE(Profiles::tileSlide(place, 1), 1.0);
        QCOMPARE(Profiles::tileFade(place, 1), 1.0);
        if (end <= begin) { // appears only when the run ends
            QCOMPARE(Profiles::tileSlide(place, 0.999), 0.0);
            QCOMPARE(Profiles::tileFade(place, 0.999), 0.0);
            return;
        }
        // A part that begins at 0 has no moment before it, so there is nothing to ask.
        QVERIFY(begin == 0 || Profiles::tileFade(place, begin - 0.01) == 0.0);
        // Looks just past the end, or at the end itself when that is 1, since the clock does not
        // go further.
        QCOMPARE(Profiles::tileFade(place, end + (end < 1 ? 0.01 : 0)), 1.0);
        const double middle = (begin + end) / 2;
        QVERIFY(Profiles::tileFade(place, middle) < 0.5);
        QVERIFY(Profiles::tileSlide(place, middle) > 0.5);
        bool overshoots = false;
        // Takes 19 inner points of the part. Passing the place for a moment is enough, so the
        // results are gathered and checked once after the loop.
        for (int i = 1; i < 20; ++i)
            overshoots = overshoots || Profiles::tileSlide(place, begin + (end - begin) * i / 20) > 1.0;
        QVERIFY(overshoots);
    }

    // The title slides (ease-out: ahead of the clock) and fades (ease-in: behind it) in the first half.
    void titleEntrance()
    {
        // The title moves in the first half of the run, so 0.25 is the middle of its own time:
        // there the slide must be past the middle and the fade short of it. Both are complete at
        // 0.5, and the fade is also checked to stay so later.
        QCOMPARE(Profiles::titleSlide(0), 0.0);
        QCOMPARE(Profiles::titleFade(0), 0.0);
        QVERIFY(Profiles::titleSlide(0.25) > 0.5);
        QVERIFY(Profiles::titleFade(0.25) < 0.5);
        QCOMPARE(Profiles::titleSlide(0.5), 1.0);
        QCOMPARE(Profiles::titleFade(0.5), 1.0);
        QCOMPARE(Profiles::titleFade(0.8), 1.0);
    }

    void deleteConfirmation_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("expected");
        QTest::newRow("cancel") << "cancel" << "A/m3u_a,B/m3u_b";
        QTest::newRow("click outside") << "outside" << "A/m3u_a,B/m3u_b";
        QTest::newRow("delete") << "delete" << "A/m3u_a";
    }

    // Asks for the deletion of B and answers in one of three ways; only the confirming answer may
    // change the list. A click outside has to count as a refusal.
    void deleteConfirmation()
    {
        QFETCH(QString, answer);
        QFETCH(QString, expected);
        storeList(jq("[{'profileId':'m3u_a','name':'A','url':'http://a','type':'m3u_without_credentials'},"
                     "{'profileId':'m3u_b','name':'B','url':'http://b','type':'m3u_without_credentials'}]"));
        Nav n;
        auto *screen = new Profiles();
        n.nav.push(screen);
        screen->_showDeleteConfirmation(2);
        // The question is the overlay on top as soon as the call returns, so it can be fetched
        // without waiting.
        auto *dialog = qobject_cast<ConfirmDialog *>(n.nav.topOverlay());
        QVERIFY(dialog);
        const auto &texts = AppLocalizations::current();
        QCOMPARE(dialog->title(), texts.deleteProfileTitle());
        QCOMPARE(dialog->message(), texts.deleteProfileQuestion());
        QCOMPARE(dialog->cancelText(), texts.cancelButton());
        QCOMPARE(dialog->confirmText(), texts.deleteButton());
        QVERIFY(dialog->destructive());
        QVERIFY(dialog->dismissible());
        // Nothing goes before the answer.
        QCoreApplication::processEvents();
        QCOMPARE(storedSummary(), QStringLiteral("A/m3u_a,B/m3u_b"));
        QCOMPARE(screen->displayRows().size(), 3);
        if (answer == QLatin1String("cancel"))
            dialog->close(false);
        else if (answer == QLatin1String("outside"))
            n.nav.dismissTopOverlay();
        else
            dialog->close(true);
        QCOMPARE(n.nav.overlayCount(), 0);
        // The demo row counts too: A, B and the demo make 3, and 2 remain after the delete.
        const int rows = answer == QLatin1String("delete") ? 2 : 3;
        // The answer reaches the screen through a queued resume.
        QVERIFY(waitFor([&] { return screen->displayRows().size() == rows && storedSummary() == expected; }, 1000));
        // For a refusal the condition above is true from the start and the wait ends at once.
        // These extra rounds give a wrong delete the time to happen before the last comparison.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(storedSummary(), expected);
        QCOMPARE(screen->displayRows().size(), rows);
    }

    // --- opening an M3U URL profile that has no local copy yet
    void openingWithoutALocalCopyDownloadsFirst()
    {
        server.route("GET", "/open/list.m3u",
                     FixtureResponse::text("#EXTM3U\n#EXTINF:-1,One\nhttp://s/1\n#EXTINF:-1,Dup\nhttp://s/1\n"));
        const QString url = server.url("/open/list.m3u").toString();
        storeList(jq("[{'profileId':'m3u_d','name':'Dl','url':'") + url.toUtf8()
                  + jq("','username':'','password':'','type':'m3u_without_credentials'}]"));
        // An entry of another profile, and a stale one of this profile whose file is gone.
        Preferences::instance().setString(QStringLiteral("local_playlists"),
                                          QString::fromUtf8(jq("{'Other':'/p/other.m3u','Dl':'/gone/dl.m3u'}")));
        Nav n;
        auto *screen = new Profiles();
        n.nav.push(screen);
        screen->_onProfileTap(1);
        QVERIFY(waitFor([&] { return qobject_cast<DownloadPlaylistPage *>(n.nav.currentPage()) != nullptr; }));
        QCOMPARE(qobject_cast<DownloadPlaylistPage *>(n.nav.currentPage())->url(), url);
        QVERIFY(waitFor([&] { return n.hub().has_value(); }, 8000));
        // The download page was replaced by the hub, over the profiles screen.
        QCOMPARE(n.nav.depth(), 3);
        QCOMPARE(n.nav.pageAt(1), screen);
        const ProfileArguments hub = *n.hub();
        QVERIFY(hub.isM3U && hub.m3uFilePath);
        QCOMPARE(hub.profileId, std::optional<QString>("m3u_d"));
        QFile copy(*hub.m3uFilePath);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        // The copy the hub opens is already the cleaned one: the second entry of the same address
        // is gone, and so is the last line break.
        QCOMPARE(copy.readAll(), QByteArray("#EXTM3U\n#EXTINF:-1,One\nhttp://s/1"));
        const QJsonObject playlists = localPlaylists();
        QCOMPARE(playlists.value("Other").toString(), QStringLiteral("/p/other.m3u"));
        QCOMPARE(playlists.value("Dl").toString(), *hub.m3uFilePath);
        // One request in all: opening a stored profile goes straight to the download and does not
        // check the address first.
        QCOMPARE(requestsFor(server, "/open/list.m3u"), 1);
    }

    // --- an edited playlist address: the copy of the old address is no longer opened
    // The source entry page saves the edited record, then downloads its address; the download fails here
    // (the address answers the check, then only errors). An address that changed has lost its recorded
    // copy by the time the download starts, so the profile downloads again on its next open; the same
    // address keeps it and opens at once. Other entries and every file stay.
    void editedAddressForgetsTheOldCopy_data()
    {
        QTest::addColumn<QString>("typed");  // the address typed over the stored one ("old" / "new" in it)
        QTest::addColumn<bool>("kept");      // the entry of the edited profile stays
        QTest::newRow("another address") << "new" << false;
        QTest::newRow("the same address") << "old" << true;
        QTest::newRow("the same address between blanks") << "  old " << true;
    }

    void editedAddressForgetsTheOldCopy()
    {
        QFETCH(QString, typed);
        QFETCH(bool, kept);
        static int rowsRun = 0; // each row has addresses of its own
        const QString base = QStringLiteral("/edited/%1/").arg(++rowsRun);
        for (const QString &leaf : {QStringLiteral("old.m3u"), QStringLiteral("new.m3u")}) {
            // Counts the answers given for this address. It is shared because the handler holds it
            // and goes on using it after this round of the loop has ended.
            auto served = std::make_shared<std::atomic<int>>(0);
            server.route("GET", base + leaf, [served](const FixtureRequest &) {
                // The first request, the check of the address, gets a playlist; each later one
                // gets a 503. So the save goes through and the download after it fails.
                return (*served)++ == 0 ? FixtureResponse::text("#EXTM3U\n#EXTINF:-1,One\nhttp://s/1\n")
                                        : FixtureResponse::text("gone", "text/plain", 503);
            });
        }
        const QString oldUrl = server.url(base + QStringLiteral("old.m3u")).toString();
        const QString newUrl = server.url(base + QStringLiteral("new.m3u")).toString();
        QString input = typed;
        // The order of the two replacements matters: what the first one puts in must not contain
        // the word the second looks for, and the old address has no "new" in it.
        input.replace(QLatin1String("old"), oldUrl).replace(QLatin1String("new"), newUrl);
        // The address expected in the record and on the download page is the typed one without the
        // blanks around it; this is also why the row with blanks counts as unchanged.
        const QString address = input.trimmed();
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("mine_optimized.m3u"));
        QVERIFY(!writeFile(copy, "#EXTM3U\n#EXTINF:-1,Old\nhttp://s/old\n").isEmpty());
        storeList(jq("[{'profileId':'m3u_o','name':'Other','url':'http://other','type':'m3u_without_credentials'},"
                     "{'profileId':'m3u_e','name':'Mine','url':'") + oldUrl.toUtf8()
                  + jq("','username':'','password':'','type':'m3u_without_credentials','updatedAt':1}]"));
        Preferences::instance().setString(QStringLiteral("local_playlists"),
                                          QString::fromUtf8(QJsonDocument(QJsonObject{{"Mine", copy}, {"Other", "/p/other.m3u"}}).toJson()));

        Nav n;
        auto *screen = new Profiles();
        n.nav.push(screen);
        screen->handleEditPress(2);
        auto *editor = qobject_cast<NewCheckM3UPage *>(n.nav.currentPage());
        QVERIFY(editor);
        QJsonObject atTheDownload;
        // Takes the entries at the very moment the download page is pushed. A look after the
        // failed download could not tell whether the old copy had been forgotten before the
        // download began or only afterwards.
        connect(&n.nav, &NavigationService::pagePushed, this, [&atTheDownload](Page *page, int, int) {
            if (qobject_cast<DownloadPlaylistPage *>(page))
                atTheDownload = localPlaylists();
        });
        editor->controller()->setM3uUrl(input);
        editor->_handleSubmit();
        DownloadPlaylistPage *download = nullptr;
        QVERIFY(waitFor([&] {
            // The page alone is not enough: the checks below are about the state after the
            // download has given up.
            download = qobject_cast<DownloadPlaylistPage *>(n.nav.currentPage());
            return download && download->failed();
        }, 8000));
        QCOMPARE(download->url(), address);
        QCOMPARE(stored()[1].url(), address);
        QCOMPARE(stored()[1].name(), QStringLiteral("Mine"));
        QJsonObject expected{{"Other", "/p/other.m3u"}};
        if (kept)
            expected.insert("Mine", copy);
        // With another address only the entry of "Other" is left; with the same one the entry of
        // "Mine" is there as well.
        QCOMPARE(atTheDownload, expected);
        QCOMPARE(localPlaylists(), expected); // the failed download recorded nothing
        // Only the entry is dropped. The file itself is not deleted.
        QVERIFY(QFile::exists(copy));

        // Back to the profiles screen, and the profile opened again.
        QVERIFY(n.nav.pop());
        QCOMPARE(n.nav.currentPage(), editor);
        QVERIFY(n.nav.pop());
        QCOMPARE(n.nav.currentPage(), screen);
        const QString path = QUrl(address).path();
        const int before = requestsFor(server, path);
        screen->_onProfileTap(2);
        if (kept) {
            // Checked without waiting: with a cleaned copy recorded the hub is there as soon as
            // the tap returns, and the request count has not moved.
            QVERIFY(n.hub());
            QCOMPARE(n.hub()->m3uFilePath, std::optional<QString>(copy));
            QCOMPARE(requestsFor(server, path), before);
        } else {
            download = qobject_cast<DownloadPlaylistPage *>(n.nav.currentPage());
            QVERIFY2(download, qPrintable(n.topKind()));
            QCOMPARE(download->url(), address);
            // The profile has no copy any more, so opening it has to ask the server again. The
            // count is compared with the one before the tap because the earlier check and the
            // failed download are in it too.
            QVERIFY(waitFor([&] { return requestsFor(server, path) > before; }));
        }
    }

    // --- the source entry page: the Xtream-codes mode and an edit
    void sourcePageXtreamModeSubmit()
    {
        storeList(jq("[{'profileId':'m3u_1','name':'Profile 2','url':'http://a','type':'m3u_without_credentials'}]"));
        Nav n;
        auto *page = new NewCheckM3UPage();
        n.nav.push(page);
        M3UController *c = page->controller();
        c->setXtreamMode(true);
        const QString panel = QUrl(closedAddress()).authority(); // host and port, no scheme
        // The blanks around the value are dropped but the slash at its end is kept, so the record
        // and the hub both carry the address in the form "host:port/".
        c->setServerUrl("  " + panel + "/ ");
        c->setUsername(" bob ");
        c->setPassword(" pw ");
        page->_handleSubmit();
        QVERIFY(waitFor([&] { return n.hub().has_value(); }));
        // The hub took the place of the whole stack, root included, and not only of the entry
        // page.
        QCOMPARE(n.nav.depth(), 1);
        QVERIFY(!c->isLoading());
        const QList<ProfileRecord> records = stored();
        QCOMPARE(records.size(), 2);
        const ProfileRecord &r = records[1];
        // The keys are compared as a list, so their order in the stored record is checked as well.
        QCOMPARE(r.keys(), QStringList({"profileId", "name", "url", "username", "password", "type", "updatedAt"}));
        // With one record stored the first name tried is "Profile 2", which that record already
        // has.
        QCOMPARE(r.name(), QStringLiteral("Profile 3"));
        QCOMPARE(r.url(), panel + "/");
        QCOMPARE(r.username(), QStringLiteral("bob"));
        QCOMPARE(r.password(), QStringLiteral("pw"));
        QCOMPARE(r.type(), QStringLiteral("xtream"));
        QVERIFY(r.profileId().startsWith("m3u_"));
        // The quotes are part of the search: it looks for the password as a whole JSON value,
        // since two letters alone could turn up by chance in protected text.
        QVERIFY(!storedText().contains("\"pw\""));
        QCOMPARE(argsText(*n.hub()),
                 "u='bob' p='pw' s='" + panel + "/' id='" + r.profileId() + "' m3u=0 path=- demo=0 gw=0 key=0");
        // This way of adding an account saves it without asking the server about the login, unlike
        // the account page, which checks first.
        QCOMPARE(requestsFor(server, "/player_api.php"), 0);
    }

    // Edits the second of two records from the profiles screen. The name and id have to survive
    // with the new address, updatedAt has to move on from 1, and the first record must not be
    // touched. The stack ends as the hub alone, holding the file just downloaded.
    void sourcePageEditSubmit()
    {
        server.route("GET", "/edit/new.m3u", FixtureResponse::text("#EXTM3U\n#EXTINF:-1,One\nhttp://s/1\n"));
        storeList(jq("[{'profileId':'m3u_o','name':'Other','url':'http://other','type':'m3u_without_credentials'},"
                     "{'profileId':'m3u_e','name':'Mine','url':'http://old/list','username':'','password':'','type':'m3u_without_credentials','updatedAt':1}]"));
        Nav n;
        auto *screen = new Profiles();
        n.nav.push(screen);
        screen->handleEditPress(2);
        auto *editor = qobject_cast<NewCheckM3UPage *>(n.nav.currentPage());
        QVERIFY(editor);
        QVERIFY(editor->isEditing());
        QCOMPARE(editor->controller()->m3uUrl(), QStringLiteral("http://old/list"));
        const QString url = server.url("/edit/new.m3u").toString();
        editor->controller()->setM3uUrl(url);
        editor->_handleSubmit();
        QVERIFY(waitFor([&] { return n.hub().has_value(); }, 8000));
        QCOMPARE(n.nav.depth(), 1);
        const QList<ProfileRecord> records = stored();
        QCOMPARE(records.size(), 2);
        QCOMPARE(records[0].url(), QStringLiteral("http://other"));
        QCOMPARE(records[1].name(), QStringLiteral("Mine"));
        QCOMPARE(records[1].profileId(), QStringLiteral("m3u_e"));
        QCOMPARE(records[1].url(), url);
        QVERIFY(records[1].updatedAt() > 1);
        QCOMPARE(n.hub()->profileId, std::optional<QString>("m3u_e"));
        QVERIFY(n.hub()->isM3U && n.hub()->m3uFilePath && QFile::exists(*n.hub()->m3uFilePath));
    }

    // --- the Xtream-codes account page's snackbars
    void accountPageSnackbars_data()
    {
        QTest::addColumn<QString>("password"); // typed into the password field
        QTest::addColumn<int>("position");
        QTest::addColumn<QByteArray>("list");   // local_profiles
        QTest::addColumn<QString>("title");     // "" = no snackbar
        QTest::addColumn<QString>("message");   // the message, or its beginning for "Error"
        QTest::addColumn<bool>("green");
        const auto &texts = AppLocalizations::current();
        const QByteArray one = jq("[{'name':'Acc','username':'u','password':'p','serverUrl':'http://s','type':'xtream','profileId':'xtream_1','createdAt':1}]");
        QTest::newRow("empty field") << "" << 0 << one << texts.errorTitle() << texts.pleaseFillAllFields() << false;
        QTest::newRow("updated") << "pw" << 0 << one << "Success" << "Profile updated successfully" << true;
        // Position 4 lies past the single stored record, so the save adds a new one where position
        // 0 updates.
        QTest::newRow("created") << "pw" << 4 << one << "Success" << "Profile created successfully" << true;
        // Position 0 cannot be updated in a list that does not parse. The save reports an error
        // and leaves the text as it was instead of starting a new list.
        QTest::newRow("store unreadable") << "pw" << 0 << QByteArray("{not a list") << "Error"
                                          << "Failed to save profile: " << false;
        QTest::newRow("refused login: the error box, no snackbar") << "refused" << 0 << one << "" << "" << false;
    }

    void accountPageSnackbars()
    {
        QFETCH(QString, password);
        QFETCH(int, position);
        QFETCH(QByteArray, list);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(bool, green);
        // One route serves every row: the password typed in decides whether the login is refused
        // with a 401 or accepted.
        server.route("GET", "/player_api.php", [](const FixtureRequest &r) {
            return r.queryValue("password") == QLatin1String("refused") ? FixtureResponse::json("{}", 401)
                                                                       : FixtureResponse::json("{\"user_info\":{}}");
        });
        storeList(list);
        const QString before = storedText();
        Nav n;
        auto *page = new Xtreamcodes(map({{"name", "Acc"}, {"username", "u"}, {"type", "xtream"}}), position);
        n.nav.push(page);
        XtreamController *c = page->controller();
        c->setServerUrl(QStringLiteral("127.0.0.1:%1").arg(server.port()));
        c->setPassword(password);
        c->_onSaveTap();
        QVERIFY(waitFor([&] { return !c->isChecking(); }));
        QCOMPARE(n.nav.overlayCount(), 0);
        SnackbarQueue *bar = n.nav.snackbars();
        // A refused login is reported on the page itself. There must be no snackbar and no change
        // in the store.
        if (title.isEmpty()) {
            QVERIFY(!bar->showing());
            QCOMPARE(c->errorText(), AppLocalizations::current().linkInvalid());
            QCOMPARE(storedText(), before);
            return;
        }
        QVERIFY(bar->showing());
        QCOMPARE(bar->title(), title);
        // Only the beginning is compared, because the message for a failed save goes on with the
        // cause.
        QVERIFY2(bar->message().startsWith(message), qPrintable(bar->message()));
        QCOMPARE(bar->color(), green ? SnackbarRequest::successColor() : SnackbarRequest::errorColor());
        QVERIFY(bar->atBottom());
        // Green and the hub go together: each success leaves the account page, each error stays on
        // it with the store unchanged.
        QCOMPARE(n.hub().has_value(), green);
        if (!green) {
            QCOMPARE(n.nav.currentPage(), page);
            QCOMPARE(storedText(), before);
        }
    }

    // --- the source entry page
    void parseM3UToXtream_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // Both values are decoded: al%20ice becomes "al ice", and p%26w becomes "p&w" without its
        // & being taken as a separator. The address keeps scheme, host and port; path and
        // remaining parameters go.
        QTest::newRow("credentials split") << "http://h.example:8080/get.php?username=al%20ice&password=p%26w&type=m3u_plus"
                                           << "m3u_with_credentials|http://h.example:8080|al ice|p&w";
        // The port is written out even when the address has none, and the order of the two
        // parameters does not matter.
        QTest::newRow("port 80 by default") << "http://h.example/get.php?password=x&username=y"
                                            << "m3u_with_credentials|http://h.example:80|y|x";
        // An https address is not split even with both credentials in it. It stays a plain
        // playlist address with the query kept.
        QTest::newRow("https kept whole") << "https://h.example/get.php?username=a&password=b"
                                          << "m3u_without_credentials|https://h.example/get.php?username=a&password=b||";
        QTest::newRow("only username") << "http://h.example/x?username=a"
                                       << "m3u_without_credentials|http://h.example/x?username=a||";
    }

    // Joins the four fields with a bar, so that an empty user name or password is visible in the
    // expected text as nothing between or after the bars.
    void parseM3UToXtream()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        const auto parsed = M3UController::parseM3UToXtream(input);
        QVERIFY(parsed);
        QCOMPARE(QStringList({parsed->value("type").toString(), parsed->value("url").toString(),
                              parsed->value("username").toString(), parsed->value("password").toString()})
                     .join('|'),
                 expected);
    }

    void isM3UValid_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("valid");
        QTest::newRow("200") << "/ok.m3u" << true;
        // A success code is not enough: 204 is refused here, and so is 206 in
        // refusedUrlSavesNothing(). Only an answer that ends in 200 passes.
        QTest::newRow("204") << "/status/204" << false;
        QTest::newRow("404") << "/status/404" << false;
        QTest::newRow("redirect then 200") << "/redirect/2" << true;
        // The reply comes after 4000 ms while the test permits 1500 ms, so the answer has to be
        // no.
        QTest::newRow("headers later than the bound") << "/delay/4000" << false;
        // The body never ends, yet the address is valid: the headers decide and the body is not
        // waited for.
        QTest::newRow("endless body") << "/endless" << true;
    }

    void isM3UValid()
    {
        QFETCH(QString, path);
        QFETCH(bool, valid);
        server.route("GET", "/ok.m3u", FixtureResponse::text("#EXTM3U\n"));
        QElapsedTimer clock;
        clock.start();
        // A bound that a busy machine still meets for a prompt answer, well below the late row's delay.
        QCOMPARE(await(M3UController::isM3UValid(server.url(path).toString(), 1500ms)), valid);
        QVERIFY(clock.elapsed() < 3000);
    }

    // The local playlist page's focus and scroll table: what each event of the form asks of the view, and
    // how long after it. A prelude brings the form to its state first (its requests are let pass).
    void localPlaylistFocusTable_data()
    {
        QTest::addColumn<QStringList>("prelude");
        QTest::addColumn<QString>("event");
        QTest::addColumn<double>("offset"); // the one scroll asked for; -1: none
        QTest::addColumn<int>("durationMs");
        QTest::addColumn<bool>("easeOut"); // else easing in and out
        QTest::addColumn<int>("earliestMs");
        QTest::addColumn<int>("focusCleared");
        QTest::addColumn<int>("dialogs");
        QTest::addColumn<int>("focusedAfter");
        // The events are written as small words: "focus:0" is the name field and "focus:1" the
        // file field, and an event may hold several steps with blanks between them. A last column
        // of -1 means that no field has the focus.
        QTest::newRow("name field takes the focus") << QStringList{} << "focus:0" << 0.0 << 300 << false << 100 << 0 << 0 << 0;
        QTest::newRow("file field takes the focus") << QStringList{} << "focus:1" << 54.0 << 300 << false << 100 << 0 << 0 << 1;
        // The error box pushes the form down by 60, so the file field's 54 becomes 114. The same
        // 60 is all that is left for the name field, whose own offset is 0.
        QTest::newRow("file field under the error box") << QStringList{"error"} << "focus:1" << 114.0 << 300 << false << 100 << 0 << 0 << 1;
        QTest::newRow("error shown, name focused") << QStringList{"focus:0"} << "error" << 60.0 << 300 << false << 200 << 0 << 0 << 0;
        QTest::newRow("error cleared, file focused") << QStringList{"error", "focus:1"} << "type" << 54.0 << 300 << false << 200 << 0 << 0 << 1;
        QTest::newRow("error shown, nothing focused") << QStringList{} << "error" << -1.0 << 0 << false << 0 << 0 << 0 << -1;
        // Two focus changes in a row must end in one scroll, to the field that has the focus in
        // the end, and not in one for each change.
        QTest::newRow("focus moves on to the file field") << QStringList{"focus:0"} << "blur:0 focus:1" << 54.0 << 300 << false << 100 << 0 << 0 << 1;
        QTest::newRow("click in the name field") << QStringList{"focus:0"} << "click" << 0.0 << 300 << false << 200 << 0 << 0 << 0;
        QTest::newRow("Enter ends the name") << QStringList{"focus:0"} << "enter" << 0.0 << 400 << true << 0 << 1 << 0 << -1;
        QTest::newRow("Return on the file field") << QStringList{"focus:1"} << "key:return" << 54.0 << 300 << false << 200 << 0 << 1 << 1;
        QTest::newRow("keypad Enter on the file field") << QStringList{"focus:1"} << "key:enter" << 54.0 << 300 << false << 200 << 0 << 1 << 1;
        QTest::newRow("Space on the file field") << QStringList{"focus:1"} << "key:space" << 54.0 << 300 << false << 200 << 0 << 1 << 1;
        QTest::newRow("another key on the file field") << QStringList{"focus:1"} << "key:a" << -1.0 << 0 << false << 0 << 0 << 0 << 1;
        // Opening the dialog by a click scrolls to the file field but does not give it the focus,
        // unlike the keys, which are only heard when it already has it.
        QTest::newRow("click on the file field") << QStringList{} << "activate" << 54.0 << 300 << false << 200 << 0 << 1 << -1;
        QTest::newRow("tap outside the controls") << QStringList{"focus:1"} << "outside" << 0.0 << 400 << true << 100 << 1 << 0 << -1;
    }

    void localPlaylistFocusTable()
    {
        QFETCH(QStringList, prelude);
        QFETCH(QString, event);
        QFETCH(double, offset);
        QFETCH(int, durationMs);
        QFETCH(bool, easeOut);
        QFETCH(int, earliestMs);
        QFETCH(int, focusCleared);
        QFETCH(int, dialogs);
        QFETCH(int, focusedAfter);
        LocalPlaylistController c;
        LocalPlaylistFocus *form = c.form();
        // A valid name to start from, so that the "error" step has something to spoil and the
        // "type" step something to restore.
        c.setName(QStringLiteral("List"));
        const QMap<QString, int> keys{{"return", Qt::Key_Return}, {"enter", Qt::Key_Enter}, {"space", Qt::Key_Space}, {"a", Qt::Key_A}};
        // Carries out one word of the table. The checks inside return from this lambda only: a
        // failure is recorded, but the steps after it are still run.
        const auto step = [&](const QString &what) {
            const QString arg = what.section(QLatin1Char(':'), 1);
            if (what == QLatin1String("error")) {
                c.setName(QStringLiteral("  ")); // blanks pass the button and are refused by the save
                await(c.processAndNavigate());
                QCOMPARE(c.errorMessage(), AppLocalizations::current().pleaseEnterProfileName());
            } else if (what == QLatin1String("type")) {
                c.setName(QStringLiteral("List"));
                QCOMPARE(c.errorMessage(), QString());
            } else if (what.startsWith(QLatin1String("focus:"))) {
                form->fieldFocusChanged(arg.toInt(), true);
            } else if (what.startsWith(QLatin1String("blur:"))) {
                form->fieldFocusChanged(arg.toInt(), false);
            } else if (what == QLatin1String("click")) {
                form->nameFieldClicked();
            } else if (what == QLatin1String("enter")) {
                form->nameEditingFinished();
            } else if (what.startsWith(QLatin1String("key:"))) {
                // The result says whether the field used the key. It must be false for an ordinary
                // one, which the view can then treat as usual.
                QCOMPARE(form->fileFieldKey(keys.value(arg)), arg != QLatin1String("a"));
            } else if (what == QLatin1String("activate")) {
                form->activateFileField();
            } else if (what == QLatin1String("outside")) {
                form->_clearAllFocus();
            } else {
                QFAIL(qPrintable(what));
            }
        };
        for (const QString &what : prelude)
            step(what);
        // Lets the delayed scrolls of the prelude, at most 200 ms late by the table, go by before
        // the spies are made. Otherwise they would be counted as the event's own.
        QTest::qWait(350); // the prelude's own requests
        QSignalSpy scrolls(form, &LocalPlaylistFocus::scrollRequested);
        QSignalSpy cleared(form, &LocalPlaylistFocus::focusCleared);
        QSignalSpy opened(form, &LocalPlaylistFocus::fileDialogRequested);
        QElapsedTimer clock;
        clock.start();
        for (const QString &what : event.split(QLatin1Char(' ')))
            step(what);
        QCOMPARE(cleared.size(), focusCleared);
        QCOMPARE(opened.size(), dialogs);
        QCOMPARE(form->focusedField(), focusedAfter);
        // That nothing is asked for can only be shown by waiting longer than the longest delay in
        // the table, which is 200 ms.
        if (offset < 0) {
            QTest::qWait(400);
            QCOMPARE(scrolls.size(), 0);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(scrolls.size(), 1, 3000);
        // The clock was started before the event, so this is a lower limit for the delay. There is
        // no tight upper one, as a busy machine may be late.
        QVERIFY2(clock.elapsed() >= earliestMs, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(scrolls.at(0).at(0).toDouble(), offset);
        QCOMPARE(scrolls.at(0).at(1).toInt(), durationMs);
        QCOMPARE(scrolls.at(0).at(2).toList(), easeOut ? LocalPlaylistFocus::easeOut() : LocalPlaylistFocus::easeInOut());
        QTest::qWait(300);
        QCOMPARE(scrolls.size(), 1); // and nothing more
    }

    // A page that comes on screen gives its name field the focus; one that leaves (popped, or replaced by
    // the hub) takes the focus from its fields.
    void localPlaylistPageComingAndLeaving()
    {
        NavigationService nav;
        nav.push(new LocalPlaylistPage({}, 0));
        auto *page = new LocalPlaylistPage({{QStringLiteral("name"), QStringLiteral("L")}}, 1);
        QVERIFY(nav.push(page, {Transition::None, 0, true}));
        QSignalSpy asked(page->controller()->form(), &LocalPlaylistFocus::focusRequested);
        page->controller()->form()->pageShown();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.at(0).at(0).toInt(), int(LocalPlaylistFocus::NameField));
        page->controller()->form()->fieldFocusChanged(LocalPlaylistFocus::NameField, true);
        QSignalSpy cleared(page->controller()->form(), &LocalPlaylistFocus::focusCleared);
        QVERIFY(nav.pop());
        QCOMPARE(cleared.size(), 1);
        QCOMPARE(page->controller()->form()->focusedField(), int(LocalPlaylistFocus::NoField));
    }

    // Works on a controller without any page. Changing the mode must clear the error of the mode
    // just left, and a server address made only of blanks must be refused like an empty one, with
    // nothing stored.
    void submitEmptyAndBlank()
    {
        M3UController c;
        c.submit();
        QCOMPARE(c.errorMessage(), AppLocalizations::current().pleaseFillAllFields());
        c.setXtreamMode(true);
        QCOMPARE(c.errorMessage(), QString());
        c.setServerUrl("  ");
        c.setUsername("u");
        c.setPassword("p");
        await(c.createXtreamProfile());
        QCOMPARE(c.errorMessage(), AppLocalizations::current().pleaseFillAllFields());
        QVERIFY(stored().isEmpty());
    }

    // An address that holds both credentials is split and saved as it is, without asking the
    // server. The record gets the address without path and query and the decoded password, which
    // is not readable in the stored text; the hub takes the place of the whole stack.
    void credentialsUrlSavesWithoutRequest()
    {
        Nav n;
        auto *page = new NewCheckM3UPage();
        n.nav.push(page);
        page->controller()->setM3uUrl("  " + closedAddress(QStringLiteral("/get.php?username=bob&password=pw%21&output=ts ")));
        await(page->controller()->checkM3UAndProceed());
        QCOMPARE(requestsFor(server, "/get.php"), 0);
        QCOMPARE(n.nav.depth(), 1);
        QVERIFY(n.hub());
        const QList<ProfileRecord> records = stored();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records[0].type(), QStringLiteral("m3u_with_credentials"));
        QCOMPARE(records[0].url(), closedAddress());
        QCOMPARE(records[0].password(), QStringLiteral("pw!"));
        QVERIFY(!storedText().contains("pw!"));
        QCOMPARE(argsText(*n.hub()), "u='bob' p='pw!' s='" + closedAddress() + "' id='" + records[0].profileId()
                                         + "' m3u=0 path=- demo=0 gw=0 key=0");
    }

    // The server answers with 206, which is not accepted as a playlist. The page must come back to
    // rest: error shown, no longer loading, no overlay and nothing stored.
    void refusedUrlSavesNothing()
    {
        Nav n;
        auto *page = new NewCheckM3UPage(QVariantMap(), false, std::nullopt, M3UControllerSettings{300ms, 300ms});
        n.nav.push(page);
        page->controller()->setM3uUrl(server.url("/status/206").toString());
        await(page->controller()->checkM3UAndProceed());
        QCOMPARE(page->controller()->errorMessage(), AppLocalizations::current().m3uServerError());
        QVERIFY(!page->controller()->isLoading());
        QCOMPARE(n.nav.overlayCount(), 0);
        QVERIFY(stored().isEmpty());
    }

    // --- key access through the gateway
    void keyLookupSavesRecord()
    {
        maker->setApiReply(QStringLiteral("verify_hidden_m3u_key"),
                           MakerServer::success(QJsonObject{{"gateway_host", "http://gw2.example"}}));
        // With this record stored the new one is the second, which gives it the name "Profile 2".
        ProfileStore().saveProfileLocally("Profile 1", "http://x", "", "", "m3u_x", "m3u_without_credentials");
        Nav n;
        auto *page = new NewCheckM3UPage();
        n.nav.push(page);
        // The text is no web address, so the page takes it for a key. The blanks around it must
        // not reach the gateway.
        page->controller()->setM3uUrl("  MYKEY-77  ");
        await(page->controller()->checkM3UAndProceed());
        const QList<QJsonObject> lookups = lookupBodies(server);
        QCOMPARE(lookups.size(), 1);
        // The exact body: the action and the key, trimmed, and nothing else (no account is held yet).
        QCOMPARE(lookups[0], QJsonObject({{"action", "verify_hidden_m3u_key"}, {"hidden_key", "MYKEY-77"}}));
        const QList<ProfileRecord> records = stored();
        QCOMPARE(records.size(), 2);
        const ProfileRecord &r = records[1];
        // A key-access record has the keys of an ordinary one and three more at its end, which
        // later let a tap or an edit recognise it.
        QCOMPARE(r.keys(), QStringList({"profileId", "name", "url", "username", "password", "type", "updatedAt",
                                        "isKeyAccess", "key", "isHiddenKey"}));
        QCOMPARE(r.name(), QStringLiteral("Profile 2"));
        // The user typed no address, so the record gets that of the gateway interface itself.
        QCOMPARE(r.url(), maker->apiUrl());
        QCOMPARE(r.username(), QStringLiteral("MYKEY-77"));
        QCOMPARE(r.key(), QStringLiteral("MYKEY-77"));
        QCOMPARE(r.password(), QStringLiteral("kap-setting"));
        QCOMPARE(r.type(), QStringLiteral("va9ze"));
        QVERIFY(r.profileId().startsWith("m3u_"));
        // The key is stored twice, as user name and as key, and neither may be readable in the
        // text.
        QVERIFY(!storedText().contains("MYKEY-77"));
        QCOMPARE(ApiService::gatewayHost(), ApiService::_normalizeGatewayHost("http://gw2.example"));
        QVERIFY(n.hub());
        QCOMPARE(n.nav.depth(), 1);
        QVERIFY(n.hub()->isGateway && n.hub()->isKeyAccess);
    }

    // A key submitted on the source entry page opens the hub only if the user is still there when the
    // lookup answers.
    void aKeyLookupOpensTheHubOnlyWhereTheUserStayed_data()
    {
        QTest::addColumn<QString>("moveOn"); // "push" another page, "pop" the source page, or "stay"
        QTest::addColumn<QString>("onTop");
        QTest::newRow("stayed") << "stay" << "hub";
        QTest::newRow("another page over it") << "push" << "Elsewhere";
        QTest::newRow("the page closed") << "pop" << "Root";
    }

    // Starts the lookup, lets the user stay, go on or go back while it is pending, and awaits it
    // last. The task runs to its first wait when it is called, so the move really falls between
    // question and answer.
    void aKeyLookupOpensTheHubOnlyWhereTheUserStayed()
    {
        QFETCH(QString, moveOn);
        QFETCH(QString, onTop);
        maker->setApiReply(QStringLiteral("verify_hidden_m3u_key"), MakerServer::success(QJsonObject{{"gateway_host", ""}}));
        Nav n;
        auto *page = new NewCheckM3UPage();
        n.nav.push(page);
        page->controller()->setM3uUrl(QStringLiteral("KEY-LEFT"));
        QCoro::Task<void> lookup = page->controller()->checkM3UAndProceed();
        if (moveOn == QLatin1String("push"))
            n.nav.push(new PlaceholderPage(QStringLiteral("Elsewhere")));
        else if (moveOn == QLatin1String("pop"))
            QVERIFY(n.nav.pop());
        await(std::move(lookup));
        if (onTop == QLatin1String("hub")) {
            // For a user who stayed the hub replaces the whole stack, so the depth is 1 and not 3.
            QVERIFY(n.hub());
            QCOMPARE(n.nav.depth(), 1);
        } else {
            QCOMPARE(n.topKind(), onTop);
            // Goes through the whole stack, because a hub under the page on top would be just as
            // wrong as one over it.
            for (const Page *p : n.nav.pages())
                QVERIFY2(!homePageArguments(p), "a hub was opened");
        }
    }

    void keyLookupErrorSavesNothing_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("error");
        QTest::newRow("refused") << QByteArray("{\"status\":\"error\",\"message\":\"no\"}") << "refused";
        // A reply that claims success but whose data is text and not an object must be treated as
        // an error and not as an accepted key.
        QTest::newRow("data not an object") << QByteArray("{\"status\":\"success\",\"data\":\"x\"}")
                                            << "Error validating key";
    }

    // Whatever went wrong, the page stays on top, is no longer loading and keeps the text typed,
    // so the user can correct it. "refused" is only a marker in the table; the real text comes
    // from ProfileTextsProbe().
    void keyLookupErrorSavesNothing()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, error);
        maker->setApiReply(QStringLiteral("verify_hidden_m3u_key"), FixtureResponse::json(reply));
        Nav n;
        auto *page = new NewCheckM3UPage();
        n.nav.push(page);
        page->controller()->setM3uUrl("BADKEY");
        await(page->controller()->checkM3UAndProceed());
        QVERIFY(stored().isEmpty());
        QVERIFY(!page->controller()->isLoading());
        QCOMPARE(page->controller()->m3uUrl(), QStringLiteral("BADKEY"));
        QCOMPARE(page->controller()->errorMessage(), error == "refused" ? ProfileTextsProbe() : error);
        QCOMPARE(n.topKind(), QStringLiteral("NewCheckM3UPage"));
    }

    // --- the Xtream-codes account check
    void accountCheck_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("account") << QByteArray("application/json") << 200 << QByteArray("{\"user_info\":{\"auth\":1}}") << 0 << true;
        // A missing auth value counts as a good account, and the charset after the content type
        // does not matter.
        QTest::newRow("no auth key") << QByteArray("application/json; charset=utf-8") << 200 << QByteArray("{\"user_info\":{}}") << 0 << true;
        QTest::newRow("auth 0") << QByteArray("application/json") << 200 << QByteArray("{\"user_info\":{\"auth\":0}}") << 0 << false;
        // The zero is recognised as a string as well as a number.
        QTest::newRow("auth \"0\"") << QByteArray("application/json") << 200 << QByteArray("{\"user_info\":{\"auth\":\"0\"}}") << 0 << false;
        QTest::newRow("no user_info") << QByteArray("application/json") << 200 << QByteArray("{\"x\":1}") << 0 << false;
        // The body would do, but a reply that does not call itself JSON is refused.
        QTest::newRow("text/html") << QByteArray("text/html") << 200 << QByteArray("{\"user_info\":{}}") << 0 << false;
        QTest::newRow("401") << QByteArray("application/json") << 401 << QByteArray("{\"user_info\":{}}") << 0 << false;
        QTest::newRow("500") << QByteArray("application/json") << 500 << QByteArray("{}") << 0 << false;
        // The reply would be accepted if it came in time: it is held back for 2000 ms and the test
        // permits 400 ms.
        QTest::newRow("stall") << QByteArray("application/json") << 200 << QByteArray("{\"user_info\":{}}") << 2000 << false;
    }

    // Runs the check of a login against one prepared reply. It must send a single request, leave
    // the controller idle and answer yes or no, and the password must not get into the log on any
    // of these paths.
    void accountCheck()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, delayMs);
        QFETCH(bool, confirmed);
        server.route("GET", "/player_api.php", [=](const FixtureRequest &) {
            FixtureResponse r = FixtureResponse::text(body, contentType, status);
            r.delayMs = delayMs;
            return r;
        });
        XtreamController c(nullptr, XtreamControllerSettings{400ms});
        // Only host and port are taken from this: the blanks and the path go, and the request must
        // arrive at /player_api.php.
        c.setServerUrl(QStringLiteral(" 127.0.0.1:%1/some/path ").arg(server.port()));
        // The blanks around the values are dropped and those inside are kept. The characters &, #
        // and = would break the query if they were not encoded, so the server must get the values
        // back whole.
        c.setUsername(" us er&1 ");
        c.setPassword(" p@ss#w=rd ");
        LogCapture log;
        QCOMPARE(await(c.verifyXtreamConnection()), confirmed);
        QVERIFY(!c.isChecking());
        QCOMPARE(server.requestCount(), 1);
        const FixtureRequest request = server.requests().last();
        QCOMPARE(request.path, QStringLiteral("/player_api.php"));
        QCOMPARE(request.queryValue("username"), QStringLiteral("us er&1"));
        QCOMPARE(request.queryValue("password"), QStringLiteral("p@ss#w=rd"));
        QVERIFY(!log.joined().contains("p@ss#w=rd"));
        // The address of the request holds the password in its encoded form, so a log line with
        // that address would pass the check for the plain one.
        QVERIFY(!log.joined().contains(QString::fromLatin1(QUrl::toPercentEncoding("p@ss#w=rd"))));
        // Server errors and replies that come too late are logged with details. A refused login is
        // an ordinary answer and is not held to this.
        if (status >= 500 || delayMs > 0)
            QVERIFY(log.contains("Error details: "));
    }

    void probeAddressKeepsScheme_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("address");
        QTest::newRow("no scheme") << "panel.example:8080" << "http://panel.example:8080/player_api.php?username=u&password=p";
        QTest::newRow("https kept") << "https://panel.example:8443/x/y" << "https://panel.example:8443/player_api.php?username=u&password=p";
        // The port is always written out: 443 for https without one. For http it is 80, as the row
        // with an unreadable port shows.
        QTest::newRow("https default port") << "https://panel.example" << "https://panel.example:443/player_api.php?username=u&password=p";
        QTest::newRow("port not a number") << "http://panel.example:abc" << "http://panel.example:80/player_api.php?username=u&password=p";
        // The piece after the first colon is the port and the rest is ignored, so 81 is used and
        // 99 dropped.
        QTest::newRow("two colons") << "panel.example:81:99" << "http://panel.example:81/player_api.php?username=u&password=p";
    }

    void probeAddressKeepsScheme()
    {
        QFETCH(QString, server);
        QFETCH(QString, address);
        const auto url = XtreamController::probeAddress(server, "u", "p");
        QVERIFY(url);
        QCOMPARE(url->toString(), address);
        // An address made only of blanks gives no result at all, not an address without a host.
        QVERIFY(!XtreamController::probeAddress("   ", "u", "p"));
    }

    // Edits the middle one of three records on the account page, changing the password only. The
    // save must keep its place, id and name, leave its neighbours alone, and replace the editor
    // with the hub while the profiles screen stays under it.
    void xtreamEditRoundTrip()
    {
        server.route("GET", "/player_api.php", FixtureResponse::json("{\"user_info\":{\"auth\":1}}"));
        ProfileStore store;
        store.saveProfileLocally("First", "http://a", "", "", "m3u_a", "m3u_without_credentials");
        store.saveProfileLocally("Acc", QStringLiteral("http://127.0.0.1:%1").arg(server.port()), "olduser", "oldpw",
                                 "m3u_acc", "xtream");
        store.saveProfileLocally("Third", "http://c", "", "", "m3u_c", "m3u_without_credentials");
        // These stand for values remembered from an earlier login. The page must honour the flag
        // and still show the record's own user name.
        Preferences::instance().setBool("rememberMe", true);
        Preferences::instance().setString("username", "remembered");
        Nav n;
        auto *screen = new Profiles();
        n.nav.push(screen);
        screen->handleEditPress(2);
        auto *page = qobject_cast<Xtreamcodes *>(n.nav.currentPage());
        QVERIFY(page);
        XtreamController *c = page->controller();
        // The record wins over remembered values; its address falls back to `url`.
        QCOMPARE(c->username(), QStringLiteral("olduser"));
        QCOMPARE(c->serverUrl(), QStringLiteral("http://127.0.0.1:%1").arg(server.port()));
        QVERIFY(c->rememberMe());
        c->setPassword("newpw");
        c->_onSaveTap();
        QVERIFY(waitFor([&] { return n.hub().has_value(); }));
        const QList<ProfileRecord> records = stored();
        QCOMPARE(records.size(), 3);
        QCOMPARE(records[0].name(), QStringLiteral("First"));
        QCOMPARE(records[2].name(), QStringLiteral("Third"));
        const ProfileRecord &r = records[1];
        // The record was stored in the other shape, with url and updatedAt. Saving here writes it
        // anew with serverUrl and createdAt, so the old keys must be gone.
        QCOMPARE(r.keys(), QStringList({"name", "username", "password", "serverUrl", "type", "profileId", "createdAt"}));
        QCOMPARE(r.profileId(), QStringLiteral("m3u_acc"));
        QCOMPARE(r.name(), QStringLiteral("Acc"));
        QCOMPARE(r.password(), QStringLiteral("newpw"));
        QVERIFY(!storedText().contains("newpw"));
        // The remembered password is stored protected too.
        const QString remembered = Preferences::instance().stringOr("password");
        QVERIFY(DataProtection::isTagged(remembered));
        QCOMPARE(DataProtection::instance().unprotect(remembered).value, QStringLiteral("newpw"));
        QCOMPARE(Preferences::instance().stringOr("current_profile_name"), QStringLiteral("Acc"));
        // Root, profiles screen and hub: only the editor was replaced. The source entry page
        // differs, where the hub replaces the whole stack.
        QCOMPARE(n.nav.depth(), 3);
        QCOMPARE(n.nav.pageAt(1), screen);
        QCOMPARE(argsText(*n.hub()), QStringLiteral("u='olduser' p='newpw' s='http://127.0.0.1:%1' id='m3u_acc' m3u=0 path=- demo=0 gw=0 key=0").arg(server.port()));
        QCOMPARE(screen->displayRows().size(), 4); // reloaded after the page was replaced
    }

    // --- the local playlist file page
    void localPlaylistEdit()
    {
        const QString chosen = files.filePath(QStringLiteral("my.list.m3u8"));
        QFile f(chosen);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#EXTM3U\n#EXTINF:-1,A\nhttp://a/1\n#EXTINF:-1,B\nhttp://a/1\n");
        f.close();
        const QString bad = files.filePath(QStringLiteral("bad.txt"));
        QFile b(bad);
        QVERIFY(b.open(QIODevice::WriteOnly));
        b.write("#extm3u only\n");
        b.close();
        // The stored record being edited, and an unrelated entry of the page's own list at the same index.
        ProfileStore store;
        // Index -1 appends the record.
        QVERIFY(store.putAt(-1, ProfileRecord::forPlaylistFile("local_edit", "Old", "/old.m3u", 1)).ok());
        ProfileStore own(nullptr, nullptr, "profiles");
        QVERIFY(own.putAt(-1, ProfileRecord::forPlaylistFile("local_other", "Other", "/other.m3u", 1)).ok());

        Nav n;
        auto *screen = new Profiles();
        n.nav.push(screen);
        screen->handleEditPress(1);
        auto *page = qobject_cast<LocalPlaylistPage *>(n.nav.currentPage());
        QVERIFY(page);
        LocalPlaylistController *c = page->controller();
        QCOMPARE(c->name(), QStringLiteral("Old"));
        // A file that is refused leaves the earlier choice in place and says so in a snackbar.
        c->pickM3UFile(bad);
        QCOMPARE(n.nav.snackbars()->message(), AppLocalizations::current().invalidM3uFileFormat());
        QCOMPARE(c->selectedFilePath(), QStringLiteral("/old.m3u"));
        // Picking a file fills in the name when the field is empty. It takes what stands before
        // the first dot, so my.list.m3u8 gives "my".
        c->setName(QString());
        // The choice may come as a file URL and must be kept as a plain path.
        c->pickM3UFile(QUrl::fromLocalFile(chosen).toString());
        QCOMPARE(c->selectedFilePath(), chosen);
        QCOMPARE(c->name(), QStringLiteral("my"));
        c->_onSaveTap();
        QVERIFY(waitFor([&] { return n.hub().has_value(); }));
        const QString copy = LocalPlaylistController::copyPathFor("local_edit");
        // No copy may appear beside the file the user chose.
        QVERIFY(!QFile::exists(files.filePath("my_optimized.m3u")));
        QFile out(copy);
        QVERIFY(out.open(QIODevice::ReadOnly));
        QCOMPARE(out.readAll(), QByteArray("#EXTM3U\n#EXTINF:-1,A\nhttp://a/1"));
        QCOMPARE(argsText(*n.hub()), "u=- p=- s=- id='local_edit' m3u=1 path='" + copy + "' demo=0 gw=0 key=0");
        const QList<ProfileRecord> shown = stored();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].profileId(), QStringLiteral("local_edit"));
        QCOMPARE(shown[0].url(), copy);
        QCOMPARE(shown[0].name(), QStringLiteral("my"));
        const QList<ProfileRecord> list = own.readAll().records;
        // Index 0 of the own list holds a profile with another id. It must not be overwritten just
        // because the edited record has the same index in the other list, so the edited one is
        // added after it.
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0].url(), QStringLiteral("/other.m3u"));
        QCOMPARE(list[1].profileId(), QStringLiteral("local_edit"));
        QCOMPARE(Preferences::instance().stringOr("current_profile_name"), QStringLiteral("my"));
    }

    // The id becomes part of a file name, and it may have been changed by hand in the stored list.
    // Each id that could lead out of the folder, hide the file or leave no name has to be turned
    // into a plain name.
    void copyPathStaysInItsFolder_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("kept"); // the id is the file name as it is
        QTest::newRow("an id the page makes") << "local_1700000000000_0a1b2c3d" << true;
        QTest::newRow("parent folders") << "../../escape" << false;
        QTest::newRow("absolute path") << "/tmp/escape" << false;
        QTest::newRow("backslashes") << "..\\..\\escape" << false;
        QTest::newRow("only dots") << ".." << false;
        QTest::newRow("empty") << "" << false;
    }

    void copyPathStaysInItsFolder()
    {
        QFETCH(QString, id);
        QFETCH(bool, kept);
        const QString folder = QDir(AppPaths::documentsDir()).absoluteFilePath(QStringLiteral("playlists"));
        const QString path = LocalPlaylistController::copyPathFor(id);
        const QFileInfo info(path);
        QCOMPARE(QDir::cleanPath(info.absolutePath()), QDir::cleanPath(folder));
        QVERIFY(!info.fileName().contains('/') && !info.fileName().contains('\\'));
        QVERIFY(!info.fileName().startsWith('.'));
        // Both ways at once: an ordinary id has to be kept as it is, and a changed one must not
        // come out as the id with the suffix.
        QCOMPARE(info.fileName() == id + "_optimized.m3u", kept);
        // Two ids that differ only in the characters dropped do not share a copy.
        if (!kept)
            QVERIFY(LocalPlaylistController::copyPathFor(id + "/") != path);
    }

    // Does with a whole save what copyPathStaysInItsFolder() checks for the name: the hub opens
    // with a copy inside the playlists folder, and nothing is written one level above it.
    void handEditedIdWritesInsideThePlaylistsFolder()
    {
        const QString chosen = files.filePath(QStringLiteral("edited.m3u"));
        QFile f(chosen);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#EXTM3U\n#EXTINF:-1,A\nhttp://a/1\n");
        f.close();
        // The place the copy would get if the id were joined to the folder as it stands. It is
        // removed first, so that a file from an earlier run cannot be mistaken for a new one.
        const QString outside = QDir(AppPaths::documentsDir()).absoluteFilePath(QStringLiteral("escape_optimized.m3u"));
        QFile::remove(outside);
        Nav n;
        auto *page = new LocalPlaylistPage(map({{"name", "E"}, {"url", chosen}, {"profileId", "../escape"}}), 0);
        n.nav.push(page);
        page->controller()->_onSaveTap();
        QVERIFY(waitFor([&] { return n.hub().has_value(); }));
        QVERIFY(!QFile::exists(outside));
        const QString copy = *n.hub()->m3uFilePath;
        QCOMPARE(copy, LocalPlaylistController::copyPathFor("../escape"));
        QVERIFY(QFile::exists(copy));
        QCOMPARE(QDir::cleanPath(QFileInfo(copy).absolutePath()),
                 QDir::cleanPath(QDir(AppPaths::documentsDir()).absoluteFilePath(QStringLiteral("playlists"))));
    }

    // The chosen file does not exist, so cleaning it fails. The error must show on the page, and
    // both the overlay and the processing flag must be gone so that the user can try again.
    void localPlaylistMissingFile()
    {
        Nav n;
        auto *page = new LocalPlaylistPage(map({{"name", "X"}, {"url", "/nowhere/x.m3u"}, {"profileId", "local_x"}}), 0);
        n.nav.push(page);
        page->controller()->_onSaveTap();
        QVERIFY(waitFor([&] { return !page->controller()->errorMessage().isEmpty(); }));
        QCOMPARE(page->controller()->errorMessage(),
                 "Error: Exception: " + AppLocalizations::current().failedToOptimizePlaylist());
        QCOMPARE(n.nav.overlayCount(), 0);
        QVERIFY(!page->controller()->isProcessing());
    }

    // --- a whole flow: add an M3U URL profile, download, hub; reopen without a download; delete
    void addReopenDelete()
    {
        server.route("GET", "/flow/list.m3u", FixtureResponse::text("#EXTM3U\n#EXTINF:-1,One\nhttp://s/1\n#EXTINF:-1,Dup\nhttp://s/1\n"));
        Nav n;
        auto *screen = new Profiles();
        n.nav.push(screen);
        screen->_onAddTap();
        auto *page = qobject_cast<NewCheckM3UPage *>(n.nav.currentPage());
        QVERIFY(page);
        page->controller()->setM3uUrl(server.url("/flow/list.m3u").toString());
        QStringList pushed;
        // Connected after the entry page was pushed, so that page is not in the list. The download
        // page must be the only one: the hub arrives by replacing pages, which is not reported as
        // a push.
        connect(&n.nav, &NavigationService::pagePushed, this, [&pushed](Page *p, int, int) { pushed << p->metaObject()->className(); });
        page->_handleSubmit();
        QVERIFY(waitFor([&] { return n.hub().has_value(); }, 8000));
        QCOMPARE(pushed, QStringList({"qorvex::DownloadPlaylistPage"}));
        QCOMPARE(n.nav.depth(), 1);
        const ProfileArguments first = *n.hub();
        QVERIFY(first.isM3U && first.m3uFilePath);
        QVERIFY(QFile::exists(*first.m3uFilePath));
        const QList<ProfileRecord> records = stored();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records[0].type(), QStringLiteral("m3u_without_credentials"));
        QCOMPARE(first.profileId, std::optional<QString>(records[0].profileId()));

        // Reopen from a new profiles screen: the local copy is used, nothing is downloaded.
        auto *again = new Profiles();
        n.nav.push(again);
        // Taken after the first download, whose requests include the check of the address. Only an
        // increase from here on would mean that the reopening downloaded again.
        const int requestsBefore = requestsFor(server, "/flow/list.m3u");
        await(again->handleProfileTap(again->displayRows()[1].toMap()));
        QVERIFY(n.hub());
        QVERIFY(n.hub()->m3uFilePath);
        QVERIFY(QFile::exists(*n.hub()->m3uFilePath));
        QCOMPARE(n.hub()->m3uFilePath, first.m3uFilePath); // the cleaned copy of the download
        QCOMPARE(requestsFor(server, "/flow/list.m3u"), requestsBefore);
        n.nav.pop();

        const QString name = records[0].name();
        QVERIFY(QJsonDocument::fromJson(Preferences::instance().stringOr(QStringLiteral("local_playlists")).toUtf8())
                    .object().contains(name));
        // Position 1 is the only stored record. With it gone the demo row is left alone.
        again->deleteProfile(1);
        QVERIFY(stored().isEmpty());
        QCOMPARE(again->displayRows().size(), 1);
        // The name is free again; a later profile of that name must not open the deleted one's playlist.
        QVERIFY(!QJsonDocument::fromJson(Preferences::instance().stringOr(QStringLiteral("local_playlists")).toUtf8())
                     .object().contains(name));
    }

private:
    static QString ProfileTextsProbe();
};

#include "screens/profiles/ProfileTexts.h"
// Gives keyLookupErrorSavesNothing() the text expected for a refused key.
QString TstProfiles::ProfileTextsProbe()
{
    return ProfileTexts::keyNotAccepted();
}

// Makes the program's main function, which runs the class above. The class is declared in a source
// file and not in a header, so the generated moc code has to be included here, after it.
QTEST_MAIN(TstProfiles)
#include "tst_profiles.moc"
