/*
 * Talks to an Xtream-codes panel: builds the addresses, sends the requests, judges the replies and
 * composes stream addresses. A catalogue request goes from requestUrl through send, which hands
 * status and body to judge, directly for a small body and through judgeChunks on a worker for a
 * big one; fetchList and categoryCounts sit on top of send. The account check has its own address
 * builder, HTTP client and acceptance rule and does not pass through judge. The info table ties an
 * action to its wire name, parameter and expected JSON shape, so building a request and judging
 * its reply agree.
 */
#include "services/XtreamClient.h"

#include "models/CatalogueRecord.h"
#include "platform/ConfigurableHttpClient.h"
#include "platform/ConsoleLog.h"
#include "platform/LogCategories.h"
#include "platform/LogExcerpt.h"
#include "platform/SecretMasker.h"
#include "services/ServiceError.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <memory>

namespace qorvex {

namespace {

struct ActionInfo
{
    const char *name;
    const char *parameter; // empty: none
    bool list;
};

ActionInfo info(XtreamAction action)
{
    switch (action) {
    case XtreamAction::LiveCategories:
        return {"get_live_categories", "", true};
    case XtreamAction::LiveStreams:
        return {"get_live_streams", "category_id", true};
    case XtreamAction::VodCategories:
        return {"get_vod_categories", "", true};
    case XtreamAction::VodStreams:
        return {"get_vod_streams", "category_id", true};
    case XtreamAction::VodInfo:
        return {"get_vod_info", "vod_id", false};
    case XtreamAction::SeriesCategories:
        return {"get_series_categories", "", true};
    case XtreamAction::Series:
        return {"get_series", "category_id", true};
    case XtreamAction::SeriesInfo:
        return {"get_series_info", "series_id", false};
    }
    return {"", "", true};
}

QString encoded(const QString &value)
{
    // Without an exclusion list everything but letters, digits and "-._~" is encoded, the slash
    // included: "a/b&c" becomes "a%2Fb%26c" and stays one path segment or one query value.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// Only the UI thread sends; the client (and its manager) is made there on first use and kept for the run.
ConfigurableHttpClient &catalogueHttp()
{
    static auto *client = [] {
        HttpClientOptions options;
        options.acceptStatus = [](int) { return true; }; // every status is judged by the action
        return new ConfigurableHttpClient(options);
    }();
    return *client;
}

// The console form of a body that failed the judge: its text read as a good reply's is (`text`, from
// HttpClient::utf8Body), counted by the bytes that came.
QString failureExcerpt(const QByteArray &text, qsizetype receivedBytes)
{
    return utf8LogExcerpt(text, receivedBytes);
}

bool nonBlank(const QString &text)
{
    return !text.trimmed().isEmpty();
}

// A user_info whose auth is 0 (number or text) is a refused login.
bool refusesLogin(const QJsonValue &userInfo)
{
    // Only an explicit zero refuses: the number 0 and the text " 0 " do, while a missing auth, a
    // boolean or another text does not.
    if (!userInfo.isObject())
        return false;
    const QJsonValue auth = userInfo.toObject().value(QStringLiteral("auth"));
    if (auth.isDouble())
        return auth.toDouble() == 0;
    if (auth.isString())
        return auth.toString().trimmed() == QLatin1String("0");
    return false;
}

bool isJsonType(const QByteArray &contentType)
{
    // Parameters after the ";" are dropped and case is ignored, so "Application/JSON;
    // charset=utf-8" matches, as does "application/problem+json".
    const QByteArray type = contentType.split(';').value(0).trimmed().toLower();
    return type == "application/json" || type == "text/json" || type.endsWith("+json");
}

// Cancels the token once the bound has passed (the bound covers the whole exchange).
QTimer *armBound(CancelToken *token, std::chrono::milliseconds bound)
{
    if (bound.count() <= 0)
        return nullptr;
    // The token owns the timer, so destroying the token after the exchange also ends a pending
    // time-out, and cancel cannot reach a token that is gone.
    auto *timer = new QTimer(token);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, token, &CancelToken::cancel);
    timer->start(bound);
    return timer;
}

QByteArray joinBody(QList<QByteArray> chunks)
{
    // A lone chunk is handed on without copying its bytes; otherwise the sizes are added up first,
    // so the body is allocated once.
    if (chunks.size() == 1)
        return chunks.takeFirst();
    qsizetype size = 0;
    for (const QByteArray &chunk : std::as_const(chunks))
        size += chunk.size();
    QByteArray body;
    body.reserve(size);
    for (const QByteArray &chunk : std::as_const(chunks))
        body.append(chunk);
    return body;
}

} // namespace

XtreamReply XtreamClient::judgeChunks(XtreamAction action, int status, QList<QByteArray> chunks, QByteArray contentType)
{
    QByteArray body = joinBody(std::move(chunks));
    return judge(action, status, body, contentType);
}

QString XtreamClient::actionName(XtreamAction action)
{
    return QString::fromLatin1(info(action).name);
}

QString XtreamClient::parameterName(XtreamAction action)
{
    return QString::fromLatin1(info(action).parameter);
}

bool XtreamClient::isListAction(XtreamAction action)
{
    return info(action).list;
}

QString XtreamClient::withScheme(const QString &serverUrl)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    if (serverUrl.isEmpty() || scheme.match(serverUrl).hasMatch())
        return serverUrl;
    return QStringLiteral("http://") + serverUrl;
}

