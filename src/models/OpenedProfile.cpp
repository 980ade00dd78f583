/*
 * Creates opened profiles, either from the profile arguments or directly for one kind of source,
 * and answers what they select. Each direct factory sets at most its own flag and leaves unrelated
 * fields at their defaults. account() flattens missing texts to empty ones, whereas accountParts()
 * passes the optionals on, so absence stays visible there.
 */
#include "models/OpenedProfile.h"

#include "models/AccountKey.h"
#include "models/AccountSuffix.h"
#include "models/ProfileArguments.h"

namespace qorvex {

// The isKeyAccess flag of the arguments has no field here and is not carried over.
OpenedProfile OpenedProfile::fromArguments(const ProfileArguments &a)
{
    OpenedProfile p;
    p.username = a.username;
    p.password = a.password;
    p.serverUrl = a.serverUrl;
    p.profileId = a.profileId;
    p.isM3U = a.isM3U;
    p.m3uFilePath = a.m3uFilePath;
    p.isDemo = a.isDemo;
    p.isGateway = a.isGateway;
    return p;
}

OpenedProfile OpenedProfile::demo()
{
    OpenedProfile p;
    p.isDemo = true;
    return p;
}

OpenedProfile OpenedProfile::playlistFile(const QString &path, const std::optional<QString> &profileId)
{
    OpenedProfile p;
    p.isM3U = true;
    p.m3uFilePath = path;
    p.profileId = profileId;
    return p;
}

OpenedProfile OpenedProfile::gateway(const std::optional<QString> &username, const std::optional<QString> &password,
                                     const std::optional<QString> &profileId)
{
    OpenedProfile p;
    p.isGateway = true;
    p.username = username;
    p.password = password;
    p.profileId = profileId;
    return p;
}

OpenedProfile OpenedProfile::xtream(const QString &serverUrl, const QString &username, const QString &password,
                                    const std::optional<QString> &profileId)
{
    OpenedProfile p;
    p.serverUrl = serverUrl;
    p.username = username;
    p.password = password;
    p.profileId = profileId;
    return p;
}

OpenedProfile::Kind OpenedProfile::source() const
{
    // fromArguments can copy several flags at once, so the order decides: isDemo together with
    // isM3U gives Demo. With no flag set, as xtream() leaves it, the result is Xtream.
    if (isDemo)
        return Kind::Demo;
    if (isM3U)
        return Kind::PlaylistFile;
    if (isGateway)
        return Kind::Gateway;
    return Kind::Xtream;
}

XtreamAccount OpenedProfile::account() const
{
    return XtreamAccount{serverUrl.value_or(QString()), username.value_or(QString()), password.value_or(QString())};
}

AccountParts OpenedProfile::accountParts() const
{
    return {serverUrl, username, password, profileId, isGateway};
}

QString OpenedProfile::accountSuffix() const
{
    // The qualifier is needed: the bare name would find this member, which takes no argument.
    return qorvex::accountSuffix(accountParts());
}

} // namespace qorvex
