#pragma once

// What the reply and masking targets share: a broken property aborts with its reason (libFuzzer keeps
// the input), the first bytes of an input are its options, and the console stays quiet.

#include "platform/ConsoleLog.h"

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzzing {

inline void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

// The console lines of the readers go to no terminal (they are still made and masked).
inline void quietConsole()
{
    static const bool quiet = [] {
        qorvex::ConsoleLog::setEchoToStderr(false);
        return true;
    }();
    (void)quiet;
}

// An input read from the front: option bytes (0 once the input is used up), then the rest.
class Input
{
public:
    Input(const uint8_t *data, size_t size)
        : m_data(data), m_size(size)
    {
    }
    uint8_t take()
    {
        if (m_size == 0)
            return 0;
        --m_size;
        return *m_data++;
    }
    QByteArray takeBytes(size_t n)
    {
        n = n < m_size ? n : m_size;
        QByteArray out(reinterpret_cast<const char *>(m_data), qsizetype(n));
        m_data += n;
        m_size -= n;
        return out;
    }
    QByteArray rest() { return takeBytes(m_size); }
    // An HTTP status from two bytes: mostly 200; when the first byte's top three bits are all set, an even
    // status from 100 to 610 picked by the second.
    int takeStatus()
    {
        const uint8_t options = take();
        const uint8_t second = take();
        return (options >> 5) == 7 ? 100 + second * 2 : 200;
    }

private:
    const uint8_t *m_data;
    size_t m_size;
};

// bytes cut into pieces of `piece` bytes (the last one shorter), as a reply's body arrives.
inline QList<QByteArray> pieces(const QByteArray &bytes, qsizetype piece)
{
    QList<QByteArray> out;
    for (qsizetype at = 0; at < bytes.size(); at += piece)
        out.append(bytes.mid(at, piece));
    return out;
}

} // namespace fuzzing
