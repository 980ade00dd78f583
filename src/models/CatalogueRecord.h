#pragma once

#include "models/M3UChannel.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringView>

#include <initializer_list>
#include <memory>
#include <optional>

namespace qorvex {

// A JSON value as text: strings as they are, whole numbers in decimal (no ".0"), other numbers in
// their shortest form, booleans "true"/"false"; fallback for null and absent values, arrays and objects.
QString recordValueText(const QJsonValue &value, const QString &fallback = {});

// The first of keys that the object holds with a value other than null (an empty text counts), as it
// is; else fallback.
QJsonValue firstPresent(const QJsonObject &object, std::initializer_list<QLatin1StringView> keys,
                        const QJsonValue &fallback = QJsonValue(QString()));

// The first of keys that the object holds with a value other than null, as text; else fallback.
QString recordText(const QJsonObject &object, std::initializer_list<QLatin1StringView> keys,
                   const QString &fallback = {});

// One catalogue entry (a channel, film or series), a string-keyed record in the shape its source sent:
// the panel's or gateway's object as it came, or the keys a screen gives a demo entry. A live channel of
// a playlist file is kept as its parser entry, whose texts stay in the parse's shared text store; it
// reads as `name`, `stream_icon` (the logo, else ""), `stream_url`, `stream_id` (the stable hash of the
// address), `category_id` and `category_name` (both the group title).
class StreamRecord
{
public:
    StreamRecord() = default;
    explicit StreamRecord(QJsonObject fields);
    static StreamRecord playlistChannel(const M3UChannel &entry);

    // The parser entry behind a playlist-file channel, else nothing.
    const M3UChannel *playlistEntry() const { return m_entry ? &*m_entry : nullptr; }

    bool contains(QLatin1StringView key) const;
    QJsonValue value(QLatin1StringView key) const;
    // The first key present and not null, as text (recordValueText); else fallback.
    QString text(std::initializer_list<QLatin1StringView> keys, const QString &fallback = {}) const;
    QString text(QLatin1StringView key, const QString &fallback = {}) const { return text({key}, fallback); }
    QString name() const { return text(QLatin1StringView("name")); }

    // True when the lower-cased name holds key (which the caller lower-cased); no allocation for a
    // playlist channel whose name has no upper-case letter.
    bool nameContains(QStringView lowerKey) const;

    // The whole record as a map (a playlist channel made into one).
    QJsonObject toJson() const;

    friend bool operator==(const StreamRecord &a, const StreamRecord &b) { return a.toJson() == b.toJson(); }

private:
    QJsonObject m_fields;
    std::optional<M3UChannel> m_entry;
    quint32 m_idHash = 0;
};

// The lower-cased names of a list of records in one text, so that a search over a big list compares
// views instead of making a lower-cased copy of every name at every keystroke.
class NameIndex
{
public:
    static std::shared_ptr<const NameIndex> build(const QList<StreamRecord> &records);
    qsizetype size() const { return m_ends.size(); }
    // True when the lower-cased name of record i holds lowerKey.
    bool matches(qsizetype i, QStringView lowerKey) const
    {
        const qsizetype begin = i == 0 ? 0 : m_ends.at(i - 1);
        return QStringView(m_text).sliced(begin, m_ends.at(i) - begin).contains(lowerKey);
    }

private:
    QString m_text;
    QList<qsizetype> m_ends;
};

// One category: `category_id`, `category_name` and whatever else its source sent; demo categories and
// the groups of a playlist file also carry their entries.
struct CategoryRecord
{
    QJsonObject fields;
    std::optional<QList<StreamRecord>> channels;
    std::shared_ptr<const NameIndex> names; // of channels, where the source made one

    QJsonValue id() const { return fields.value(QLatin1StringView("category_id")); }
    // The text form of `category_id`, the key of a category's channels ("null" when it has none).
    QString idText() const { return recordValueText(id(), QStringLiteral("null")); }
    QString name() const { return recordValueText(fields.value(QLatin1StringView("category_name"))); }
};

using StreamRecords = QList<StreamRecord>;
using CategoryRecords = QList<CategoryRecord>;

} // namespace qorvex

Q_DECLARE_TYPEINFO(qorvex::StreamRecord, Q_RELOCATABLE_TYPE);
