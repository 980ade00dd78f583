/*
 * Answers player_api.php requests from prepared data on a port of its own, so that a client can be
 * tested without a real panel. The constructor fills in the default data and then registers one
 * handler for two paths. The setters, the handler and the reading methods share one state under
 * its mutex, where data, replies, faults and counts are found by a key of action and parameter.
 * answer() records the request, checks the account, and then tries a set reply, the login answer,
 * and last the data with its fault.
 */
#include "support/XtreamPanel.h"

#include <QJsonDocument>

namespace qorvex::test {

namespace {

QString keyOf(const QString &action, const QString &parameter)
{
    // "get_live_streams" with "2" gives "get_live_streams|2", and an action without a parameter
    // keeps the bar at its end. A setter must be given the same pair that the request will carry,
    // or its entry is not found.
    return action + QLatin1Char('|') + parameter;
}

QByteArray compact(const QJsonArray &a)
{
    return QJsonDocument(a).toJson(QJsonDocument::Compact);
}

QByteArray compact(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QString parameterOf(const FixtureRequest &request)
{
    // The first of these names that the query has decides, in this order; a request with both
    // category_id and vod_id is filed under its category.
    for (const char *name : {"category_id", "vod_id", "series_id"}) {
        const QString key = QString::fromLatin1(name);
        if (request.query.hasQueryItem(key))
            return request.queryValue(key);
    }
    return QString();
}

// The id and the category are passed as JSON values, so that a caller can send a number, a text or
// null in the same field.
QJsonObject channel(int num, const QJsonValue &id, const QString &name, const QJsonValue &category)
{
    return QJsonObject{{QStringLiteral("num"), num},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("stream_type"), QStringLiteral("live")},
                       {QStringLiteral("stream_id"), id},
                       {QStringLiteral("stream_icon"), QStringLiteral("http://127.0.0.1/logo/%1.png").arg(num)},
                       {QStringLiteral("epg_channel_id"), QJsonValue::Null},
                       {QStringLiteral("added"), QStringLiteral("1660568200")},
                       {QStringLiteral("category_id"), category},
                       {QStringLiteral("custom_sid"), QString()},
                       {QStringLiteral("tv_archive"), 0},
                       {QStringLiteral("direct_source"), QString()},
                       {QStringLiteral("tv_archive_duration"), 0}};
}

} // namespace

QJsonArray XtreamPanel::defaultLiveCategories()
{
    // The id of Sports is a number and the others are texts, so a client has to read both forms.
    return QJsonArray{
        QJsonObject{{QStringLiteral("category_id"), QStringLiteral("1")}, {QStringLiteral("category_name"), QStringLiteral("News")}, {QStringLiteral("parent_id"), 0}},
        QJsonObject{{QStringLiteral("category_id"), 2}, {QStringLiteral("category_name"), QStringLiteral("Sports")}, {QStringLiteral("parent_id"), 0}},
        QJsonObject{{QStringLiteral("category_id"), QStringLiteral("3")}, {QStringLiteral("category_name"), QStringLiteral("Kids & Family")}, {QStringLiteral("parent_id"), 0}},
    };
}

QJsonArray XtreamPanel::defaultLiveStreams(const QString &categoryId)
{
    // The rows vary on purpose in form: the second id is a text, and the third channel has a null
    // category although category 1 lists it.
    if (categoryId == QLatin1String("1"))
        return QJsonArray{channel(1, 101, QStringLiteral("BBC News"), QStringLiteral("1")),
                          channel(2, QStringLiteral("102"), QStringLiteral("CNN International"), QStringLiteral("1")),
                          channel(3, 103, QStringLiteral("Al Jazeera News"), QJsonValue::Null)};
    // One category holds both forms of its own id here, the number 2 and the text "2".
    if (categoryId == QLatin1String("2"))
        return QJsonArray{channel(4, 201, QStringLiteral("beIN Sports 1"), 2),
                          channel(5, 202, QStringLiteral("Sky Sports News"), QStringLiteral("2"))};
    if (categoryId == QLatin1String("3"))
        return QJsonArray{channel(6, 301, QStringLiteral("Cartoon Time"), QStringLiteral("3"))};
    return QJsonArray{};
}

XtreamPanel::XtreamPanel(FixtureServer &fixture, const QString &pathPrefix)
    : server(fixture)
    , m_port(fixture.addPort())
    , prefix(pathPrefix)
    , state(std::make_shared<State>())
{
    // The state is filled without the lock, as no route leads to it until the end of the
    // constructor.
    state->data.insert(keyOf(QStringLiteral("get_live_categories"), QString()), compact(defaultLiveCategories()));
    // These ids repeat those of defaultLiveCategories(). A category added there needs its id here
    // too, or its channels are answered as an empty list.
    for (const QString id : {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")})
        state->data.insert(keyOf(QStringLiteral("get_live_streams"), id), compact(defaultLiveStreams(id)));
    state->data.insert(keyOf(QStringLiteral("get_vod_categories"), QString()),
                       R"([{"category_id":"10","category_name":"Films","parent_id":0}])");
    state->data.insert(keyOf(QStringLiteral("get_series_categories"), QString()),
                       R"([{"category_id":"20","category_name":"Drama","parent_id":0},{"category_id":21,"category_name":"Comedy","parent_id":0}])");

    // Films: ids as numbers and texts, ratings as a number, a numeric text and "", an unknown extension.
    state->data.insert(keyOf(QStringLiteral("get_vod_streams"), QStringLiteral("10")),
                       R"([{"num":1,"name":"The Long Road","stream_type":"movie","stream_id":5501,"stream_icon":"http://127.0.0.1/p/5501.jpg","rating":7.4,"rating_5based":3.7,"added":"1660568200","category_id":"10","container_extension":"mkv","custom_sid":null,"direct_source":""},)"
                       R"({"num":2,"name":"Quiet Harbour","stream_type":"movie","stream_id":"5502","stream_icon":"","rating":"6.1","category_id":"10","container_extension":"mp4"},)"
                       R"({"num":3,"name":"Night Train","stream_type":"movie","stream_id":5503,"rating":"","category_id":null}])");
    // Only film 5501 has details; a request for 5502 or 5503 gets the empty info that answer()
    // falls back to.
    state->data.insert(keyOf(QStringLiteral("get_vod_info"), QStringLiteral("5501")),
                       R"({"info":{"name":"The Long Road","plot":"A journey.","duration_secs":5400,"rating":"7.4","backdrop_path":["http://127.0.0.1/b/1.jpg"]},)"
                       R"("movie_data":{"stream_id":5501,"name":"The Long Road","container_extension":"mkv","category_id":"10"}})");
    // Series: ids as numbers and texts; episodes keyed by season, episode ids always texts.
    state->data.insert(keyOf(QStringLiteral("get_series"), QStringLiteral("20")),
                       R"([{"num":1,"name":"Harbour Lights","series_id":77,"cover":"http://127.0.0.1/c/77.jpg","plot":"Drama.","genre":"Drama","rating":"8","category_id":"20"},)"
                       R"({"num":2,"name":"Cold Case Files","series_id":"78","cover":"","rating":"n/A","category_id":"20"}])");
    // The two episodes differ in form: the second has its number as a text and an empty array
    // where the first has an info object. Series 78 has no entry and gets the fallback.
    state->data.insert(keyOf(QStringLiteral("get_series_info"), QStringLiteral("77")),
                       R"({"seasons":[{"season_number":1,"name":"Season 1"}],"info":{"name":"Harbour Lights","plot":"Drama."},)"
                       R"("episodes":{"1":[{"id":"9001","episode_num":1,"title":"Arrival","container_extension":"mkv","info":{"duration":"00:45:00"}},)"
                       R"({"id":"9002","episode_num":"2","title":"Storm","container_extension":"mp4","info":[]}]}})");

    // The handler is given to the server, which the panel does not own, so it must not keep the
    // state alive. A request that comes after the panel has gone is answered with 503.
    std::weak_ptr<State> weak = state;
    const FixtureHandler handler = [weak](const FixtureRequest &request) {
        auto s = weak.lock();
        if (!s)
            return FixtureResponse::text("gone", "text/plain", 503);
        return answer(*s, request);
    };
    server.routeOnPort(m_port, "GET", prefix + QStringLiteral("/player_api.php"), handler);
    // A client that joins a base address ending in a slash with "/player_api.php" asks for this
    // doubled form.
    server.routeOnPort(m_port, "GET", prefix + QStringLiteral("//player_api.php"), handler);
}

FixtureResponse XtreamPanel::answer(State &s, const FixtureRequest &request)
{
    // Held for the whole answer, so a setter called from another thread takes effect between two
    // requests and not within one.
    QMutexLocker lock(&s.mutex);
    s.targets.append(request.target);
    const QString action = request.queryValue(QStringLiteral("action"));
    const QString parameter = parameterOf(request);
    const QString key = keyOf(action, parameter);
    // Counted before the account check, so refused and faulty requests show up in count() and
    // targets() too.
    s.counts[key] += 1;

    // Comes before the replies and faults, so a request with the wrong account sees neither of
    // them.
    if (request.queryValue(QStringLiteral("username")) != s.username
        || request.queryValue(QStringLiteral("password")) != s.password)
        return FixtureResponse::json(R"({"user_info":{"auth":0}})");
    // A set reply wins over the login answer, the data and any fault for the same key. The login
    // returns before faults are looked up, so a failing login is set with setReply() under an
    // empty action and parameter.
    if (s.replies.contains(key))
        return s.replies.value(key);
    if (action.isEmpty()) {
        const QJsonObject login{
            {QStringLiteral("user_info"),
             QJsonObject{{QStringLiteral("username"), s.username}, {QStringLiteral("auth"), 1},
                         {QStringLiteral("status"), QStringLiteral("Active")}, {QStringLiteral("active_cons"), QStringLiteral("N/A")},
                         {QStringLiteral("max_connections"), QStringLiteral("1")}}},
            {QStringLiteral("server_info"), QJsonObject{{QStringLiteral("url"), QStringLiteral("127.0.0.1")}, {QStringLiteral("port"), QStringLiteral("80")}}}};
        return FixtureResponse::json(compact(login));
    }

    const bool info = action == QLatin1String("get_vod_info") || action == QLatin1String("get_series_info");
    // Unknown keys are not an error: lists come back as [] and the two info actions as an object
    // whose info is an empty array.
    FixtureResponse normal = FixtureResponse::json(s.data.value(key, info ? QByteArray("{\"info\":[]}") : QByteArray("[]")));
    const auto fault = s.faults.value(key, {Fault::None, 0});
    switch (fault.first) {
    case Fault::None:
        return normal;
    case Fault::Status500:
        return FixtureResponse::text("<html><body>500 Internal Server Error</body></html>", "text/html", 500);
    // Valid JSON of the wrong shape, an object where a list action is expected to give an array.
    case Fault::Object:
        return FixtureResponse::json(R"({"user_info":{"auth":1},"error":"not a list"})");
    // Sent through json() although the body is HTML, so the client finds out only when it parses
    // the text.
    case Fault::NotJson:
        return FixtureResponse::json("<br /><b>Fatal error</b>: Allowed memory size exhausted");
    case Fault::Delay:
        normal.delayMs = fault.second;
        return normal;
    case Fault::Hang:
        // One day, 86,400,000 ms, which still fits a 32-bit int; a client's own time-out is
        // expected to end the wait long before.
        normal.delayMs = 24 * 3600 * 1000;
        return normal;
    }
    return normal;
}

QString XtreamPanel::serverUrl() const
{
    // The prefix is appended as it was given, so it has to be empty or start with a slash.
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port) + prefix;
}

void XtreamPanel::setAccount(const QString &username, const QString &password)
{
    // Both values change under one lock, so no request is checked against a new name with an old
    // password.
    QMutexLocker lock(&state->mutex);
    state->username = username;
    state->password = password;
}

void XtreamPanel::setList(const QString &action, const QString &parameter, const QJsonArray &rows)
{
    QMutexLocker lock(&state->mutex);
    // Replaces the former rows for this key, but stays unseen while a reply is set for the same
    // key.
    state->data.insert(keyOf(action, parameter), compact(rows));
}

void XtreamPanel::setObject(const QString &action, const QString &parameter, const QJsonObject &object)
{
    QMutexLocker lock(&state->mutex);
    state->data.insert(keyOf(action, parameter), compact(object));
}

void XtreamPanel::setReply(const QString &action, const QString &parameter, const FixtureResponse &reply)
{
    QMutexLocker lock(&state->mutex);
    state->replies.insert(keyOf(action, parameter), reply);
}

void XtreamPanel::setFault(const QString &action, const QString &parameter, Fault fault, int delayMs)
{
    QMutexLocker lock(&state->mutex);
    // The fault stays for every later request with this key until another is set, Fault::None
    // included. delayMs counts only for Fault::Delay.
    state->faults.insert(keyOf(action, parameter), {fault, delayMs});
}

QByteArrayList XtreamPanel::targets() const
{
    QMutexLocker lock(&state->mutex);
    return state->targets;
}

int XtreamPanel::count(const QString &action, const QString &parameter) const
{
    QMutexLocker lock(&state->mutex);
    // Gives 0 for a pair that was not asked for. An empty parameter matches only requests without
    // one; it does not add up the requests of all categories.
    return state->counts.value(keyOf(action, parameter));
}

} // namespace qorvex::test
