/*
 * Sends the app's requests to one configurable API address and turns the replies into JSON values
 * or match lists, logging each stage. Most operations build an action body and pass it through
 * tracedRequest to _postRequest, which adds the stored credentials; resultOf then reduces the
 * reply to an object with a status. Transport and parse failures take the same shape as an error
 * from the server, so operations test only isSuccess. getMatches goes its own way with a plain
 * GET. proxyStreamUrl sends nothing and only rewrites stream addresses to the gateway, using the
 * same process-wide settings.
 */
#include "services/ApiService.h"

#include "platform/AppSettings.h"
#include "platform/ConsoleLog.h"
#include "platform/HttpClient.h"
#include "platform/LogExcerpt.h"
#include "platform/SecretMasker.h"
#include "services/ServiceError.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QUrl>

namespace qorvex {

namespace {

// The defaults are read from AppSettings whenever a Settings is constructed: on first use, and
// again in resetForTests. The gateway host is taken here as it stands, whereas setGatewayHost
// stores only normalized values.
struct Settings
{
    QString baseUrl = AppSettings::apiEndpoint().trimmed();
    QString gatewayHost = AppSettings::gatewayHost();
    std::optional<QString> username;
    std::optional<QString> password;
    std::chrono::milliseconds requestTimeout{30000};
    std::chrono::milliseconds matchesTimeout{20000};
};

Settings &settings()
{
    static Settings s;
    return s;
}

const QString kMask = QString::fromLatin1(kSecretMask);

// Built outside the coroutines: g++ 12 rejects braced arrays inside a co_await expression.
HttpHeaders jsonHeaders()
{
    return {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json; charset=UTF-8")}};
}

// Sets a field without ever duplicating its key: an existing entry keeps its position and gets the
// new value, and a missing one is appended. The body is a copy, so the caller's own list is
// unchanged.
ApiBody withField(ApiBody body, const QString &key, const QString &value)
{
    for (auto &entry : body) {
        if (entry.first == key) {
            entry.second = value;
            return body;
        }
    }
    body.append({key, value});
    return body;
}

QString separator()
{
    return QString(48, QChar(0x2501));
}

// Formats a body for the log with the values of username, password and hidden_key masked.
// _postRequest has the same three keys in its masked JSON, so a new secret field has to be added
// in both places.
QString bodyTrace(const ApiBody &body)
{
    QStringList parts;
    for (const auto &[key, value] : body) {
        const bool secret = key == QStringLiteral("username") || key == QStringLiteral("password")
            || key == QStringLiteral("hidden_key");
        parts.append(key + QStringLiteral(": ") + (secret ? kMask : value));
    }
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

QByteArray bodyJson(const ApiBody &body)
{
    OrderedJsonObject o;
    for (const auto &[key, value] : body)
        o.insert(key, value);
    return o.toJson();
}

QString jsonText(const QJsonValue &value)
{
    return QString::fromUtf8(compactJson(value));
}

QString kindOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Array:
        return QStringLiteral("List");
    case QJsonValue::Object:
        return QStringLiteral("Map");
    case QJsonValue::String:
        return QStringLiteral("String");
    case QJsonValue::Double:
        // JSON has a single number type, so a value counts as int when it survives a round trip
        // through qint64: 3.0 is reported as int and 2.5 as double.
        return value.toDouble() == double(qint64(value.toDouble())) ? QStringLiteral("int") : QStringLiteral("double");
    case QJsonValue::Bool:
        return QStringLiteral("bool");
    default:
        return QStringLiteral("Null");
    }
}

bool isSuccess(const QJsonObject &result)
{
    return result.value(QStringLiteral("status")).toString() == QStringLiteral("success")
        && result.value(QStringLiteral("status")).isString();
}

QString statusText(const QJsonObject &result)
{
    const QJsonValue v = result.value(QStringLiteral("status"));
    return v.isString() ? v.toString() : jsonText(v);
}

// An absent or null message becomes an empty string, which callers take as the sign to use their
// own fallback text. A message that is not a string is shown as its JSON, so the number 5 gives
// "5".
QString messageText(const QJsonObject &result)
{
    const QJsonValue v = result.value(QStringLiteral("message"));
    if (v.isUndefined() || v.isNull())
        return {};
    return v.isString() ? v.toString() : jsonText(v);
}

// Gives local failures the same shape as an error reply, so that isSuccess and messageText work on
// them unchanged.
QJsonObject errorResult(const QString &message)
{
    return QJsonObject{{QStringLiteral("status"), QStringLiteral("error")}, {QStringLiteral("message"), message}};
}

// scheme://host:port followed by the mask: how the rewrite's lines show an address.
QString shownAddress(const QString &address)
{
    // User info, path and query are left out because a stream address can carry credentials in
    // them. If no scheme or host can be read, the whole text is replaced by the mask.
    const QUrl url(address.trimmed());
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return kMask;
    QString out = url.scheme() + QStringLiteral("://") + url.host();
    if (url.port() >= 0)
        out += QLatin1Char(':') + QString::number(url.port());
    return out + QLatin1Char('/') + kMask;
}

// Gives -1 for an unknown scheme, the same value QUrl uses for "no port".
int defaultPort(const QString &scheme)
{
    if (scheme == QStringLiteral("http") || scheme == QStringLiteral("ws"))
        return 80;
    if (scheme == QStringLiteral("https") || scheme == QStringLiteral("wss"))
        return 443;
    return -1;
}

// Runs one gateway operation's common after-request reading for info operations.
QJsonObject infoData(const QJsonObject &result, const QString &fallbackMessage)
{
    // Throws on a reply that is not a success, so a local error such as "HTTP 500" reaches the
    // caller as the exception's text; the fallback is used only when there is no message. A
    // successful reply whose data is missing or not an object gives an empty object, not an
    // exception.
    if (!isSuccess(result)) {
        const QString message = messageText(result);
        throw ServiceError(message.isEmpty() ? fallbackMessage : message);
    }
    const QJsonValue data = result.value(QStringLiteral("data"));
    return data.isObject() ? data.toObject() : QJsonObject();
}

} // namespace

void ApiService::setBaseUrl(const QString &url)
{
    settings().baseUrl = url.trimmed();
}

QString ApiService::baseUrl()
{
    return settings().baseUrl;
}

// Replaces both values together: passing nullopt for one removes it, and later requests no longer
// carry that field. Each value present is handed to SecretMasker as well.
void ApiService::setUserCredentials(const std::optional<QString> &username, const std::optional<QString> &password)
{
    settings().username = username;
    settings().password = password;
    if (username)
        SecretMasker::addSecret(*username);
    if (password)
        SecretMasker::addSecret(*password);
    logLine(lcApi(), QStringLiteral("🔐 API Credentials set - Username: ") + kMask);
}

std::optional<QString> ApiService::username()
{
    return settings().username;
}

std::optional<QString> ApiService::password()
{
    return settings().password;
}

QString ApiService::gatewayHost()
{
    return settings().gatewayHost;
}

// Brings a host typed in any usual form to one spelling, or returns an empty string if it cannot
// be used. For example "Gw.test:80/" loses its slash, gains the http scheme, has its host
// lower-cased and drops the default port. isOnGatewayHost compares text prefixes, so it depends on
// a uniform spelling.
QString ApiService::_normalizeGatewayHost(const QString &value)
{
    QString text = value.trimmed();
    if (text.isEmpty())
        return {};
    // Slashes and spaces may alternate at the end, so both are stripped in one loop. Input made
    // only of slashes ends up empty here, gets the scheme prefix below and is then rejected for
    // having no host.
    while (!text.isEmpty() && (text.endsWith(QLatin1Char('/')) || text.back().isSpace()))
        text.chop(1);
    if (!text.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive)
        && !text.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive))
        text.prepend(QStringLiteral("http://"));
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) {
        logLine(lcApi(), QStringLiteral("🔧 Invalid gateway host skipped: \"") + value + QLatin1Char('"'));
        return {};
    }
    const QString host = url.host();
    // A single word such as "gateway" would parse as a valid host, so a dot is required, which
    // names with a domain and IPv4 addresses have. localhost is the one exception.
    if (host != QStringLiteral("localhost") && !host.contains(QLatin1Char('.'))) {
        logLine(lcApi(), QStringLiteral("🔧 Gateway host rejected because it is not a valid host: \"") + host + QLatin1Char('"'));
        return {};
    }
    url.setScheme(url.scheme().toLower());
    // Removing a port that equals the scheme's default makes the forms with and without it
    // identical: 80 is dropped for http, but 8080 is kept.
    if (url.port() == defaultPort(url.scheme()))
        url.setPort(-1);
    QString normal = url.toString(QUrl::FullyEncoded);
    if (normal.endsWith(QLatin1Char('/')))
        normal.chop(1);
    return normal;
}

