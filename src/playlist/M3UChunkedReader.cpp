#include "playlist/M3UChunkedReader.h"

#include "platform/LargeMemory.h"
#include "playlist/M3UEntryBuilder.h"
#include "playlist/M3UParser.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace qorvex::playlist {

qint64 FileByteSource::readAt(qint64 offset, char *out, qint64 n, QString *error)
{
#ifdef Q_OS_UNIX
    qint64 done = 0;
    while (done < n) {
        const ssize_t r = ::pread(m_fd, out + done, size_t(n - done), off_t(offset + done));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            *error = qt_error_string(errno);
            return -1;
        }
        if (r == 0)
            break;
        done += r;
    }
    return done;
#else
    Q_UNUSED(offset);
    Q_UNUSED(out);
    Q_UNUSED(n);
    *error = QStringLiteral("reading at offsets is not supported here");
    return -1;
#endif
}

qint64 MemoryByteSource::readAt(qint64 offset, char *out, qint64 n, QString *)
{
    if (offset >= m_size)
        return 0;
    const qint64 count = qMin(n, m_size - offset);
    std::memcpy(out, m_data + offset, size_t(count));
    return count;
}

namespace {

class RecordArea;

// The records of one chunk, written in place into a RecordArea (which moves them to a bigger place
// when they outgrow their room). Whoever holds the run last destroys its records.
class RecordRun
{
public:
    RecordRun() = default;
    RecordRun(RecordArea *area, M3UChannel *data, qsizetype capacity, qint64 ringStart)
        : m_area(area)
        , m_data(data)
        , m_capacity(capacity)
        , m_ringStart(ringStart)
    {
    }
    qsizetype size() const { return m_size; }
    M3UChannel &operator[](qsizetype i) { return m_data[i]; }
    M3UChannel *begin() { return m_data; }
    M3UChannel *end() { return m_data + m_size; }
    template <typename... Args>
    void emplace_back(Args &&...args);
    void destroy()
    {
        std::destroy_n(m_data, m_size);
        m_size = 0;
    }
    // Position of the run's end in its area's ring, or -1 for a run outside the ring.
    qint64 ringEnd() const { return m_ringStart < 0 ? -1 : m_ringStart + m_size; }

private:
    friend class RecordArea;
    RecordArea *m_area = nullptr;
    M3UChannel *m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
    qint64 m_ringStart = -1;
};

M3UChannel *acquireRecords(qsizetype records);
void releaseRecords(M3UChannel *data, qsizetype records);

// Room for records that find none in their thread's ring: large blocks that all threads take from
// one after the other, so that the memory the threads touch stays together.
class OverflowBlocks
{
public:
    explicit OverflowBlocks(qsizetype blockRecords)
        : m_blockRecords(blockRecords)
    {
    }
    ~OverflowBlocks()
    {
        for (const Block &b : m_blocks)
            releaseRecords(b.data, b.capacity);
    }
    OverflowBlocks(const OverflowBlocks &) = delete;
    OverflowBlocks &operator=(const OverflowBlocks &) = delete;

    // Room for n records.
    M3UChannel *take(qsizetype n)
    {
        std::lock_guard lock(m_mutex);
        if (m_blocks.empty() || m_blocks.back().capacity - m_blocks.back().used < n) {
            if (m_blocks.size() == m_blocks.capacity())
                m_blocks.reserve(qMax<size_t>(4, m_blocks.size() * 2));  // so that push_back cannot throw below
            Block b;
            b.capacity = qMax(m_blockRecords, n);
            b.data = acquireRecords(b.capacity);
            m_blocks.push_back(b);
        }
        Block &b = m_blocks.back();
        M3UChannel *data = b.data + b.used;
        b.used += n;
        return data;
    }
    // Of the room at data for capacity records, only used are taken: the rest is given back when
    // nothing was taken after it.
    void keep(M3UChannel *data, qsizetype capacity, qsizetype used)
    {
        std::lock_guard lock(m_mutex);
        if (!m_blocks.empty() && data + capacity == m_blocks.back().data + m_blocks.back().used)
            m_blocks.back().used -= capacity - used;
    }

private:
    struct Block
    {
        M3UChannel *data = nullptr;
        qsizetype used = 0;
        qsizetype capacity = 0;
    };

