#pragma once

#include <QString>
#include <QStringList>

namespace qorvex {

// The families the views ask for and what stands in for them where they are not installed.
namespace fonts {
inline const QString kThemeFamily = QStringLiteral("Vozorova");
inline const QString kThemeStandIn = QStringLiteral("Lemonada"); // Arabic and Latin, bundled
inline const QString kEmojiFamily = QStringLiteral("Segoe UI Emoji");
inline const QString kEmojiStandIn = QStringLiteral("Noto Color Emoji"); // from the system (fontconfig)
inline const QString kSora = QStringLiteral("Sora");
inline const QString kMono = QStringLiteral("JetBrains Mono");
} // namespace fonts

// Registers the fonts bundled under :/qorvex/assets/fonts with QFontDatabase and makes "Vozorova"
// resolve to the bundled Arabic+Latin family and "Segoe UI Emoji" to Noto Color Emoji wherever those
// families are not installed, and makes "Vozorova" the application's default font. Needs the
// application object; call it once before the first view is
// loaded (later calls do nothing). Returns the families registered; a font file that cannot be loaded
// gives a console line and is skipped.
QStringList loadBundledFonts();

} // namespace qorvex
