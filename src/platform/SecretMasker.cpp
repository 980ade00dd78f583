#include "platform/SecretMasker.h"

#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QUrl>

#include <optional>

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

// Replaces every registered secret form in text by the mask. A replacement writes only the mask's
// characters, so it spells no form anew that does not hold them.
void maskRegistered(QString &text)
{
    QMutexLocker lock(&secretsMutex());
    for (const QString &form : std::as_const(secretForms()))
        text.replace(form, qorvex::mask);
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

namespace {

// Pieces of the address patterns. "/" may stand escaped as "\/" (JSON text written by PHP).
#define QORVEX_SLASH R"((?:\\?/))"
// A scheme starts where no scheme character stands before it (one try per word, not per character).
#define QORVEX_SCHEME R"((?<![A-Za-z0-9+.\-])[A-Za-z][A-Za-z0-9+.\-]*:(?:\\?/){2})"
// One path segment: up to the next separator, or to what ends an address in a line.
#define QORVEX_SEGMENT R"([^/\\\s?#"'<>|]+)"
// scheme://[userinfo@]host[:port]; the host a name, an IPv4 address or a bracketed IPv6 address.
#define QORVEX_AUTHORITY                                                                                 \
    QORVEX_SCHEME R"((?:[^/\\\s?#"'<>]*@)?(?:\[[0-9A-Fa-f:.]+(?:%25[0-9A-Za-z._~\-]+)?\]|[^/\\\s?#@"'<>\[\]:|]+)(?::[0-9]*)?)"

// Replaces every match of pattern in text by what replace gives for it (the match itself to keep it).
template<typename Replace>
QString replaceEach(const QString &text, const QRegularExpression &pattern, Replace replace)
{
    QString out;
    qsizetype copied = 0;
    QRegularExpressionMatchIterator it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString replacement = replace(m);
        if (replacement == m.capturedView(0))
            continue;
        if (out.isEmpty())
            out.reserve(text.size());
        out.append(QStringView(text).sliced(copied, m.capturedStart() - copied)).append(replacement);
        copied = m.capturedEnd();
    }
    if (copied == 0)
        return text;
    out.append(QStringView(text).sliced(copied));
    return out;
}

