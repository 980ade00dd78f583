#pragma once

#include <QString>

#include <optional>

namespace qorvex {

// The account a stored list belongs to: the profile arguments a screen holds. A value the profile does
// not have is nullopt; an empty text is a value.
struct AccountParts
{
    std::optional<QString> serverUrl;
    std::optional<QString> username;
    std::optional<QString> password;
    std::optional<QString> profileId;
    // A gateway profile: its user name is the access key, which is digested like the password.
    bool isGateway = false;
};

// The keyed one-way digest of a secret (HMAC-SHA-256 under a key of this installation, derived from the
// data-protection key and kept where it is kept), as lower-case hex. The same text gives the same digest
// for the life of the installation; a short password cannot be found by hashing guesses without the key.
// Empty when no installation key can be had.
QString secretDigest(const QString &secret);

// The suffix of the keys of an account's lists: server URL, user name, password digest and profile id
// joined by "|", a missing value written as `missing` ("null" unless a list says otherwise). Neither the
// password nor (for gateway profiles) the access key stands in it.
QString accountSuffix(const AccountParts &account, const QString &missing = QStringLiteral("null"));

// The cleaned form kept inside records (`server_key`): the server URL without "http://" and "https://" and
// with "/" turned into "_", the user name with "/" turned into "_", the password digest, and the profile id
// with "/" turned into "_"; "demo" stands for a missing server URL, user name or password.
QString cleanedAccountSuffix(const AccountParts &account);

} // namespace qorvex
