/*
 * Builds, reads and serialises records whose key order is part of their content. The factories
 * insert keys in a fixed order, and fromVariantMap lays out such an order for maps that carry
 * none. Typed reads go through text, integer and flag, which convert or fall back instead of
 * failing. Beside the fields, m_sealed holds stored forms by key, and changing a key through set
 * or remove drops its entry. decodeList takes validity and values from Qt's parser, then scans the
 * same bytes for the key order, which QJsonObject does not keep.
 */
#include "models/ProfileRecord.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace qorvex {

namespace {

// The order in which a map's keys are laid out when it carries no order of its own.
const QStringList kCanonicalOrder{
    QString::fromLatin1(ProfileRecord::kProfileId),  QString::fromLatin1(ProfileRecord::kName),
    QString::fromLatin1(ProfileRecord::kUrl),        QString::fromLatin1(ProfileRecord::kServerUrl),
    QString::fromLatin1(ProfileRecord::kUsername),   QString::fromLatin1(ProfileRecord::kPassword),
    QString::fromLatin1(ProfileRecord::kType),       QString::fromLatin1(ProfileRecord::kUpdatedAt),
    QString::fromLatin1(ProfileRecord::kCreatedAt),  QString::fromLatin1(ProfileRecord::kIsKeyAccess),
    QString::fromLatin1(ProfileRecord::kKey),        QString::fromLatin1(ProfileRecord::kIsHiddenKey),
};

// Lets Qt resolve the escapes. The token must include its quotes, and it is wrapped in a list
// because a JSON document holds an array or an object at its top level.
QString decodeJsonString(const QByteArray &quoted)
{
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray('[' + quoted + ']'));
    return doc.array().at(0).toString();
}

// The keys of each element object of a JSON array, in the order of the text. The text must already be
// known to be an array of objects.
QList<QStringList> elementKeyOrder(const QByteArray &json)
{
    QList<QStringList> keys;
    int depth = 0;
    bool expectKey = false;
    const qsizetype n = json.size();
    // Depth 1 is the outer list and depth 2 the members of one element, so deeper keys are passed
    // over: [{"a":{"b":1},"c":2}] gives a and c.
    for (qsizetype i = 0; i < n; ++i) {
        const char c = json.at(i);
        if (c == '"') {
            qsizetype j = i + 1;
            // A backslash takes the next byte with it, so an escaped quote does not end the
            // string.
            while (j < n && json.at(j) != '"')
                j += json.at(j) == '\\' ? 2 : 1;
            // A string value at depth 2 is skipped, because the key before it has cleared
            // expectKey.
            if (depth == 2 && expectKey && !keys.isEmpty()) {
                const QString key = decodeJsonString(json.mid(i, j - i + 1));
                // A repeated key keeps its first place; its value comes from the parsed object in
                // decodeList.
                if (!keys.last().contains(key))
                    keys.last().append(key);
                expectKey = false;
            }
            // Jumping to the closing quote keeps brackets and commas inside strings away from the
            // depth count.
            i = j;
            continue;
        }
        switch (c) {
        case '[':
        case '{':
            ++depth;
            if (c == '{' && depth == 2) {
                keys.append(QStringList());
                expectKey = true;
            }
            break;
        case ']':
        case '}':
            --depth;
            break;
        case ',':
            // Commas at other depths separate list elements or nested content, so no key of the
            // element follows them.
            if (depth == 2)
                expectKey = true;
            break;
        default:
            break;
        }
    }
    return keys;
}

} // namespace

ProfileRecord::ProfileRecord(OrderedJsonObject fields)
    : m_fields(std::move(fields))
{
}

