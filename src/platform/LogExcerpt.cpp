#include "platform/LogExcerpt.h"

#include "platform/SecretMasker.h"

namespace qorvex {

namespace {

constexpr qsizetype kKeepBytes = 2048;
// How far past the 2 KB a straddling value may reach before it is dropped instead of kept.
constexpr qsizetype kMaxExtension = 16 * 1024;

qsizetype charBytes(char16_t c)
{
    if (c < 0x80)
        return 1;
    if (c < 0x800)
        return 2;
    return 3;
}

// The first index whose text (a whole number of characters) holds at most kKeepBytes bytes of UTF-8.
qsizetype byteCut(QStringView body, qsizetype *bytes)
{
    qsizetype used = 0;
    qsizetype i = 0;
    while (i < body.size()) {
        const QChar c = body[i];
        qsizetype units = 1;
        qsizetype size = charBytes(c.unicode());
        if (c.isHighSurrogate() && i + 1 < body.size() && body[i + 1].isLowSurrogate()) {
            units = 2;
            size = 4;
        }
        if (used + size > kKeepBytes)
            break;
        used += size;
        i += units;
    }
    *bytes = used;
    return i;
}

bool endsWord(QChar c)
{
    return c == u',' || c == u'}' || c == u']' || c == u'{' || c == u'[' || c == u'"' || c == u':' || c.isSpace();
}

// Moves a cut that falls inside a value to the value's end, or to its start when the end lies more
// than kMaxExtension away. start and end are the value's bounds in a text limited to cut + kMaxExtension
// (an end equal to `limit` means the value runs on past it).
qsizetype settle(qsizetype start, qsizetype end, qsizetype cut, qsizetype limit, qsizetype bodySize)
{
    if (end <= cut)
        return cut;
    if (end == limit && limit < bodySize)
        return start;
    return end;
}

// A cut that no JSON text, value under a secret key or word straddles.
qsizetype jsonSafeCut(QStringView body, qsizetype cut)
{
    const qsizetype limit = std::min(body.size(), cut + kMaxExtension);
    const QStringView view = body.first(limit);
    qsizetype i = 0;
    while (i < cut) {
        const QChar c = view[i];
        if (c == u'"') {
            const qsizetype end = SecretMasker::jsonValueEnd(view, i);
            if (end > cut)
                return settle(i, end, cut, limit, body.size());
            qsizetype next = end;
            while (next < limit && view[next].isSpace())
                ++next;
            if (next < limit && view[next] == u':' && SecretMasker::isSecretKey(view.sliced(i + 1, end - i - 2))) {
                qsizetype valueStart = next + 1;
                while (valueStart < limit && view[valueStart].isSpace())
                    ++valueStart;
                // A key kept without its value would be followed by the " … " of the line: drop it too.
                if (valueStart >= cut)
                    return i;
                const qsizetype valueEnd = SecretMasker::jsonValueEnd(view, valueStart);
                if (valueEnd > cut)
                    return settle(i, valueEnd, cut, limit, body.size());
                i = valueEnd;
                continue;
            }
            i = end;
        } else if (endsWord(c)) {
            ++i;
        } else {
            qsizetype end = i;
            while (end < limit && !endsWord(view[end]))
                ++end;
            if (end > cut)
                return settle(i, end, cut, limit, body.size());
            i = end;
        }
    }
    return cut;
}

} // namespace

qsizetype utf8Size(QStringView text)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            bytes += 4;
            ++i;
        } else {
            bytes += charBytes(c.unicode());
        }
    }
    return bytes;
}

namespace {

// The excerpt; totalBytes is N, or -1 to count the body's UTF-8.
QString excerpt(QStringView body, qsizetype totalBytes)
{
    qsizetype keptBytes = 0;
    qsizetype cut = byteCut(body, &keptBytes);
    if (cut == body.size())
        return SecretMasker::mask(body.toString());
    const qsizetype total = totalBytes >= 0 ? totalBytes : keptBytes + utf8Size(body.sliced(cut));

    // A move past a registered secret may land inside a word again, and the other way round.
    for (int round = 0; round < 4; ++round) {
        const qsizetype settled = SecretMasker::secretEndAround(body, jsonSafeCut(body, cut));
        if (settled == cut)
            break;
        cut = settled;
    }
    return SecretMasker::mask(body.first(cut).toString()) + QStringLiteral(" … (%1 bytes)").arg(total);
}

} // namespace

QString logExcerpt(QStringView body)
{
    return excerpt(body, -1);
}

QString utf8LogExcerpt(const QByteArray &utf8, qsizetype bodyBytes)
{
    // Every cut lies within the first 2 KB, a value kept to its end up to kMaxExtension further and a
    // secret across it; a UTF-16 unit takes at most three bytes, so this head holds all of them with
    // room to spare, and a longer text reads the same from it as whole.
    constexpr qsizetype kHeadBytes = 4 * (kKeepBytes + kMaxExtension);
    qsizetype head = std::min(utf8.size(), kHeadBytes);
    while (head > 0 && head < utf8.size() && (uchar(utf8.at(head)) & 0xC0) == 0x80)
        --head; // back to the first byte of the character the head would split
    return excerpt(QString::fromUtf8(QByteArrayView(utf8).first(head)), bodyBytes);
}

} // namespace qorvex
