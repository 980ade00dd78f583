/*
 * Streams a playlist from one device to another while dropping entries whose address has already
 * appeared. Utf8LineReader supplies lines to Cleaner, which holds back each #EXTINF: line until
 * the following line decides its fate, and asks AddressSet whether the address is new. Accepted
 * lines collect in a buffer that is written in large pieces, so finish() must be called after the
 * last line to release the held line and the rest of the buffer. The file-level operation wraps
 * this in a QSaveFile, so a failed run leaves an earlier cleaned copy in place.
 */
#include "playlist/PlaylistCleaner.h"

#include "platform/ConsoleLog.h"
#include "platform/LargeMemory.h"
#include "playlist/PlaylistText.h"

#include <QFile>
#include <QHashFunctions>
#include <QSaveFile>

#include <string>
#include <vector>

namespace qorvex {

using playlist::TextOps;

namespace {

// The addresses met so far, compared as exact text. Open addressing over texts kept in large blocks,
// which costs a fraction of a set of separately allocated strings; the table and the blocks ask for
// huge pages, since every insert lands on a random slot.
class AddressSet
{
public:
    AddressSet()
        : m_seed(QHashSeed::globalSeed())
    {
        resizeSlots(1 << 8);
    }

    ~AddressSet()
    {
        freeLarge(m_slots, m_slotCount * sizeof(Slot));
        for (const Block &b : m_blocks)
            freeLarge(b.data, b.size);
    }

    AddressSet(const AddressSet &) = delete;
    AddressSet &operator=(const AddressSet &) = delete;

    // Adds the text; false when it was met before.
    bool insert(const char *data, quint32 size)
    {
        // Keeps the table at most 70 percent full, so a probe always reaches a free slot and ends.
        // With 256 slots the first growth comes when 179 texts are stored: 180 * 10 exceeds 256 *
        // 7 = 1792. The test runs before the lookup, so a repeated text can trigger it too.
        if ((m_count + 1) * 10 > m_slotCount * 7)
            grow();
        const size_t hash = qHashBits(data, size, m_seed);
        const auto tag = quint32(hash);
        // Linear probing: the mask wraps the index from the last slot to the first. A free slot
        // proves the text is new, because nothing is ever removed from the table.
        for (size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
            Slot &slot = m_slots[i];
            if (!slot.data) {
                slot = Slot{keep(data, size), size, tag};
                ++m_count;
                return true;
            }
            // Tag and size reject nearly all other texts without touching their bytes in the
            // blocks; memcmp then makes the match exact, so a hash collision cannot drop a
            // different address.
            if (slot.tag == tag && slot.size == size && std::memcmp(slot.data, data, size) == 0)
                return false;
        }
    }

private:
    struct Slot
    {
        const char *data = nullptr;
        quint32 size = 0;
        quint32 tag = 0;  // low bits of the text's hash
    };

    struct Block
    {
        char *data;
        size_t size;
    };

    // Copies the text into the current block and returns the copy's address. Blocks are never
    // moved or freed before the destructor, so pointers held by slots stay valid when more blocks
    // are added or the table grows.
    const char *keep(const char *data, quint32 size)
    {
        if (m_blockLeft < size) {
            // Blocks grow from small (most playlists are small) to kMaxBlockSize.
            m_nextBlockSize = qMin(m_nextBlockSize * 2, kMaxBlockSize);
            // The size doubles before use, so the first block has 4096 bytes, the next 8192, up to
            // 8 MiB. A text longer than that gets a block of exactly its own size. What was left
            // of the previous block is abandoned.
            const size_t blockSize = qMax<size_t>(m_nextBlockSize, size);
            if (m_blocks.size() == m_blocks.capacity())
                m_blocks.reserve(qMax<size_t>(8, m_blocks.size() * 2));  // push_back below cannot throw
            m_blockNext = static_cast<char *>(allocateLarge(blockSize));
            m_blocks.push_back(Block{m_blockNext, blockSize});
            m_blockLeft = blockSize;
        }
        char *out = m_blockNext;
        std::memcpy(out, data, size);
        m_blockNext += size;
        m_blockLeft -= size;
        return out;
    }

