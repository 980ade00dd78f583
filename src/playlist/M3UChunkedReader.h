#pragma once

#include "models/M3UChannel.h"

#include <QList>
#include <QString>

namespace qorvex::playlist {

// Where the chunked reader gets its bytes: a file (read at offsets, from several threads at once) or
// memory.
class ByteSource
{
public:
    virtual ~ByteSource() = default;
    // Reads up to n bytes at offset into out and returns how many it read: fewer than n only at the
    // end of the bytes. On failure returns -1 and sets *error. May be called from several threads.
    virtual qint64 readAt(qint64 offset, char *out, qint64 n, QString *error) = 0;
};

// The bytes of an open file descriptor (POSIX pread), or of a QFile elsewhere.
class FileByteSource : public ByteSource
{
public:
    explicit FileByteSource(int fd)
        : m_fd(fd)
    {
    }
    qint64 readAt(qint64 offset, char *out, qint64 n, QString *error) override;

private:
    int m_fd;
};

// Bytes held in memory (for tests and the fuzz target).
class MemoryByteSource : public ByteSource
{
public:
    MemoryByteSource(const char *data, qint64 size)
        : m_data(data)
        , m_size(size)
    {
    }
    qint64 readAt(qint64 offset, char *out, qint64 n, QString *error) override;

private:
    const char *m_data;
    qint64 m_size;
};

struct ChunkedReadOptions
{
    // Bytes per chunk; a chunk's lines are those that start inside it.
    qint64 chunkBytes = qint64(64) << 10;
    // Threads reading chunks, the calling thread included; 0: as many as the machine offers, at most 4.
    int threads = 0;
};

// The records of the playlist of size bytes in source, the same as M3UParser::parseDevice gives for
// them: the bytes are split into chunks at line feeds and the chunks are parsed on several threads;
// the records come out in the order of the text. Throws M3UParseError (a read failure or ill-formed
// UTF-8, prefixed with where, or M3UParser::invalidHeaderMessage()) and std::bad_alloc.
QList<M3UChannel> parseChunked(ByteSource &source, qint64 size, const ChunkedReadOptions &options = {},
                               const QString &where = {});

} // namespace qorvex::playlist
