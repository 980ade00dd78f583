#pragma once

#include <QCoroTask>

namespace qorvex {

class NavigationService;

// The "Exit app?" question of the pages that refuse the back action. "Yes" quits the application
// (HostWindow::quitApplication); "No" or dismissing it stays. Completes with the answer.
QCoro::Task<bool> askToExitApp(NavigationService *navigation);

} // namespace qorvex