    // Count must be a power of two, since m_mask = count - 1 selects a slot by the low bits of the
    // hash: 256 slots give mask 255. The old table is not released here; grow() still needs it.
    void resizeSlots(size_t count)
    {
        m_slots = static_cast<Slot *>(allocateLarge(count * sizeof(Slot)));  // zero bytes: empty slots
        m_slotCount = count;
        m_mask = count - 1;
    }

    void grow()
    {
        Slot *const old = m_slots;
        const size_t oldCount = m_slotCount;
        resizeSlots(oldCount * 2);
        for (size_t s = 0; s < oldCount; ++s) {
            const Slot &slot = old[s];
            if (!slot.data)
                continue;
            // Stored texts are known to differ, so the first free slot will do and no comparison
            // is needed. Only the slot moves; the text stays in its block.
            size_t i = qHashBits(slot.data, slot.size, m_seed) & m_mask;
            while (m_slots[i].data)
                i = (i + 1) & m_mask;
            m_slots[i] = slot;
        }
        freeLarge(old, oldCount * sizeof(Slot));
    }

    static constexpr size_t kMaxBlockSize = size_t(8) << 20;

    size_t m_seed;
    Slot *m_slots = nullptr;
    size_t m_slotCount = 0;
    size_t m_mask = 0;
    size_t m_count = 0;
    std::vector<Block> m_blocks;
    char *m_blockNext = nullptr;
    size_t m_blockLeft = 0;
    size_t m_nextBlockSize = 1 << 11;
};

// The cleaning rules applied line by line. An #EXTINF: line waits until the next non-blank line shows
// whether the entry has an address and whether that address was met before.
class Cleaner
{
public:
    explicit Cleaner(QIODevice &output)
        : m_output(output)
    {
    }

    // Handles one line, given as the range from b up to but not including e. For the lines
    // "#EXTINF:-1,A", "addr1", "#EXTINF:-1,B", "addr1" the first two are written and the last two
    // dropped. After a failure the remaining lines are ignored, since the reader keeps delivering
    // them.
    void line(const char *b, const char *e)
    {
        if (m_failed)
            return;
        TextOps<char>::trim(b, e);
        if (b == e)
            return;
        // The held line is settled before the current one is looked at, so it is written ahead of
        // it and m_skip is already right for the checks below. Two #EXTINF: lines in a row
        // therefore keep the first one, without an address.
        if (m_hasPending) {
            m_hasPending = false;
            if (*b != '#')
                settlePending(b, e);
            else
                keepPending();
        }
        if (playlist::startsWith(b, e, "#EXTINF:")) {
            if (e - b > qsizetype(UINT32_MAX)) {
                fail(QStringLiteral("line too long"));
                return;
            }
            // Copied, because the line points into the reader's buffer, which can be overwritten
            // or reallocated before the next line arrives.
            m_pending.assign(b, size_t(e - b));
            m_hasPending = true;
            return;
        }
        if (*b == '#') {
            if (!m_skip && (playlist::startsWith(b, e, "#EXTM3U") || playlist::startsWith(b, e, "#EXT-X-")))
                write(b, e);
            return;
        }
        // An address reaches this point whether or not an #EXTINF: line preceded it. Only
        // addresses following a held line enter m_seen, so a bare address is written without a
        // duplicate check.
        if (!m_skip)
            write(b, e);
    }

    // Ends the text; false when writing failed.
    bool finish()
    {
        if (m_hasPending) {
            m_hasPending = false;
            keepPending();
        }
        flush();
        return !m_failed;
    }