// scheme://user:pass@host -> scheme://***:***@host
QString maskUserInfo(const QString &text)
{
    static const QRegularExpression userInfo(QStringLiteral(QORVEX_SCHEME R"(([^/\\\s?#"'<>]+)@)"));
    return replaceEach(text, userInfo, [](const QRegularExpressionMatch &m) {
        const bool withPassword = m.capturedView(1).contains(u':');
        return m.captured(0).left(m.capturedStart(1) - m.capturedStart()) + qorvex::mask
            + (withPassword ? QStringLiteral(":") + qorvex::mask : QString()) + QLatin1Char('@');
    });
}

// /live/USER/PASS/... and the same for /movie/, /series/ and /timeshift/
QString maskKindPaths(const QString &text)
{
    static const QRegularExpression kindPath(
        QStringLiteral(R"((\\?/(?:live|movie|series|timeshift)\\?/))" QORVEX_SEGMENT "(" QORVEX_SLASH ")" QORVEX_SEGMENT
                       "(" QORVEX_SLASH ")"),
        QRegularExpression::CaseInsensitiveOption);
    return replaceEach(text, kindPath, [](const QRegularExpressionMatch &m) {
        return m.captured(1) + qorvex::mask + m.captured(2) + qorvex::mask + m.captured(3);
    });
}

// scheme://host[:port]/USER/PASS/ID[.ts|.m3u8], the rules of maskStoredAddress. The id ends the address:
// the end of the text, a query, a fragment, a character that ends an address in a line, or a full stop,
// colon or exclamation mark that ends a sentence.
QString maskKindlessPaths(const QString &text)
{
    static const QRegularExpression kindless(
        QStringLiteral("(" QORVEX_AUTHORITY ")(" QORVEX_SLASH ")(" QORVEX_SEGMENT ")(" QORVEX_SLASH ")(" QORVEX_SEGMENT
                       ")(" QORVEX_SLASH R"()([1-9][0-9]*)((?:\.(?:ts|m3u8))?)(?=$|[?#\s"'<>|,;)\]}]|\\(?!/)|[.:!](?=$|\s)))"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression notAUser(QStringLiteral("^(?:live|movie|series|timeshift|stream)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression year(QStringLiteral("^(?:19|20)[0-9]{2}$"));
    return replaceEach(text, kindless, [](const QRegularExpressionMatch &m) {
        const QString user = m.captured(3);
        const QString pass = m.captured(5);
        const bool datedPage = m.capturedView(8).isEmpty() && year.match(pass).hasMatch();
        if (notAUser.match(user).hasMatch() || datedPage)
            return m.captured(0);
        return m.captured(1) + m.captured(2) + qorvex::mask + m.captured(4) + qorvex::mask + m.captured(6)
            + m.captured(7) + m.captured(8);
    });
}

// ?password=...&username=...
QString maskQueryValues(const QString &text)
{
    static const QRegularExpression query(
        QStringLiteral(R"re(([?&;](?:password|username|hidden_key)=)[^&#\s"'<>]*)re"),
        QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    out.replace(query, QStringLiteral("\\1") + qorvex::mask);
    return out;
}

// The account parts of every address form in text, the stream proxy's aside.
QString maskAccountParts(const QString &text)
{
    return maskQueryValues(maskKindlessPaths(maskKindPaths(maskUserInfo(text))));
}

QString base64Url(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The text that payload encodes as unpadded base64url of UTF-8, when it is exactly such an encoding.
std::optional<QString> decodedBase64Url(QStringView payload)
{
    const QByteArray bytes = payload.toLatin1();
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        bytes, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty()
        || decoded.decoded.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals) != bytes)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(decoded.decoded);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

// Stream-proxy addresses of a stored address: the encoded source address masked inside its encoding, the
// segments of a moved path masked as if they followed the authority.
QString maskProxyAddresses(const QString &text)
{
    static const QRegularExpression proxy(
        QStringLiteral("(" QORVEX_AUTHORITY R"()(\\?/)stream\\?/([^\s"'<>?#]+))"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression encoded(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return replaceEach(text, proxy, [](const QRegularExpressionMatch &m) {
        const QString head = m.captured(0).left(m.capturedStart(3) - m.capturedStart());
        const QString rest = m.captured(3);
        if (encoded.match(rest).hasMatch()) {
            const std::optional<QString> source = decodedBase64Url(rest);
            if (!source)
                return m.captured(0);
            const QString masked = SecretMasker::maskStoredAddress(*source);
            return masked == *source ? m.captured(0) : head + base64Url(masked);
        }
        const QString authority = m.captured(1) + m.captured(2);
        const QString moved = maskKindlessPaths(authority + rest);
        return head + moved.mid(authority.size());
    });
}

#undef QORVEX_AUTHORITY
#undef QORVEX_SEGMENT
#undef QORVEX_SCHEME
#undef QORVEX_SLASH

} // namespace

QString SecretMasker::mask(const QString &text)
{
    if (text.isEmpty())
        return text;

    // Registered secrets go first, so that no rule below masks a part of one and shows the rest.
    QString out = text;
    maskRegistered(out);

    // scheme://host[:port]/stream/<anything> -> scheme://host[:port]/stream/***
    static const QRegularExpression proxy(
        QStringLiteral(R"re(((?<![A-Za-z0-9+.-])[A-Za-z][A-Za-z0-9+.-]*:(?:\\?/){2}[^/\\\s"'<>]+)(\\?/)stream\\?/[^\s"'<>,}]+)re"));
    out.replace(proxy, QStringLiteral("\\1\\2stream\\2") + qorvex::mask);

    out = maskAccountParts(out);

    out = maskJsonValues(out);

    // {username: ..., password: ...} in traces of a request body
    static const QRegularExpression traceValue(
        QStringLiteral(R"re(((?:^|[{,\s])(?:password|username|hidden_key):\s)[^,}\n]*)re"),
        QRegularExpression::CaseInsensitiveOption);
    out.replace(traceValue, QStringLiteral("\\1") + qorvex::mask);

    // And last: the rules above write quotes, separators and key names of their own next to the text
    // they keep (`"key":` before a value masked as `"***"`), which together can spell a registered
    // secret again.
    maskRegistered(out);
    return out;
}

QString SecretMasker::maskStoredAddress(const QString &address)
{
    if (address.isEmpty())
        return address;
    return maskAccountParts(maskProxyAddresses(address));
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
