/*
 * Builds a stand-alone record: it measures the four texts, reserves their sum, appends them as one
 * run and keeps only pointers and sizes into it.
 */
#include "models/M3UChannel.h"

#include <limits>
#include <new>

namespace qorvex {

qint32 M3UChannel::textSize(qsizetype units)
{
    if (units > std::numeric_limits<qint32>::max())
        throw std::bad_alloc();
    return qint32(units);
}

M3UChannel::M3UChannel(QStringView name, QStringView url, std::optional<QStringView> logo, QStringView group)
{
    const qint32 nameSize = textSize(name.size());
    const qint32 urlSize = textSize(url.size());
    const qint32 logoSize = logo ? textSize(logo->size()) : -1;
    const qint32 groupSize = textSize(group.size());

    // One exact block for this record alone.
    QExplicitlySharedDataPointer<ChannelTextStore> store(new ChannelTextStore);
    // Reserving the whole sum first keeps the appends from adding a block of their own.
    store->reserve(qsizetype(nameSize) + qMax(logoSize, 0) + urlSize + groupSize);
    store->append(name);
    if (logo)
        store->append(*logo);
    store->append(url);
    store->append(group);
    const char16_t *text = store->runBegin();
    store->closeRun();

    m_store = std::move(store);
    m_text = text;
    // An absent logo (-1) counts as 0 units here: name 4, no logo and url 20 put the group at text
    // + 24.
    m_group = text + nameSize + qMax(logoSize, 0) + urlSize;
    m_nameSize = nameSize;
    m_logoSize = logoSize;
    m_urlSize = urlSize;
    m_groupSize = groupSize;
}

} // namespace qorvex
