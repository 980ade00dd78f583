#include "ui/Fonts.h"

#include "platform/ConsoleLog.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

namespace qorvex {

namespace {

const QString kFontFolder = QStringLiteral(":/qorvex/assets/fonts");

// Installs `standIn` for `family` unless a font of that family is really installed.
void substituteWhenMissing(const QString &family, const QString &standIn)
{
    if (QFontDatabase::hasFamily(family))
        return;
    if (!QFontDatabase::hasFamily(standIn)) {
        logLine(lcUi(), QStringLiteral("⚠️ Font family %1 is not available; %2 falls back to the default font")
                    .arg(standIn, family));
        return;
    }
    QFont::insertSubstitution(family, standIn);
}

} // namespace

QStringList loadBundledFonts()
{
    static QStringList registered;
    static bool loaded = false;
    if (loaded)
        return registered;
    loaded = true;

    const QStringList files = QDir(kFontFolder).entryList({QStringLiteral("*.otf"), QStringLiteral("*.ttf")},
                                                          QDir::Files, QDir::Name);
    if (files.isEmpty())
        logLine(lcUi(), QStringLiteral("⚠️ No bundled fonts found in ") + kFontFolder);
    for (const QString &name : files) {
        const int id = QFontDatabase::addApplicationFont(kFontFolder + QLatin1Char('/') + name);
        if (id < 0) {
            logLine(lcUi(), QStringLiteral("⚠️ Bundled font could not be loaded: ") + name);
            continue;
        }
        for (const QString &family : QFontDatabase::applicationFontFamilies(id)) {
            if (!registered.contains(family))
                registered.append(family);
        }
    }

    substituteWhenMissing(fonts::kThemeFamily, fonts::kThemeStandIn);
    substituteWhenMissing(fonts::kEmojiFamily, fonts::kEmojiStandIn);
    // The theme family is the application's font: every text that names no family of its own (dialogs,
    // snackbars, status pages) takes it, not the system's default.
    QFont appFont = QGuiApplication::font();
    appFont.setFamily(fonts::kThemeFamily);
    QGuiApplication::setFont(appFont);
    return registered;
}

} // namespace qorvex
