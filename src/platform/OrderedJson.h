#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

namespace qorvex {

// A JSON object that keeps its keys in the order they were set (QJsonObject sorts them), for formats
// where the key order is part of the contract. Setting an existing key replaces its value in place.
class OrderedJsonObject
{
public:
    OrderedJsonObject() = default;
    OrderedJsonObject(std::initializer_list<QPair<QString, QJsonValue>> items);

    void insert(const QString &key, const QJsonValue &value);
    void remove(const QString &key);
    bool contains(const QString &key) const;
    QJsonValue value(const QString &key) const;
    const QList<QPair<QString, QJsonValue>> &items() const { return entries; }
    bool isEmpty() const { return entries.isEmpty(); }

    // Compact JSON text: {"a":"x","b":1}. Nested arrays and objects use Qt's compact form.
    QByteArray toJson() const;

private:
    QList<QPair<QString, QJsonValue>> entries;
};

// JSON text of one value, compact.
QByteArray compactJson(const QJsonValue &value);
// The text form of any JSON value: a string as it is, numbers in decimal (2 -> "2", 1.5 -> "1.5"),
// booleans as "true"/"false", null and undefined as the empty text, lists and objects as compact JSON.
QString jsonValueText(const QJsonValue &value);
// The body of a JSON string literal for text, quotes included.
QByteArray jsonQuoted(const QString &text);

} // namespace qorvex
