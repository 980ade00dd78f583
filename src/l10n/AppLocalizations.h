#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace qorvex {

// Every key of the text catalogue, in one list. The list makes the Key enumeration, the key names that
// QML and the generic lookup use, and one typed accessor per key (catalogue.pleaseFillAllFields()).
#define QORVEX_CATALOGUE_KEYS(X)                                                                           \
    X(editM3uProfile)                                                                                      \
    X(addProfile)                                                                                          \
    X(m3uPlaylistTab)                                                                                      \
    X(xtreamCodesTab)                                                                                      \
    X(usernameLabel)                                                                                       \
    X(passwordLabel)                                                                                       \
    X(m3uUrl)                                                                                              \
    X(updateProfile)                                                                                       \
    X(createAProfile)                                                                                      \
    X(createProfile)                                                                                       \
    X(pleaseFillAllFields)                                                                                 \
    X(m3uServerError)                                                                                      \
    X(errorTitle)                                                                                          \
    X(warningTitle)                                                                                        \
    X(editXtreamCode)                                                                                      \
    X(checkingLabel)                                                                                       \
    X(linkInvalid)                                                                                         \
    X(wrongTitle)                                                                                          \
    X(okButton)                                                                                            \
    X(deleteProfileTitle)                                                                                  \
    X(deleteProfileQuestion)                                                                               \
    X(cancelButton)                                                                                        \
    X(deleteButton)                                                                                        \
    X(editProfile)                                                                                         \
    X(enterProfileName)                                                                                    \
    X(processingLabel)                                                                                     \
    X(failedToOptimizePlaylist)                                                                            \
    X(pleaseEnterProfileName)                                                                              \
    X(pleaseSelectPlaylistFile)                                                                            \
    X(fileDoesNotExist)                                                                                    \
    X(invalidM3uFileFormat)                                                                                \
    X(failedToPickFile)                                                                                    \
    X(selectAFile)                                                                                         \
    X(unknownLabel)                                                                                        \
    X(channelLocked)                                                                                       \
    X(channelProtectedEnterPin)                                                                            \
    X(confirmButton)                                                                                       \
    X(incorrectPin)                                                                                        \
    X(enterFourDigitPin)                                                                                   \
    X(searchChannels)                                                                                      \
    X(noChannelsFound)                                                                                     \
    X(demoCategory1)                                                                                       \
    X(demoCategory2)                                                                                       \
    X(demoCategory3)                                                                                       \
    X(failedToLoadSeriesInfo)                                                                              \
    X(changeYourLanguage)                                                                                  \
    X(failedToLoadMovies)                                                                                  \
    X(searchMovies)                                                                                        \
    X(playNow)                                                                                             \
    X(multiScreenItem)                                                                                     \
    X(epgSettingsItem)                                                                                     \
    X(changeLanguageItem)                                                                                  \
    X(parentalControlItem)                                                                                 \
    X(playerSettingsItem)                                                                                  \
    X(profilesItem)                                                                                        \
    X(notificationsItem)                                                                                   \
    X(legalItem)                                                                                           \
    X(supportCenterItem)                                                                                   \
    X(settingsTitle)                                                                                       \
    X(liveTvLabel)                                                                                         \
    X(moviesLabel)                                                                                         \
    X(seriesLabel)                                                                                         \
    X(chooseProfile)                                                                                       \
    X(demoLabel)                                                                                           \
    X(keyNoLongerValid)                                                                                    \
    X(missingRequiredCredentials)                                                                          \
    X(m3uFileNotFound)                                                                                     \
    X(verifyingLabel)                                                                                      \
    X(pleaseWait)                                                                                          \
    X(demoMoviesCategory)                                                                                  \
    X(failedToDownloadPlaylist)                                                                            \
    X(serverUrlHint)                                                                                       \
    X(pinHint)

