/*
 * Checks what happens around the start of the application: comparing versions and acting on the
 * server's verdict, tying controllers to pages, starting the notification service, and registering
 * the installation once. The network tests set the reply of a local server, await the call and
 * then look at the log, the last request and the state left behind. Quitting and opening links go
 * through hooks of HostWindow that record the attempt instead of doing it. The server, those
 * records and the endpoint variable are shared, so init() resets the first two before each test,
 * and a test that changes the variable has to put it back.
 */
#include "platform/ControllerRegistry.h"
#include "platform/HostWindow.h"
#include "platform/NavigationService.h"
#include "platform/Preferences.h"
#include "screens/status/VersionStatusPage.h"
#include "services/InstallRegistration.h"
#include "services/NotificationService.h"
#include "services/VersionChecker.h"
#include "support/AwaitTask.h"
#include "support/FixtureServer.h"
#include "support/MakerServer.h"
#include "support/TestSupport.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QtTest>

using namespace qorvex;
using namespace qorvex::test;
using namespace std::chrono_literals;

namespace {

// A page with an empty view address, just enough to give the history something to hold.
class AskingPage : public Page
{
    Q_OBJECT
public:
    QUrl viewSource() const override { return {}; }
};

// A controller whose start hook counts its runs.
class HookedController : public QObject
{
    Q_OBJECT
public:
    // Lets the tests tell a hook that ran once from one that was skipped or ran again.
    int inits = 0;
    // Invokable, so that it can be called by name through the meta-object without the caller
    // knowing this class.
    Q_INVOKABLE void onInit() { ++inits; }
};

} // namespace

class TstStartupServices : public QObject
{
    Q_OBJECT