void ApiService::setGatewayHost(const QString &value)
{
    const QString normal = _normalizeGatewayHost(value);
    // An invalid or empty value leaves the previous gateway in force, so this method cannot be
    // used to clear it.
    if (normal.isEmpty()) {
        logLine(lcApi(), QStringLiteral("🔧 Gateway host not updated because the value was invalid: \"") + value + QLatin1Char('"'));
        return;
    }
    settings().gatewayHost = normal;
    logLine(lcApi(), QStringLiteral("🔧 Gateway host configured at runtime: ") + normal);
}

void ApiService::setRequestTimeout(std::chrono::milliseconds timeout)
{
    settings().requestTimeout = timeout;
}

void ApiService::setMatchesTimeout(std::chrono::milliseconds timeout)
{
    settings().matchesTimeout = timeout;
}

void ApiService::resetForTests()
{
    settings() = Settings{};
}

// Turns a reply into a result object and never throws a ServiceError. Any code other than 200,
// even 204, becomes the error "HTTP <code>" without its body being parsed; a body that is not
// JSON, or is JSON but not an object, becomes an error naming the reason.
QJsonObject ApiService::resultOf(int statusCode, const QString &body)
{
    logLine(lcApi(), separator());
    logLine(lcApi(), QStringLiteral("📥 API RESPONSE RECEIVED"));
    logLine(lcApi(), QStringLiteral("📥 HTTP Status Code: ") + QString::number(statusCode));
    logLine(lcApi(), QStringLiteral("📥 Response Body (Raw): ") + logExcerpt(body));
    if (statusCode != 200) {
        logLine(lcApi(), QStringLiteral("❌ API Error - Status: ") + QString::number(statusCode));
        logLine(lcApi(), separator());
        return errorResult(QStringLiteral("HTTP ") + QString::number(statusCode));
    }
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(body.toUtf8(), &parseError);
    QString failure;
    if (parseError.error != QJsonParseError::NoError)
        failure = QStringLiteral("Invalid JSON in response: ") + parseError.errorString();
    else if (!doc.isObject())
        failure = QStringLiteral("Response is not a JSON object");
    if (!failure.isEmpty()) {
        logLine(lcApi(), separator());
        logLine(lcApi(), QStringLiteral("❌ NETWORK ERROR: ") + failure);
        logLine(lcApi(), separator());
        return errorResult(failure);
    }
    const QJsonObject result = doc.object();
    logLine(lcApi(), QStringLiteral("📥 Response Parsed JSON: ") + logExcerpt(jsonText(result)));
    logLine(lcApi(), QStringLiteral("📥 Status: ") + logExcerpt(statusText(result)));
    logLine(lcApi(), separator());
    return result;
}