    std::mutex m_mutex;
    const qsizetype m_blockRecords;
    std::vector<Block> m_blocks;
};

// Where one thread writes the records of its chunks until they are merged. Mostly a ring (a slice of
// one huge page that all threads share) whose room is used again once a run is merged, so that
// holding records twice (here and in the list) costs neither memory nor fresh pages. A run that
// outgrows its room, or finds none because the merge lags, goes to the overflow blocks.
class RecordArea
{
public:
    RecordArea(M3UChannel *ring, qsizetype ringRecords, OverflowBlocks &overflow)
        : m_ring(ring)
        , m_ringCapacity(ringRecords)
        , m_overflow(overflow)
    {
    }
    RecordArea(const RecordArea &) = delete;
    RecordArea &operator=(const RecordArea &) = delete;

    // Room for the records of the next chunk.
    RecordRun run()
    {
        const qint64 freeFrom = m_freeFrom.load(std::memory_order_acquire);
        const qint64 at = m_head % m_ringCapacity;
        qint64 start = m_head;
        qint64 room = qMin(m_ringCapacity - at, m_ringCapacity - (m_head - freeFrom));
        if (room < kLeastRun) {
            start = m_head + (m_ringCapacity - at);  // wraps around, leaving the end unused
            room = m_ringCapacity - (start - freeFrom);
        }
        if (room >= kLeastRun)
            return RecordRun(this, m_ring + start % m_ringCapacity, qsizetype(room), start);
        return inBlock(kLeastRun);
    }
    // The run last handed out is complete.
    void commit(const RecordRun &run)
    {
        if (run.m_ringStart >= 0)
            m_head = run.m_ringStart + run.m_size;
        else if (run.m_data)
            m_overflow.keep(run.m_data, run.m_capacity, run.m_size);
    }
    // A run's records are destroyed: the ring's room up to its end (RecordRun::ringEnd() before they
    // were) may be used again. Called by the merging thread, for the runs of the ring in the order
    // they were handed out.
    void giveBack(qint64 ringEnd)
    {
        if (ringEnd >= 0)
            m_freeFrom.store(ringEnd, std::memory_order_release);
    }

    // Moves a full run to a block with room for twice as many records.
    void grow(RecordRun &run)
    {
        RecordRun bigger = inBlock(qMax<qsizetype>(run.m_capacity * 2, kLeastRun));
        // Records are relocatable: their bytes move as they are.
        std::memcpy(static_cast<void *>(bigger.m_data), static_cast<const void *>(run.m_data), size_t(run.m_size) * sizeof(M3UChannel));
        bigger.m_size = run.m_size;
        run = bigger;  // the room left behind is not used again
    }

private:
    static constexpr qsizetype kLeastRun = 256;
    static constexpr qsizetype kOverflowRun = 1024;

    RecordRun inBlock(qsizetype atLeast)
    {
        const qsizetype capacity = qMax(atLeast, kOverflowRun);
        return RecordRun(this, m_overflow.take(capacity), capacity, -1);
    }

