#include "app/StartupSequence.h"

#include "app/ApplicationRoot.h"
#include "controllers/FocusController.h"
#include "platform/ConsoleLog.h"
#include "platform/ControllerRegistry.h"
#include "platform/DataProtection.h"
#include "platform/HostWindow.h"
#include "platform/Preferences.h"
#include "player/MpvCheck.h"
#include "services/InstallRegistration.h"
#include "services/NotificationService.h"

namespace qorvex {

QCoro::Task<bool> StartupSequence::run(ApplicationRoot &root, PageFactory firstPage)
{
    // 2. The playback library.
    const QString mpvError = checkMpvInitialises();
    if (mpvError.isEmpty())
        logLine(lcStartup(), QStringLiteral("✅ libmpv initialised"));
    else
        logLine(lcStartup(), QStringLiteral("❌ libmpv could not be initialised, playback is off: ") + mpvError);

    // 3. Landscape (a desktop window has no orientation to lock).
    HostWindow::shared().requestLandscape();

    // 5. and 6. The long-lived controllers.
    ControllerRegistry &registry = ControllerRegistry::instance();
    registry.setNavigation(root.navigation());
    registry.put(new FocusController, true);
    try {
        registry.put(&NotificationService::instance());
        co_await NotificationService::instance().initialize();
    } catch (const std::exception &e) {
        logLine(lcStartup(), QStringLiteral("DEBUG: Notification initialization failed: ") + QString::fromUtf8(e.what()));
        logLine(lcStartup(), QStringLiteral("DEBUG: Continuing without notifications..."));
    }

    // 7. The preferences store, and the key that opens the secrets it holds: the key is asked of the
    // secret store while the registration runs, so a slow or absent secret store adds no wait of its own.
    Preferences &store = Preferences::instance();
    auto keyLoad = DataProtection::instance().initialize();

    // 8. The install registration.
    co_await InstallRegistration::_checkAndRegisterInstall(store);
    co_await std::move(keyLoad);

    // 9. The application.
    const bool started = root.start(firstPage);
    // 4. Full screen without system overlays, once there is a window.
    if (started)
        HostWindow::shared().requestFullScreen();
    co_return started;
}

} // namespace qorvex