// Sends one body and returns the server's object or an error result. The parameters are taken by
// value because the coroutine can outlive the caller's variables across the await.
QCoro::Task<QJsonObject> ApiService::_postRequest(ApiBody body, std::chrono::milliseconds bound)
{
    const Settings &s = settings();
    const QString url = s.baseUrl;
    // The bound can only shorten the wait. With a request timeout of 30000 ms, a bound of 10000
    // gives 10000, while 40000 or the default 0 gives 30000. If the request timeout is zero or
    // negative, any positive bound is used.
    const auto timeout = bound.count() > 0 && (s.requestTimeout.count() <= 0 || bound < s.requestTimeout) ? bound
                                                                                                          : s.requestTimeout;
    // Stored credentials override fields of the same name in the body, and they are added here so
    // that operations need not know about them.
    if (s.username)
        body = withField(body, QStringLiteral("username"), *s.username);
    if (s.password)
        body = withField(body, QStringLiteral("password"), *s.password);

    // The bytes to send are built from the real values before the masked copy below, which exists
    // only for the log.
    const QByteArray json = bodyJson(body);
    ApiBody shownBody = body;
    logLine(lcApi(), separator());
    logLine(lcApi(), QStringLiteral("📤 API REQUEST STARTING"));
    logLine(lcApi(), QStringLiteral("📤 URL: ") + url);
    logLine(lcApi(), QStringLiteral("📤 Request Body: ") + bodyTrace(shownBody));
    {
        OrderedJsonObject masked;
        for (const auto &[key, value] : shownBody) {
            const bool secret = key == QStringLiteral("username") || key == QStringLiteral("password")
                || key == QStringLiteral("hidden_key");
            masked.insert(key, secret ? kMask : value);
        }
        logLine(lcApi(), QStringLiteral("📤 JSON Encoded: ") + QString::fromUtf8(masked.toJson()));
    }
    logLine(lcApi(), separator());

    const HttpHeaders headers = jsonHeaders();
    const HttpResponse response = co_await HttpClient::shared().postJson(QUrl(url), json, headers, timeout);

    // Covers requests that failed in transport; a reply with a bad HTTP status is left to
    // resultOf.
    if (!response.ok()) {
        logLine(lcApi(), separator());
        logLine(lcApi(), QStringLiteral("❌ NETWORK ERROR: ") + response.error);
        logLine(lcApi(), separator());
        co_return errorResult(response.error);
    }
    co_return resultOf(response.statusCode, response.text);
}