    // Positions in the ring count up; a record sits at position % capacity.
    M3UChannel *const m_ring;
    const qsizetype m_ringCapacity;
    qint64 m_head = 0;                  // of the owning thread
    std::atomic<qint64> m_freeFrom{0};  // set by the merging thread
    OverflowBlocks &m_overflow;
};

// Large blocks are mapped (untouched pages cost nothing); small ones need no zeroing.
constexpr size_t kLargeRecordBlock = size_t(2) << 20;

M3UChannel *acquireRecords(qsizetype records)
{
    const size_t bytes = size_t(records) * sizeof(M3UChannel);
    void *data = bytes >= kLargeRecordBlock ? allocateLarge(bytes) : std::malloc(bytes);
    if (!data)
        throw std::bad_alloc();
    return static_cast<M3UChannel *>(data);
}

void releaseRecords(M3UChannel *data, qsizetype records)
{
    const size_t bytes = size_t(records) * sizeof(M3UChannel);
    if (!data)
        return;
    if (bytes >= kLargeRecordBlock)
        freeLarge(data, bytes);
    else
        std::free(data);
}

template <typename... Args>
void RecordRun::emplace_back(Args &&...args)
{
    if (m_size == m_capacity)
        m_area->grow(*this);
    new (m_data + m_size) M3UChannel(std::forward<Args>(args)...);
    ++m_size;
}

using Builder = EntryBuilder<char, RecordRun>;

// What the parse of one chunk left for the ordered merge.
struct ChunkResult
{
    RecordRun records;
    RecordArea *area = nullptr;
    QExplicitlySharedDataPointer<ChannelTextStore> store;
    std::vector<qsizetype> numbered;
    bool hasHead = false;
    bool decisive = false;
    bool endsPending = false;
    PendingEntry pending;
    bool hasHeader = false;
    bool hasExtinf = false;
    // Failures: ill-formed UTF-8 at this offset of the text, a read failure, anything thrown.
    qint64 invalidUtf8At = -1;
    bool readFailed = false;
    QString readError;
    std::exception_ptr failure;
    bool done = false;
};

// A growing byte buffer, kept by one thread across its chunks.
class ByteBuffer
{
public:
    char *data() { return m_data.get(); }
    qint64 size() const { return m_size; }
    void clear() { m_size = 0; }
    // Makes room for capacity bytes in all.
    void reserve(qint64 capacity)
    {
        if (capacity <= m_capacity)
            return;
        std::unique_ptr<char[]> data(new char[size_t(capacity)]);  // not zeroed: pages are touched as they fill
        if (m_size > 0)
            std::memcpy(data.get(), m_data.get(), size_t(m_size));
        m_data = std::move(data);
        m_capacity = capacity;
    }
    // Room for n more bytes at data() + size().
    char *grow(qint64 n)
    {
        if (m_size + n > m_capacity)
            reserve(qMax(m_size + n, m_capacity * 2));
        return data() + m_size;
    }
    void commit(qint64 n) { m_size += n; }

private:
    std::unique_ptr<char[]> m_data;
    qint64 m_size = 0;
    qint64 m_capacity = 0;
};

class ChunkedParse
{
public:
    ChunkedParse(ByteSource &source, qint64 size, qint64 chunkBytes, QList<M3UChannel> &out)
        : m_source(source)
        , m_size(size)
        , m_chunkBytes(chunkBytes)
        , m_chunks(size_t((size + chunkBytes - 1) / chunkBytes))
        , m_out(out)
    {
    }

    ~ChunkedParse()
    {
        for (ChunkResult &chunk : m_chunks)
            chunk.records.destroy();  // of chunks left unmerged after a failure
        m_areas.clear();
        m_overflow.reset();
        releaseRecords(m_rings, m_ringRecords);
    }
    ChunkedParse(const ChunkedParse &) = delete;
    ChunkedParse &operator=(const ChunkedParse &) = delete;

    qsizetype chunkCount() const { return qsizetype(m_chunks.size()); }

    // Sets up the given number of threads (before any of them runs).
    void prepare(int threads)
    {
        // The threads' rings share one huge page (a small text needs less); blocks for the runs that
        // do not fit take a few huge pages.
        constexpr qint64 kRingBytes = qint64(2) << 20;
        constexpr qint64 kBlockRecords = (qint64(16) << 20) / qint64(sizeof(M3UChannel));
        const qint64 mostRecords = (m_size + 1) / 4 + 2;  // a record needs "://" and a line feed
        const auto ringRecords = qsizetype(qMin(kRingBytes / qint64(sizeof(M3UChannel)) / threads, qMax<qint64>(mostRecords, 1024)));
        m_ringRecords = ringRecords * threads;
        m_rings = acquireRecords(m_ringRecords);
        m_overflow = std::make_unique<OverflowBlocks>(qsizetype(qMin(kBlockRecords, mostRecords)));
        for (int i = 0; i < threads; ++i)
            m_areas.push_back(std::make_unique<RecordArea>(m_rings + qsizetype(i) * ringRecords, ringRecords, *m_overflow));
    }

