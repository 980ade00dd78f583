#include "playlist/M3UChannelGroups.h"

namespace qorvex {

void M3UChannelGroups::append(const M3UChannel &channel)
{
    auto it = m_index.constFind(channel.group());
    if (it == m_index.constEnd()) {
        it = m_index.insert(channel.group(), m_groups.size());
        m_groups.append(Group{channel.group(), {}});
    }
    m_groups[*it].channels.append(channel);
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
