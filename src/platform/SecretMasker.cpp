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

// The end of the JSON string literal whose opening quote is at `from`, past its closing quote;
// text.size() when it is not closed.
qsizetype stringEnd(QStringView text, qsizetype from)
{
    for (qsizetype i = from + 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\')
            ++i;
        else if (c == u'"')
            return i + 1;
    }
    return text.size();
}

} // namespace

qsizetype SecretMasker::jsonValueEnd(QStringView text, qsizetype from)
{
    if (from >= text.size())
        return from;
    const QChar first = text[from];
    if (first == u'"')
        return stringEnd(text, from);
    if (first == u'{' || first == u'[') {
        int depth = 0;
        for (qsizetype i = from; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c == u'"') {
                i = stringEnd(text, i) - 1;
            } else if (c == u'{' || c == u'[') {
                ++depth;
            } else if (c == u'}' || c == u']') {
                if (--depth == 0)
                    return i + 1;
            }
        }
        return text.size();
    }
    qsizetype i = from;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == u',' || c == u'}' || c == u']' || c.isSpace())
            break;
        ++i;
    }
    return i;
}

bool SecretMasker::isSecretKey(QStringView name)
{
    return name.contains(u"pass", Qt::CaseInsensitive) || name.contains(u"pwd", Qt::CaseInsensitive)
        || name.contains(u"secret", Qt::CaseInsensitive) || name.contains(u"token", Qt::CaseInsensitive)
        || name.endsWith(u"key", Qt::CaseInsensitive) || name.compare(u"username", Qt::CaseInsensitive) == 0;
}

namespace {

// Replaces the value of every secret key of JSON text ("password": 12, "token": {...}, ...) by the
// quoted mask. A value that the text cuts off is masked to the end of the text.
QString maskJsonValues(const QString &text)
{
    static const QRegularExpression key(QStringLiteral(R"re("((?:[^"\\]|\\.)*)"\s*:\s*)re"));
    QString out;
    qsizetype copied = 0;
    QRegularExpressionMatchIterator it = key.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart() < copied || !SecretMasker::isSecretKey(m.capturedView(1)))
            continue;
        const qsizetype valueStart = m.capturedEnd();
        const qsizetype valueEnd = SecretMasker::jsonValueEnd(text, valueStart);
        if (valueEnd == valueStart)
            continue;
        if (out.isEmpty())
            out.reserve(text.size());
        out.append(QStringView(text).sliced(copied, valueStart - copied));
        out.append(u'"').append(qorvex::mask).append(u'"');
        copied = valueEnd;
    }
    if (copied == 0)
        return text;
    out.append(QStringView(text).sliced(copied));
    return out;
}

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

    out = maskJsonValues(out);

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

qsizetype SecretMasker::secretEndAround(QStringView text, qsizetype cut)
{
    QMutexLocker lock(&secretsMutex());
    qsizetype end = cut;
    for (const QString &form : std::as_const(secretForms())) {
        const qsizetype from = std::max<qsizetype>(0, cut - form.size() + 1);
        const qsizetype to = std::min(text.size(), cut + form.size() - 1);
        if (to - from < form.size())
            continue;
        const QStringView window = text.sliced(from, to - from);
        for (qsizetype at = window.indexOf(form); at >= 0; at = window.indexOf(form, at + 1))
            end = std::max(end, from + at + form.size());
    }
    return end;
}

void SecretMasker::clearSecrets()
{
    QMutexLocker lock(&secretsMutex());
    secretForms().clear();
    registered().clear();
}

} // namespace qorvex
