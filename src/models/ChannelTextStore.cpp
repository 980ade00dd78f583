/*
 * Keeps texts in large raw blocks that the store owns until it is destroyed. A writer calls
 * reserve, fills the returned pointer and calls commit; append does all three steps for a ready
 * text. When the current block lacks room, addBlock allocates another and carries the open run
 * over.
 */
#include "models/ChannelTextStore.h"

#include "platform/LargeMemory.h"

#include <cstring>
#include <new>

namespace qorvex {

namespace {

constexpr qsizetype kMaxBlockUnits = qsizetype(4) << 20;  // 8 MiB

} // namespace

ChannelTextStore::~ChannelTextStore()
{
    for (const Block &b : m_blocks)
        freeLarge(b.data, size_t(b.units) * sizeof(char16_t));
}

char16_t *ChannelTextStore::reserve(qsizetype n)
{
    // Before the first block the three pointers are null, so their difference is 0 and any n above
    // 0 adds a block.
    if (m_end - m_cursor < n)
        addBlock(runSize() + n);
    return m_cursor;
}

void ChannelTextStore::append(QStringView text)
{
    char16_t *out = reserve(text.size());
    if (!text.isEmpty())
        std::memcpy(out, text.utf16(), size_t(text.size()) * sizeof(char16_t));
    commit(text.size());
}

void ChannelTextStore::addBlock(qsizetype atLeast)
{
    if (atLeast < 0 || atLeast > (qsizetype(1) << 40))
        throw std::bad_alloc();
    qsizetype units = qMax(m_nextUnits, atLeast);
    if (units == 0)
        units = 1;
    if (m_blocks.size() == m_blocks.capacity())
        m_blocks.reserve(qMax<size_t>(8, m_blocks.size() * 2));  // so that push_back cannot throw below
    auto *data = static_cast<char16_t *>(allocateLarge(size_t(units) * sizeof(char16_t)));
    m_blocks.push_back(Block{data, units});

    // The open run moves along so that it stays contiguous.
    const qsizetype run = runSize();
    if (run > 0)
        std::memcpy(data, m_runBegin, size_t(run) * sizeof(char16_t));
    // The old block stays in m_blocks, because closed runs may still lie in it.
    m_runBegin = data;
    m_cursor = data + run;
    m_end = data + units;
    // A first size of 0 stays 0, so such a store sizes each new block to its run.
    if (m_nextUnits > 0)
        m_nextUnits = qMin(m_nextUnits * 2, kMaxBlockUnits);
}

qsizetype ChannelTextStore::capacity() const
{
    qsizetype units = 0;
    for (const Block &b : m_blocks)
        units += b.units;
    return units;
}

} // namespace qorvex
