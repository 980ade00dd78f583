#include "playlist/PlaylistText.h"

#include <QIODevice>

namespace qorvex::playlist {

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

Utf8LineReader::Utf8LineReader(QIODevice &device, qsizetype chunkSize)
    : m_device(device)
    , m_chunkSize(qMax<qsizetype>(chunkSize, 1))
{
}

bool Utf8LineReader::fill()
{
    const qsizetype needed = m_used + m_chunkSize;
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
        return QStringLiteral("read failed: ") + deviceError();
    case Error::InvalidUtf8:
        return QStringLiteral("invalid UTF-8 text at byte %1").arg(m_errorOffset);
    }
    return {};
}

} // namespace qorvex::playlist
