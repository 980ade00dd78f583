#include "app/AppSettings.h"
#include "app/ApplicationRoot.h"
#include "platform/ConsoleLog.h"
#include "player/MpvCheck.h"

#include <QGuiApplication>
#include <QQuickWindow>

#include <clocale>

int main(int argc, char *argv[])
{
    // libmpv renders through OpenGL; the software fallback of the scene graph would be silent.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    // libmpv refuses any other numeric locale.
    std::setlocale(LC_NUMERIC, "C");

    QGuiApplication::setApplicationName(QStringLiteral("Qorvex Player"));
    QGuiApplication::setOrganizationName(QStringLiteral("Qorvex"));
    QGuiApplication::setApplicationVersion(qorvex::AppSettings::versionText());
    qorvex::ConsoleLog::installQtMessageHandler();

    qorvex::logLine(QStringLiteral("DEBUG: Qorvex Player ") + qorvex::AppSettings::versionText());
    const QString mpvError = qorvex::checkMpvInitialises();
    if (mpvError.isEmpty())
        qorvex::logLine(QStringLiteral("✅ libmpv initialised"));
    else
        qorvex::logLine(QStringLiteral("❌ libmpv could not be initialised, playback is off: ") + mpvError);

    qorvex::ApplicationRoot root;
    if (!root.start())
        return 1;
    return QGuiApplication::exec();
}
