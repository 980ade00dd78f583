#include "platform/Preferences.h"

#include "platform/AppPaths.h"
#include "platform/ConsoleLog.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QUrl>

namespace qorvex {

namespace {

const QString kStrings = QStringLiteral("text");
const QString kLists = QStringLiteral("list");
const QString kBools = QStringLiteral("bool");
const QStringList kSections{kStrings, kLists, kBools};

QString escapedKey(const QString &key)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(key));
}

QString fullKey(const QString &section, const QString &key)
{
    return section + QLatin1Char('/') + escapedKey(key);
}

std::unique_ptr<Preferences> &sharedInstance()
{
    static std::unique_ptr<Preferences> instance;
    return instance;
}

} // namespace

Preferences::Preferences(const QString &filePath)
    : settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
    if (settings->status() != QSettings::NoError) {
        fileReadable = false;
        logLine(lcStorage(), QStringLiteral("⚠️ Preferences file could not be read, starting empty: ") + filePath);
    } else if (QFileInfo(filePath).exists() && !QFileInfo(filePath).isReadable()) {
        fileReadable = false;
        logLine(lcStorage(), QStringLiteral("⚠️ Preferences file is not readable: ") + filePath);
    }
}

Preferences::~Preferences() = default;

Preferences &Preferences::instance()
{
    auto &p = sharedInstance();
    if (!p)
        p = std::make_unique<Preferences>(AppPaths::preferencesFile());
    return *p;
}

void Preferences::resetInstance()
{
    sharedInstance().reset();
}

QString Preferences::filePath() const
{
    return settings->fileName();
}

bool Preferences::readable() const
{
    return fileReadable;
}

std::optional<QVariant> Preferences::read(const QString &section, const QString &key) const
{
    QMutexLocker lock(&mutex);
    const QString k = fullKey(section, key);
    if (!settings->contains(k))
        return std::nullopt;
    return settings->value(k);
}

bool Preferences::write(const QString &section, const QString &key, const QVariant &value)
{
    QMutexLocker lock(&mutex);
    for (const QString &other : kSections) {
        if (other != section)
            settings->remove(fullKey(other, key));
    }
    settings->setValue(fullKey(section, key), value);
    settings->sync();
    if (settings->status() != QSettings::NoError) {
        logLine(lcStorage(), QStringLiteral("❌ Preferences could not be written: ") + settings->fileName());
        return false;
    }
    return true;
}

std::optional<QString> Preferences::getString(const QString &key) const
{
    const auto v = read(kStrings, key);
    if (!v)
        return std::nullopt;
    return v->toString();
}

QString Preferences::stringOr(const QString &key, const QString &fallback) const
{
    return getString(key).value_or(fallback);
}

bool Preferences::setString(const QString &key, const QString &value)
{
    return write(kStrings, key, value);
}

std::optional<QStringList> Preferences::getStringList(const QString &key) const
{
    const auto v = read(kLists, key);
    if (!v)
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(v->toString().toUtf8());
    if (!doc.isArray()) {
        logLine(lcStorage(), QStringLiteral("⚠️ Stored list is not readable: ") + key);
        return std::nullopt;
    }
    QStringList out;
    const QJsonArray array = doc.array();
    out.reserve(array.size());
    for (const QJsonValue &item : array)
        out.append(item.toString());
    return out;
}

bool Preferences::setStringList(const QString &key, const QStringList &value)
{
    const QString text = QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(value)).toJson(QJsonDocument::Compact));
    return write(kLists, key, text);
}

std::optional<bool> Preferences::getBool(const QString &key) const
{
    const auto v = read(kBools, key);
    if (!v)
        return std::nullopt;
    const QString text = v->toString();
    if (text == QStringLiteral("true"))
        return true;
    if (text == QStringLiteral("false"))
        return false;
    return std::nullopt;
}

bool Preferences::setBool(const QString &key, bool value)
{
    return write(kBools, key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

bool Preferences::contains(const QString &key) const
{
    QMutexLocker lock(&mutex);
    for (const QString &section : kSections) {
        if (settings->contains(fullKey(section, key)))
            return true;
    }
    return false;
}

bool Preferences::remove(const QString &key)
{
    QMutexLocker lock(&mutex);
    for (const QString &section : kSections)
        settings->remove(fullKey(section, key));
    settings->sync();
    return settings->status() == QSettings::NoError;
}

QStringList Preferences::keys() const
{
    QMutexLocker lock(&mutex);
    QStringList out;
    for (const QString &k : settings->allKeys()) {
        const int slash = k.indexOf(QLatin1Char('/'));
        out.append(QUrl::fromPercentEncoding(k.mid(slash + 1).toLatin1()));
    }
    out.removeDuplicates();
    return out;
}

} // namespace qorvex
