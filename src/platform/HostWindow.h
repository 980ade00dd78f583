#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

class QWindow;

namespace qorvex {

// What the screens ask of the host: full screen, orientation (no-ops on a desktop), quitting, and a URL
// launcher that only hands http and https URLs to the system's default handler.
class HostWindow : public QObject
{
    Q_OBJECT

public:
    using Launcher = std::function<bool(const QUrl &)>;

    explicit HostWindow(QObject *parent = nullptr);

    // The process-wide instance (the root window's).
    static HostWindow &shared();

    void setWindow(QWindow *window);
    // Replaces the system's URL handler (tests).
    void setLauncher(Launcher launcher);

    Q_INVOKABLE void requestFullScreen();
    Q_INVOKABLE void requestLandscape();
    Q_INVOKABLE void quit();
    Q_INVOKABLE bool openUrl(const QString &url);

    static bool isWebUrl(const QUrl &url);

    // Quits the application: QCoreApplication::quit unless a handler replaces it (tests).
    static void quitApplication();
    static void setQuitHandler(std::function<void()> handler);

private:
    QPointer<QWindow> window;
    Launcher launcher;
};

} // namespace qorvex
