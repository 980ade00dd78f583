#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace qorvex {

// The mask that replaces a secret in console lines: it shows neither the characters nor the length.
inline constexpr auto kSecretMask = "***";

// Masks secrets in one console line:
//  - every secret registered at run time, in clear, percent-encoded and as unpadded base64url;
//  - stream-proxy addresses (`scheme://host:port/stream/...`), shown as scheme://host:port and a mask;
//  - the account parts of every address form that carries one (see maskStoredAddress): user information
//    of the authority, the user and password segments of the `/live/`, `/movie/`, `/series/` and
//    `/timeshift/` paths and of the path form without a kind segment, `password=`, `username=` and
//    `hidden_key=` query values;
//  - in JSON text, the value (of any type: text, number, object, ...) of every secret key (isSecretKey);
//  - `password`, `username`, `hidden_key` values of `{key: value}` traces.
// Addresses are also recognised in JSON text that escapes "/" as "\/". The rest of the line is kept.
class SecretMasker
{
public:
    static QString mask(const QString &text);

    // Masks only the account parts of an address that a store keeps, each part by kSecretMask, and keeps
    // every other character:
    //  - the user information of the authority: scheme://***:***@host (scheme://***@host without ":");
    //  - the two segments after `/live/`, `/movie/`, `/series/` and `/timeshift/`;
    //  - the form without a kind segment, scheme://host[:port]/USER/PASS/ID: exactly three segments after
    //    the authority, the last a stream id (digits, not starting with 0) alone or with ".ts" or ".m3u8",
    //    ending the address (a query, fragment, blank, quote or a closing full stop may follow).
    //    A first segment that names a kind (live, movie, series, timeshift) or the proxy (stream) is not a
    //    user name, and a dated page, a calendar year (1900-2099) as the middle segment before an id
    //    without extension (`http://h/news/2024/12345`), keeps its words (so would an account whose
    //    password is such a year, on a bare id: in console lines a registered password is masked still);
    //  - `password=`, `username=` and `hidden_key=` query values;
    //  - a stream-proxy address (scheme://host[:port]/stream/ and the unpadded base64url of a source
    //    address): the source address is decoded, masked by this same rule and encoded again, so the
    //    record still names the source host and stream; a moved proxy path (/stream/a/b/...) has its
    //    segments masked as if they followed the authority.
    // Registered secrets play no part: a secret that happens to be a word of an unrelated address
    // leaves that address as it was.
    static QString maskStoredAddress(const QString &address);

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
