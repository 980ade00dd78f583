#pragma once

#include <QString>
#include <QVariantMap>

namespace qorvex {

// The symbol of a live category, from its name: a country flag when the lower-cased name holds a country
// keyword (every country is tried before any genre), else a genre emoji, else the globe.
struct CategoryInfo
{
    bool isFlag = false;
    QString value; // an ISO 3166-1 alpha-2 code in capitals, or an emoji

    QVariantMap toMap() const;
    bool operator==(const CategoryInfo &) const = default;

    static CategoryInfo forName(const QString &name);
};

} // namespace qorvex
