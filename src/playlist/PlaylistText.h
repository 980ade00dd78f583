#pragma once

// Text helpers shared by the M3U parser and the playlist cleaner. They work on raw code units, either
// UTF-8 bytes (char) or UTF-16 (char16_t), so one grammar serves a file read in chunks and a QString.

#include <QString>
#include <QStringView>

#include <bit>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define QORVEX_PLAYLIST_SSE2 1
#endif

class QIODevice;

namespace qorvex::playlist {

// White space removed when a line is trimmed: the Unicode White_Space characters plus U+FEFF, so that
// a byte order mark in front of the first line does not hide the header.
constexpr bool isTrimSpace(char32_t c)
{
    if (c <= 0x20)
        return c == 0x20 || (c >= 0x09 && c <= 0x0D);
    if (c < 0x85)
        return false;
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028
        || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// Offset of the first byte of the first ill-formed UTF-8 sequence (overlong forms, surrogates, values
// above U+10FFFF and cut sequences included), or -1 when all of data is well-formed.
qsizetype firstInvalidUtf8(const char *data, qsizetype size);

// Decodes well-formed UTF-8 [b, e) to UTF-16 at out, which has room for e - b units; returns the units
// written. A sequence cut by e (never the case for checked text split at ASCII characters) gives U+FFFD.
qsizetype decodeUtf8(const char *b, const char *e, char16_t *out);

// Operations on a run of code units [b, e).
template <typename Ch>
struct TextOps;

template <>
struct TextOps<char>
{
    using Ch = char;

    static const Ch *find(const Ch *b, const Ch *e, char c)
    {
        if (b >= e)
            return e;
        const void *p = std::memchr(b, c, size_t(e - b));
        return p ? static_cast<const Ch *>(p) : e;
    }

    // Decodes the code point that starts at p (well-formed input assumed, bounds respected).
    static char32_t decodeAt(const Ch *p, const Ch *e, int *length)
    {
        const auto c = static_cast<unsigned char>(*p);
        int n = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        if (c < 0xC0 || e - p < n) {
            *length = 1;
            return 0xFFFD;
        }
        char32_t cp = c & (0x7F >> n);
        for (int i = 1; i < n; ++i)
            cp = (cp << 6) | (static_cast<unsigned char>(p[i]) & 0x3F);
        *length = n;
        return cp;
    }

    static void trim(const Ch *&b, const Ch *&e)
    {
        while (b < e) {
            const auto c = static_cast<unsigned char>(*b);
            if (c < 0x80) {
                if (!isTrimSpace(c))
                    break;
                ++b;
                continue;
            }
            int n = 1;
            if (!isTrimSpace(decodeAt(b, e, &n)))
                break;
            b += n;
        }
        while (e > b) {
            const auto c = static_cast<unsigned char>(e[-1]);
            if (c < 0x80) {
                if (!isTrimSpace(c))
                    break;
                --e;
                continue;
            }
            const Ch *s = e - 1;
            while (s > b && e - s < 4 && (static_cast<unsigned char>(*s) & 0xC0) == 0x80)
                --s;
            int n = 1;
            if (!isTrimSpace(decodeAt(s, e, &n)) || s + n != e)
                break;
            e = s;
        }
    }

    // True when [b, e) holds a character that a regular expression's "." does not match inside a line:
    // CR, U+2028 or U+2029 (line feeds never occur inside a line).
    static bool hasLineBreakChar(const Ch *b, const Ch *e)
    {
        if (find(b, e, '\r') != e)
            return true;
        for (const Ch *p = find(b, e, '\xE2'); p != e; p = find(p + 1, e, '\xE2')) {
            if (e - p >= 3 && p[1] == '\x80' && (p[2] == '\xA8' || p[2] == '\xA9'))
                return true;
        }
        return false;
    }

    // Just after the last line-break character in [b, e), or b when there is none.
    static const Ch *afterLastLineBreak(const Ch *b, const Ch *e)
    {
        for (const Ch *p = e; p > b;) {
            --p;
            if (*p == '\r')
                return p + 1;
            if (*p == '\xE2' && e - p >= 3 && p[1] == '\x80' && (p[2] == '\xA8' || p[2] == '\xA9'))
                return p + 3;
        }
        return b;
    }

    // Writes [b, e) (well-formed UTF-8) as UTF-16 to out, which has room for e - b units; returns the
    // units written. Byte order marks are kept as written.
    static qsizetype toUtf16(const Ch *b, const Ch *e, char16_t *out) { return decodeUtf8(b, e, out); }
};

template <>
struct TextOps<char16_t>
{
    using Ch = char16_t;

    // Inline rather than QStringView::indexOf: most searches here end within a few units.
    static const Ch *find(const Ch *b, const Ch *e, char c)
    {
#ifdef QORVEX_PLAYLIST_SSE2
        const __m128i needle = _mm_set1_epi16(short(c));
        for (; e - b >= 8; b += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b));
            const unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(v, needle)));
            if (mask)
                return b + (std::countr_zero(mask) >> 1);
        }
