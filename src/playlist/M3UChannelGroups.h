#pragma once

#include "models/M3UChannel.h"

#include <QHash>
#include <QList>
#include <QStringList>

namespace qorvex {

// Channels sorted by group text, in the order in which each group was first met; within a group the
// channels keep their list order.
class M3UChannelGroups
{
public:
    struct Group
    {
        QString title;
        QList<M3UChannel> channels;
    };

    M3UChannelGroups() = default;
    explicit M3UChannelGroups(const QList<M3UChannel> &channels);

    qsizetype size() const { return m_groups.size(); }
    bool isEmpty() const { return m_groups.isEmpty(); }
    bool contains(const QString &title) const { return m_index.contains(title); }
    // Group titles in order of first appearance.
    QStringList titles() const;
    // The channels of one group; empty for an unknown title.
    QList<M3UChannel> channels(const QString &title) const;

    const QList<Group> &groups() const { return m_groups; }
    QList<Group>::const_iterator begin() const { return m_groups.cbegin(); }
    QList<Group>::const_iterator end() const { return m_groups.cend(); }

private:
    qsizetype indexFor(QStringView title);

    QList<Group> m_groups;
    QHash<QString, qsizetype> m_index;
    qsizetype m_lastIndex = -1;
    QStringView m_lastTitle;  // text of the channel that gave m_lastIndex
};

} // namespace qorvex
