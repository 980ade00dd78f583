/*
 * Extracts display text from loosely typed JSON values and raw strings for a poster card. The two
 * firstNonEmptyString overloads call each other: a map's candidate fields go to the list form,
 * which passes them back one by one, so nested lists and maps are searched depth first until a
 * text is found.
 */
#include "screens/browser/PosterCard.h"

#include "models/CatalogueRecord.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

namespace qorvex::poster_card {

QString firstNonEmptyString(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString().trimmed();
    case QJsonValue::Double:
        return recordValueText(value);
    case QJsonValue::Array:
        for (const QJsonValue &element : value.toArray()) {
            const QString text = firstNonEmptyString(element);
            if (!text.isEmpty())
                return text;
        }
        return QString();
    case QJsonValue::Object: {
        const QJsonObject map = value.toObject();
        using L = QLatin1StringView;
        // The order sets precedence: cover_big wins over logo when both give text. An absent key
        // yields an undefined value, which falls to the default case and is skipped.
        return firstNonEmptyString({map.value(L("cover_big")), map.value(L("movie_image")), map.value(L("stream_icon")),
                                    map.value(L("logo")), map.value(L("poster")), map.value(L("thumbnail")),
                                    map.value(L("backdrop_path"))});
    }
    default:
        return QString();
    }
}

QString firstNonEmptyString(std::initializer_list<QJsonValue> values)
{
    for (const QJsonValue &value : values) {
        const QString text = firstNonEmptyString(value);
        if (!text.isEmpty())
            return text;
    }
    return QString();
}

QString normalizeImageUrl(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1StringView("//")))
        return QStringLiteral("https:") + trimmed;
    return trimmed;
}

QString ratingText(const QString &text)
{
    bool ok = false;
    double value = text.trimmed().toDouble(&ok);
    // NaN needs its own test because it fails every comparison and would pass the cap below.
    // "7.86" gives "7.9", "12" gives "10.0" and "abc" gives "0.0".
    if (!ok || std::isnan(value))
        value = 0;
    if (value > 10)
        value = 10;
    return QString::number(value, 'f', 1);
}

} // namespace qorvex::poster_card