namespace {

// The common trace around one operation's request: the body before the credentials, then the reply.
QCoro::Task<QJsonObject> tracedRequest(ApiBody body, std::chrono::milliseconds bound = {})
{
    logLine(lcApi(), QStringLiteral("📤 Sending body to API: ") + bodyTrace(body));
    // _postRequest adds the credentials to its own copy, so the body held here stays without them.
    const QJsonObject result = co_await ApiService::_postRequest(body, bound);
    logLine(lcApi(), QStringLiteral("📬 Raw API Response: ") + logExcerpt(jsonText(result)));
    logLine(lcApi(), QStringLiteral("📬 Response Status: ") + logExcerpt(statusText(result)));
    co_return result;
}

void logNonSuccess(const QJsonObject &result, bool withMessage)
{
    logLine(lcApi(), QStringLiteral("❌ API returned non-success status: ") + logExcerpt(statusText(result)));
    if (withMessage)
        logLine(lcApi(), QStringLiteral("❌ Error message: ") + logExcerpt(messageText(result)));
}

} // namespace

QCoro::Task<QJsonArray> ApiService::getCategories(QString streamType)
{
    logLine(lcApi(), QStringLiteral("🔍 getCategories() called with streamType: \"%1\"").arg(streamType));
    const ApiBody body{{QStringLiteral("action"), QStringLiteral("get_categories")},
                       {QStringLiteral("stream_type"), streamType}};
    const QJsonObject result = co_await tracedRequest(body);
    const QJsonValue data = result.value(QStringLiteral("data"));
    logLine(lcApi(), QStringLiteral("📬 Response Data Type: ") + kindOf(data));
    logLine(lcApi(), QStringLiteral("📬 Response Data: ") + logExcerpt(jsonText(data)));
    // The status is tested before the shape of the data, so a failed reply gives an empty list
    // whatever its data holds. Only a successful reply with data that is neither absent nor a list
    // throws.
    if (!isSuccess(result)) {
        logNonSuccess(result, true);
        co_return QJsonArray();
    }
    if (data.isUndefined() || data.isNull()) {
        logLine(lcApi(), QStringLiteral("✅ Categories retrieved successfully - Count: 0"));
        co_return QJsonArray();
    }
    if (!data.isArray())
        throw ServiceError(QStringLiteral("Categories data is not a list"));
    logLine(lcApi(), QStringLiteral("✅ Categories retrieved successfully - Count: ") + QString::number(data.toArray().size()));
    co_return data.toArray();
}

