#pragma once

#include <QSharedData>
#include <QStringView>

#include <vector>

namespace qorvex {

// The texts of many channel records, written once into a few large blocks and then only read. A parse
// of a big playlist makes hundreds of thousands of records; holding their texts here instead of in
// one QString each saves an allocation and a string header per text and keeps the memory in a few
// large blocks (which the kernel can back with huge pages).
//
// Writing works on one open run at a time: texts are appended to the run, which stays contiguous (it
// moves to a new block when the current one is full), until it is closed or dropped. Blocks never
// move once written, so a closed run's address stays valid as long as the store lives. Records keep
// the store alive through their shared reference; the store is not thread-safe while it is written and
// may be read from any thread afterwards.
class ChannelTextStore : public QSharedData
{
public:
    // firstBlockUnits: size of the first block; 0 makes it exactly as large as the first run needs
    // (a store for one record). Later blocks double in size up to a few megabytes.
    explicit ChannelTextStore(qsizetype firstBlockUnits = 0)
        : m_nextUnits(firstBlockUnits)
    {
    }
    ~ChannelTextStore();
    ChannelTextStore(const ChannelTextStore &) = delete;
    ChannelTextStore &operator=(const ChannelTextStore &) = delete;

    // Makes room for n more units in the open run and returns where they go; the run's earlier units
    // may have moved (use runBegin() afterwards). Throws std::bad_alloc.
    char16_t *reserve(qsizetype n);
    // Declares n units written at the pointer reserve() returned.
    void commit(qsizetype n) { m_cursor += n; }
    // Appends a text to the open run.
    void append(QStringView text);

    const char16_t *runBegin() const { return m_runBegin; }
    qsizetype runSize() const { return m_cursor - m_runBegin; }
    // Ends the open run; its units stay where runBegin() says.
    void closeRun() { m_runBegin = m_cursor; }
    // Forgets the open run; its room is used again.
    void dropRun() { m_cursor = m_runBegin; }

    // Units held in blocks, used or not (for tests and figures).
    qsizetype capacity() const;

private:
    struct Block
    {
        char16_t *data;
        qsizetype units;
    };

    void addBlock(qsizetype atLeast);

    std::vector<Block> m_blocks;
    char16_t *m_runBegin = nullptr;
    char16_t *m_cursor = nullptr;
    char16_t *m_end = nullptr;
    qsizetype m_nextUnits = 0;
};

} // namespace qorvex
