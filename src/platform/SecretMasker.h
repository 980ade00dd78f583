#pragma once

#include <QString>
#include <QStringList>

namespace qorvex {

// The mask that replaces a secret in console lines: it shows neither the characters nor the length.
inline constexpr auto kSecretMask = "***";

// Masks secrets in one console line:
//  - `password=`, `username=` and `hidden_key=` query values;
//  - `password`, `username`, `hidden_key` values of JSON text and of `{key: value}` traces;
//  - the user and password segments of `/live/`, `/movie/` and `/series/` addresses;
//  - stream-proxy addresses (`scheme://host:port/stream/...`), shown as scheme://host:port and a mask;
//  - every secret registered at run time, in clear, percent-encoded and as unpadded base64url.
class SecretMasker
{
public:
    static QString mask(const QString &text);

    // Registers a value (a password, an access key) that must never reach the console.
    // Values shorter than 3 characters are not registered: masking them would blank ordinary text.
    static void addSecret(const QString &secret);
    static void clearSecrets();
};

} // namespace qorvex
