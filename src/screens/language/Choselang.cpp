/*
 * Sizes the language page and carries out the choice made on it. The sizes come from layoutFor,
 * which computes a LanguagePageLayout from the window and the number of languages and flattens it
 * to a map; flagSource supplies the picture addresses. A choice goes to _onLanguageSelected, which
 * writes two preferences before it changes the interface language and replaces the history with
 * the profiles screen. A failed write ends that path early.
 */
#include "screens/language/Choselang.h"

#include "l10n/Localization.h"
#include "platform/ConsoleLog.h"
#include "platform/NavigationService.h"
#include "platform/Preferences.h"
#include "platform/Scaling.h"
#include "screens/ScreenFactory.h"

#include <cmath>

namespace qorvex {

namespace {

QVariantMap language(const QString &name, const QString &native, const QString &code, const QString &flag)
{
    return {{QStringLiteral("name"), name}, {QStringLiteral("native"), native}, {QStringLiteral("code"), code},
            {QStringLiteral("flag"), flag}};
}

} // namespace

LanguagePageLayout LanguagePageLayout::forWindow(qreal windowWidth, qreal windowHeight, int tileCount)
{
    Scaling scale;
    scale.setWindowSize(windowWidth, windowHeight);
    LanguagePageLayout l;
    // narrow() judges the window size set just above, so setWindowSize has to come first; most
    // pairs of design values below hang on this flag.
    const bool n = l.narrow = scale.narrow();
    l.sideMargin = scale.w(20);
    l.discDiameter = scale.w(n ? 520 : 1000);
    l.discOverhang = 0.16 * l.discDiameter;
    l.logoSize = scale.w(n ? 240 : 300);
    l.logoGap = scale.h(n ? 64 : 80);
    l.titleDesignSize = n ? 28 : 40;
    l.titleFontSize = scale.font(l.titleDesignSize);
    l.titleGap = scale.h(n ? 40 : 80);
    l.tileSpacing = scale.w(n ? 36 : 50);
    l.tileSideSpace = scale.w(n ? 24 : 50);
    // The narrow width is a share of the real window, so it is not scaled again: a 500 wide window
    // gives 230. The flag area and circle follow from it, 165.6 and about 152.4.
    l.tileWidth = n ? 0.46 * windowWidth : scale.w(240);
    l.flagAreaHeight = 0.72 * l.tileWidth;
    l.flagCircle = 0.92 * l.flagAreaHeight;
    l.flagBorder = scale.w(2);
    l.shadowBlur = scale.r(12);
    l.shadowOffset = scale.h(6);
    l.labelGap = scale.h(12);
    l.labelFontSize = scale.font(n ? 18 : 20);

    // A wrapping row: as many tiles as fit in the column between the side margins, at least one.
    const qreal available = windowWidth - 2 * l.sideMargin;
    const qreal cell = l.tileWidth + 2 * l.tileSideSpace;
    // A row of k tiles has only k - 1 gaps, so one spacing is added to the width before dividing.
    // With 1240 available, cells of 340 and gaps of 50, 1290 / 390 gives 3 tiles.
    const int fit = int(std::floor((available + l.tileSpacing) / (cell + l.tileSpacing)));
    // The inner qMax keeps the upper bound from falling below the lower one when tileCount is 0. A
    // window too small for one tile still gets one per row.
    l.tilesPerRow = qBound(1, fit, qMax(1, tileCount));
    return l;
}

// The view sees a size only under the key listed here, so a new field needs its own entry.
QVariantMap LanguagePageLayout::toMap() const
{
    return {
        {QStringLiteral("narrow"), narrow},
        {QStringLiteral("sideMargin"), sideMargin},
        {QStringLiteral("discDiameter"), discDiameter},
        {QStringLiteral("discBlur"), discBlur},
        {QStringLiteral("discOverhang"), discOverhang},
        {QStringLiteral("logoSize"), logoSize},
        {QStringLiteral("logoGap"), logoGap},
        {QStringLiteral("titleDesignSize"), titleDesignSize},
        {QStringLiteral("titleFontSize"), titleFontSize},
        {QStringLiteral("titleLetterSpacing"), titleLetterSpacing},
        {QStringLiteral("titleGap"), titleGap},
        {QStringLiteral("tileSpacing"), tileSpacing},
        {QStringLiteral("tileSideSpace"), tileSideSpace},
        {QStringLiteral("tileWidth"), tileWidth},
        {QStringLiteral("flagAreaHeight"), flagAreaHeight},
        {QStringLiteral("flagCircle"), flagCircle},
        {QStringLiteral("flagBorder"), flagBorder},
        {QStringLiteral("shadowBlur"), shadowBlur},
        {QStringLiteral("shadowOffset"), shadowOffset},
        {QStringLiteral("labelGap"), labelGap},
        {QStringLiteral("labelFontSize"), labelFontSize},
        {QStringLiteral("tilesPerRow"), tilesPerRow},
    };
}

Choselang::Choselang(Preferences *store, QObject *parent)
    : Page(parent)
    , preferences(store)
{
}

QUrl Choselang::viewSource() const
{
    return QUrl(QStringLiteral("qrc:/qorvex/screens/language/ChoselangView.qml"));
}

// Resolved at each call, so the process-wide store is not asked for when the page is constructed.
Preferences &Choselang::store() const
{
    return preferences ? *preferences : Preferences::instance();
}

QVariantList Choselang::languageTable()
{
    // Language and flag codes are kept apart because they can differ: "en" is shown with GB and
    // "ar" with SA.
    return {
        language(QStringLiteral("English"), QStringLiteral("English"), QStringLiteral("en"), QStringLiteral("GB")),
        language(QStringLiteral("Français"), QStringLiteral("Français"), QStringLiteral("fr"), QStringLiteral("FR")),
        language(QStringLiteral("Español"), QStringLiteral("Español"), QStringLiteral("es"), QStringLiteral("ES")),
        language(QStringLiteral("العربية"), QStringLiteral("العربية"), QStringLiteral("ar"), QStringLiteral("SA")),
    };
}

QVariantMap Choselang::layoutFor(qreal windowWidth, qreal windowHeight) const
{
    return LanguagePageLayout::forWindow(windowWidth, windowHeight, int(languageTable().size())).toMap();
}

// Surrounding blanks and case are ignored, so " gb" leads to GB.svg. Anything but two letters
// gives an empty URL; whether an image exists for the code is not checked.
QUrl Choselang::flagSource(const QString &flag) const
{
    const QString code = flag.trimmed().toUpper();
    if (code.size() != 2 || !code.at(0).isLetter() || !code.at(1).isLetter())
        return {};
    return QUrl(QStringLiteral("qrc:/qorvex/assets/flags/") + code + QStringLiteral(".svg"));
}

void Choselang::_onLanguageSelected(const QVariantMap &choice)
{
    // Without a navigation service the choice is dropped before anything is stored.
    NavigationService *nav = navigation();
    // A click on the page while it fades out after a choice changes nothing.
    if (!nav || nav->currentPage() != this)
        return;
    const QString code = choice.value(QStringLiteral("code")).toString().trimmed();
    if (code.isEmpty()) {
        logLine(lcL10n(), QStringLiteral("Error saving language: the choice has no language code"));
        return;
    }
    // The language is written first, so a failure here cannot leave the page marked as seen
    // without a stored choice.
    if (!store().setString(QStringLiteral("selected_language"), code)) {
        logLine(lcL10n(), QStringLiteral("Error saving language: selected_language could not be written to ") + store().filePath());
        return;
    }
    // When this second write fails, the language stored above remains in the preferences, but the
    // running interface keeps its present one.
    if (!store().setBool(QStringLiteral("has_seen_language_page"), true)) {
        logLine(lcL10n(), QStringLiteral("Error saving language: has_seen_language_page could not be written to ")
                + store().filePath());
        return;
    }
    // The switch precedes makeProfilesPage, so the profiles page is built with the new language
    // already set.
    Localization::instance()->setLanguage(code);
    nav->clearAndPush(makeProfilesPage(), {Transition::Fade, kProfilesFadeMs});
}

} // namespace qorvex
