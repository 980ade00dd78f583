#pragma once

#include "models/ChannelTextStore.h"

#include <QExplicitlySharedDataPointer>
#include <QString>
#include <QStringView>

#include <optional>

namespace qorvex {

// One playable entry of an M3U playlist. The four texts are set when the record is made and never
// change. They live in a ChannelTextStore shared by every record of one parse (and by every copy of
// those records), so a list of a million entries holds a few large blocks of text rather than millions
// of strings. The views stay valid as long as any record of the store lives; the QString accessors
// return copies. A record kept alone for long keeps its whole parse's store alive: keep a copy made
// from its views instead (the constructor below writes a store of its own).
class M3UChannel
{
public:
    M3UChannel() = default;
    M3UChannel(QStringView name, QStringView url, std::optional<QStringView> logo, QStringView group);

    // The size of a text of the given units as a record holds it; throws std::bad_alloc above 2^31 - 1.
    static qint32 textSize(qsizetype units);

    // A record whose texts are already in store: name, logo (when logoSize >= 0) and url follow one
    // another from text; the group is the groupSize units at group.
    M3UChannel(QExplicitlySharedDataPointer<ChannelTextStore> store, const char16_t *text, qint32 nameSize,
               qint32 logoSize, qint32 urlSize, const char16_t *group, qint32 groupSize)
        : m_store(std::move(store))
        , m_text(text)
        , m_group(group)
        , m_nameSize(nameSize)
        , m_logoSize(logoSize)
        , m_urlSize(urlSize)
        , m_groupSize(groupSize)
    {
    }

    // Display name (may be empty).
    QStringView nameView() const { return {m_text, m_nameSize}; }
    QString name() const { return nameView().toString(); }
    // The entry's address line, trimmed.
    QStringView urlView() const { return {m_text + m_nameSize + qMax(m_logoSize, 0), m_urlSize}; }
    QString url() const { return urlView().toString(); }
    // The tvg-logo (else logo) attribute as written; absent when the entry has neither. An attribute
    // written empty gives an empty, present logo.
    bool hasLogo() const { return m_logoSize >= 0; }
    QStringView logoView() const { return hasLogo() ? QStringView(m_text + m_nameSize, m_logoSize) : QStringView(); }
    std::optional<QString> logo() const
    {
        return hasLogo() ? std::optional<QString>(logoView().toString()) : std::nullopt;
    }
    // The group-title (else group) attribute, or the default group.
    QStringView groupView() const { return {m_group, m_groupSize}; }
    QString group() const { return groupView().toString(); }

    friend bool operator==(const M3UChannel &a, const M3UChannel &b)
    {
        return a.nameView() == b.nameView() && a.urlView() == b.urlView() && a.hasLogo() == b.hasLogo()
            && a.logoView() == b.logoView() && a.groupView() == b.groupView();
    }

private:
    QExplicitlySharedDataPointer<ChannelTextStore> m_store;
    const char16_t *m_text = nullptr;   // name, then logo, then url
    const char16_t *m_group = nullptr;
    qint32 m_nameSize = 0;
    qint32 m_logoSize = -1;             // -1: no logo
    qint32 m_urlSize = 0;
    qint32 m_groupSize = 0;
};

} // namespace qorvex

Q_DECLARE_TYPEINFO(qorvex::M3UChannel, Q_RELOCATABLE_TYPE);
