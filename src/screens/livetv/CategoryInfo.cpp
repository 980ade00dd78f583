/*
 * Picks a symbol for a category name by searching it for keywords in two fixed tables, first the
 * countries and then the genres. The lower-cased name goes through one shared search, and the
 * table that answers decides whether the value is a country code or an emoji. A name that matches
 * neither table, the empty one included, gets the globe.
 */
#include "screens/livetv/CategoryInfo.h"

#include <QStringList>

namespace qorvex {

namespace {

// One symbol with the keywords that select it. Keywords must be written in lower case, because
// they are compared case-sensitively with a lower-cased name.
struct Entry
{
    // UTF-8 text rather than one character, since an emoji can take several code points, as the
    // cooking one does.
    const char *value;
    QStringList keywords;
};

const QList<Entry> &countries()
{
    static const QList<Entry> table = {
        {"MA", {"maroc", "morocco", "المغرب"}},
        {"FR", {"france", "فرنسا"}},
        {"DZ", {"algeria", "الجزائر"}},
        {"TN", {"tunisia", "تونس"}},
        {"EG", {"egypt", "مصر"}},
        {"CA", {"canada"}},
        {"SA", {"saudi", "السعودية"}},
        {"AE", {"uae", "الإمارات", "emirates"}},
        {"QA", {"qatar", "قطر"}},
        {"KW", {"kuwait", "الكويت"}},
        {"LB", {"lebanon", "لبنان"}},
        {"SY", {"syria", "سوريا"}},
        {"JO", {"jordan", "الأردن"}},
        {"IQ", {"iraq", "العراق"}},
        {"PS", {"palestine", "فلسطين"}},
        {"LY", {"libya", "ليبيا"}},
        {"SD", {"sudan", "السودان"}},
        {"US", {"usa", "america", "أمريكا"}},
        {"GB", {"uk", "britain", "بريطانيا"}},
        {"ES", {"spain", "إسبانيا"}},
        {"IT", {"italy", "إيطاليا"}},
        {"DE", {"germany", "ألمانيا"}},
        {"TR", {"turkey", "تركيا"}},
        {"IN", {"india", "الهند"}},
        {"PK", {"pakistan", "باكستان"}},
        {"IR", {"iran", "إيران"}},
        {"AF", {"afghanistan", "أفغانستان"}},
    };
    return table;
}

const QList<Entry> &genres()
{
    static const QList<Entry> table = {
        {"\u26BD", {"sports", "sport", "رياضة", "رياضي"}},
        {"\U0001F4FA", {"news", "أخبار"}},
        {"\U0001F3AC", {"movies", "أفلام"}},
        {"\U0001F3B5", {"music", "موسيقى"}},
        {"\U0001F9F8", {"kids", "أطفال"}},
        {"\U0001F4D6", {"documentary", "وثائقي"}},
        {"\U0001F3AD", {"entertainment", "ترفيه"}},
        {"\U0001F468\u200D\U0001F373", {"cooking", "طبخ"}},
        {"\U0001F54C", {"religious", "ديني"}},
        {"\U0001F4FA", {"general", "عام"}},
    };
    return table;
}

// Returns the first entry in table order with a keyword anywhere in the name, or null. "kids
// movies" gives the movies entry, because it stands before the kids one. The pointer stays valid,
// as both tables are static.
const Entry *firstMatch(const QList<Entry> &table, const QString &lowered)
{
    for (const Entry &entry : table) {
        for (const QString &keyword : entry.keywords) {
            if (lowered.contains(keyword))
                return &entry;
        }
    }
    return nullptr;
}

} // namespace

QVariantMap CategoryInfo::toMap() const
{
    return {{QStringLiteral("isFlag"), isFlag}, {QStringLiteral("value"), value}};
}

CategoryInfo CategoryInfo::forName(const QString &name)
{
    const QString lowered = name.toLower();
    // "France Sports" ends here with FR and isFlag true, so its genre is not looked up.
    if (const Entry *country = firstMatch(countries(), lowered))
        return {true, QString::fromUtf8(country->value)};
    if (const Entry *genre = firstMatch(genres(), lowered))
        return {false, QString::fromUtf8(genre->value)};
    return {false, QStringLiteral("\U0001F30D")};
}

} // namespace qorvex
