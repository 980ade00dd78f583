/*
 * Checks and decodes UTF-8 and feeds a device's bytes to the line reader in chunks. Validation and
 * decoding are separate passes: the first accepts only well-formed sequences and reports where
 * they break, the second converts to UTF-16 with fast paths for ASCII. The reader keeps its bytes
 * in one growing buffer and records the first kind of failure as a code plus an offset, from which
 * errorText() later builds the message.
 */
#include "playlist/PlaylistText.h"

#include <QIODevice>

namespace qorvex::playlist {

// Returns the offset of the first byte of the first malformed sequence, or -1. A sequence cut off
// by the end counts as malformed: the bytes 61 E2 82 give 1. Callers must therefore not split the
// text inside a character.
qsizetype firstInvalidUtf8(const char *data, qsizetype size)
{
    const auto *const start = reinterpret_cast<const unsigned char *>(data);
    const auto *p = start;
    const auto *const end = start + size;
    while (p < end) {
        // ASCII runs, sixteen bytes at a time.
        while (end - p >= 16) {
            quint64 a, b;
            std::memcpy(&a, p, 8);
            std::memcpy(&b, p + 8, 8);
            // Any byte of 0x80 or more leaves its top bit set in the combined word. The copies
            // through memcpy avoid unaligned reads.
            if ((a | b) & 0x8080808080808080ULL)
                break;
            p += 16;
        }
        if (p >= end)
            break;
        const unsigned c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int n;
        unsigned lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        if (c < 0xC2) {
            return p - start;  // continuation byte or overlong two-byte form
        } else if (c < 0xE0) {
            n = 2;
        } else if (c < 0xF0) {
            n = 3;
            // E0 9F BF would spell U+07FF, which fits in two bytes, and ED A0 80 would spell the
            // surrogate U+D800. Narrowing the second byte's range excludes both.
            if (c == 0xE0)
                lo = 0xA0;  // overlong
            else if (c == 0xED)
                hi = 0x9F;  // surrogates
        } else if (c < 0xF5) {
            n = 4;
            if (c == 0xF0)
                lo = 0x90;  // overlong
            else if (c == 0xF4)
                hi = 0x8F;  // above U+10FFFF
        } else {
            return p - start;
        }
        // The length test comes first, so p[1] and the bytes read in the loop below lie within the
        // text.
        if (end - p < n || p[1] < lo || p[1] > hi)
            return p - start;
        for (int i = 2; i < n; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return p - start;
        }
        p += n;
    }
    return -1;
}

// Writes UTF-16 to out and returns the number of units. out needs room for e - b units, enough
// because no sequence yields more units than it has bytes.
qsizetype decodeUtf8(const char *b, const char *e, char16_t *out)
{
    const auto *p = reinterpret_cast<const unsigned char *>(b);
    const auto *const end = reinterpret_cast<const unsigned char *>(e);
    char16_t *o = out;
    while (p < end) {
#ifdef QORVEX_PLAYLIST_SSE2
        // Sixteen bytes at a time while they are ASCII; the ASCII head of a mixed block is kept too.
        // Writing sixteen units is safe: o - out <= p - b, and sixteen bytes remain.
        const __m128i zero = _mm_setzero_si128();
        while (end - p >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(o), _mm_unpacklo_epi8(v, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(o + 8), _mm_unpackhi_epi8(v, zero));
            const unsigned high = unsigned(_mm_movemask_epi8(v));
            if (high) {
                // The lowest set bit marks the first non-ASCII byte: a mask of 0b1000 keeps three
                // units. The units stored beyond them are overwritten as decoding goes on.
                const int ascii = std::countr_zero(high);
                p += ascii;
                o += ascii;
                break;
            }
            p += 16;
            o += 16;
        }
#endif
        if (p >= end)
            break;
        const unsigned c = *p;
        if (c < 0x80) {
            *o++ = char16_t(c);
            ++p;
            continue;
        }
        int n = 1;
        const char32_t cp = TextOps<char>::decodeAt(reinterpret_cast<const char *>(p), e, &n);
        // Above U+FFFF a surrogate pair is needed: U+1F600 leaves 0xF600, giving D83D and DE00.
        if (cp < 0x10000) {
            *o++ = char16_t(cp);
        } else {
            *o++ = char16_t(0xD800 + ((cp - 0x10000) >> 10));
            *o++ = char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
        p += n;
    }
    return o - out;
}

Utf8LineReader::Utf8LineReader(QIODevice &device, qsizetype chunkSize)
    : m_device(device)
    , m_chunkSize(qMax<qsizetype>(chunkSize, 1))
{
}

// Appends up to one chunk behind the bytes still held. False means either the end or a failed
// read; m_error tells them apart. Resizing can move the buffer, so pointers into it do not survive
// this call.
bool Utf8LineReader::fill()
{
    const qsizetype needed = m_used + m_chunkSize;
    // At least doubling keeps the total copying proportional to the length when a single line
    // spans many chunks.
    if (m_buffer.size() < needed)
        m_buffer.resize(qMax(needed, m_buffer.size() * 2));
    const qint64 n = m_device.read(m_buffer.data() + m_used, m_chunkSize);
    if (n < 0) {
        m_error = Error::Read;
        return false;
    }
    m_used += qsizetype(n);
    return n > 0;
}

bool Utf8LineReader::check(const char *b, const char *e)
{
    const qsizetype bad = firstInvalidUtf8(b, e - b);
    if (bad < 0)
        return true;
    m_error = Error::InvalidUtf8;
    // The offset is counted from where reading began, not from the buffer: 1000 bytes consumed, a
    // range starting at 20 and a fault at 3 give 1023.
    m_errorOffset = m_consumed + (b - m_buffer.constData()) + bad;
    return false;
}

QString Utf8LineReader::deviceError() const
{
    return m_device.errorString();
}

QString Utf8LineReader::errorText() const
{
    switch (m_error) {
    case Error::None:
        return {};
    case Error::Read:
        // The reason is asked of the device only now, so the device must still exist and hold its
        // error.
        return readFailedText(deviceError());
    case Error::InvalidUtf8:
        return invalidUtf8Text(m_errorOffset);
    }
    return {};
}

QString Utf8LineReader::readFailedText(const QString &deviceError)
{
    return QStringLiteral("read failed: ") + deviceError;
}

QString Utf8LineReader::invalidUtf8Text(qint64 offset)
{
    return QStringLiteral("invalid UTF-8 text at byte %1").arg(offset);
}

} // namespace qorvex::playlist