#endif
        for (; b < e; ++b) {
            if (*b == Ch(c))
                return b;
        }
        return e;
    }

    static void trim(const Ch *&b, const Ch *&e)
    {
        while (b < e && isTrimSpace(*b))
            ++b;
        while (e > b && isTrimSpace(e[-1]))
            --e;
    }

    static bool isLineBreakChar(Ch c) { return c == u'\r' || c == 0x2028 || c == 0x2029; }

    static bool hasLineBreakChar(const Ch *b, const Ch *e)
    {
#ifdef QORVEX_PLAYLIST_SSE2
        const __m128i cr = _mm_set1_epi16(0x0D);
        const __m128i ls = _mm_set1_epi16(0x2028);
        const __m128i ps = _mm_set1_epi16(0x2029);
        for (; e - b >= 8; b += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b));
            const __m128i hit = _mm_or_si128(_mm_cmpeq_epi16(v, cr), _mm_or_si128(_mm_cmpeq_epi16(v, ls), _mm_cmpeq_epi16(v, ps)));
            if (_mm_movemask_epi8(hit))
                return true;
        }
#endif
        for (; b < e; ++b) {
            if (isLineBreakChar(*b))
                return true;
        }
        return false;
    }

    static const Ch *afterLastLineBreak(const Ch *b, const Ch *e)
    {
        for (const Ch *p = e; p > b;) {
            --p;
            if (isLineBreakChar(*p))
                return p + 1;
        }
        return b;
    }

    static qsizetype toUtf16(const Ch *b, const Ch *e, char16_t *out)
    {
        if (e > b)
            std::memcpy(out, b, size_t(e - b) * sizeof(Ch));
        return e - b;
    }
};

// True when [b, e) begins with the ASCII text lit.
template <typename Ch, size_t N>
inline bool startsWith(const Ch *b, const Ch *e, const char (&lit)[N])
{
    constexpr qsizetype n = N - 1;
    if (e - b < n)
        return false;
    if constexpr (sizeof(Ch) == 1) {
        return std::memcmp(b, lit, n) == 0;
    } else {
        for (qsizetype i = 0; i < n; ++i) {
            if (b[i] != Ch(lit[i]))
                return false;
        }
        return true;
    }
}

// True when [b, e) ends with the ASCII text lit.
template <typename Ch, size_t N>
inline bool endsWith(const Ch *b, const Ch *e, const char (&lit)[N])
{
    constexpr qsizetype n = N - 1;
    return e - b >= n && startsWith(e - n, e, lit);
}

// True when [b, e) holds the ASCII text lit anywhere.
template <typename Ch, size_t N>
inline bool contains(const Ch *b, const Ch *e, const char (&lit)[N])
{
    constexpr qsizetype n = N - 1;
    for (const Ch *p = TextOps<Ch>::find(b, e, lit[0]); e - p >= n; p = TextOps<Ch>::find(p + 1, e, lit[0])) {
        if (startsWith(p, e, lit))
            return true;
    }
    return false;
}

// Reads a device in chunks and hands each line (the text between two line feeds, without them) to a
// callback, after checking that the bytes are well-formed UTF-8. Only one chunk plus the line that
// crosses its end is held at a time. The text after the last line feed is a line too (possibly empty).
class Utf8LineReader
{
public:
    enum class Error { None, Read, InvalidUtf8 };

    explicit Utf8LineReader(QIODevice &device, qsizetype chunkSize = 1 << 20);

    // Calls onLine(const char *begin, const char *end) for every line; stops at the first failure.
    template <typename OnLine>
    bool run(OnLine &&onLine);

    Error error() const { return m_error; }
    // Byte offset in the stream of the first ill-formed sequence (InvalidUtf8).
    qint64 errorOffset() const { return m_errorOffset; }
    // The device's own error text (Read).
    QString deviceError() const;
    // The failure as a sentence, for a console line.
    QString errorText() const;
    // The sentences of errorText() for each failure.
    static QString readFailedText(const QString &deviceError);
    static QString invalidUtf8Text(qint64 offset);

private:
    // Reads more bytes behind the kept tail; false at the end of the stream or on a read error.
    bool fill();
    bool check(const char *b, const char *e);

    QIODevice &m_device;
    qsizetype m_chunkSize;
    QByteArray m_buffer;
    qsizetype m_used = 0;      // bytes of m_buffer holding data
    qint64 m_consumed = 0;     // stream offset of m_buffer[0]
    Error m_error = Error::None;
    qint64 m_errorOffset = -1;
};

template <typename OnLine>
bool Utf8LineReader::run(OnLine &&onLine)
{
    qsizetype scanFrom = 0;
    bool more = true;
    while (more) {
        more = fill();
        if (m_error != Error::None)
            return false;
        const char *base = m_buffer.constData();
        const char *end = base + m_used;
        const char *lastNl = nullptr;
        if (more) {
            for (const char *p = end; p > base + scanFrom;) {
                --p;
                if (*p == '\n') {
                    lastNl = p;
                    break;
                }
            }
            if (!lastNl) {
                scanFrom = m_used;  // one long line: read on
                continue;
            }
        }
        const char *stop = more ? lastNl + 1 : end;
        if (!check(base, stop))
            return false;
        const char *line = base;
        for (;;) {
            const char *nl = TextOps<char>::find(line, stop, '\n');
            if (nl == stop) {
                if (!more)
                    onLine(line, stop);
                break;
            }
            onLine(line, nl);
            line = nl + 1;
        }
        const qsizetype done = stop - base;
        m_used -= done;
        if (m_used > 0)
            std::memmove(m_buffer.data(), m_buffer.constData() + done, size_t(m_used));
        m_consumed += done;
        scanFrom = 0;
    }
    return true;
}

} // namespace qorvex::playlist
