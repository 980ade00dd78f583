#include "platform/HostWindow.h"

#include "platform/ConsoleLog.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QWindow>

namespace qorvex {

HostWindow::HostWindow(QObject *parent)
    : QObject(parent)
    , launcher([](const QUrl &url) { return QDesktopServices::openUrl(url); })
{
}

void HostWindow::setWindow(QWindow *w)
{
    window = w;
}

void HostWindow::setLauncher(Launcher l)
{
    launcher = std::move(l);
}

void HostWindow::requestFullScreen()
{
    if (window && qEnvironmentVariableIsEmpty("QORVEX_WINDOWED"))
        window->showFullScreen();
}

void HostWindow::requestLandscape()
{
    // A desktop window has no orientation to lock.
}

void HostWindow::quit()
{
    QCoreApplication::quit();
}

bool HostWindow::isWebUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QStringLiteral("http") || scheme == QStringLiteral("https"));
}

bool HostWindow::openUrl(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!isWebUrl(url)) {
        logLine(QStringLiteral("⚠️ Not opening an address that is not http or https: ") + text);
        return false;
    }
    const bool ok = launcher ? launcher(url) : false;
    if (!ok)
        logLine(QStringLiteral("❌ Could not open the address: ") + url.toString());
    return ok;
}

} // namespace qorvex
