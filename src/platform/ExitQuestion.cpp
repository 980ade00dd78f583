/*
 * Asks for confirmation in an overlay and quits only on a clear yes.
 */
#include "platform/ExitQuestion.h"

#include "platform/HostWindow.h"
#include "platform/NavigationService.h"

namespace qorvex {

QCoro::Task<bool> askToExitApp(NavigationService *navigation)
{
    if (!navigation)
        co_return false;
    auto *dialog = new ConfirmDialog(QStringLiteral("Exit app?"), QStringLiteral("Do you want to exit the application?"),
                                     QStringLiteral("No"), QStringLiteral("Yes"));
    const QVariant answer = co_await navigation->showOverlay(dialog);
    // An answer that is not a bool, such as an invalid QVariant, counts as no, even if it could
    // convert to true.
    const bool yes = answer.typeId() == QMetaType::Bool && answer.toBool();
    if (yes)
        HostWindow::quitApplication();
    co_return yes;
}

} // namespace qorvex