    // The loop of thread i: take the next chunk, parse it, merge what is ready.
    void work(int i, qsizetype storeUnits) noexcept
    {
        // Each thread's texts go to a store of its own.
        RecordArea &area = *m_areas[size_t(i)];
        std::unique_ptr<Builder> builder;
        ByteBuffer buffer;
        try {
            builder = std::make_unique<Builder>(storeUnits);
        } catch (...) {
            fail(std::current_exception());
            return;
        }
        for (;;) {
            if (m_stop.load(std::memory_order_relaxed))
                return;
            const qsizetype c = m_next.fetch_add(1, std::memory_order_relaxed);
            if (c >= chunkCount())
                return;
            ChunkResult result;
            try {
                parseChunk(qint64(c), *builder, buffer, area, result);
            } catch (...) {
                result.failure = std::current_exception();
                builder->store()->dropRun();  // a run cut short by the failure
            }
            if (publish(c, std::move(result)))
                mergeReady(*builder);
        }
    }

    // After every thread has finished: the outcome.
    void finish(const QString &where)
    {
        if (m_failure)
            std::rethrow_exception(m_failure);
        if (!m_error.isEmpty())
            throw M3UParseError(where + m_error);
        if (m_merged != chunkCount())
            throw std::bad_alloc();  // a thread could not run; never the case once every thread returned
        if (!(m_hasHeader || m_hasExtinf))
            throw M3UParseError(M3UParser::invalidHeaderMessage());
    }

private:
    // Read first when the last line of a chunk goes on past its end (doubled while it goes on).
    static constexpr qint64 kReadAhead = qint64(4) << 10;

    void fail(std::exception_ptr failure)
    {
        std::lock_guard lock(m_mutex);
        if (!m_failure)
            m_failure = std::move(failure);
        m_stop = true;
    }

    // Hands a parsed chunk to the merge; true when the calling thread is to merge what is ready.
    bool publish(qsizetype c, ChunkResult &&result)
    {
        std::lock_guard lock(m_mutex);
        m_chunks[size_t(c)] = std::move(result);
        m_chunks[size_t(c)].done = true;
        if (m_merging)
            return false;  // the thread that merges now takes this one too
        m_merging = true;
        return true;
    }

    // Merges the chunks that are ready, in order, while holding no lock: the other threads go on
    // parsing meanwhile (the record list's first pages are faulted in here).
    void mergeReady(Builder &builder)
    {
        for (;;) {
            qsizetype c;
            {
                std::lock_guard lock(m_mutex);
                if (m_merged >= chunkCount() || !m_chunks[size_t(m_merged)].done || m_stop.load(std::memory_order_relaxed)) {
                    m_merging = false;
                    return;
                }
                c = m_merged;
            }
            ChunkResult &chunk = m_chunks[size_t(c)];
            merge(chunk, builder);
            const qint64 ringEnd = chunk.records.ringEnd();
            chunk.records.destroy();
            if (chunk.area)
                chunk.area->giveBack(ringEnd);
            chunk = ChunkResult{};
            std::lock_guard lock(m_mutex);
            ++m_merged;
        }
    }

    // Appends up to n bytes at offset to buffer; returns the bytes read or -1.
    qint64 read(ByteBuffer &buffer, qint64 offset, qint64 n, ChunkResult &result)
    {
        n = qMin(n, m_size - offset);
        if (n <= 0)
            return 0;
        char *to = buffer.grow(n);
        const qint64 got = m_source.readAt(offset, to, n, &result.readError);
        if (got < 0) {
            result.readFailed = true;
            return -1;
        }
        buffer.commit(got);
        return got;
    }

