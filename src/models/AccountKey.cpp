/*
 * Turns a text into a nonzero 30-bit number or its decimal form, so an id can be rebuilt from the
 * text alone.
 */
#include "models/AccountKey.h"


namespace qorvex {

quint32 stableTextHash(QStringView text)
{
    quint32 h = 0;
    for (const QChar c : text) {
        h += c.unicode();
        h += h << 10;
        h ^= h >> 6;
    }
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    // The mask comes before the zero test, because a hash whose low 30 bits are all clear must
    // also become 1.
    h &= 0x3FFFFFFFu;
    return h == 0 ? 1u : h;
}

QString stableTextId(QStringView text)
{
    return QString::number(stableTextHash(text));
}

} // namespace qorvex
