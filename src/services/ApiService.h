#pragma once

#include "models/MatchItem.h"
#include "platform/OrderedJson.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace qorvex {

// The body of a gateway request: text values in the order they were added.
using ApiBody = QList<QPair<QString, QString>>;

// The process-wide client of the maker's gateway API (api.php) and of its matches script. Its four
// settings (API address, gateway host, user name, password) live for the whole run and are read at
// every use. Every answer, transport failures included, becomes an ApiResult: a JSON object with
// `status` ("success" or "error"), `message` and, on success, `data` or `count`.
class ApiService
{
public:
    // --- settings
    static void setBaseUrl(const QString &url);
    static QString baseUrl();
    // Either value may be absent; an absent value leaves that field out of later requests.
    static void setUserCredentials(const std::optional<QString> &username, const std::optional<QString> &password);
    static std::optional<QString> username();
    static std::optional<QString> password();
    static void setGatewayHost(const QString &value);
    static QString gatewayHost();
    static QString _normalizeGatewayHost(const QString &value);

    // Bounds of the exchanges (30 s for gateway requests, 20 s for the matches); tests shorten them.
    static void setRequestTimeout(std::chrono::milliseconds timeout);
    static void setMatchesTimeout(std::chrono::milliseconds timeout);
    // Back to the start values of a run (tests).
    static void resetForTests();

    // --- operations
    // The `data` list of a success reply, or an empty list. Throws ServiceError when a success reply's
    // `data` is present but not a list.
    static QCoro::Task<QJsonArray> getCategories(QString streamType);
    // As getCategories, with `category_id` only when given; a `data` that is not a list throws whatever
    // the reply's status.
    static QCoro::Task<QJsonArray> getStreams(QString streamType, std::optional<QString> categoryId = std::nullopt);
    // `count` of a success reply, or 0. Throws ServiceError when `count` is present but not an integer.
    static QCoro::Task<int> getStreamsCount(QString streamType);
    // The `data` object of a success reply (an empty object when it is absent or not an object).
    // Throws ServiceError with the reply's message otherwise.
    // bound, when given, shortens the request's time-out to at most that much.
    static QCoro::Task<QJsonObject> getSeriesInfo(QString seriesId, std::chrono::milliseconds bound = {});
    static QCoro::Task<QJsonObject> getMovieInfo(QString vodId, std::chrono::milliseconds bound = {});
    // The whole ApiResult; never throws.
    static QCoro::Task<QJsonObject> verifyHiddenM3uKey(QString key);
    // Today's matches in reply order; empty on any failure.
    static QCoro::Task<QList<MatchItem>> getMatches();
    // Never throws. bound, when given, shortens the request time-out to at most that much.
    static QCoro::Task<QJsonObject> _postRequest(ApiBody body, std::chrono::milliseconds bound = {});

    // --- readers of a complete reply (what the requests above do with the status and the body text)
    // The ApiResult of a gateway reply: "HTTP n" for a status other than 200, the failure of a body that
    // is not a JSON object, else that object. Writes the reply's console lines. Never throws.
    static QJsonObject resultOf(int statusCode, const QString &body);
    // The matches of a matches reply in reply order (elements that are not objects skipped). Throws
    // ServiceError on a status other than 200, a body that is not an object, a reply whose status is not
    // "success", a `matches` that is not a list, or a match whose team is not a text.
    static QList<MatchItem> matchesOf(int statusCode, const QString &body);

    // The stream-proxy rewrite: an address on the gateway host that carries the source address.
    static QString proxyStreamUrl(const QString &url);
    // The matches address beside the API script.
    static QString matchesUrl();
    // True when the address is on the gateway host: same scheme, host and port, then a "/" boundary.
    static bool isOnGatewayHost(const QString &address, const QString &gateway);
};

} // namespace qorvex
