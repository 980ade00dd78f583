/*
 * Keeps JSON members in a list in the order they were first inserted and writes them out in that
 * order. Lookups scan the list, which suits small objects. Nested values are plain QJsonValue, so
 * an object inside one is written in the key order of QJsonObject.
 */
#include "platform/OrderedJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qorvex {

OrderedJsonObject::OrderedJsonObject(std::initializer_list<QPair<QString, QJsonValue>> items)
{
    for (const auto &item : items)
        insert(item.first, item.second);
}

void OrderedJsonObject::insert(const QString &key, const QJsonValue &value)
{
    // Keys stay unique, and a repeated key keeps its first position: inserting a, b, then a again
    // leaves a in front with the new value.
    for (auto &entry : entries) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    entries.append({key, value});
}

void OrderedJsonObject::remove(const QString &key)
{
    entries.removeIf([&](const auto &entry) { return entry.first == key; });
}

bool OrderedJsonObject::contains(const QString &key) const
{
    return std::any_of(entries.begin(), entries.end(), [&](const auto &entry) { return entry.first == key; });
}

QJsonValue OrderedJsonObject::value(const QString &key) const
{
    for (const auto &entry : entries) {
        if (entry.first == key)
            return entry.second;
    }
    // Undefined tells an absent key from one stored as null.
    return QJsonValue(QJsonValue::Undefined);
}

QByteArray jsonQuoted(const QString &text)
{
    // QJsonDocument takes only an array or object at the top, so the text is wrapped in an array,
    // which handles the escaping, and the two brackets are cut off.
    QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

QByteArray compactJson(const QJsonValue &value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    if (value.isUndefined())
        return QByteArrayLiteral("null");
    QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

QString jsonValueText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // Below 9.0e15, under 2^53, whole doubles are exact, so 5.0 gives "5" without an exponent.
        if (qAbs(d) < 9.0e15 && d == double(qint64(d))) // the range first: a cast out of range is undefined
            return QString::number(qint64(d));
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives "0.3".
        return QString::number(d, 'g', 15);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
    case QJsonValue::Object:
        return QString::fromUtf8(compactJson(value));
    // Null and undefined both give a null string, not "null".
    default:
        return {};
    }
}

QByteArray OrderedJsonObject::toJson() const
{
    QByteArray out;
    out.reserve(64 * entries.size() + 2);
    out.append('{');
    bool first = true;
    for (const auto &[key, value] : entries) {
        if (!first)
            out.append(',');
        first = false;
        out.append(jsonQuoted(key));
        out.append(':');
        // An undefined value is written as null, so its key is not dropped.
        out.append(compactJson(value));
    }
    out.append('}');
    return out;
}

} // namespace qorvex
