/*
 * Passes requests for full screen, quitting and opening web addresses on to Qt. The window and the
 * launcher belong to one instance, while the quit handler is shared by the whole process. Full
 * screen needs setWindow() first; without a window the request is dropped.
 */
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

HostWindow &HostWindow::shared()
{
    static HostWindow host;
    return host;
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
    // The QPointer turns null when the window is destroyed, so a late request does nothing.
    if (window && qEnvironmentVariableIsEmpty("QORVEX_WINDOWED"))
        window->showFullScreen();
}

void HostWindow::requestLandscape()
{
    // A desktop window has no orientation to lock.
}

namespace {
std::function<void()> &quitHandler()
{
    static std::function<void()> handler;
    return handler;
}
} // namespace

void HostWindow::quitApplication()
{
    // Setting an empty handler brings the default quit back.
    if (quitHandler())
        quitHandler()();
    else
        QCoreApplication::quit();
}

void HostWindow::setQuitHandler(std::function<void()> handler)
{
    quitHandler() = std::move(handler);
}

void HostWindow::quit()
{
    quitApplication();
}

bool HostWindow::isWebUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QStringLiteral("http") || scheme == QStringLiteral("https"));
}

bool HostWindow::openUrl(const QString &text)
{
    // StrictMode leaves a malformed address invalid instead of repairing it, so isWebUrl() refuses
    // it.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!isWebUrl(url)) {
        logLine(lcUi(), QStringLiteral("⚠️ Not opening an address that is not http or https: ") + text);
        return false;
    }
    const bool ok = launcher ? launcher(url) : false;
    if (!ok)
        logLine(lcUi(), QStringLiteral("❌ Could not open the address: ") + url.toString());
    return ok;
}

} // namespace qorvex
