#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace qorvex {

// The values that carry an opened profile to the home hub, named as the hub's constructor takes them.
// A text that was not given stays std::nullopt, which is not the same as a given empty text.
struct ProfileArguments
{
    std::optional<QString> username;
    std::optional<QString> password;
    std::optional<QString> serverUrl;
    std::optional<QString> profileId;
    bool isM3U = false;
    std::optional<QString> m3uFilePath;
    bool isDemo = false;
    bool isGateway = false;
    bool isKeyAccess = false;
};

// Present and of length greater than 0; nothing is trimmed.
inline bool nonEmpty(const std::optional<QString> &text)
{
    return text.has_value() && !text->isEmpty();
}

// Puts a text into an argument map only when it was given.
inline void putIfGiven(QVariantMap &map, const QString &key, const std::optional<QString> &value)
{
    if (value)
        map.insert(key, *value);
}

} // namespace qorvex
