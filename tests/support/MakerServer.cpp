/*
 * Plays the backend of the client under test on top of a FixtureServer. The constructor fills a
 * table of canned replies and adds routes that turn each request into a key, such as
 * "api:get_streams", and answer with the reply stored under it. Setters replace table entries from
 * the test thread while handlers read them on the server thread, so both lock the mutex in the
 * shared state. The stream route also records the decoded source of each request for the test to
 * check.
 */
#include "support/MakerServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qorvex::test {

namespace {

QByteArray compact(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Ids run from 1 to n and are JSON strings, not numbers: for n = 2 and the prefix "Panel " the
// names are "Panel 1" and "Panel 2". An n of 0 gives an empty array.
QJsonArray rows(const QString &prefix, int n)
{
    QJsonArray out;
    for (int i = 1; i <= n; ++i)
        out.append(QJsonObject{{QStringLiteral("category_id"), QString::number(i)},
                               {QStringLiteral("category_name"), prefix + QString::number(i)}});
    return out;
}

} // namespace

MakerServer::MakerServer(FixtureServer &fixture)
    : server(fixture)
    , state(std::make_shared<State>())
{
    // Filled without the lock, because no route that could read the table exists yet.
    auto &r = state->replies;
    r.insert(QStringLiteral("api:get_categories"), success(rows(QStringLiteral("Category "), 3)));
    r.insert(QStringLiteral("api:get_streams"),
             success(QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("beIN Sports 1")},
                                            {QStringLiteral("logo"), QStringLiteral("http://img.example/1.png")},
                                            {QStringLiteral("url"), QStringLiteral("http://up.example:80/live/u/p/1.ts")},
                                            {QStringLiteral("stream_id"), 1},
                                            {QStringLiteral("num"), 1}}}));
    // The second argument names the field that carries the data, so 1234 arrives as "count".
    r.insert(QStringLiteral("api:get_streams_count"), success(1234, QStringLiteral("count")));
    r.insert(QStringLiteral("api:get_vod_info"),
             success(QJsonObject{{QStringLiteral("info"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Film")}}},
                                 {QStringLiteral("movie_data"), QJsonObject{{QStringLiteral("stream_id"), 5}}}}));
    r.insert(QStringLiteral("api:get_series_info"),
             success(QJsonObject{{QStringLiteral("info"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Show")}}},
                                 {QStringLiteral("episodes"), QJsonObject{}}}));
    r.insert(QStringLiteral("api:verify_hidden_m3u_key"),
             success(QJsonObject{{QStringLiteral("gateway_host"), QStringLiteral("gw2.example.com:8080")}}));
    r.insert(QStringLiteral("matches"), FixtureResponse::json(defaultMatches()));
    r.insert(QStringLiteral("version"),
             FixtureResponse::json(R"({"status":"success","data":{"latest_version_code":"1","min_required_version_code":"0","update_url":"","message":"","is_active":true}})"));
    r.insert(QStringLiteral("register"), FixtureResponse::json(R"({"success":true,"message":"registered"})"));

    // The routes stay in the fixture server after this object is gone. A weak pointer lets the
    // state go with its owners, and late requests then get the 503 below.
    std::weak_ptr<State> weak = state;
    auto lookup = [weak](const QString &key) {
        auto s = weak.lock();
        if (!s)
            return FixtureResponse::text("gone", "text/plain", 503);
        // Declared after s, so the mutex is released before s can drop the last reference to the
        // state that holds it.
        QMutexLocker lock(&s->mutex);
        // An unknown key answers HTTP 200 with an error in the JSON. That covers every panel
        // action until setPanelReply is called, since the constructor stores none.
        return s->replies.value(key, FixtureResponse::json(R"({"status":"error","message":"Unknown action"})"));
    };

    server.route("POST", QStringLiteral("/qorvex/api.php"), [lookup](const FixtureRequest &req) {
        // A body that is not a JSON object, or has no action, gives an empty name and so the key
        // "api:".
        const QJsonObject body = QJsonDocument::fromJson(req.body).object();
        return lookup(QStringLiteral("api:") + body.value(QStringLiteral("action")).toString());
    });
    server.route("GET", QStringLiteral("/qorvex/get_matches.php"),
                 [lookup](const FixtureRequest &) { return lookup(QStringLiteral("matches")); });
    server.route("GET", QStringLiteral("/qorvex/version_check.php"),
                 [lookup](const FixtureRequest &) { return lookup(QStringLiteral("version")); });
    server.route("POST", QStringLiteral("/qorvex/register_install.php"),
                 [lookup](const FixtureRequest &) { return lookup(QStringLiteral("register")); });
    server.route("GET", QStringLiteral("/player_api.php"), [lookup](const FixtureRequest &req) {
        return lookup(QStringLiteral("panel:") + req.queryValue(QStringLiteral("action")));
    });
    server.route("GET", QStringLiteral("/stream/*"), [weak](const FixtureRequest &req) {
        // Everything after the prefix is the source in URL-safe Base64.
        QByteArray encoded = req.path.mid(int(qstrlen("/stream/"))).toLatin1();
        const QByteArray decoded = QByteArray::fromBase64(encoded, QByteArray::Base64UrlEncoding);
        if (auto s = weak.lock()) {
            QMutexLocker lock(&s->mutex);
            // Appended on every request, so a source that is fetched twice is listed twice, in
            // order of arrival.
            s->sources.append(QString::fromUtf8(decoded));
        }
        return FixtureResponse::text(QByteArray(188, 'G'), "video/mp2t");
    });
}

QString MakerServer::apiUrl() const
{
    // Valid only once the fixture server has started, because the port is read at the time of the
    // call.
    return server.url(QStringLiteral("/qorvex/api.php")).toString();
}

QString MakerServer::gatewayHost() const
{
    // Includes the scheme and the port, with no slash at the end.
    return server.baseUrl();
}

// Replaces the reply for one action from the next request on; a request already looked up keeps
// the copy it got.
void MakerServer::setApiReply(const QString &action, const FixtureResponse &reply)
{
    QMutexLocker lock(&state->mutex);
    state->replies.insert(QStringLiteral("api:") + action, reply);
}

void MakerServer::setMatchesReply(const FixtureResponse &reply)
{
    QMutexLocker lock(&state->mutex);
    state->replies.insert(QStringLiteral("matches"), reply);
}

void MakerServer::setVersionReply(const FixtureResponse &reply)
{
    QMutexLocker lock(&state->mutex);
    state->replies.insert(QStringLiteral("version"), reply);
}

void MakerServer::setRegisterReply(const FixtureResponse &reply)
{
    QMutexLocker lock(&state->mutex);
    state->replies.insert(QStringLiteral("register"), reply);
}

// The "panel:" prefix keeps these apart from API replies, so the same action name can have a
// different answer on each side.
void MakerServer::setPanelReply(const QString &action, const FixtureResponse &reply)
{
    QMutexLocker lock(&state->mutex);
    state->replies.insert(QStringLiteral("panel:") + action, reply);
}

QStringList MakerServer::streamedSources() const
{
    // The copy is made under the lock, as the stream route may be appending on the server thread.
    QMutexLocker lock(&state->mutex);
    return state->sources;
}

FixtureResponse MakerServer::success(const QJsonValue &data, const QString &key)
{
    return FixtureResponse::json(compact(QJsonObject{{QStringLiteral("status"), QStringLiteral("success")},
                                                     {QStringLiteral("message"), QStringLiteral("OK")},
                                                     {key, data}}));
}

// Only the JSON reports the error; the HTTP status stays 200. For a failing status, pass a
// FixtureResponse with that status to a setter.
FixtureResponse MakerServer::failure(const QString &message)
{
    return FixtureResponse::json(
        compact(QJsonObject{{QStringLiteral("status"), QStringLiteral("error")}, {QStringLiteral("message"), message}}));
}

// A bare JSON array, without the status and message fields that success puts around its data.
FixtureResponse MakerServer::categoryList(int n)
{
    return FixtureResponse::json(QJsonDocument(rows(QStringLiteral("Panel "), n)).toJson(QJsonDocument::Compact));
}

// The three rows differ in form on purpose of coverage: ids and scores come as numbers and as
// strings, the second row has no scores, only the first has logos, and the status is written
// "live", "not_started" and "Finished".
QByteArray MakerServer::defaultMatches()
{
    return R"({"status":"success","matches":[
{"id":1,"home_team":"Al Ahly","away_team":"Zamalek","home_logo":"http://img.example/a.png","away_logo":"http://img.example/z.png","match_time":"20:00","tournament":"Egyptian League","channel":"beIN 1","status":"live","home_score":2,"away_score":1},
{"id":"2","home_team":"Real Madrid","away_team":"Barcelona","match_time":"22:00","tournament":"La Liga","channel":"beIN 2","status":"not_started"},
{"id":3,"home_team":"PSG","away_team":"OM","match_time":"18:00","tournament":"Ligue 1","channel":"beIN 3","status":"Finished","home_score":"3","away_score":"0"}]})";
}

} // namespace qorvex::test
