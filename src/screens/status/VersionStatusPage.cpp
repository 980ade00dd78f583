/*
 * Shows a blocking notice when the version check does not let the user continue. showVerdict turns
 * a verdict into one of two page openers, each of which creates a VersionStatusPage with its fixed
 * texts. The kind stored in the page then decides its icon and whether the button opens the update
 * address before quitting.
 */
#include "screens/status/VersionStatusPage.h"

#include "platform/ExitQuestion.h"
#include "platform/HostWindow.h"
#include "platform/NavigationService.h"
#include "services/VersionChecker.h"

namespace qorvex {

VersionStatusPage::VersionStatusPage(Kind kind, const QString &title, const QString &message, const QString &actionLabel,
                                     const QString &updateUrl, QObject *parent)
    : Page(parent)
    , pageKindValue(kind)
    , title(title)
    , message(message)
    , label(actionLabel)
    , url(updateUrl)
{
}

QUrl VersionStatusPage::viewSource() const
{
    return QUrl(QStringLiteral("qrc:/qorvex/screens/status/VersionStatusView.qml"));
}

QString VersionStatusPage::statusIcon() const
{
    return pageKindValue == Kind::Update ? QStringLiteral("⟳") : QStringLiteral("🛠");
}

void VersionStatusPage::onBackRefused()
{
    auto asked = askToExitApp(navigation());
    Q_UNUSED(asked);
}

void VersionStatusPage::onAction()
{
    if (pageKindValue == Kind::Update)
        VersionChecker::_launchUpdateUrl(url);
    // Reached for both kinds: Update launches the address first and then quits, while Maintenance
    // comes straight here.
    HostWindow::quitApplication();
}

void VersionStatusPage::showRequiredUpdatePage(NavigationService *navigation, const QString &updateUrl, const QString &message)
{
    if (!navigation)
        return;
    // The history is cleared, not just covered, so no earlier page is left underneath to go back
    // to.
    navigation->clearAndPush(new VersionStatusPage(Kind::Update, QStringLiteral("Update required"), message,
                                                   QStringLiteral("Update now"), updateUrl),
                             {Transition::Toolkit});
}

void VersionStatusPage::showSystemMaintenancePage(NavigationService *navigation, const QString &message)
{
    if (!navigation)
        return;
    navigation->clearAndPush(new VersionStatusPage(Kind::Maintenance, QStringLiteral("System Notice"), message,
                                                   QStringLiteral("Exit app"), {}),
                             {Transition::Toolkit});
}

// The result tells the caller whether to stop its own flow, so it depends on the verdict alone:
// with a null navigation no page opens, yet Maintenance and Update still return true.
bool VersionStatusPage::showVerdict(NavigationService *navigation, const VersionVerdict &verdict)
{
    switch (verdict.kind) {
    case VersionVerdict::Kind::Maintenance:
        showSystemMaintenancePage(navigation, verdict.message);
        return true;
    case VersionVerdict::Kind::Update:
        showRequiredUpdatePage(navigation, verdict.updateUrl, verdict.message);
        return true;
    case VersionVerdict::Kind::Continue:
        break;
    }
    return false;
}

} // namespace qorvex
