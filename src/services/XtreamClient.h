#pragma once

#include "models/OpenedProfile.h"
#include "platform/HttpClient.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

namespace qorvex {

// The player API actions of an Xtream-codes panel.
enum class XtreamAction {
    LiveCategories,   // get_live_categories
    LiveStreams,      // get_live_streams, category_id
    VodCategories,    // get_vod_categories
    VodStreams,       // get_vod_streams, category_id
    VodInfo,          // get_vod_info, vod_id
    SeriesCategories, // get_series_categories
    Series,           // get_series, category_id
    SeriesInfo,       // get_series_info, series_id
};

// How one request ended, judged by its action: a list action wants a JSON array, an information action
// a JSON object, both with status 200.
struct XtreamReply
{
    enum class Outcome { Ok, BadStatus, Transport, NotJson, WrongShape };
    Outcome outcome = Outcome::Transport;
    int status = 0;
    QString error;              // empty on Ok; never holds the password in clear once logged
    QList<QJsonObject> records; // list actions: the array's objects (other elements are skipped)
    QJsonObject object;         // information actions
    QString body;               // information actions with status 200: the body as text, whatever its shape
    qsizetype elements = 0;     // list actions: the number of elements of the array

    bool ok() const { return outcome == Outcome::Ok; }
};

// What the home hub's estimate starts from: the number of categories of each kind (0 when unknown).
struct XtreamCategoryCounts
{
    qsizetype live = 0;
    qsizetype vod = 0;
    qsizetype series = 0;
};

// The one client of an Xtream-codes panel: every request address, the reading of replies, the time
// limits, the account check and the stream addresses of an account. Requests run on the UI thread; a
// reply's JSON is read into records on a worker thread when it is big, so the screen receives finished
// records. Values from the user or the panel are percent-encoded where they enter a query or a path.
class XtreamClient
{
public:
    static QString actionName(XtreamAction action);
    // The name of the action's parameter (category_id, vod_id, series_id), or empty.
    static QString parameterName(XtreamAction action);
    static bool isListAction(XtreamAction action);

    // The server URL with "http://" in front when it names no scheme ("panel:8080" is a host and port,
    // not a scheme). Anything else stays as it is: a trailing "/" is kept.
    static QString withScheme(const QString &serverUrl);

    // server URL + "/player_api.php?username=U&password=P&action=A[&param=V]", the values
    // percent-encoded.
    static QUrl requestUrl(const XtreamAccount &account, XtreamAction action, const QString &parameter = {});

    // Judges a reply already received (status, body, content type). bodies above the size below are
    // read on a worker thread by send().
    static XtreamReply judge(XtreamAction action, int status, const QByteArray &body, const QByteArray &contentType);
    // judge() over a body in the pieces it was read in; joins them first (meant for a worker thread).
    static XtreamReply judgeChunks(XtreamAction action, int status, QList<QByteArray> chunks, QByteArray contentType);
    static constexpr qsizetype kWorkerParseThreshold = 256 * 1024;

    // Sends one request. timeout bounds the whole exchange (0: none; catalogue requests carry none, so a
    // panel that never answers leaves the request pending). Never throws.
    static QCoro::Task<XtreamReply> send(XtreamAccount account, XtreamAction action, QString parameter = {},
                                         std::chrono::milliseconds timeout = std::chrono::milliseconds{0});

    // A list action's records; throws ServiceError: statusMessage on a status other than 200, else the
    // failure's text (transport, JSON, shape).
    static QCoro::Task<QList<QJsonObject>> fetchList(XtreamAccount account, XtreamAction action, QString parameter,
                                                     QString statusMessage);

    // The three category lists, one after the other, each bounded by timeout; a reply that is not a
    // 200 JSON array leaves its count at 0.
    static QCoro::Task<XtreamCategoryCounts> categoryCounts(XtreamAccount account,
                                                            std::chrono::milliseconds timeout = std::chrono::seconds(5));

    // --- account check (the Xtream-codes page)
    // The check's address: the typed scheme (http when none; https keeps its default port 443), host and
    // port of the server text (trimmed, cut before the first "/"; port 80 when none or not a number),
    // then /player_api.php with the percent-encoded user name and password. Nothing when no host.
    static std::optional<QUrl> accountCheckUrl(const QString &serverText, const QString &username,
                                               const QString &password);
    // The address as a console line shows it: the password replaced by the mask.
    static QString shownAccountCheckUrl(const QUrl &url);
    struct AccountCheck
    {
        bool accepted = false;
        QString failure; // the transport failure or time-out, when the request itself failed
        int status = 0;
    };
    // Sends the check; the whole exchange is bounded by bound. Accepted only for a 200 JSON reply whose
    // object holds `user_info` (and whose `auth` is not 0); statuses of 500 and above are failures.
    static QCoro::Task<AccountCheck> checkAccount(QUrl url, std::chrono::milliseconds bound = std::chrono::seconds(10));

    // --- stream addresses
    // server URL + "/live/" + user + "/" + password + "/" + stream id + ".ts"
    static QString liveStreamUrl(const XtreamAccount &account, const QString &streamId);
    // As above with one trailing "/" of the server URL removed and ".m3u8" (multi-view slots).
    static QString multiViewStreamUrl(const XtreamAccount &account, const QString &streamId);
    // trimmed values, "/movie/", the film's stream id and extension; nothing unless server URL, user name
    // and password are all non-blank.
    static std::optional<QString> movieStreamUrl(const XtreamAccount &account, const QJsonObject &film);
    // trimmed values, "/series/", the episode id and extension; nothing unless the account values are
    // non-blank and the episode has an id.
    static std::optional<QString> episodeStreamUrl(const XtreamAccount &account, const QJsonObject &episode);
    // `container_extension`, else `stream_extension`, else "mkv"; a null or blank value counts as none.
    static QString movieExtension(const QJsonObject &film);
    // `id`, else `stream_id`; empty when neither.
    static QString episodeId(const QJsonObject &episode);
    // `container_extension` trimmed, else "mkv"; a null or blank value counts as none.
    static QString episodeExtension(const QJsonObject &episode);
};

} // namespace qorvex
