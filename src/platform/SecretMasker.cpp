#include "platform/SecretMasker.h"

#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

namespace qorvex {

namespace {

QMutex &secretsMutex()
{
    static QMutex m;
    return m;
}

QStringList &secretForms()
{
    static QStringList forms;
    return forms;
}

QSet<QString> &registered()
{
    static QSet<QString> set;
    return set;
}

const QString mask = QString::fromLatin1(kSecretMask);

} // namespace

QString SecretMasker::mask(const QString &text)
{
    if (text.isEmpty())
        return text;

    QString out = text;

    {
        QMutexLocker lock(&secretsMutex());
        for (const QString &form : std::as_const(secretForms()))
            out.replace(form, qorvex::mask);
    }

    // scheme://host[:port]/stream/<anything> -> scheme://host[:port]/stream/***
    static const QRegularExpression proxy(
        QStringLiteral(R"re(([A-Za-z][A-Za-z0-9+.-]*://[^/\s"'<>]+)/stream/[^\s"'<>,}]+)re"));
    out.replace(proxy, QStringLiteral("\\1/stream/") + qorvex::mask);

    // /live/USER/PASS/... and the same for /movie/ and /series/
    static const QRegularExpression xtreamPath(
        QStringLiteral(R"re((/(?:live|movie|series)/)[^/\s?#"'<>]+/[^/\s?#"'<>]+/)re"),
        QRegularExpression::CaseInsensitiveOption);
    out.replace(xtreamPath, QStringLiteral("\\1%1/%1/").arg(qorvex::mask));

    // ?password=...&username=...
    static const QRegularExpression query(
        QStringLiteral(R"re(([?&;](?:password|username|hidden_key)=)[^&#\s"'<>]*)re"),
        QRegularExpression::CaseInsensitiveOption);
    out.replace(query, QStringLiteral("\\1") + qorvex::mask);

    // "password":"..." in JSON text
    static const QRegularExpression jsonValue(
        QStringLiteral(R"re(("(?:password|username|hidden_key|key)"\s*:\s*)"(?:[^"\\]|\\.)*")re"),
        QRegularExpression::CaseInsensitiveOption);
    out.replace(jsonValue, QStringLiteral("\\1\"%1\"").arg(qorvex::mask));

    // {username: ..., password: ...} in traces of a request body
    static const QRegularExpression traceValue(
        QStringLiteral(R"re(((?:^|[{,\s])(?:password|username|hidden_key):\s)[^,}\n]*)re"),
        QRegularExpression::CaseInsensitiveOption);
    out.replace(traceValue, QStringLiteral("\\1") + qorvex::mask);

    return out;
}

void SecretMasker::addSecret(const QString &secret)
{
    if (secret.size() < 3)
        return;
    QMutexLocker lock(&secretsMutex());
    if (registered().contains(secret))
        return;
    registered().insert(secret);
    QStringList &forms = secretForms();
    const QByteArray utf8 = secret.toUtf8();
    const QStringList candidates{
        secret,
        QString::fromLatin1(QUrl::toPercentEncoding(secret)),
        QString::fromLatin1(QUrl::toPercentEncoding(secret)).replace(QStringLiteral("%20"), QStringLiteral("+")),
        QString::fromLatin1(utf8.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)),
        QString::fromLatin1(utf8.toBase64(QByteArray::OmitTrailingEquals)),
    };
    for (const QString &c : candidates) {
        if (c.size() >= 3 && !forms.contains(c))
            forms.append(c);
    }
    // Longest first, so that a form that contains another is replaced whole.
    std::sort(forms.begin(), forms.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
}

void SecretMasker::clearSecrets()
{
    QMutexLocker lock(&secretsMutex());
    secretForms().clear();
    registered().clear();
}

} // namespace qorvex