// The text catalogue of one interface language: one constant text per key. There is exactly one
// catalogue object per language (AppLocalizationsAr, -En, -Es, -Fr); they hold no state.
//
// Screens take the catalogue of the current interface language, AppLocalizations::current(), and read a
// key from it anew each time they build a text, so what is built after a language switch shows the new
// language (the Localization object tells when that happens). Texts hold no placeholders: a screen that
// adds a value appends it to the text.
class AppLocalizations
{
public:
    enum class Key {
#define QORVEX_CATALOGUE_ENUM(name) name,
        QORVEX_CATALOGUE_KEYS(QORVEX_CATALOGUE_ENUM)
#undef QORVEX_CATALOGUE_ENUM
    };
    static constexpr int keyCount = 0
#define QORVEX_CATALOGUE_COUNT(name) +1
        QORVEX_CATALOGUE_KEYS(QORVEX_CATALOGUE_COUNT)
#undef QORVEX_CATALOGUE_COUNT
        ;

    virtual ~AppLocalizations() = default;
    AppLocalizations(const AppLocalizations &) = delete;
    AppLocalizations &operator=(const AppLocalizations &) = delete;

    // "ar", "en", "es" or "fr".
    virtual QString languageCode() const = 0;
    virtual QString text(Key key) const = 0;
    // By key name ("pleaseFillAllFields"); an unknown name is logged and gives an empty text.
    QString text(QStringView keyName) const;
    bool isRightToLeft() const { return languageCode() == QLatin1String("ar"); }

#define QORVEX_CATALOGUE_ACCESSOR(name)                                                                    \
    QString name() const { return text(Key::name); }
    QORVEX_CATALOGUE_KEYS(QORVEX_CATALOGUE_ACCESSOR)
#undef QORVEX_CATALOGUE_ACCESSOR

    // The catalogue of a locale code: its language part only ("fr_CA", "fr-CA" and "FR" give French),
    // compared without regard to case. A language other than ar, en, es and fr, and an empty code, give
    // the first supported language, Arabic.
    static const AppLocalizations &forLanguage(QStringView localeCode);
    // Whether the language part of a locale code is one of the supported languages.
    static bool isSupported(QStringView localeCode);
    // The language part of a locale code, lower-cased ("fr_CA.UTF-8" -> "fr").
    static QString languageOf(QStringView localeCode);
    // The supported languages in order of preference: "ar", "en", "es", "fr".
    static QStringList supportedLanguages();

    // The catalogue of the current interface language (see Localization); safe to call from any thread.
    static const AppLocalizations &current();

    static QString keyName(Key key);
    static std::optional<Key> keyFromName(QStringView keyName);
    // All keys, in catalogue order.
    static QList<Key> allKeys();

protected:
    AppLocalizations() = default;

private:
    friend class Localization;
    static void setCurrent(const AppLocalizations &catalogue);
};

class AppLocalizationsAr final : public AppLocalizations
{
public:
    static const AppLocalizationsAr &instance();
    QString languageCode() const override { return QStringLiteral("ar"); }
    QString text(Key key) const override;
    using AppLocalizations::text;

private:
    AppLocalizationsAr() = default;
};

class AppLocalizationsEn final : public AppLocalizations
{
public:
    static const AppLocalizationsEn &instance();
    QString languageCode() const override { return QStringLiteral("en"); }
    QString text(Key key) const override;
    using AppLocalizations::text;

private:
    AppLocalizationsEn() = default;
};

class AppLocalizationsEs final : public AppLocalizations
{
public:
    static const AppLocalizationsEs &instance();
    QString languageCode() const override { return QStringLiteral("es"); }
    QString text(Key key) const override;
    using AppLocalizations::text;

private:
    AppLocalizationsEs() = default;
};

class AppLocalizationsFr final : public AppLocalizations
{
public:
    static const AppLocalizationsFr &instance();
    QString languageCode() const override { return QStringLiteral("fr"); }
    QString text(Key key) const override;
    using AppLocalizations::text;

private:
    AppLocalizationsFr() = default;
};

} // namespace qorvex