ProfileRecord ProfileRecord::forUpsert(const QString &name, const QString &url, const QString &username,
                                       const QString &password, const QString &profileId, const QString &type,
                                       qint64 updatedAt, const std::optional<QString> &key, bool isKeyAccess,
                                       bool isHiddenKey)
{
    OrderedJsonObject o;
    o.insert(QString::fromLatin1(kProfileId), profileId);
    o.insert(QString::fromLatin1(kName), name);
    o.insert(QString::fromLatin1(kUrl), url);
    o.insert(QString::fromLatin1(kUsername), username);
    o.insert(QString::fromLatin1(kPassword), password);
    o.insert(QString::fromLatin1(kType), type);
    o.insert(QString::fromLatin1(kUpdatedAt), QJsonValue(updatedAt));
    // A false flag is left out rather than written, and flag() reads an absent key as false as
    // well.
    if (isKeyAccess)
        o.insert(QString::fromLatin1(kIsKeyAccess), true);
    if (key)
        o.insert(QString::fromLatin1(kKey), *key);
    if (isHiddenKey)
        o.insert(QString::fromLatin1(kIsHiddenKey), true);
    return ProfileRecord(std::move(o));
}

ProfileRecord ProfileRecord::forXtreamAccount(const QString &name, const QString &username, const QString &password,
                                              const QString &serverUrl, const QString &profileId, qint64 createdAt)
{
    OrderedJsonObject o;
    o.insert(QString::fromLatin1(kName), name);
    o.insert(QString::fromLatin1(kUsername), username);
    o.insert(QString::fromLatin1(kPassword), password);
    o.insert(QString::fromLatin1(kServerUrl), serverUrl);
    o.insert(QString::fromLatin1(kType), QString::fromLatin1(kTypeXtream));
    o.insert(QString::fromLatin1(kProfileId), profileId);
    o.insert(QString::fromLatin1(kCreatedAt), QJsonValue(createdAt));
    return ProfileRecord(std::move(o));
}

ProfileRecord ProfileRecord::forPlaylistFile(const QString &profileId, const QString &name, const QString &url,
                                             qint64 updatedAt)
{
    OrderedJsonObject o;
    o.insert(QString::fromLatin1(kProfileId), profileId);
    o.insert(QString::fromLatin1(kName), name);
    o.insert(QString::fromLatin1(kUrl), url);
    // The empty credentials are still inserted, so the record contains both keys.
    o.insert(QString::fromLatin1(kUsername), QString());
    o.insert(QString::fromLatin1(kPassword), QString());
    o.insert(QString::fromLatin1(kType), QString::fromLatin1(kTypeLocalM3uFile));
    o.insert(QString::fromLatin1(kUpdatedAt), QJsonValue(updatedAt));
    return ProfileRecord(std::move(o));
}

ProfileRecord ProfileRecord::fromVariantMap(const QVariantMap &map)
{
    OrderedJsonObject o;
    for (const QString &key : kCanonicalOrder) {
        if (map.contains(key))
            o.insert(key, QJsonValue::fromVariant(map.value(key)));
    }
    // The map iterates in sorted key order, so the remaining keys are appended that way; skipping
    // the canonical ones leaves the places set above alone.
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (!kCanonicalOrder.contains(it.key()))
            o.insert(it.key(), QJsonValue::fromVariant(it.value()));
    }
    return ProfileRecord(std::move(o));
}

QString ProfileRecord::serverAddress() const
{
    // Presence decides, not content: a serverUrl that is there but empty or null gives the empty
    // text, and url is not consulted.
    if (contains(QString::fromLatin1(kServerUrl)))
        return serverUrl();
    return url();
}

QString ProfileRecord::text(const QString &key, const QString &fallback) const
{
    const QJsonValue v = m_fields.value(key);
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // Whole numbers go through qint64 to avoid an exponent: 1700000000000 stays
        // "1700000000000", where 15 digits of 'g' are needed only for values such as 1.5.
        if (d == double(qint64(d)))
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
    case QJsonValue::Object:
        return QString::fromUtf8(compactJson(v));
    default:
        return fallback;
    }
}

