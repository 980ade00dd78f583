#pragma once

#include "models/AccountSuffix.h"

#include <QString>

#include <optional>

namespace qorvex {

struct ProfileArguments;

// The account values of an Xtream-codes panel, as the profile holds them (nothing trimmed).
struct XtreamAccount
{
    QString serverUrl;
    QString username;
    QString password;
};

// The profile a content screen was opened with, as one typed value: the profile arguments (a text that
// was not given stays std::nullopt) and the kind of source they select.
struct OpenedProfile
{
    enum class Kind { Demo, PlaylistFile, Gateway, Xtream };

    std::optional<QString> username;
    std::optional<QString> password;
    std::optional<QString> serverUrl;
    std::optional<QString> profileId;
    bool isM3U = false;
    std::optional<QString> m3uFilePath;
    bool isDemo = false;
    bool isGateway = false;

    static OpenedProfile fromArguments(const ProfileArguments &arguments);
    static OpenedProfile demo();
    static OpenedProfile playlistFile(const QString &path, const std::optional<QString> &profileId = std::nullopt);
    static OpenedProfile gateway(const std::optional<QString> &username, const std::optional<QString> &password,
                                 const std::optional<QString> &profileId = std::nullopt);
    static OpenedProfile xtream(const QString &serverUrl, const QString &username, const QString &password,
                                const std::optional<QString> &profileId = std::nullopt);

    // Where categories, the items of a category and the search come from: demo, else the playlist flag
    // (a playlist profile without a path has no catalogue at all), else gateway, else the panel.
    Kind source() const;
    bool hasPlaylistPath() const { return m3uFilePath.has_value() && !m3uFilePath->isEmpty(); }

    // The account values (a missing text as an empty one).
    XtreamAccount account() const;
    // The account of this profile's per-account lists, and the part of their preference keys it gives
    // (accountSuffix: the password, and a gateway profile's access key, only as keyed digests).
    AccountParts accountParts() const;
    QString accountSuffix() const;
};

} // namespace qorvex