QCoro::Task<QJsonArray> ApiService::getStreams(QString streamType, std::optional<QString> categoryId)
{
    logLine(lcApi(), QStringLiteral("🔍 getStreams() called with streamType: \"%1\", categoryId: %2")
                .arg(streamType, categoryId ? QLatin1Char('"') + *categoryId + QLatin1Char('"') : QStringLiteral("null")));
    ApiBody body{{QStringLiteral("action"), QStringLiteral("get_streams")}, {QStringLiteral("stream_type"), streamType}};
    // Without a category the field is left out altogether, not sent empty; an empty string passed
    // by the caller is still sent.
    if (categoryId)
        body.append({QStringLiteral("category_id"), *categoryId});
    const QJsonObject result = co_await tracedRequest(body);
    const QJsonValue data = result.value(QStringLiteral("data"));
    logLine(lcApi(), QStringLiteral("📬 Response Data Type: ") + kindOf(data));
    const bool absent = data.isUndefined() || data.isNull();
    // Here the shape is tested before the status, unlike in getCategories: data of another type
    // throws even when the reply is an error. A local error result has no data, so it passes this
    // test and ends as an empty list below.
    if (!absent && !data.isArray())
        throw ServiceError(QStringLiteral("Streams data is not a list"));
    const QJsonArray rows = data.toArray();
    logLine(lcApi(), QStringLiteral("📬 Response Data Length: ") + QString::number(rows.size()));
    if (!isSuccess(result)) {
        logNonSuccess(result, true);
        co_return QJsonArray();
    }
    logLine(lcApi(), QStringLiteral("✅ Streams retrieved successfully - Count: ") + QString::number(rows.size()));
    co_return rows;
}

QCoro::Task<int> ApiService::getStreamsCount(QString streamType)
{
    logLine(lcApi(), QStringLiteral("🔍 getStreamsCount() called with streamType: \"%1\"").arg(streamType));
    const ApiBody body{{QStringLiteral("action"), QStringLiteral("get_streams_count")},
                       {QStringLiteral("stream_type"), streamType}};
    const QJsonObject result = co_await tracedRequest(body);
    const QJsonValue count = result.value(QStringLiteral("count"));
    logLine(lcApi(), QStringLiteral("📬 Response Count: ") + logExcerpt(jsonText(count)));
    const bool absent = count.isUndefined() || count.isNull();
    if (!absent) {
        // Accepts only a JSON number with no fraction whose size fits an int, which keeps the
        // conversion further down in range. 12 and 12.0 pass, while 2.5 and the string "12" throw.
        // This happens before the status is looked at, so it applies to error replies too.
        const double d = count.toDouble();
        const bool integer = count.isDouble() && d == double(qint64(d)) && qAbs(d) <= double(std::numeric_limits<int>::max());
        if (!integer)
            throw ServiceError(QStringLiteral("Count is not an integer"));
    }
    if (!isSuccess(result)) {
        logNonSuccess(result, false);
        co_return 0;
    }
    // A successful reply without a count is taken as zero.
    const int n = absent ? 0 : int(count.toDouble());
    logLine(lcApi(), QStringLiteral("✅ Count retrieved successfully - Value: ") + QString::number(n));
    co_return n;
}

QCoro::Task<QJsonObject> ApiService::getSeriesInfo(QString seriesId, std::chrono::milliseconds bound)
{
    logLine(lcApi(), QStringLiteral("🔍 getSeriesInfo() called with seriesId: \"%1\"").arg(seriesId));
    const ApiBody body{{QStringLiteral("action"), QStringLiteral("get_series_info")}, {QStringLiteral("series_id"), seriesId}};
    // The bound is passed on to _postRequest, where it can shorten the configured timeout for this
    // one call. infoData then throws if the reply is not a success, and the caller meets the
    // exception when it awaits the task.
    const QJsonObject result = co_await tracedRequest(body, bound);
    co_return infoData(result, QStringLiteral("Failed to load series info"));
}

QCoro::Task<QJsonObject> ApiService::getMovieInfo(QString vodId, std::chrono::milliseconds bound)
{
    logLine(lcApi(), QStringLiteral("🔍 getMovieInfo() called with vodId: \"%1\"").arg(vodId));
    const ApiBody body{{QStringLiteral("action"), QStringLiteral("get_vod_info")}, {QStringLiteral("vod_id"), vodId}};
    const QJsonObject result = co_await tracedRequest(body, bound);
    co_return infoData(result, QStringLiteral("Failed to load movie info"));
}

// Returns the whole result, whatever its status, and does not throw on a refusal, so the caller
// has to read the status itself.
QCoro::Task<QJsonObject> ApiService::verifyHiddenM3uKey(QString key)
{
    // The key is registered before anything is logged. The request also skips tracedRequest and
    // goes to _postRequest directly, whose trace masks hidden_key.
    SecretMasker::addSecret(key);
    logLine(lcApi(), QStringLiteral("🔑 verifyHiddenM3uKey() called with key: \"%1\"").arg(kMask));
    const ApiBody body{{QStringLiteral("action"), QStringLiteral("verify_hidden_m3u_key")},
                       {QStringLiteral("hidden_key"), key}};
    const QJsonObject result = co_await _postRequest(body);
    if (isSuccess(result))
        logLine(lcApi(), QStringLiteral("✅ Hidden M3U key verified successfully"));
    else
        logLine(lcApi(), QStringLiteral("❌ Hidden M3U key verification failed: ") + logExcerpt(messageText(result)));
    co_return result;
}

