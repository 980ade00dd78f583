/*
 * Runs the startup sequence against a local fixture server and checks in what order things come
 * into being: registration reply, window, first page, long-lived controllers. The page factory
 * handed to the sequence samples the state at the moment it is called, and the test compares those
 * samples once the sequence has ended. Both tests share one application root, so the status page
 * test needs the window that the first test leaves behind. Links and quit requests are recorded
 * instead of carried out.
 */
#include "app/ApplicationRoot.h"
#include "app/StartupSequence.h"
#include "controllers/FocusController.h"
#include "platform/ControllerRegistry.h"
#include "platform/HostWindow.h"
#include "platform/NavigationService.h"
#include "platform/Preferences.h"
#include "player/ShortSoundPlayer.h"
#include "screens/status/VersionStatusPage.h"
#include "services/NotificationService.h"
#include "support/AwaitTask.h"
#include "support/FixtureServer.h"
#include "support/MakerServer.h"
#include "support/TestSupport.h"
#include "support/ViewProbe.h"

#include <QCoroTask>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

using namespace qorvex;
using namespace qorvex::test;

namespace {

// Counts by exact path, so other requests to the same server do not disturb the result.
int registrationsReceived(const FixtureServer &server)
{
    int n = 0;
    for (const FixtureRequest &r : server.requests())
        n += r.path == QLatin1String("/qorvex/register_install.php") ? 1 : 0;
    return n;
}

// The items below root whose `text` property is exactly text.
QQuickItem *itemWithText(QQuickItem *root, const QString &text)
{
    // Depth-first search that tests root itself before its children and returns the first match,
    // or null when root is null or nothing matches.
    if (!root)
        return nullptr;
    if (root->property("text").toString() == text)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = itemWithText(child, text))
            return found;
    }
    return nullptr;
}

} // namespace

// The entry sequence in one process: the install registration has ended before the root window exists,
// the FocusController (permanent) and the NotificationService are in the controller registry and stay
// there; then the status page's view in that root window.
class TstStartupOrder : public QObject
{
    Q_OBJECT

    // Made once the test run has begun: QtTest's own message handler, installed then, passes nothing on.
    std::unique_ptr<ViewWarningGuard> warnings;

    // Members are destroyed in reverse order, so the root and the maker go before the server, and
    // the data folder goes last.
    std::unique_ptr<TempDataDir> data;
    FixtureServer server;
    std::unique_ptr<MakerServer> maker;
    std::unique_ptr<ApplicationRoot> root;
    QStringList launched;
    int quits = 0;

private Q_SLOTS:
    void initTestCase()
    {
        warnings = std::make_unique<ViewWarningGuard>();
        data = std::make_unique<TempDataDir>();
        Preferences::resetInstance();
        QVERIFY(server.start() != 0);
        maker = std::make_unique<MakerServer>(server);
        // Set before the sequence runs, so that its registration request lands in the server log
        // that the tests count.
        qputenv("QORVEX_API_ENDPOINT", maker->apiUrl().toUtf8());
        qputenv("QORVEX_WINDOWED", "1");
        ShortSoundPlayer::setAudioOutput(QStringLiteral("null"));
        // Counting in place of quitting keeps the test process running after the button is
        // pressed.
        HostWindow::setQuitHandler([this] { ++quits; });
        HostWindow::shared().setLauncher([this](const QUrl &u) {
            launched.append(u.toString());
            return true;
        });
    }

    void cleanupTestCase()
    {
        // The root goes first, so the guard is still in place while the views are destroyed.
        root.reset();
        warnings.reset();
    }

    void registrationEndsBeforeTheRoot()
    {
        FixtureResponse slow = FixtureResponse::json("{\"success\":true}");
        // The delay holds the sequence at the registration long enough for the checks that no
        // window or page exists yet.
        slow.delayMs = 800;
        maker->setRegisterReply(slow);
        root = std::make_unique<ApplicationRoot>();
        bool registeredAtRoot = false;
        // Starts at -1 so that a factory that never ran differs from one that saw no registration.
        int registrationsAtRoot = -1;
        bool firstPageMade = false;
        auto run = StartupSequence::run(*root, [&]() -> Page * {
            firstPageMade = true;
            registeredAtRoot = Preferences::instance().getBool(QStringLiteral("first_launch_registered")).value_or(false);
            registrationsAtRoot = registrationsReceived(server);
            return new PlaceholderPage(QStringLiteral("First"));
        });
        // While the registration waits for its reply, there is no window and no page.
        QVERIFY(waitFor([&] { return registrationsReceived(server) == 1; }, 10000));
        QVERIFY(!firstPageMade);
        QVERIFY(!root->window());
        QCOMPARE(root->navigation()->depth(), 0);

        QVERIFY(await(std::move(run), 20000));
        QVERIFY(firstPageMade);
        QVERIFY(registeredAtRoot);
        QCOMPARE(registrationsAtRoot, 1);
        QVERIFY(root->window());
        QCOMPARE(root->navigation()->currentPage()->pageKind(), QStringLiteral("First"));

        // The long-lived controllers, registered before the root, outlive the first page.
        ControllerRegistry &registry = ControllerRegistry::instance();
        // A QPointer turns null when its object is deleted, so the later checks tell survival from
        // replacement by a new controller.
        QPointer<FocusController> focus = registry.find<FocusController>();
        QVERIFY(focus);
        QCOMPARE(registry.find<NotificationService>(), &NotificationService::instance());
        QPointer<Page> first = root->navigation()->currentPage();
        root->navigation()->clearAndPush(new PlaceholderPage(QStringLiteral("Second")), {Transition::None});
        // Polled, because the old page need not be gone when clearAndPush returns.
        QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), 5000);
        QVERIFY(focus);
        QCOMPARE(registry.find<FocusController>(), focus.data());
        QCOMPARE(registry.find<NotificationService>(), &NotificationService::instance());
    }

    void statusPageView()
    {
        // Qt Test runs slots in declaration order; run alone, this test stops here instead of
        // dereferencing a null root.
        QVERIFY(root && root->window());
        QQuickWindow *window = root->window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QString message = QStringLiteral("A newer version is available. Please update to continue.");
        auto *page = new VersionStatusPage(VersionStatusPage::Kind::Update, QStringLiteral("Update required"), message,
                                           QStringLiteral("Update now"), QStringLiteral("https://update.invalid/get"));
        root->navigation()->clearAndPush(page, {Transition::None});
        QQuickItem *view = nullptr;
        QVERIFY(waitFor([&] { return (view = pageView(window->contentItem(), page)) != nullptr; }));
        QQuickItem *title = nullptr;
        QVERIFY(waitFor([&] { return (title = itemWithText(view, QStringLiteral("Update required"))) != nullptr; }));
        QVERIFY(title->isVisible());
        QVERIFY(itemWithText(view, message));
        // The match is exact, so the two spaces and the arrow after the button text are part of
        // what is checked.
        QQuickItem *label = itemWithText(view, QStringLiteral("Update now  →"));
        QVERIFY(label);
        // The click point is half the label's size, so the label must have been laid out first.
        QTRY_VERIFY(label->isVisible() && label->width() > 0);
        grabAndKeep(window, QStringLiteral("status_update"));

        // The button opens the update address, then quits.
        const QPointF centre = label->mapToScene(QPointF(label->width() / 2, label->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
        // The counter covers both tests, so 1 also shows that the startup test asked for no quit.
        QTRY_COMPARE(quits, 1);
        QCOMPARE(launched, QStringList({QStringLiteral("https://update.invalid/get")}));
    }
};

QTEST_MAIN(TstStartupOrder)
#include "tst_startup_order.moc"
