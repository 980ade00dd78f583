#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace qorvex {

// The mask that replaces a secret in console lines: it shows neither the characters nor the length.
inline constexpr auto kSecretMask = "***";

// Masks secrets in one console line:
//  - `password=`, `username=` and `hidden_key=` query values;
//  - in JSON text, the value (of any type: text, number, object, ...) of every secret key (isSecretKey);
//  - `password`, `username`, `hidden_key` values of `{key: value}` traces;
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

    // Where a cut of text at `cut` has to move so that no registered secret straddles it: past the
    // end of the furthest one that does, else cut itself.
    static qsizetype secretEndAround(QStringView text, qsizetype cut);

    // A key whose value is a secret: its name holds "pass", "pwd", "secret" or "token", ends in "key",
    // or is "username" (any case).
    static bool isSecretKey(QStringView name);

    // The end of the JSON value that starts at from (a text, number, literal, object or array), or
    // text.size() when the text cuts it off.
    static qsizetype jsonValueEnd(QStringView text, qsizetype from);
};

} // namespace qorvex
