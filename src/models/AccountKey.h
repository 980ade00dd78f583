#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace qorvex {

// The stable text hash of catalogue ids: Jenkins' one-at-a-time hash over the UTF-16 code units of the
// text, kept to 30 bits; 0 becomes 1. The same text gives the same value in every run ("abc" -> 756227931).
quint32 stableTextHash(QStringView text);
// Its decimal text, the form stored lists hold.
QString stableTextId(QStringView text);

} // namespace qorvex