QUrl XtreamClient::requestUrl(const XtreamAccount &account, XtreamAction action, const QString &parameter)
{
    const ActionInfo a = info(action);
    QString text = withScheme(account.serverUrl) + QStringLiteral("/player_api.php?username=") + encoded(account.username)
        + QStringLiteral("&password=") + encoded(account.password) + QStringLiteral("&action=")
        + QString::fromLatin1(a.name);
    // An empty parameter name fails this test at its terminating zero, so a category action sends
    // no parameter even when the caller passed one.
    if (*a.parameter)
        text += QLatin1Char('&') + QString::fromLatin1(a.parameter) + QLatin1Char('=') + encoded(parameter);
    return QUrl(text, QUrl::TolerantMode);
}

XtreamReply XtreamClient::judge(XtreamAction action, int status, const QByteArray &body, const QByteArray &contentType)
{
    XtreamReply reply;
    reply.status = status;
    const QString name = actionName(action);
    // The body of a reply with another status is neither parsed nor kept: such a reply carries
    // only its status and the error text.
    if (status != 200) {
        reply.outcome = XtreamReply::Outcome::BadStatus;
        reply.error = QStringLiteral("HTTP ") + QString::number(status);
        return reply;
    }
    const bool list = info(action).list;
    const QByteArray text = HttpClient::utf8Body(body, contentType);
    // Filled before parsing, so the caller still has the text of an information reply when it
    // turns out not to be JSON.
    if (!list)
        reply.body = QString::fromUtf8(text);
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        reply.outcome = XtreamReply::Outcome::NotJson;
        reply.error = QStringLiteral("Invalid JSON in the %1 reply: %2 at offset %3")
                          .arg(name, parseError.errorString())
                          .arg(parseError.offset);
        logLine(lcCatalogue(), QStringLiteral("Xtream %1 reply body: ").arg(name) + failureExcerpt(text, body.size()));
        return reply;
    }
    // Only the outer shape is tested: an empty array passes, so a category without entries is an
    // Ok reply with no records.
    if (list ? !doc.isArray() : !doc.isObject()) {
        reply.outcome = XtreamReply::Outcome::WrongShape;
        reply.error = QStringLiteral("The %1 reply is not a JSON %2").arg(name, list ? QStringLiteral("array") : QStringLiteral("object"));
        logLine(lcCatalogue(), QStringLiteral("Xtream %1 reply body: ").arg(name) + failureExcerpt(text, body.size()));
        return reply;
    }
    reply.outcome = XtreamReply::Outcome::Ok;
    if (list) {
        const QJsonArray array = doc.array();
        // An array of two objects and a null gives 3 elements but 2 records, so the two numbers
        // can differ.
        reply.elements = array.size();
        reply.records.reserve(array.size());
        for (const QJsonValue &v : array) {
            if (v.isObject())
                reply.records.append(v.toObject());
        }
    } else {
        reply.object = doc.object();
    }
    return reply;
}