    // Parses the lines that start in chunk c: [c * chunkBytes, (c + 1) * chunkBytes), the last of them
    // read to its end.
    void parseChunk(qint64 c, Builder &builder, ByteBuffer &buffer, RecordArea &area, ChunkResult &result)
    {
        const qint64 start = c * m_chunkBytes;
        const qint64 end = qMin(start + m_chunkBytes, m_size);
        // From one byte earlier, to see whether a line starts at start.
        const qint64 from = c == 0 ? 0 : start - 1;
        buffer.clear();
        buffer.reserve(end - from + kReadAhead);
        if (read(buffer, from, end - from, result) < 0)
            return;
        const char *base = buffer.data();
        qint64 avail = buffer.size();

        // The first line that starts in the chunk.
        qint64 first = 0;
        if (c > 0) {
            const qint64 limit = qMin(end - from, avail) - 1;  // a line feed at limit or later starts no line inside
            const void *nl = limit > 0 ? std::memchr(base, '\n', size_t(limit)) : nullptr;
            if (!nl) {
                result.store = builder.store();
                return;  // inside one long line: nothing starts here
            }
            first = static_cast<const char *>(nl) - base + 1;
        }

        // The end of the last line that starts in the chunk: just after the first line feed at end - 1
        // or later, else the end of the text.
        qint64 stop = -1;
        qint64 more = kReadAhead;
        for (qint64 scan = qMax(end - from - 1, first); stop < 0;) {
            if (scan < avail) {
                const void *nl = std::memchr(buffer.data() + scan, '\n', size_t(avail - scan));
                if (nl) {
                    stop = static_cast<const char *>(nl) - buffer.data() + 1;
                    break;
                }
                scan = avail;
            }
            const qint64 got = read(buffer, from + avail, more, result);
            if (got < 0)
                return;
            if (got == 0)
                stop = avail;  // the end of the text
            avail = buffer.size();
            more *= 2;
        }
        base = buffer.data();

        const qsizetype bad = firstInvalidUtf8(base + first, stop - first);
        if (bad >= 0) {
            result.invalidUtf8At = from + first + bad;
            return;
        }

        result.records = area.run();
        result.area = &area;
        // The room the records took stays taken, whatever happens below.
        struct Commit
        {
            RecordArea &area;
            RecordRun &run;
            ~Commit() { area.commit(run); }
        } commit{area, result.records};
        builder.begin(&result.records, c == 0, start);
        const char *line = base + first;
        const char *const last = base + stop;
        while (line < last) {
            const char *nl = TextOps<char>::find(line, last, '\n');
            builder.line(line, nl);
            line = nl + 1;
        }
        builder.finish();

        result.store = builder.store();
        result.numbered = builder.numbered();
        result.hasHead = builder.hasHead();
        result.decisive = builder.decisive();
        result.endsPending = builder.decisive() && builder.endsPending();
        if (result.endsPending)
            result.pending = builder.pending();
        result.hasHeader = builder.hasHeader();
        result.hasExtinf = builder.hasExtinf();
    }

    // Adds a chunk's records to the list, in chunk order, with what only the chunks before it can tell:
    // the entry pending before it and the positions of its records. One thread at a time merges; it
    // writes to its own store (which it is not writing otherwise at the time).
    void merge(ChunkResult &chunk, Builder &merger)
    {
        if (chunk.failure) {
            fail(chunk.failure);
            return;
        }
        if (chunk.readFailed || chunk.invalidUtf8At >= 0) {
            m_error = chunk.readFailed ? Utf8LineReader::readFailedText(chunk.readError)
                                       : Utf8LineReader::invalidUtf8Text(chunk.invalidUtf8At);
            m_stop = true;
            return;
        }
        try {
            const qint64 before = m_out.size();
            if (chunk.hasHead) {
                M3UChannel &head = chunk.records[0];
                if (m_carryPending)
                    head = announced(m_carry, head, merger);
                else
                    head = Builder::withNumberedName(chunk.store, head, before + 1);
            }
            for (qsizetype i : chunk.numbered)
                chunk.records[i] = Builder::withNumberedName(chunk.store, chunk.records[i], before + i + 1);
            for (M3UChannel &record : chunk.records)
                m_out.append(std::move(record));
            if (chunk.decisive) {
                m_carryPending = chunk.endsPending;
                m_carry = chunk.endsPending ? std::move(chunk.pending) : PendingEntry{};
            }
            m_hasHeader = m_hasHeader || chunk.hasHeader;
            m_hasExtinf = m_hasExtinf || chunk.hasExtinf;
        } catch (...) {
            fail(std::current_exception());
        }
    }

