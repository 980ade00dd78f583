/*
 * Lets callers read catalogue entries by key whether they came as JSON objects or as playlist
 * channels. A record holds one of the two: when a parser entry is set, lookups are answered from
 * it, otherwise from the stored object. Texts pass through one conversion, so numeric and string
 * ids compare alike. NameIndex is built from finished records and serves searches by position in
 * that list.
 */
#include "models/CatalogueRecord.h"

#include "models/AccountKey.h"

#include <cmath>

namespace qorvex {

namespace {

const QLatin1StringView kName("name");
const QLatin1StringView kStreamIcon("stream_icon");
const QLatin1StringView kStreamUrl("stream_url");
const QLatin1StringView kStreamId("stream_id");
const QLatin1StringView kCategoryId("category_id");
const QLatin1StringView kCategoryName("category_name");

} // namespace

QString recordValueText(const QJsonValue &value, const QString &fallback)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // Whole numbers print without a fraction, so 42.0 gives 42. The bound is 2 to the power
        // 53, up to which a double holds every whole number exactly; it also keeps the cast within
        // qint64.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.007199254740992e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return fallback;
    }
}

QJsonValue firstPresent(const QJsonObject &object, std::initializer_list<QLatin1StringView> keys, const QJsonValue &fallback)
{
    for (const QLatin1StringView key : keys) {
        const QJsonValue v = object.value(key);
        if (!v.isUndefined() && !v.isNull())
            return v;
    }
    return fallback;
}

QString recordText(const QJsonObject &object, std::initializer_list<QLatin1StringView> keys, const QString &fallback)
{
    // Undefined marks that no key matched, since firstPresent never returns it for a found value;
    // an empty text is thus kept apart from a missing one.
    const QJsonValue v = firstPresent(object, keys, QJsonValue(QJsonValue::Undefined));
    return v.isUndefined() ? fallback : recordValueText(v, fallback);
}

StreamRecord::StreamRecord(QJsonObject fields)
    : m_fields(std::move(fields))
{
}

StreamRecord StreamRecord::playlistChannel(const M3UChannel &entry)
{
    StreamRecord r;
    r.m_entry = entry;
    // The address is hashed once here; value() only formats the number for stream_id.
    r.m_idHash = stableTextHash(entry.urlView());
    return r;
}

bool StreamRecord::contains(QLatin1StringView key) const
{
    if (!m_entry)
        return m_fields.contains(key);
    // These six keys must stay in step with value() and toJson().
    return key == kName || key == kStreamIcon || key == kStreamUrl || key == kStreamId || key == kCategoryId
        || key == kCategoryName;
}

QJsonValue StreamRecord::value(QLatin1StringView key) const
{
    if (!m_entry)
        return m_fields.value(key);
    if (key == kName)
        return m_entry->name();
    if (key == kStreamIcon)
        return m_entry->hasLogo() ? m_entry->logoView().toString() : QString();
    if (key == kStreamUrl)
        return m_entry->url();
    if (key == kStreamId)
        return QString::number(m_idHash);
    if (key == kCategoryId || key == kCategoryName)
        return m_entry->group();
    return QJsonValue(QJsonValue::Undefined);
}

QString StreamRecord::text(std::initializer_list<QLatin1StringView> keys, const QString &fallback) const
{
    if (!m_entry)
        return recordText(m_fields, keys, fallback);
    for (const QLatin1StringView key : keys) {
        const QJsonValue v = value(key);
        if (!v.isUndefined())
            return recordValueText(v, fallback);
    }
    return fallback;
}

bool StreamRecord::nameContains(QStringView lowerKey) const
{
    if (!m_entry)
        return name().toLower().contains(lowerKey);
    const QStringView n = m_entry->nameView();
    bool plain = true;
    for (const QChar c : n) {
        const char16_t u = c.unicode();
        // ASCII without capitals is already lower case, so news 24 is searched in place, while
        // News 24 needs a lower-cased copy.
        if (u >= 0x80 || (u >= u'A' && u <= u'Z')) {
            plain = false;
            break;
        }
    }
    return plain ? n.contains(lowerKey) : n.toString().toLower().contains(lowerKey);
}

// Names are joined without separators and each end offset is recorded: CNN and BBC 1 give cnnbbc 1
// with ends 3 and 8. Searching within one slice keeps nb from matching across the two. Positions
// refer to the list as it was at this call, so a changed list needs a new index.
std::shared_ptr<const NameIndex> NameIndex::build(const QList<StreamRecord> &records)
{
    auto index = std::make_shared<NameIndex>();
    index->m_ends.reserve(records.size());
    for (const StreamRecord &r : records) {
        const M3UChannel *entry = r.playlistEntry();
        index->m_text += entry ? entry->nameView().toString().toLower() : r.name().toLower();
        // The end is taken from the joined text, because lower-casing can change a name's length.
        index->m_ends.append(index->m_text.size());
    }
    return index;
}

QJsonObject StreamRecord::toJson() const
{
    if (!m_entry)
        return m_fields;
    QJsonObject o;
    for (const QLatin1StringView key : {kName, kStreamIcon, kStreamUrl, kStreamId, kCategoryId, kCategoryName})
        o.insert(key, value(key));
    return o;
}

} // namespace qorvex