QCoro::Task<XtreamReply> XtreamClient::send(XtreamAccount account, XtreamAction action, QString parameter,
                                            std::chrono::milliseconds timeout)
{
    const QUrl url = requestUrl(account, action, parameter);
    // Registered before the request starts, because the password is part of the address and could
    // come back in a transport error text; the mask call below relies on it.
    if (!account.password.isEmpty())
        SecretMasker::addSecret(account.password);
    // Lives in the coroutine frame across the wait, so the pointer given to the request stays
    // valid until the exchange has ended; the timer goes with it when the coroutine finishes.
    auto token = std::make_unique<CancelToken>();
    armBound(token.get(), timeout);
    HttpRequestOptions request;
    request.cancelToken = token.get();
    request.bodyAsChunks = true; // joined below, or on the worker for a big body
    auto sending = catalogueHttp().get(url, request);
    HttpResult result = co_await std::move(sending);

    if (!result.ok()) {
        XtreamReply reply;
        reply.outcome = XtreamReply::Outcome::Transport;
        reply.status = result.statusCode;
        // The token is private to this call and the timer is what cancels it, so Cancelled can be
        // reported as the bound having passed.
        reply.error = result.error == HttpErrorKind::Cancelled
            ? QStringLiteral("No complete %1 reply within %2 ms").arg(actionName(action)).arg(timeout.count())
            : SecretMasker::mask(result.errorText);
        co_return reply;
    }
    const QByteArray contentType = headerValue(result.headers, "content-type");
    // The threshold is 262144 bytes: a body of 262143 is judged right here, one of 262144 goes to
    // the worker. A status other than 200 stays here whatever the size, since judge returns before
    // parsing it.
    if (result.statusCode != 200 || result.bytesReceived < kWorkerParseThreshold)
        co_return judge(action, result.statusCode, joinBody(std::move(result.chunks)), contentType);
    // Big replies (a category of tens of thousands of channels is tens of MB) are joined and read on a
    // worker, which also frees them: the UI thread never copies or walks the whole body.
    auto reading = QtConcurrent::run(&XtreamClient::judgeChunks, action, result.statusCode, std::move(result.chunks), contentType);
    XtreamReply reply = co_await reading;
    co_return reply;
}

QCoro::Task<QList<QJsonObject>> XtreamClient::fetchList(XtreamAccount account, XtreamAction action, QString parameter,
                                                        QString statusMessage)
{
    auto sending = send(account, action, parameter);
    XtreamReply reply = co_await std::move(sending);
    // A bad status is told apart first because its own text would be just "HTTP 404"; the caller's
    // message replaces it. Both throws surface where the returned task is awaited.
    if (reply.outcome == XtreamReply::Outcome::BadStatus)
        throw ServiceError(statusMessage);
    if (!reply.ok())
        throw ServiceError(reply.error);
    co_return std::move(reply.records);
}

