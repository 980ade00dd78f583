#include "screens/status/VersionStatusPage.h"

#include "platform/ExitQuestion.h"
#include "platform/HostWindow.h"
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
    HostWindow::quitApplication();
}

} // namespace qorvex
