#include "platform/AppSettings.h"
#include "platform/build_config.h"
#include "app/ApplicationRoot.h"
#include "platform/ConsoleLog.h"
#include "app/StartupSequence.h"
#include "screens/splash/SplashScreen.h"
#include "ui/Fonts.h"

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
    qorvex::loadBundledFonts();

    QGuiApplication::setApplicationName(QStringLiteral("Qorvex Player"));
    QGuiApplication::setOrganizationName(QStringLiteral("Qorvex"));
    QGuiApplication::setApplicationVersion(qorvex::AppSettings::versionText());
    // The installed desktop entry's name, by which the desktop matches the windows to its launcher.
    QGuiApplication::setDesktopFileName(QStringLiteral(QORVEX_APP_ID));
    qorvex::ConsoleLog::installQtMessageHandler();

    qorvex::logLine(qorvex::lcStartup(), QStringLiteral("DEBUG: Qorvex Player ") + qorvex::AppSettings::versionText());

    qorvex::ApplicationRoot root;
    auto startup = qorvex::StartupSequence::run(root, [] { return new qorvex::SplashScreen; });
    startup.then([](bool started) {
        if (!started)
            QCoreApplication::exit(1);
    });
    return QGuiApplication::exec();
}
