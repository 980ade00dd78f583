#include "playlist/M3UChannelGroups.h"

#include "platform/LargeMemory.h"

namespace qorvex {

M3UChannelGroups::M3UChannelGroups(const QList<M3UChannel> &channels)
{
    // First the sizes, so that every group's list is allocated once.
    // The lists of a big playlist's groups reach tens of megabytes: ask for huge pages for them.
    QList<qsizetype> slot;
    slot.reserve(channels.size());
    adviseHugePages(slot.data(), size_t(channels.size()) * sizeof(qsizetype));
    for (const M3UChannel &channel : channels)
        slot.append(indexFor(channel.groupView()));
    QList<qsizetype> sizes(m_groups.size(), 0);
    for (qsizetype i : std::as_const(slot))
        ++sizes[i];
    for (qsizetype g = 0; g < m_groups.size(); ++g) {
        QList<M3UChannel> &list = m_groups[g].channels;
        list.reserve(sizes[g]);
        adviseHugePages(list.data(), size_t(sizes[g]) * sizeof(M3UChannel));
    }
    for (qsizetype i = 0; i < channels.size(); ++i)
        m_groups[slot[i]].channels.append(channels[i]);
}

qsizetype M3UChannelGroups::indexFor(QStringView title)
{
    // Parsed channels of one group share one text: compare its address before hashing.
    if (m_lastIndex >= 0 && m_lastTitle.data() == title.data() && m_lastTitle.size() == title.size())
        return m_lastIndex;
    const QString key = title.toString();
    auto it = m_index.constFind(key);
    if (it == m_index.constEnd()) {
        it = m_index.insert(key, m_groups.size());
        m_groups.append(Group{key, {}});
    }
    m_lastIndex = *it;
    m_lastTitle = title;
    return m_lastIndex;
}

QStringList M3UChannelGroups::titles() const
{
    QStringList out;
    out.reserve(m_groups.size());
    for (const Group &g : m_groups)
        out.append(g.title);
    return out;
}

QList<M3UChannel> M3UChannelGroups::channels(const QString &title) const
{
    const auto it = m_index.constFind(title);
    return it == m_index.constEnd() ? QList<M3UChannel>{} : m_groups.at(*it).channels;
}

} // namespace qorvex
