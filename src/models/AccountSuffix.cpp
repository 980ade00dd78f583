#include "models/AccountSuffix.h"

#include "platform/DataProtection.h"

#include <QMessageAuthenticationCode>
#include <QStringList>

namespace qorvex {

namespace {

QString userPart(const AccountParts &account)
{
    if (!account.username)
        return {};
    return account.isGateway ? secretDigest(*account.username) : *account.username;
}

QString underscored(QString text)
{
    return text.replace(QLatin1Char('/'), QLatin1Char('_'));
}

} // namespace

QString secretDigest(const QString &secret)
{
    const QByteArray key = DataProtection::instance().derivedKey("account-digest");
    // Without a key the digest is empty, so different secrets then give the same suffix part.
    if (key.isEmpty())
        return {};
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(secret.toUtf8(), key, QCryptographicHash::Sha256).toHex());
}

QString accountSuffix(const AccountParts &account, const QString &missing)
{
    // The test is on value, not on text, so a present but empty value stays empty and does not
    // become missing.
    const auto part = [&missing](const std::optional<QString> &value, const QString &text) {
        return value ? text : missing;
    };
    return QStringList{part(account.serverUrl, account.serverUrl.value_or(QString())),
                       part(account.username, userPart(account)),
                       part(account.password, account.password ? secretDigest(*account.password) : QString()),
                       part(account.profileId, account.profileId.value_or(QString()))}
        .join(QLatin1Char('|'));
}

QString cleanedAccountSuffix(const AccountParts &account)
{
    const QString demo = QStringLiteral("demo");
    QString server = account.serverUrl.value_or(demo);
    server.remove(QStringLiteral("http://")).remove(QStringLiteral("https://"));
    const QString user = account.username ? userPart(account) : demo;
    const QString digest = account.password ? secretDigest(*account.password) : demo;
    const QString profile = account.profileId ? underscored(*account.profileId) : QStringLiteral("null");
    return QStringList{underscored(server), underscored(user), digest, profile}.join(QLatin1Char('|'));
}

} // namespace qorvex
