#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace qorvex {

// A one-way digest of a password (SHA-256 of its UTF-8 bytes, lower-case hexadecimal), so that keys and
// stored values name an account without holding its password. A missing password digests to "null".
QString passwordDigest(const std::optional<QString> &password);

// The account part of the preference keys that belong to one account of one profile: server URL, user
// name, password digest and profile id joined by "|", a missing value written "null". Values are used as
// they stand (nothing is trimmed or normalised), so the same profile always gives the same suffix.
QString accountSuffix(const std::optional<QString> &serverUrl, const std::optional<QString> &username,
                      const std::optional<QString> &password, const std::optional<QString> &profileId);

// The stable text hash of catalogue ids: Jenkins' one-at-a-time hash over the UTF-16 code units of the
// text, kept to 30 bits; 0 becomes 1. The same text gives the same value in every run ("abc" -> 756227931).
quint32 stableTextHash(QStringView text);
// Its decimal text, the form stored lists hold.
QString stableTextId(QStringView text);

} // namespace qorvex
