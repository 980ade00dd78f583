/*
 * Holds the active catalogue and mirrors its texts into a property map for QML. A switch goes
 * through setLanguage, which updates the active pointer, the shared current catalogue and the map
 * before it signals. Single texts are read straight from the active catalogue.
 */
#include "l10n/Localization.h"

#include "platform/ConsoleLog.h"

#include <QQmlEngine>

namespace qorvex {

Localization::Localization()
    : active(&AppLocalizations::current())
    , textMap(new QQmlPropertyMap(this))
{
    fillTexts();
    // Freezing blocks new names but still lets fillTexts replace values, so all keys must be
    // inserted before it.
    textMap->freeze();
}

Localization *Localization::instance()
{
    static Localization localization;
    return &localization;
}

QString Localization::language() const
{
    return active->languageCode();
}

bool Localization::isRightToLeft() const
{
    return active->isRightToLeft();
}

const AppLocalizations &Localization::catalogue() const
{
    return *active;
}

void Localization::setLanguage(const QString &localeCode)
{
    const AppLocalizations &next = AppLocalizations::forLanguage(localeCode);
    if (!AppLocalizations::isSupported(localeCode)) {
        logLine(lcL10n(), QStringLiteral("⚠️ Language \"%1\" is not supported, using %2")
                    .arg(localeCode, next.languageCode()));
    }
    // With one object per language, comparing addresses is enough: "fr_CA" after "fr" returns here
    // without a signal.
    if (&next == active)
        return;
    // fillTexts reads through this pointer, so it moves first; the signal comes last so that
    // listeners find the new texts.
    active = &next;
    AppLocalizations::setCurrent(next);
    fillTexts();
    Q_EMIT languageChanged(next.languageCode());
}

QString Localization::text(const QString &key) const
{
    return active->text(QStringView(key));
}

void Localization::fillTexts()
{
    QVariantHash values;
    for (const AppLocalizations::Key key : AppLocalizations::allKeys())
        values.insert(AppLocalizations::keyName(key), active->text(key));
    textMap->insert(values);
}

void Localization::registerQml()
{
    qmlRegisterSingletonType<Localization>("Qorvex", 1, 0, "L10n", [](QQmlEngine *, QJSEngine *) -> QObject * {
        Localization *localization = instance();
        // The object is a function-local static, so no QML engine may delete it.
        QQmlEngine::setObjectOwnership(localization, QQmlEngine::CppOwnership);
        return localization;
    });
}

} // namespace qorvex