// Derives the match list address from the base address, so setBaseUrl changes both.
QString ApiService::matchesUrl()
{
    // Query and fragment have to go first; otherwise the script name would not be at the end,
    // where the pattern looks for it.
    QString base = settings().baseUrl;
    const int query = base.indexOf(QLatin1Char('?'));
    if (query >= 0)
        base.truncate(query);
    const int fragment = base.indexOf(QLatin1Char('#'));
    if (fragment >= 0)
        base.truncate(fragment);
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // The group is optional, so the pattern matches every base: a path ending in "/api/index.php"
    // becomes "/api/get_matches.php", while one ending in "/panel" matches the empty text at its
    // end and becomes "/panel/get_matches.php".
    static const QRegularExpression lastScript(QStringLiteral("(/[^/]*\\.php)?$"));
    const QRegularExpressionMatch m = lastScript.match(base);
    base.replace(m.capturedStart(), m.capturedLength(), QStringLiteral("/get_matches.php"));
    return base;
}

// Reads a match reply and throws a ServiceError for anything unusable, unlike resultOf, which
// returns an error object. getMatches catches the exception.
QList<MatchItem> ApiService::matchesOf(int statusCode, const QString &body)
{
    QList<MatchItem> matches;
    logLine(lcApi(), QStringLiteral("📥 getMatches HTTP Status: ") + QString::number(statusCode));
    logLine(lcApi(), QStringLiteral("📥 getMatches Response Body: ") + logExcerpt(body));
    if (statusCode != 200)
        throw ServiceError(QStringLiteral("HTTP ") + QString::number(statusCode));
    const QJsonDocument doc = QJsonDocument::fromJson(body.toUtf8());
    if (!doc.isObject())
        throw ServiceError(QStringLiteral("Invalid response format"));
    const QJsonObject reply = doc.object();
    if (!isSuccess(reply)) {
        const QString message = messageText(reply);
        throw ServiceError(message.isEmpty() ? QStringLiteral("Failed to fetch matches") : message);
    }
    const QJsonValue list = reply.value(QStringLiteral("matches"));
    if (!list.isArray())
        throw ServiceError(QStringLiteral("Invalid matches payload"));
    for (const QJsonValue &item : list.toArray()) {
        // Entries that are not objects are skipped, but an object that MatchItem cannot read fails
        // the whole list, including the matches already collected.
        if (!item.isObject())
            continue;
        QString fault;
        std::optional<MatchItem> match = MatchItem::fromJson(item.toObject(), &fault);
        if (!match)
            throw ServiceError(fault);
        matches.append(std::move(*match));
    }
    return matches;
}

QCoro::Task<QList<MatchItem>> ApiService::getMatches()
{
    const QString url = matchesUrl();
    logLine(lcApi(), QStringLiteral("🔍 getMatches() called - URL: ") + url);
    const HttpResponse response = co_await HttpClient::shared().get(QUrl(url), HttpHeaders(), settings().matchesTimeout);
    QList<MatchItem> matches;
    // A transport failure is thrown as well, so that every failure ends in the one handler below.
    // The caller gets an empty list and cannot tell a failure from a day without matches; only the
    // log shows the difference.
    try {
        if (!response.ok())
            throw ServiceError(response.error);
        matches = matchesOf(response.statusCode, response.text);
    } catch (const ServiceError &e) {
        logLine(lcApi(), QStringLiteral("❌ getMatches error: ") + e.message());
        co_return QList<MatchItem>();
    }
    logLine(lcApi(), QStringLiteral("✅ getMatches returned %1 matches").arg(matches.size()));
    co_return matches;
}

