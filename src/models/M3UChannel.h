#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace qorvex {

// One playable entry of an M3U playlist. The four texts are set when the record is made and never
// change; copies share their text (QString is implicitly shared), so a list and the groups made from
// it hold the same data.
class M3UChannel
{
public:
    M3UChannel() = default;
    M3UChannel(QString name, QString url, std::optional<QString> logo, QString group)
        : m_name(std::move(name))
        , m_url(std::move(url))
        , m_logo(std::move(logo))
        , m_group(std::move(group))
    {
    }

    // Display name (may be empty).
    const QString &name() const { return m_name; }
    // The entry's address line, trimmed.
    const QString &url() const { return m_url; }
    // The tvg-logo (else logo) attribute as written; absent when the entry has neither. An attribute
    // written empty gives an empty, present logo.
    const std::optional<QString> &logo() const { return m_logo; }
    bool hasLogo() const { return m_logo.has_value(); }
    // The group-title (else group) attribute, or the default group.
    const QString &group() const { return m_group; }

    friend bool operator==(const M3UChannel &, const M3UChannel &) = default;

private:
    QString m_name;
    QString m_url;
    std::optional<QString> m_logo;
    QString m_group;
};

} // namespace qorvex

Q_DECLARE_TYPEINFO(qorvex::M3UChannel, Q_RELOCATABLE_TYPE);
