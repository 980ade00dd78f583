#pragma once

#include "l10n/AppLocalizations.h"

#include <QObject>
#include <QQmlPropertyMap>

namespace qorvex {

// The process-wide interface language. It holds which catalogue is current, switches it at run time
// and tells everyone who shows catalogue texts: C++ screens connect to languageChanged, QML views bind
// to the `L10n` singleton of the `Qorvex` module:
//
//     text: L10n.texts.pleaseFillAllFields      // re-evaluated when the language is switched
//     LayoutMirroring.enabled: L10n.rtl
//
// L10n.text("key") reads a text once (for handlers; a binding on it is not re-evaluated).
class Localization : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString language READ language NOTIFY languageChanged)
    Q_PROPERTY(bool rtl READ isRightToLeft NOTIFY languageChanged)
    Q_PROPERTY(QQmlPropertyMap *texts READ texts CONSTANT)

public:
    static Localization *instance();

    // "ar", "en", "es" or "fr"; English until a language is set.
    QString language() const;
    bool isRightToLeft() const;
    const AppLocalizations &catalogue() const;

    // Switches to the catalogue of a locale code, resolved as AppLocalizations::forLanguage does (an
    // unsupported language is logged and gives Arabic). Emits languageChanged once when the resolved
    // language differs from the current one, after every text has been updated.
    void setLanguage(const QString &localeCode);

    // The texts of the current language by key name, for QML bindings.
    QQmlPropertyMap *texts() const { return textMap; }
    Q_INVOKABLE QString text(const QString &key) const;

    // Registers the `L10n` singleton in the `Qorvex` QML module (usable from any number of engines).
    static void registerQml();

Q_SIGNALS:
    void languageChanged(const QString &language);

private:
    Localization();
    void fillTexts();

    const AppLocalizations *active;
    QQmlPropertyMap *textMap;
};

} // namespace qorvex