    // The head of a chunk with the entry announced at the end of the chunks before it, written to the
    // merging thread's store (the record must hold its texts in one store).
    static M3UChannel announced(const PendingEntry &entry, const M3UChannel &head, Builder &merger)
    {
        ChannelTextStore &store = *merger.store();
        store.append(QStringView(entry.group.data, entry.group.size));
        const char16_t *group = store.runBegin();
        store.closeRun();
        store.append(QStringView(entry.text, entry.nameSize + qMax(entry.logoSize, 0)));
        store.append(head.urlView());
        const char16_t *text = store.runBegin();
        store.closeRun();
        return M3UChannel(merger.store(), text, entry.nameSize, entry.logoSize, qint32(head.urlView().size()), group,
                          entry.group.size);
    }

    ByteSource &m_source;
    const qint64 m_size;
    const qint64 m_chunkBytes;
    std::atomic<qsizetype> m_next{0};
    std::atomic<bool> m_stop{false};
    std::vector<std::unique_ptr<RecordArea>> m_areas;  // one per thread, alive until every record is merged
    M3UChannel *m_rings = nullptr;
    qsizetype m_ringRecords = 0;
    std::unique_ptr<OverflowBlocks> m_overflow;

    // Under m_mutex: the chunks' done flags, the merge's progress, the failure.
    std::mutex m_mutex;
    std::vector<ChunkResult> m_chunks;
    qsizetype m_merged = 0;
    bool m_merging = false;
    std::exception_ptr m_failure;

    // Of the thread that merges.
    QList<M3UChannel> &m_out;
    bool m_carryPending = false;
    PendingEntry m_carry;
    bool m_hasHeader = false;
    bool m_hasExtinf = false;
    QString m_error;
};

int threadsFor(const ChunkedReadOptions &options, qsizetype chunks)
{
    // Past four threads the first touch of fresh memory, not the parse, bounds the time; the rest
    // of the machine (the user interface) keeps its cores.
    int threads = options.threads > 0 ? options.threads : qBound(1, QThread::idealThreadCount(), 4);
    return int(qMin<qsizetype>(threads, qMax<qsizetype>(chunks, 1)));
}

// The first block of each thread's store: one huge page of UTF-16 (a chunk fills megabytes), or as
// much as a small text needs (a unit per byte and some room for the parser's own texts).
qsizetype storeUnitsFor(qint64 size, int threads)
{
    constexpr qint64 kHugePageUnits = qint64(1) << 20;
    return qsizetype(qMin(kHugePageUnits, size / threads + 4096));
}

} // namespace

QList<M3UChannel> parseChunked(ByteSource &source, qint64 size, const ChunkedReadOptions &options, const QString &where)
{
    QList<M3UChannel> out;
    reserveRecords(out, size);
    ChunkedParse parse(source, qMax<qint64>(size, 0), qMax<qint64>(options.chunkBytes, 1), out);
    const int threads = threadsFor(options, parse.chunkCount());
    std::vector<std::thread> helpers;
    helpers.reserve(size_t(threads - 1));
    const qsizetype units = storeUnitsFor(size, threads);
    parse.prepare(threads);
    for (int i = 1; i < threads; ++i) {
        try {
            helpers.emplace_back([&parse, i, units] { parse.work(i, units); });
        } catch (const std::system_error &) {
            break;  // fewer threads then
        }
    }
    parse.work(0, units);
    for (std::thread &t : helpers)
        t.join();
    parse.finish(where);
    return out;
}

} // namespace qorvex::playlist
