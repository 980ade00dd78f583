/*
 * Resolves locale codes to one of four language catalogues and converts between keys and their
 * names. A locale code is first cut to its lower-case language part by languageOf, on which both
 * forLanguage and isSupported build. The process-wide choice sits in one atomic pointer, which
 * setCurrent replaces and current reads.
 */
#include "l10n/AppLocalizations.h"

#include "platform/ConsoleLog.h"

#include <array>
#include <atomic>

namespace qorvex {

namespace {

// Expanded from the same list as the Key enumeration, so the name at index i belongs to Key(i).
constexpr std::array<const char *, AppLocalizations::keyCount> keyNames = {
#define QORVEX_CATALOGUE_NAME(name) #name,
    QORVEX_CATALOGUE_KEYS(QORVEX_CATALOGUE_NAME)
#undef QORVEX_CATALOGUE_NAME
};

// Null until a language is set: English, the language of a start without a stored choice.
std::atomic<const AppLocalizations *> currentCatalogue{nullptr};

} // namespace

QString AppLocalizations::text(QStringView keyName) const
{
    if (const auto key = keyFromName(keyName))
        return text(*key);
    logLine(lcL10n(), QStringLiteral("⚠️ Unknown text key \"%1\"").arg(keyName));
    return {};
}

QString AppLocalizations::languageOf(QStringView localeCode)
{
    QStringView code = localeCode.trimmed();
    // Stops at the first non-letter: " fr-CA" is trimmed, end reaches 2 and the result is "fr"; a
    // code starting with a digit gives an empty language.
    qsizetype end = 0;
    while (end < code.size() && code[end].isLetter())
        ++end;
    return code.first(end).toString().toLower();
}

bool AppLocalizations::isSupported(QStringView localeCode)
{
    return supportedLanguages().contains(languageOf(localeCode));
}

const AppLocalizations &AppLocalizations::forLanguage(QStringView localeCode)
{
    const QString language = languageOf(localeCode);
    if (language == QLatin1String("en"))
        return AppLocalizationsEn::instance();
    if (language == QLatin1String("es"))
        return AppLocalizationsEs::instance();
    if (language == QLatin1String("fr"))
        return AppLocalizationsFr::instance();
    // Arabic has no test of its own: "ar", "de" and an empty code all end here, so isSupported is
    // needed to tell a match from the fallback.
    return AppLocalizationsAr::instance();
}

QStringList AppLocalizations::supportedLanguages()
{
    return {QStringLiteral("ar"), QStringLiteral("en"), QStringLiteral("es"), QStringLiteral("fr")};
}

const AppLocalizations &AppLocalizations::current()
{
    const AppLocalizations *catalogue = currentCatalogue.load(std::memory_order_acquire);
    return catalogue ? *catalogue : AppLocalizationsEn::instance();
}

void AppLocalizations::setCurrent(const AppLocalizations &catalogue)
{
    // Only the address is kept, so the catalogue must outlive later readers; the release store
    // pairs with the acquire load in current().
    currentCatalogue.store(&catalogue, std::memory_order_release);
}

QString AppLocalizations::keyName(Key key)
{
    const auto index = std::size_t(key);
    // A negative key wraps to a huge index, so this one check rejects values on both sides of the
    // range.
    return index < keyNames.size() ? QString::fromLatin1(keyNames[index]) : QString();
}

std::optional<AppLocalizations::Key> AppLocalizations::keyFromName(QStringView keyName)
{
    for (std::size_t i = 0; i < keyNames.size(); ++i) {
        if (keyName == QLatin1String(keyNames[i]))
            return Key(i);
    }
    return std::nullopt;
}

QList<AppLocalizations::Key> AppLocalizations::allKeys()
{
    QList<Key> keys;
    keys.reserve(keyCount);
    for (int i = 0; i < keyCount; ++i)
        keys.append(Key(i));
    return keys;
}

} // namespace qorvex