    FixtureServer server;
    // Created in initTestCase() and not as a plain member, because the server has to be running
    // before its address is taken.
    std::unique_ptr<MakerServer> maker;
    // Counts calls of the quit handler. A real quit would end the test run.
    int quits = 0;
    QStringList launched;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(server.start());
        maker = std::make_unique<MakerServer>(server);
        // The services under test find their server through this variable, so it is set before the
        // first of them runs.
        qputenv("QORVEX_API_ENDPOINT", maker->apiUrl().toUtf8());
        HostWindow::setQuitHandler([this] { ++quits; });
        // Returning true reports the link as opened, so the pages take their normal path while the
        // address is only noted.
        HostWindow::shared().setLauncher([this](const QUrl &u) {
            launched.append(u.toString());
            return true;
        });
        // Keeps the stalled row of checkVersionFlows() short; the wait for the version reply ends
        // after 300 ms.
        VersionChecker::setTimeout(300ms);
    }

    // Runs before each test function and each data row. Several tests read the last request or an
    // exact count, which would be wrong with leftovers from an earlier row.
    void init()
    {
        server.clearRequests();
        quits = 0;
        launched.clear();
        // Takes back the version that checkVersionFlows() sets.
        VersionChecker::setRunningVersionForTests(std::nullopt);
    }

    void versionParsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("parsed");
        QTest::newRow("plain") << "1.4.0" << "1.4.0";
        QTest::newRow("with build") << "1.0.0+2" << "1.0.0+2";
        // Text up to the colon is dropped, as are the blanks after it.
        QTest::newRow("prefix with colon") << "version: 2.0+5" << "2.0+5";
        // A piece that is no number counts as 0 and keeps its place, so the 3 stays the third
        // piece.
        QTest::newRow("non-number piece") << "1.x.3" << "1.0.3";
        QTest::newRow("empty") << "  " << "0";
        // An empty part before the plus sign becomes 0, and the build number survives.
        QTest::newRow("empty core") << "+7" << "0+7";
        // A build that is no number is dropped, not turned into 0.
        QTest::newRow("build not a number") << "3.1+beta" << "3.1";
        // The core ends at the first plus sign and the build starts after the last, so the 3 in
        // between is lost.
        QTest::newRow("several plus signs, last is the build") << "1.2+3+4" << "1.2+4";
    }

    void versionParsing()
    {
        QFETCH(QString, text);
        QFETCH(QString, parsed);
        QCOMPARE(VersionComparison::parse(text).toString(), parsed);
    }

    void versionOrder()
    {
        auto v = [](const char *t) { return VersionComparison::parse(QString::fromLatin1(t)); };
        // Missing pieces count as 0, and the next check shows that a missing build does too.
        QVERIFY(v("1") == v("1.0"));
        QVERIFY(v("1.0") == v("1.0.0+0"));
        // The build number decides once the other pieces are equal.
        QVERIFY(v("1.0.0") < v("1.0.0+2"));
        QVERIFY(v("1.4") < v("1.5"));
        // Pieces are compared as numbers; as text, "10" would come before "9".
        QCOMPARE(v("1.10").compareTo(v("1.9")), 1);
        // The first piece that differs settles the order, however large the later ones are.
        QCOMPARE(v("2.0").compareTo(v("1.99.99")), 1);
        QCOMPARE(v("1.0.0+1").compareTo(v("1")), 1); // the running build is not locked out by the default minimum
    }

    void verdicts_data()
    {
        QTest::addColumn<QString>("running");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("expected");
        // The running version has to be above the minimum; reaching it is not enough. This verdict
        // also comes before the check for a newer version.
        QTest::newRow("equal to the minimum is too old")
            << "1.4.0" << QByteArray("{\"latest_version_code\":\"1.4.0\",\"min_required_version_code\":\"1.4.0\"}")
            << "update:Your app version is no longer supported. Please update to continue.";
        // 1.4.0 is above the minimum of 1.0 but below 1.5, so the wording is the milder one,
        // though the verdict is still an update.
        QTest::newRow("newer available")
            << "1.4.0" << QByteArray("{\"latest_version_code\":\"1.5\",\"min_required_version_code\":\"1.0\"}")
            << "update:A newer version is available. Please update to continue.";
        // 1.4 equals 1.4.0, so there is nothing newer, and 1.3.9 is below the running version.
        QTest::newRow("current") << "1.4.0" << QByteArray("{\"latest_version_code\":\"1.4\",\"min_required_version_code\":\"1.3.9\"}")
                                 << "continue";
        // No minimum is sent. The default equals 1.0.0, which therefore is too old, while the next
        // row passes because build 1 puts it just above.
        QTest::newRow("default minimum locks out 1.0.0") << "1.0.0" << QByteArray("{\"latest_version_code\":\"1\"}")
                                                        << "update:Your app version is no longer supported. Please update to continue.";
        QTest::newRow("default minimum leaves 1.0.0+1") << "1.0.0+1" << QByteArray("{}") << "continue";
        // The server may send plain numbers; 3 and 2 are read like "3" and "2".
        QTest::newRow("numbers as versions") << "3.0" << QByteArray("{\"latest_version_code\":3,\"min_required_version_code\":2}")
                                             << "continue";
        // The number 1 switches maintenance on just as true does, and the message is trimmed.
        QTest::newRow("maintenance with a message")
            << "9.0" << QByteArray("{\"is_active\":1,\"message\":\"  Back at 6  \"}") << "maintenance:Back at 6";
        QTest::newRow("maintenance true") << "9.0" << QByteArray("{\"is_active\":true,\"message\":\"m\"}") << "maintenance:m";
        // A message of blanks is empty after trimming, and maintenance without a message is
        // ignored instead of showing a blank page.
        QTest::newRow("maintenance with an empty message has no effect")
            << "9.0" << QByteArray("{\"is_active\":1,\"message\":\"  \"}") << "continue";
        // Only a number or a boolean switches it on here; the text "1" does not.
        QTest::newRow("maintenance as text stays off") << "9.0" << QByteArray("{\"is_active\":\"1\",\"message\":\"m\"}")
                                                       << "continue";
    }

    void verdicts()
    {
        QFETCH(QString, running);
        QFETCH(QByteArray, data);
        QFETCH(QString, expected);
        // decide() works on the parsed data alone, so the rules are tested without a server.
        const VersionVerdict v = VersionChecker::decide(VersionComparison::parse(running), QJsonDocument::fromJson(data).object());
        // Kind and message are folded into one text so that a single column can hold the expected
        // verdict.
        QString got = QStringLiteral("continue");
        if (v.kind == VersionVerdict::Kind::Update)
            got = QStringLiteral("update:") + v.message;
        else if (v.kind == VersionVerdict::Kind::Maintenance)
            got = QStringLiteral("maintenance:") + v.message;
        QCOMPARE(got, expected);
    }

    void checkVersionFlows_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("stall");
        QTest::addColumn<QString>("outcome"); // continue, update, maintenance
        QTest::addColumn<QString>("failureLine");
        QTest::newRow("current") << 200 << QByteArray("{\"data\":{\"latest_version_code\":\"1.0.0\",\"min_required_version_code\":\"0.9\"}}")
                                 << false << "continue" << "";
        // No minimum is sent, and 1.0.0+1 passes the default one, so the update comes from the
        // newer version 2.0. The blanks around the address check that it is trimmed before it is
        // opened.
        QTest::newRow("update") << 200 << QByteArray("{\"data\":{\"latest_version_code\":\"2.0\",\"update_url\":\" https://get.example/app \"}}")
                                << false << "update" << "";
        QTest::newRow("maintenance") << 200 << QByteArray("{\"data\":{\"is_active\":true,\"message\":\"Down for work\"}}") << false
                                     << "maintenance" << "";
        // A status other than 200 lets the application go on. So do the broken and stalled replies
        // below, so a server in trouble does not lock users out.
        QTest::newRow("non-200") << 503 << QByteArray("{}") << false << "continue" << "";
        QTest::newRow("data not an object") << 200 << QByteArray("{\"data\":[1]}") << false << "continue" << "";
        // Unlike a wrong status or wrong data, a body that cannot be parsed is logged as a
        // failure.
        QTest::newRow("not json") << 200 << QByteArray("<html>") << false << "continue" << "Version check failed: ";
        QTest::newRow("stalled past the bound") << 200 << QByteArray("{\"data\":{}}") << true << "continue"
                                                << "Version check failed: ";
    }

    void checkVersionFlows()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, stall);
        QFETCH(QString, outcome);
        QFETCH(QString, failureLine);
        FixtureResponse reply = FixtureResponse::json(body, status);
        // The reply stops partway, so it is the time limit set in initTestCase() that ends the
        // wait.
        if (stall)
            reply.stallAfter = 2;
        maker->setVersionReply(reply);
        VersionChecker::setRunningVersionForTests(QStringLiteral("1.0.0+1"));
        test::LogCapture log;
        const VersionVerdict verdict = await(VersionChecker::checkVersion());
        QVERIFY(log.contains(QStringLiteral("App version checked: 1.0.0+1")));
        // Rows without an expected line do not check that the log is free of failures; they are
        // judged by their verdict.
        if (!failureLine.isEmpty())
            QVERIFY2(log.contains(failureLine), qPrintable(log.joined()));
        QCOMPARE(server.requests().last().path, QStringLiteral("/qorvex/version_check.php"));

        // The verdict opens its page over the whole history, or nothing.
        NavigationService nav;
        // Two pages are put in the history first, so that replacing all of it (depth 1) differs
        // from leaving it alone (depth 2) and from adding a page (depth 3).
        nav.push(new AskingPage);
        nav.push(new AskingPage, {Transition::Default, 300, true});
        QSignalSpy cleared(&nav, &NavigationService::historyCleared);
        // Returns whether a page was opened, which has to agree with the verdict.
        const bool opened = VersionStatusPage::showVerdict(&nav, verdict);
        QCOMPARE(opened, outcome != QStringLiteral("continue"));
        if (outcome == QStringLiteral("continue")) {
            QCOMPARE(int(verdict.kind), int(VersionVerdict::Kind::Continue));
            QCOMPARE(nav.depth(), 2);
            QCOMPARE(cleared.size(), 0);
            return;
        }
        QCOMPARE(nav.depth(), 1);
        // With the page stack's own transition, not the application's fade.
        QCOMPARE(cleared.size(), 1);
        // The signal carries the transition as its second argument and the duration as its third.
        QCOMPARE(cleared.at(0).at(1).toInt(), int(NavigationService::ToolkitTransition));
        QCOMPARE(cleared.at(0).at(2).toInt(), NavigationService::kToolkitTransitionMs);
        auto *page = qobject_cast<VersionStatusPage *>(nav.currentPage());
        QVERIFY(page);
        if (outcome == QStringLiteral("update")) {
            QCOMPARE(int(verdict.kind), int(VersionVerdict::Kind::Update));
            QCOMPARE(page->statusTitle(), QStringLiteral("Update required"));
            QCOMPARE(page->actionLabel(), QStringLiteral("Update now"));
            QCOMPARE(page->statusMessage(), QStringLiteral("A newer version is available. Please update to continue."));
            page->onAction();
            // Pressing the button hands over the trimmed address.
            QCOMPARE(launched, QStringList{QStringLiteral("https://get.example/app")});
        } else {
            QCOMPARE(int(verdict.kind), int(VersionVerdict::Kind::Maintenance));
            QCOMPARE(page->statusTitle(), QStringLiteral("System Notice"));
            QCOMPARE(page->statusMessage(), QStringLiteral("Down for work"));
            QCOMPARE(page->actionLabel(), QStringLiteral("Exit app"));
            page->onAction();
            // The maintenance page has no link to open; its button just leaves the application.
            QVERIFY(launched.isEmpty());
        }
        // Both pages quit when their button is pressed, the update page after opening its link.
        QCOMPARE(quits, 1);
    }

    void updateAddressThatIsNotWebIsNotOpenedButStillQuits()
    {
        NavigationService nav;
        // The address comes from a server reply in real use, and a local file is not something the
        // update button may open.
        VersionStatusPage::showRequiredUpdatePage(&nav, QStringLiteral("file:///etc/passwd"), QStringLiteral("m"));
        test::LogCapture log;
        qobject_cast<VersionStatusPage *>(nav.currentPage())->onAction();
        QVERIFY(launched.isEmpty());
        QVERIFY(log.contains(QStringLiteral("Unable to launch update URL: file:///etc/passwd")));
        // The user is not left on a page whose button does nothing: the application quits even
        // though no link was opened.
        QCOMPARE(quits, 1);
    }

    void backOnAStatusPageAsksToExit()
    {
        NavigationService nav;
        VersionStatusPage::showSystemMaintenancePage(&nav, QStringLiteral("m"));
        // Going back neither removes the page nor quits at once. The page stays at depth 1 and a
        // question is laid over it.
        nav.handleWindowBack();
        QCOMPARE(nav.depth(), 1);
        QCOMPARE(nav.overlayCount(), 1);
        auto *question = qobject_cast<ConfirmDialog *>(nav.topOverlay());
        QVERIFY(question);
        QCOMPARE(question->title(), QStringLiteral("Exit app?"));
        QCOMPARE(question->message(), QStringLiteral("Do you want to exit the application?"));
        QCOMPARE(question->cancelText(), QStringLiteral("No"));
        QCOMPARE(question->confirmText(), QStringLiteral("Yes"));
        // Answering "No" closes the question without quitting, and the next back action must be
        // able to ask again.
        question->close(false);
        QCOMPARE(quits, 0);
        nav.handleWindowBack();
        qobject_cast<ConfirmDialog *>(nav.topOverlay())->close(true);
        // The quit may follow the closing of the dialog with a delay, so the test waits for it.
        QTRY_COMPARE_WITH_TIMEOUT(quits, 1, 1000);
        // The page remains, because the handler installed for the tests only counts.
        QCOMPARE(nav.depth(), 1);
    }

    void registryKeepsControllersForTheirPage()
    {
        ControllerRegistry registry;
        NavigationService nav;
        // The registry needs the history before controllers are put, so that it can tell which
        // page each belongs to.
        registry.setNavigation(&nav);
        // Put before the first page: stays for the whole run.
        QPointer<HookedController> early = new HookedController;
        registry.put(early);
        // The start hook has run by the time put() returns.
        QCOMPARE(early->inits, 1);
        nav.push(new PlaceholderPage(QStringLiteral("Root")));
        nav.push(new PlaceholderPage(QStringLiteral("Form")));
        // QPointer turns null when its object is deleted, which is how the test notices what the
        // registry has destroyed.
        QPointer<HookedController> owned = new HookedController;
        QPointer<HookedController> permanent = new HookedController;
        QObject holder;
        QPointer<HookedController> parented = new HookedController;
        parented->setParent(&holder);
        registry.put(owned);
        // The second argument keeps this one alive beyond the page that is shown now.
        registry.put(permanent, true);
        registry.put(parented);
        QCOMPARE(owned->inits, 1);
        QCOMPARE(permanent->inits, 1);
        // Early, owned, permanent and parented.
        QCOMPARE(registry.count(), 4);
        // Of several controllers of the same class, the one put first is found.
        QCOMPARE(registry.find<HookedController>(), early.data());

        // The form page leaves the history: its own controller goes, the others stay; one that has a
        // parent of its own is let go of but not deleted.
        QVERIFY(nav.pop());
        // The deletion may happen a little after the page has gone, so the test waits for it.
        QTRY_VERIFY_WITH_TIMEOUT(owned.isNull(), 2000);
        // Early and permanent remain. The parented one has left the registry but still exists, as
        // the following lines check.
        QCOMPARE(registry.count(), 2);
        QVERIFY(early && permanent && parented);
        QCOMPARE(parented->parent(), &holder);

        // A controller put while the root is shown goes with the root, whatever replaces it.
        QPointer<HookedController> rootOwned = new HookedController;
        registry.put(rootOwned);
        // Clearing the history removes the root page as well, and its controller with it, although
        // pop() was never called.
        nav.clearAndPush(new PlaceholderPage(QStringLiteral("Other")));
        QTRY_VERIFY_WITH_TIMEOUT(rootOwned.isNull(), 2000);
        QVERIFY(early && permanent);
        QCOMPARE(registry.count(), 2);
    }

    void registeringTheNotificationServiceStartsIt()
    {
        test::TempDataDir data;
        Preferences prefs(data.path() + QStringLiteral("/p.ini"));
        // Two stored entries, the second without isRead, so loading must accept an entry that
        // lacks the field.
        prefs.setString(QStringLiteral("notifications"), QStringLiteral("[{\"title\":\"a\",\"isRead\":false},{\"title\":\"b\"}]"));
        QObject holder; // the registry takes only controllers without a parent
        // The service lives on the stack and has a parent. The holder is declared first and so is
        // destroyed last; the other way round it would delete an object it does not own on the
        // heap.
        NotificationService service(&prefs, &holder);
        // Building the service loads nothing yet, so the two entries seen later must come from
        // registering it.
        QCOMPARE(service.notifications().size(), 0);
        ControllerRegistry registry;
        registry.put(&service);
        // The start hook alone loads the stored list.
        QVERIFY(waitFor([&] { return service.notifications().size() == 2; }, 2000));
        QCOMPARE(registry.find<NotificationService>(), &service);
    }

    void registration_data()
    {
        QTest::addColumn<int>("status"); // -1: nobody listens
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("stall");
        QTest::addColumn<bool>("registered");
        QTest::addColumn<QString>("line");
        // Only this row registers: it takes status 200 and a JSON true together.
        QTest::newRow("success true") << 200 << QByteArray("{\"success\":true}") << false << true
                                      << "DEBUG: Installation registered successfully on server.";
        QTest::newRow("success false") << 200 << QByteArray("{\"success\":false,\"message\":\"dup\"}") << false << false
                                       << "DEBUG: Server responded with error: dup";
        // The text "true", like the number 1 below, is not accepted. The reply has no message, so
        // nothing follows the colon.
        QTest::newRow("success as text") << 200 << QByteArray("{\"success\":\"true\"}") << false << false
                                         << "DEBUG: Server responded with error: ";
        QTest::newRow("success as number") << 200 << QByteArray("{\"success\":1}") << false << false
                                           << "DEBUG: Server responded with error: ";
        // The status is judged first, so the success in the body does not count.
        QTest::newRow("500") << 500 << QByteArray("{\"success\":true}") << false << false
                             << "DEBUG: Server failed to register installation. Code: 500";
        QTest::newRow("not json") << 200 << QByteArray("OK") << false << false
                                  << "DEBUG: Connection error while registering installation: ";
        QTest::newRow("stall past the bound") << 200 << QByteArray("{\"success\":true}") << true << false
                                              << "DEBUG: Connection error while registering installation: ";
        QTest::newRow("connection refused") << -1 << QByteArray() << false << false
                                            << "DEBUG: Connection error while registering installation: ";
    }

    void registration()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, stall);
        QFETCH(bool, registered);
        QFETCH(QString, line);
        test::TempDataDir data;
        Preferences prefs(data.path() + QStringLiteral("/p.ini"));
        // The refused row has status -1, which is no valid reply. It is raised to 200 here and
        // never sent, since that row talks to another address.
        FixtureResponse reply = FixtureResponse::json(body, qMax(status, 200));
        if (stall)
            reply.stallAfter = 3;
        maker->setRegisterReply(reply);
        FixtureServer dead;
        if (status < 0) {
            // Starting the second server gives it a free port, and stopping it leaves an address
            // where nobody listens. That makes the connection fail at once, without a fixed port
            // that might be in use.
            dead.start();
            qputenv("QORVEX_API_ENDPOINT", dead.url(QStringLiteral("/qorvex/api.php")).toString().toUtf8());
            dead.stop();
        }
        InstallRegistration::Options options;
        options.postTimeout = 300ms;
        // A fixed reader keeps the real machine's name and id out of the request and makes the
        // body predictable.
        options.deviceReader = [] { return DeviceInfoRead::of(DeviceInfo{QStringLiteral("desk-1"), QStringLiteral("abc123")}); };
        test::LogCapture log;
        QElapsedTimer clock;
        clock.start();
        await(InstallRegistration::_checkAndRegisterInstall(prefs, options));
        // Put back before the checks, because a failing check leaves the function at once and
        // would leave the dead address to the tests that follow.
        qputenv("QORVEX_API_ENDPOINT", maker->apiUrl().toUtf8());
        QVERIFY(clock.elapsed() < 2000);
        QVERIFY(log.contains(QStringLiteral("DEBUG: First launch detected! Registering installation...")));
        QVERIFY2(log.contains(line), qPrintable(log.joined()));
        // The flag is stored only after success. A failed attempt leaves it unset, so the next
        // launch tries again.
        QCOMPARE(prefs.getBool(QStringLiteral("first_launch_registered")).value_or(false), registered);
        // In the refused row nothing reached this server, so there is no last request to look at.
        if (status >= 0) {
            const FixtureRequest req = server.requests().last();
            QCOMPARE(req.path, QStringLiteral("/qorvex/register_install.php"));
            QCOMPARE(req.header("Content-Type"), QByteArray("application/json"));
            // The raw start of the body is compared, so the order of the keys is checked along
            // with their values. The system name varies and is left open.
            QVERIFY(req.body.startsWith("{\"device_id\":\"abc123\",\"device_name\":\"desk-1\",\"os\":\""));
        }
    }

    void registrationOnceRegisteredSendsNothing()
    {
        test::TempDataDir data;
        Preferences prefs(data.path() + QStringLiteral("/p.ini"));
        // The flag from an earlier launch is enough to stop before the device is read or a request
        // is made.
        prefs.setBool(QStringLiteral("first_launch_registered"), true);
        test::LogCapture log;
        await(InstallRegistration::_checkAndRegisterInstall(prefs));
        QCOMPARE(server.requestCount(), 0);
        QVERIFY(log.contains(QStringLiteral("DEBUG: App already registered in previous launch.")));
    }

    void registrationFallsBackWhenDeviceInfoHangs()
    {
        test::TempDataDir data;
        Preferences prefs(data.path() + QStringLiteral("/p.ini"));
        maker->setRegisterReply(FixtureResponse::json("{\"success\":true}"));
        InstallRegistration::Options options;
        // The reader sleeps for 1500 ms, well past this bound of 100 ms, so its answer comes too
        // late to be used.
        options.deviceInfoBound = 100ms;
        options.deviceReader = [] {
            QThread::msleep(1500);
            return DeviceInfoRead::failure(QStringLiteral("too late"));
        };
        test::LogCapture log;
        await(InstallRegistration::_checkAndRegisterInstall(prefs, options));
        QVERIFY(log.contains(QStringLiteral("DEBUG: Device info retrieval failed, fallback to timestamp UUID: ")));
        const QJsonObject body = QJsonDocument::fromJson(server.requests().last().body).object();
        QCOMPARE(body.value(QStringLiteral("device_name")).toString(), QStringLiteral("Unknown Device"));
        const QString id = body.value(QStringLiteral("device_id")).toString();
        // The fallback id is "usr_", a timestamp of thirteen digits and the system name, joined by
        // underscores.
        QVERIFY2(QRegularExpression(QStringLiteral("^usr_\\d{13}_") + InstallRegistration::operatingSystem() + QLatin1Char('$'))
                     .match(id).hasMatch(), qPrintable(id));
        // Date and time with three decimals and no time zone at the end.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}$"))
                    .match(body.value(QStringLiteral("timestamp")).toString()).hasMatch());
        // A fallback id counts as a full registration, so the next launch does not register again.
        QCOMPARE(prefs.getBool(QStringLiteral("first_launch_registered")), std::optional<bool>(true));
    }

    void registrationLogsWhyTheDeviceInfoFailed_data()
    {
        QTest::addColumn<int>("reader"); // 0: fails with its message, 1: empty machine id, 2: throws, 3: hangs
        QTest::addColumn<int>("boundMs");
        QTest::addColumn<QString>("reason");
        // The first three rows have a generous bound of ten seconds, so their reason must come
        // from the reader and not from the time limit.
        QTest::newRow("reader fails at once") << 0 << 10000 << QStringLiteral("cannot open /etc/machine-id");
        QTest::newRow("empty machine id") << 1 << 10000 << QStringLiteral("the system gave no machine id");
        QTest::newRow("exception") << 2 << 10000 << QStringLiteral("D-Bus is not running");
        // The reason names the bound in use, 100 ms here.
        QTest::newRow("bound runs out") << 3 << 100 << QStringLiteral("no device information within 100 ms");
    }

    void registrationLogsWhyTheDeviceInfoFailed()
    {
        QFETCH(int, reader);
        QFETCH(int, boundMs);
        QFETCH(QString, reason);
        test::TempDataDir data;
        Preferences prefs(data.path() + QStringLiteral("/p.ini"));
        maker->setRegisterReply(FixtureResponse::json("{\"success\":true}"));
        InstallRegistration::Options options;
        options.deviceInfoBound = std::chrono::milliseconds(boundMs);
        switch (reader) {
        case 0:
            options.deviceReader = [] { return DeviceInfoRead::failure(QStringLiteral("cannot open /etc/machine-id")); };
            break;
        case 1:
            // Runs the real conversion with an empty machine id, which it has to turn into a
            // failure rather than an empty device id.
            options.deviceReader = [] { return DeviceInfoReader::fromSystem(QStringLiteral("desk-1"), QByteArray()); };
            break;
        case 2:
            // An exception from the reader must not escape. Its text becomes the logged reason.
            options.deviceReader = []() -> DeviceInfoRead { throw std::runtime_error("D-Bus is not running"); };
            break;
        default:
            // The reader does deliver valid data in the end, but after the bound, and the id sent
            // is still the fallback.
            options.deviceReader = [] {
                QThread::msleep(1500);
                return DeviceInfoRead::of(DeviceInfo{QStringLiteral("late"), QStringLiteral("late")});
            };
        }
        test::LogCapture log;
        await(InstallRegistration::_checkAndRegisterInstall(prefs, options));
        const QString line = QStringLiteral("DEBUG: Device info retrieval failed, fallback to timestamp UUID: ") + reason;
        // A whole line is compared here, not a part of one, so the reason has to match to its end.
        QVERIFY2(log.lines().contains(line), qPrintable(log.joined()));
        // The install is still registered, under the fallback id.
        const QJsonObject body = QJsonDocument::fromJson(server.requests().last().body).object();
        QVERIFY(body.value(QStringLiteral("device_id")).toString().startsWith(QStringLiteral("usr_")));
    }
};

// No window system is needed, as the pages are tested as plain objects. The moc include has to
// follow because the Q_OBJECT classes are defined in this source file.
QTEST_GUILESS_MAIN(TstStartupServices)
#include "tst_startup_services.moc"