    const QString &error() const { return m_error; }

private:
    void settlePending(const char *b, const char *e)
    {
        // AddressSet stores sizes in 32 bits; a longer address would be cut by the cast below and
        // compared by its beginning only.
        if (e - b > qsizetype(UINT32_MAX)) {
            fail(QStringLiteral("line too long"));
            return;
        }
        if (m_seen.insert(b, quint32(e - b))) {
            keepPending();
        } else {
            m_skip = true;  // a repeated address: drop the entry up to the next kept #EXTINF: line
        }
    }

    void keepPending()
    {
        write(m_pending.data(), m_pending.data() + m_pending.size());
        m_skip = false;
    }

    void write(const char *b, const char *e)
    {
        // The separator goes before every line but the first, which leaves no newline at the end
        // without knowing which line is last.
        if (m_wroteLine)
            m_buffer.push_back('\n');
        m_wroteLine = true;
        m_buffer.append(b, size_t(e - b));
        if (m_buffer.size() >= kFlushSize)
            flush();
    }

    void flush()
    {
        if (m_failed || m_buffer.empty())
            return;
        const qint64 n = m_output.write(m_buffer.data(), qint64(m_buffer.size()));
        // A short write counts as a failure just like -1, since the rest is not retried.
        if (n != qint64(m_buffer.size()))
            fail(QStringLiteral("write failed: ") + m_output.errorString());
        m_buffer.clear();
    }

    void fail(const QString &error)
    {
        // The first error is kept; later ones would be mere consequences of it.
        if (!m_failed)
            m_error = error;
        m_failed = true;
    }

    static constexpr size_t kFlushSize = 1 << 20;

    QIODevice &m_output;
    AddressSet m_seen;
    std::string m_pending;
    bool m_hasPending = false;
    bool m_skip = false;
    bool m_wroteLine = false;
    bool m_failed = false;
    QString m_error;
    std::string m_buffer;
};

} // namespace

QString PlaylistCleaner::optimizedPathFor(const QString &path)
{
    // For example "lists/a.m3u8" becomes "lists/a_optimized.m3u".
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    return path.left(dot) + QStringLiteral("_optimized.m3u");
}

bool PlaylistCleaner::isOptimizedPath(const QString &path)
{
    return path.endsWith(QLatin1String("_optimized.m3u"));
}

bool PlaylistCleaner::clean(QIODevice &input, QIODevice &output, QString *errorText, qsizetype chunkSize)
{
    Cleaner cleaner(output);
    playlist::Utf8LineReader reader(input, chunkSize);
    const bool read = reader.run([&cleaner](const char *b, const char *e) { cleaner.line(b, e); });
    // A read error takes precedence over a write error, and finish() is skipped, so up to 1 MiB of
    // buffered output is never written.
    if (!read) {
        if (errorText) {
            QString where;
            if (auto *file = qobject_cast<QFile *>(&input))
                where = file->fileName() + QStringLiteral(": ");
            *errorText = where + reader.errorText();
        }
        return false;
    }
    if (!cleaner.finish()) {
        if (errorText)
            *errorText = cleaner.error();
        return false;
    }
    return true;
}

QString PlaylistCleaner::processAndOptimizePlaylist(const QString &path)
{
    QString error;
    const QString target = optimizedPathFor(path);
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot open ") + path + QStringLiteral(": ") + input.errorString();
    } else if (target.isEmpty()) {
        error = QStringLiteral("no \".\" in the path ") + path;
    } else {
        QSaveFile output(target);
        if (!output.open(QIODevice::WriteOnly)) {
            error = QStringLiteral("cannot write ") + target + QStringLiteral(": ") + output.errorString();
        } else if (!clean(input, output, &error)) {
            // Discards the temporary file behind QSaveFile; the target is touched only by a
            // successful commit().
            output.cancelWriting();
        } else if (!output.commit()) {
            error = QStringLiteral("cannot write ") + target + QStringLiteral(": ") + output.errorString();
        } else {
            return target;
        }
    }
    logLine(lcPlaylist(), QStringLiteral(u"خطأ في معالجة الملف: ") + error);
    return path;
}

} // namespace qorvex