QCoro::Task<XtreamCategoryCounts> XtreamClient::categoryCounts(XtreamAccount account, std::chrono::milliseconds timeout)
{
    struct Step
    {
        XtreamAction action;
        const char *errorLine;
    };
    static const Step steps[] = {
        {XtreamAction::LiveCategories, "Error fetching live categories count: "},
        {XtreamAction::VodCategories, "Error fetching movies categories count: "},
        {XtreamAction::SeriesCategories, "Error fetching series categories count: "},
    };
    qsizetype counts[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        // One request is out at a time and each has its own bound, so with the default of 5 s a
        // silent panel takes about 15 s in all. A failed step leaves its 0 and the next one still
        // runs.
        auto sending = send(account, steps[i].action, QString(), timeout);
        const XtreamReply reply = co_await std::move(sending);
        if (reply.ok())
            counts[i] = reply.elements;
        else if (reply.outcome != XtreamReply::Outcome::BadStatus)
            logLine(lcCatalogue(), QString::fromLatin1(steps[i].errorLine) + reply.error);
    }
    // The order of the steps table must match the order of these fields: live, vod, series.
    co_return XtreamCategoryCounts{counts[0], counts[1], counts[2]};
}

std::optional<QUrl> XtreamClient::accountCheckUrl(const QString &serverText, const QString &username,
                                                  const QString &password)
{
    QString rest = serverText.trimmed();
    QString scheme = QStringLiteral("http");
    static const QRegularExpression schemePattern(QStringLiteral("^(https?)://"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = schemePattern.match(rest);
    if (m.hasMatch()) {
        scheme = m.captured(1).toLower();
        rest = rest.mid(m.capturedLength());
    }
    const QString hostAndPort = rest.split(QLatin1Char('/')).value(0);
    QString host = hostAndPort;
    int port = scheme == QLatin1String("https") ? 443 : 80;
    if (hostAndPort.contains(QLatin1Char(':'))) {
        const QStringList parts = hostAndPort.split(QLatin1Char(':'));
        host = parts.value(0);
        bool ok = false;
        // A port that is no number or lies outside 1 to 65535 is ignored and the scheme's default
        // stays: "panel:99999" ends up on port 80.
        const int typed = parts.value(1).toInt(&ok);
        if (ok && typed > 0 && typed < 65536)
            port = typed;
    }
    if (host.isEmpty())
        return std::nullopt;
    const QString address = scheme + QStringLiteral("://") + host + QLatin1Char(':') + QString::number(port)
        + QStringLiteral("/player_api.php?username=") + encoded(username.trimmed()) + QStringLiteral("&password=")
        + encoded(password.trimmed());
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

QString XtreamClient::shownAccountCheckUrl(const QUrl &url)
{
    QString shown = url.toString(QUrl::FullyEncoded);
    // The user name is percent-encoded, so a "&password=" typed in it appears as "%26password%3D"
    // and the first match is the real one. The password comes last in the address, so cutting
    // everything behind it loses nothing else.
    const int at = shown.indexOf(QStringLiteral("&password="));
    if (at >= 0)
        shown = shown.left(at) + QStringLiteral("&password=") + QString::fromLatin1(kSecretMask);
    return shown;
}

QCoro::Task<XtreamClient::AccountCheck> XtreamClient::checkAccount(QUrl url, std::chrono::milliseconds bound)
{
    HttpClientOptions options;
    options.receiveTimeout = bound;
    // Lets answers such as 401 or 404 come back as completed exchanges: they leave failure empty
    // and accepted false, which sets a refusal apart from a request that failed.
    options.acceptStatus = [](int status) { return status < 500; };
    options.maxRedirects = 5;
    auto client = std::make_shared<ConfigurableHttpClient>(options);
    auto token = std::make_unique<CancelToken>();
    armBound(token.get(), bound);
    HttpRequestOptions request;
    request.cancelToken = token.get();
    auto sending = client->get(url, request);
    const HttpResult result = co_await std::move(sending);

    AccountCheck check;
    check.status = result.statusCode;
    if (!result.ok()) {
        check.failure = result.error == HttpErrorKind::Cancelled
            ? QStringLiteral("No answer within %1 ms").arg(bound.count())
            : (result.errorText.isEmpty() ? QStringLiteral("The request failed") : result.errorText);
        co_return check;
    }
    const QByteArray contentType = headerValue(result.headers, "content-type");
    // An HTML page sent with status 200 fails the type test, so accepted keeps its default of
    // false.
    if (result.statusCode == 200 && isJsonType(contentType)) {
        const QJsonDocument doc = QJsonDocument::fromJson(HttpClient::utf8Body(result.body, contentType));
        // The presence of user_info is tested first because refusesLogin returns false for a
        // missing value, which would otherwise read as accepted.
        if (doc.isObject() && doc.object().contains(QStringLiteral("user_info")))
            check.accepted = !refusesLogin(doc.object().value(QStringLiteral("user_info")));
    }
    co_return check;
}

QString XtreamClient::liveStreamUrl(const XtreamAccount &account, const QString &streamId)
{
    return withScheme(account.serverUrl) + QStringLiteral("/live/") + encoded(account.username) + QLatin1Char('/')
        + encoded(account.password) + QLatin1Char('/') + encoded(streamId) + QStringLiteral(".ts");
}

QString XtreamClient::multiViewStreamUrl(const XtreamAccount &account, const QString &streamId)
{
    QString base = account.serverUrl;
    // Only one slash goes: "panel/" becomes "panel", while "panel//" becomes "panel/".
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return withScheme(base) + QStringLiteral("/live/") + encoded(account.username) + QLatin1Char('/')
        + encoded(account.password) + QLatin1Char('/') + encoded(streamId) + QStringLiteral(".m3u8");
}

QString XtreamClient::movieExtension(const QJsonObject &film)
{
    // A null or blank extension is no extension: it falls to the next key (".../123.null" plays nothing).
    for (const QLatin1StringView key : {QLatin1StringView("container_extension"), QLatin1StringView("stream_extension")}) {
        const QString text = recordValueText(film.value(key));
        if (!text.trimmed().isEmpty())
            return text;
    }
    return QStringLiteral("mkv");
}

QString XtreamClient::episodeId(const QJsonObject &episode)
{
    return recordText(episode, {QLatin1StringView("id"), QLatin1StringView("stream_id")});
}

QString XtreamClient::episodeExtension(const QJsonObject &episode)
{
    const QString own = recordValueText(episode.value(QLatin1StringView("container_extension"))).trimmed();
    return own.isEmpty() ? QStringLiteral("mkv") : own; // a null or blank value counts as none
}

std::optional<QString> XtreamClient::movieStreamUrl(const XtreamAccount &account, const QJsonObject &film)
{
    // The test trims as the lines below do, so a value of spaces alone counts as missing and does
    // not leave an empty path segment.
    if (!nonBlank(account.serverUrl) || !nonBlank(account.username) || !nonBlank(account.password))
        return std::nullopt;
    return withScheme(account.serverUrl.trimmed()) + QStringLiteral("/movie/") + encoded(account.username.trimmed())
        + QLatin1Char('/') + encoded(account.password.trimmed()) + QLatin1Char('/')
        + encoded(recordText(film, {QLatin1StringView("stream_id")})) + QLatin1Char('.') + encoded(movieExtension(film));
}

std::optional<QString> XtreamClient::episodeStreamUrl(const XtreamAccount &account, const QJsonObject &episode)
{
    const QString id = episodeId(episode);
    if (!nonBlank(account.serverUrl) || !nonBlank(account.username) || !nonBlank(account.password) || id.isEmpty())
        return std::nullopt;
    // With id 42, user "ann" and the extension " mp4 ", the path is "/series/ann/", the encoded
    // password, then "/42.mp4", as episodeExtension has already trimmed the value.
    return withScheme(account.serverUrl.trimmed()) + QStringLiteral("/series/") + encoded(account.username.trimmed())
        + QLatin1Char('/') + encoded(account.password.trimmed()) + QLatin1Char('/') + encoded(id) + QLatin1Char('.')
        + encoded(episodeExtension(episode));
}

} // namespace qorvex