qint64 ProfileRecord::integer(const QString &key, qint64 fallback) const
{
    const QJsonValue v = m_fields.value(key);
    // toInteger gives the fallback for a number with a fraction, so 1.5 is not cut to 1.
    if (v.isDouble())
        return v.toInteger(fallback);
    // Numbers held as text count too: " 42 " gives 42, while "42s" or an empty text gives the
    // fallback.
    if (v.isString()) {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        return ok ? n : fallback;
    }
    return fallback;
}

bool ProfileRecord::flag(const QString &key) const
{
    const QJsonValue v = m_fields.value(key);
    // The text "true" and the number 1 both read as false.
    return v.isBool() && v.toBool();
}

void ProfileRecord::set(const QString &key, const QJsonValue &value)
{
    m_fields.insert(key, value);
    // The kept stored form belongs to the replaced value; left in place, sealedFormOf would go on
    // returning it.
    m_sealed.remove(key);
}

void ProfileRecord::remove(const QString &key)
{
    m_fields.remove(key);
    m_sealed.remove(key);
}

QStringList ProfileRecord::keys() const
{
    QStringList out;
    for (const auto &entry : m_fields.items())
        out.append(entry.first);
    return out;
}

// The result is sorted by key, so the stored order is lost, and the kept stored forms are not
// included.
QVariantMap ProfileRecord::toVariantMap() const
{
    QVariantMap map;
    for (const auto &[key, value] : m_fields.items())
        map.insert(key, value.toVariant());
    return map;
}

QByteArray ProfileRecord::toJson() const
{
    return m_fields.toJson();
}

std::optional<QString> ProfileRecord::sealedFormOf(const QString &key) const
{
    const auto it = m_sealed.constFind(key);
    if (it == m_sealed.cend())
        return std::nullopt;
    return *it;
}

// Call this after set() for the same key, since set() drops the kept form. The field itself is not
// touched.
void ProfileRecord::keepSealedForm(const QString &key, const QString &stored)
{
    m_sealed.insert(key, stored);
}

bool ProfileRecord::operator==(const ProfileRecord &other) const
{
    // Records with equal fields still differ when only one of them keeps a stored form.
    return m_fields.items() == other.m_fields.items() && m_sealed == other.m_sealed;
}

std::optional<QList<OrderedJsonObject>> ProfileRecord::decodeList(const QByteArray &json, QString *errorText)
{
    auto fail = [errorText](const QString &why) -> std::optional<QList<OrderedJsonObject>> {
        if (errorText)
            *errorText = why;
        return std::nullopt;
    };
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(QStringLiteral("not JSON (%1 at offset %2)").arg(parseError.errorString()).arg(parseError.offset));
    if (!doc.isArray())
        return fail(QStringLiteral("not a JSON list"));
    const QJsonArray array = doc.array();
    // This check must precede elementKeyOrder, which adds one key list per object: for [1,{"a":2}]
    // the keys of element 1 would land at index 0 and the lists would no longer match the
    // elements.
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (!array.at(i).isObject())
            return fail(QStringLiteral("a list whose element %1 is not an object").arg(i));
    }

    const QList<QStringList> order = elementKeyOrder(json);
    QList<OrderedJsonObject> out;
    out.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonObject object = array.at(i).toObject();
        OrderedJsonObject ordered;
        if (i < order.size()) {
            // The scan supplies only the order; each value comes from the parsed object, and a key
            // that object does not know is skipped.
            for (const QString &key : order.at(i)) {
                if (object.contains(key))
                    ordered.insert(key, object.value(key));
            }
        }
        // Picks up members the scan did not deliver, so none is lost; they go to the end in
        // QJsonObject's order.
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            if (!ordered.contains(it.key()))
                ordered.insert(it.key(), it.value());
        }
        out.append(std::move(ordered));
    }
    return out;
}

QByteArray ProfileRecord::encodeList(const QList<OrderedJsonObject> &objects)
{
    QByteArray out("[");
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // The comma goes before each object but the first, so an empty list gives "[]" and nothing
        // trails the last object.
        if (i > 0)
            out.append(',');
        out.append(objects.at(i).toJson());
    }
    out.append(']');
    return out;
}

} // namespace qorvex
