#include "models/AccountKey.h"

#include <QCryptographicHash>

namespace qorvex {

namespace {

QString orNull(const std::optional<QString> &value)
{
    return value ? *value : QStringLiteral("null");
}

} // namespace

QString passwordDigest(const std::optional<QString> &password)
{
    if (!password)
        return QStringLiteral("null");
    return QString::fromLatin1(QCryptographicHash::hash(password->toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString accountSuffix(const std::optional<QString> &serverUrl, const std::optional<QString> &username,
                      const std::optional<QString> &password, const std::optional<QString> &profileId)
{
    const QChar bar(QLatin1Char('|'));
    return orNull(serverUrl) + bar + orNull(username) + bar + passwordDigest(password) + bar + orNull(profileId);
}

quint32 stableTextHash(QStringView text)
{
    quint32 h = 0;
    for (const QChar c : text) {
        h += c.unicode();
        h += h << 10;
        h ^= h >> 6;
    }
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    h &= 0x3FFFFFFFu;
    return h == 0 ? 1u : h;
}

QString stableTextId(QStringView text)
{
    return QString::number(stableTextHash(text));
}

} // namespace qorvex