// Tells whether an address already points at the gateway. The text prefix is a first filter and is
// not enough by itself: a gateway on port 80 written out is also a prefix of the same host on port
// 8080, so scheme, host and effective port are compared too.
bool ApiService::isOnGatewayHost(const QString &address, const QString &gateway)
{
    if (gateway.isEmpty() || !address.startsWith(gateway))
        return false;
    const QUrl a(address);
    const QUrl g(gateway);
    if (!a.isValid() || !g.isValid() || a.host().isEmpty())
        return false;
    const QString scheme = a.scheme().toLower();
    // Passing the scheme's default to port() makes an omitted port equal to the default one
    // written out.
    if (scheme != g.scheme().toLower() || a.host().toLower() != g.host().toLower()
        || a.port(defaultPort(scheme)) != g.port(defaultPort(scheme)))
        return false;
    // The text after the gateway host must start a new path segment (or end the address).
    if (address.size() == gateway.size())
        return true;
    // The address is longer than the gateway at this point, so the index is valid. With a gateway
    // path of "/api", an address under "/apiary" has "a" as its next character and is refused,
    // while "/api/x" and "/api?x" are accepted. A gateway ending in a slash has already closed its
    // segment.
    const QChar next = address.at(gateway.size());
    return gateway.endsWith(QLatin1Char('/')) || next == QLatin1Char('/') || next == QLatin1Char('?')
        || next == QLatin1Char('#');
}

// Returns the address a player should open so that the stream goes through the gateway. Empty
// input, an unset gateway and an address already on the gateway give the trimmed text back;
// otherwise a path under "/stream/" is moved to the current gateway, and anything else is encoded
// into a new one.
QString ApiService::proxyStreamUrl(const QString &url)
{
    try {
        const QString gateway = settings().gatewayHost;
        logLine(lcApi(), QStringLiteral("DEBUG: proxyStreamUrl called with originalUrl: ") + shownAddress(url));
        logLine(lcApi(), QStringLiteral("DEBUG: current gatewayHost in ApiService is: ") + gateway);
        const QString t = url.trimmed();
        if (t.isEmpty())
            return t;
        if (gateway.isEmpty()) {
            logLine(lcApi(), QStringLiteral("DEBUG: proxyStreamUrl skipped because gatewayHost is empty"));
            return t;
        }
        // Keeps the rewrite from being applied twice: passing in a result for the current gateway
        // returns it unchanged.
        if (isOnGatewayHost(t, gateway)) {
            logLine(lcApi(), QStringLiteral("DEBUG: proxyStreamUrl detected gateway host already in URL. Returning original."));
            return t;
        }
        const QUrl parsed(t, QUrl::StrictMode);
        if (parsed.isValid() && !parsed.scheme().isEmpty()) {
            // The path is split while still percent-encoded, so that an encoded slash inside a
            // segment does not count as a separator. The leading slash yields an empty first
            // segment, which is dropped.
            QStringList segments = parsed.path(QUrl::FullyEncoded).split(QLatin1Char('/'));
            if (!segments.isEmpty() && segments.first().isEmpty())
                segments.removeFirst();
            // A first segment of "stream" marks a path already made for a gateway, perhaps under
            // another host, so its remainder is reused and not encoded a second time.
            // "/stream/abc" becomes the current gateway followed by "/stream/abc".
            if (!segments.isEmpty() && QUrl::fromPercentEncoding(segments.first().toUtf8()) == QStringLiteral("stream")) {
                QStringList rest;
                for (qsizetype i = 1; i < segments.size(); ++i)
                    rest.append(QUrl::fromPercentEncoding(segments.at(i).toUtf8()));
                const QString joined = rest.join(QLatin1Char('/'));
                // A bare "/stream/" has nothing to reuse and falls through to the encoding below.
                if (!joined.isEmpty()) {
                    const QString result = gateway + QStringLiteral("/stream/") + joined;
                    logLine(lcApi(), QStringLiteral("DEBUG: proxyStreamUrl returned (existing gateway stream path rewritten): ")
                            + shownAddress(result));
                    return result;
                }
            }
        }
        // The URL-safe alphabet uses "-" and "_" instead of "+" and "/", and the "=" padding is
        // omitted, so the whole address fits in one path segment. The text "abc" would become
        // "YWJj".
        const QString encoded = QString::fromLatin1(
            t.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        const QString result = gateway + QStringLiteral("/stream/") + encoded;
        logLine(lcApi(), QStringLiteral("DEBUG: proxyStreamUrl returned (new stream base64 path): ") + shownAddress(result));
        return result;
    } catch (const std::exception &e) {
        logLine(lcApi(), QStringLiteral("Error encoding stream URL: ") + QString::fromUtf8(e.what()));
        return url;
    }
}

} // namespace qorvex
