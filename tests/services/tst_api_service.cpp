/*
 * Runs ApiService and LocalDataService against a local FixtureServer and checks what they return,
 * what they send and what they log. A MakerServer built on that server holds the canned replies: a
 * test sets a reply, waits for the task through awaitOutcome() and compares the outcome, then
 * often the last request and the lines caught by a LogCapture. ApiService keeps its address,
 * credentials, host and time limits in static state, so init() resets and refills it before each
 * row, and cleanup() replaces the MakerServer afterwards. Larger tests take their cases from the
 * slot of the same name ending in _data.
 */
#include "platform/HttpClient.h"
#include "platform/SecretMasker.h"
#include "services/ApiService.h"
#include "services/LocalDataService.h"
#include "services/ServiceError.h"
#include "support/AwaitTask.h"
#include "support/FixtureServer.h"
#include "support/MakerServer.h"
#include "support/ReplyCharsets.h"
#include "support/TestSupport.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QtTest>

using namespace qorvex;
using namespace qorvex::test;
using namespace std::chrono_literals;

namespace {

// An Outcome carries either a value or the text of what was thrown. Putting both into one string
// lets a single "expected" column state either: three elements give "list:3", an exception gives
// "throw:" and its message.
QString describe(const Outcome<QJsonArray> &o)
{
    return o.value ? QStringLiteral("list:%1").arg(o.value->size()) : QStringLiteral("throw:") + o.thrown;
}
// The condition asks whether a value is present, not whether it is nonzero, so a count of 0 reads
// "int:0" and not as a throw.
QString describe(const Outcome<int> &o)
{
    return o.value ? QStringLiteral("int:%1").arg(*o.value) : QStringLiteral("throw:") + o.thrown;
}
// Shows only the keys. QJsonObject returns them sorted, so expected texts must list them
// alphabetically: a reply with "info" before "episodes" still gives "map:episodes,info", and an
// empty object gives "map:".
QString describe(const Outcome<QJsonObject> &o)
{
    if (!o.value)
        return QStringLiteral("throw:") + o.thrown;
    return QStringLiteral("map:") + QStringList(o.value->keys()).join(QLatin1Char(','));
}

// Parses the body of the newest request the server received. With no request, or a body that is
// not a JSON object, the result is an empty object, so a caller's value() lookup gives an empty
// text and its comparison fails normally.
QJsonObject lastBody(const FixtureServer &server)
{
    // One list serves both the emptiness test and last(), which must not be called on an empty
    // list.
    const auto requests = server.requests();
    return requests.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(requests.last().body).object();
}

} // namespace

class TstApiService : public QObject
{
    Q_OBJECT

    FixtureServer server;
    // Declared after server so that it is destroyed first, while the server it was built on still
    // exists.
    std::unique_ptr<MakerServer> maker;

private Q_SLOTS:
    // Runs once, before any test. The server must be running before the MakerServer is built on it
    // and before init() asks for its address; if start() fails, QVERIFY returns early and Qt Test
    // runs none of the tests.
    void initTestCase()
    {
        QVERIFY(server.start());
        maker = std::make_unique<MakerServer>(server);
    }

    // Runs before every row of every test. The reset comes first and the settings go on top of it;
    // without it, credentials or a gateway host set by one test would show up in the requests of
    // the next.
    void init()
    {
        // The 400 ms limits below keep the tests with stalled replies short. A test that needs
        // longer has to raise them itself, as the 20 MB one does.
        ApiService::resetForTests();
        ApiService::setBaseUrl(maker->apiUrl());
        ApiService::setRequestTimeout(400ms);
        ApiService::setMatchesTimeout(400ms);
        // Tests count requests and look at the last one, so earlier rows must not leave any
        // behind.
        server.clearRequests();
    }

    // Runs after every row, failed ones included, so that each row starts with a new MakerServer
    // instead of the replies set by the row before. The new object is built before the assignment
    // destroys the old one, so both exist for a moment.
    void cleanup() { maker = std::make_unique<MakerServer>(server); }

    // Each row names the call, the action whose reply is replaced, that reply, and the expected
    // describe() text. Together the rows fix how the calls differ on failure: categories and
    // streams give an empty list, the count gives 0, series and movie info throw, and the key
    // lookup returns the error object itself.
    void operations_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("status"); // -1: no server answers
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");

        // Also used for the streams rows although its elements look like categories, because only
        // the number of elements is compared.
        const QByteArray ok3 = "{\"status\":\"success\",\"data\":[{\"category_id\":\"1\"},{\"category_id\":\"2\"},{\"category_id\":\"3\"}]}";
        const QByteArray err = "{\"status\":\"error\",\"message\":\"Account expired\"}";
        const QByteArray okNoData = "{\"status\":\"success\"}";
        const QByteArray list = "[]";

        QTest::newRow("categories success") << "categories" << "get_categories" << 200 << ok3 << "list:3";
        QTest::newRow("categories absent data") << "categories" << "get_categories" << 200 << okNoData << "list:0";
        QTest::newRow("categories error reply") << "categories" << "get_categories" << 200 << err << "list:0";
        QTest::newRow("categories http 500") << "categories" << "get_categories" << 500 << QByteArray("oops") << "list:0";
        // Valid JSON with status 200 is not enough: a reply that is a bare list has no status
        // field and ends as an error result, which getCategories turns into an empty list.
        QTest::newRow("categories 200 list body") << "categories" << "get_categories" << 200 << list << "list:0";
        QTest::newRow("categories not json") << "categories" << "get_categories" << 200 << QByteArray("<html>") << "list:0";
        QTest::newRow("categories transport") << "categories" << "get_categories" << -1 << QByteArray() << "list:0";
        // The type of "data" matters for categories only once the status is "success". Here an
        // object under "success" throws, while the next row has a text under "error" and gives an
        // empty list.
        QTest::newRow("categories data not a list")
            << "categories" << "get_categories" << 200 << QByteArray("{\"status\":\"success\",\"data\":{\"a\":1}}")
            << "throw:Categories data is not a list";
        QTest::newRow("categories wrong data on error is ignored")
            << "categories" << "get_categories" << 200 << QByteArray("{\"status\":\"error\",\"data\":\"x\"}") << "list:0";

        QTest::newRow("streams success") << "streams" << "get_streams" << 200 << ok3 << "list:3";
        QTest::newRow("streams error reply") << "streams" << "get_streams" << 200 << err << "list:0";
        QTest::newRow("streams http 404") << "streams" << "get_streams" << 404 << QByteArray() << "list:0";
        // Differs from categories on purpose of this table: getStreams checks the type of "data"
        // even under an error status, so the same body that gives "list:0" there throws here.
        QTest::newRow("streams wrong data on error throws")
            << "streams" << "get_streams" << 200 << QByteArray("{\"status\":\"error\",\"data\":\"x\"}")
            << "throw:Streams data is not a list";

        QTest::newRow("count success") << "count" << "get_streams_count" << 200
                                       << QByteArray("{\"status\":\"success\",\"count\":42}") << "int:42";
        QTest::newRow("count absent") << "count" << "get_streams_count" << 200 << okNoData << "int:0";
        QTest::newRow("count error reply") << "count" << "get_streams_count" << 200 << err << "int:0";
        QTest::newRow("count http 502") << "count" << "get_streams_count" << 502 << QByteArray() << "int:0";
        // Only a whole JSON number passes. The text "42" and the number 4.5 throw, while a missing
        // count is taken as 0.
        QTest::newRow("count as text throws") << "count" << "get_streams_count" << 200
                                              << QByteArray("{\"status\":\"success\",\"count\":\"42\"}")
                                              << "throw:Count is not an integer";
        QTest::newRow("count fraction throws") << "count" << "get_streams_count" << 200
                                               << QByteArray("{\"status\":\"success\",\"count\":4.5}")
                                               << "throw:Count is not an integer";

        QTest::newRow("series info success") << "series" << "get_series_info" << 200
                                             << QByteArray("{\"status\":\"success\",\"data\":{\"info\":{},\"episodes\":{}}}")
                                             << "map:episodes,info";
        // A list where an object is expected does not throw here; it gives an empty map, so
        // describe() returns "map:" with no keys.
        QTest::newRow("series info data list") << "series" << "get_series_info" << 200
                                               << QByteArray("{\"status\":\"success\",\"data\":[1]}") << "map:";
        // The message in the reply becomes the text of the exception. The next row has no message,
        // and the call falls back to its own fixed text.
        QTest::newRow("series info error reply") << "series" << "get_series_info" << 200 << err
                                                 << "throw:Account expired";
        QTest::newRow("series info error without message") << "series" << "get_series_info" << 200
                                                           << QByteArray("{\"status\":\"error\"}")
                                                           << "throw:Failed to load series info";
        // The thrown text is the message of the error result that _postRequest builds for a failed
        // HTTP status; errorResultShapes() checks that object directly.
        QTest::newRow("series info http 500") << "series" << "get_series_info" << 500 << QByteArray() << "throw:HTTP 500";
        // Any status other than "success" counts as a failure here, not just "error".
        QTest::newRow("movie info error without message") << "movie" << "get_vod_info" << 200
                                                          << QByteArray("{\"status\":\"nope\"}")
                                                          << "throw:Failed to load movie info";
        QTest::newRow("movie info success") << "movie" << "get_vod_info" << 200
                                            << QByteArray("{\"status\":\"success\",\"data\":{\"info\":{},\"movie_data\":{}}}")
                                            << "map:info,movie_data";

        // The key lookup returns the whole reply, so the keys are "data" and "status" and not the
        // contents of "data".
        QTest::newRow("key success") << "key" << "verify_hidden_m3u_key" << 200
                                     << QByteArray("{\"status\":\"success\",\"data\":{\"gateway_host\":\"gw.example.com\"}}")
                                     << "map:data,status";
        // Neither an HTTP error nor a lost connection throws from the key lookup; the caller gets
        // an object with "status" and "message" and has to look at the status.
        QTest::newRow("key http 404") << "key" << "verify_hidden_m3u_key" << 404 << QByteArray() << "map:message,status";
        QTest::newRow("key transport") << "key" << "verify_hidden_m3u_key" << -1 << QByteArray() << "map:message,status";
    }

    // Prepares the reply or the dead address, makes the one call named by op, and compares its
    // outcome. Afterwards it checks that the trace was written and, if a server answered, that the
    // request carried the expected action.
    void operations()
    {
        QFETCH(QString, op);
        QFETCH(QString, action);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);

        // Started and stopped again to get a well-formed local address at which nothing listens,
        // so the request fails in transport and not with an HTTP status. The address is read while
        // the server is still running.
        FixtureServer dead;
        if (status < 0) {
            QVERIFY(dead.start());
            const QString url = dead.url(QStringLiteral("/qorvex/api.php")).toString();
            dead.stop();
            ApiService::setBaseUrl(url);
        } else {
            maker->setApiReply(action, FixtureResponse::json(body, status));
        }
        // Created after the setup and before the call, so the checks below look at the lines of
        // the call.
        test::LogCapture log;
        QString got;
        // The last branch takes every op not named above it, which in the present table is only
        // "key". A new op needs its own branch, or its rows would run the key lookup.
        if (op == QStringLiteral("categories"))
            got = describe(awaitOutcome(ApiService::getCategories(QStringLiteral("live"))));
        else if (op == QStringLiteral("streams"))
            got = describe(awaitOutcome(ApiService::getStreams(QStringLiteral("movie"), QStringLiteral("7"))));
        else if (op == QStringLiteral("count"))
            got = describe(awaitOutcome(ApiService::getStreamsCount(QStringLiteral("series"))));
        else if (op == QStringLiteral("series"))
            got = describe(awaitOutcome(ApiService::getSeriesInfo(QStringLiteral("9"))));
        else if (op == QStringLiteral("movie"))
            got = describe(awaitOutcome(ApiService::getMovieInfo(QStringLiteral("9"))));
        else
            got = describe(awaitOutcome(ApiService::verifyHiddenM3uKey(QStringLiteral("KEY-1"))));
        QCOMPARE(got, expected);

        // The separator line is 48 times the character U+2501. lines().contains() compares entire
        // lines, so a frame of another length would not match.
        const QString frame(48, QChar(0x2501));
        QVERIFY(log.lines().contains(frame));
        // Without an answer there is no status code to log and no request on the server, so only
        // the network error line can be checked.
        if (status < 0) {
            QVERIFY(log.contains(QStringLiteral("❌ NETWORK ERROR: ")));
        } else {
            QVERIFY(log.lines().contains(QStringLiteral("📥 HTTP Status Code: ") + QString::number(status)));
            QCOMPARE(lastBody(server).value(QStringLiteral("action")).toString(), action);
        }
    }

    // Calls _postRequest directly, because the public calls turn its error object into empty
    // lists, zeros or exceptions. The object has the same shape for an HTTP error, an unusable
    // body and a timeout.
    void errorResultShapes()
    {
        maker->setApiReply(QStringLiteral("x"), FixtureResponse::json("", 404));
        const auto notFound = awaitOutcome(ApiService::_postRequest({{QStringLiteral("action"), QStringLiteral("x")}}));
        // Compares the whole object, so an additional key would fail the test as well.
        QCOMPARE(*notFound.value, (QJsonObject{{"status", "error"}, {"message", "HTTP 404"}}));

        maker->setApiReply(QStringLiteral("y"), FixtureResponse::json("[]"));
        const auto list = awaitOutcome(ApiService::_postRequest({{QStringLiteral("action"), QStringLiteral("y")}}));
        QCOMPARE(list.value->value(QStringLiteral("status")).toString(), QStringLiteral("error"));
        // The wording for a body that is not an object is left open; it only must not be empty.
        QVERIFY(!list.value->value(QStringLiteral("message")).toString().isEmpty());

        // A stalled gateway ends in the error result at the bound, not in a wait for ever.
        server.route("POST", QStringLiteral("/stalled/api.php"), [](const FixtureRequest &) {
            FixtureResponse r = FixtureResponse::json(QByteArray(1000, ' '));
            r.stallAfter = 10;
            return r;
        });
        // Points ApiService away from the MakerServer for the rest of this test, so steps that
        // need the normal address belong above this line. init() sets it back for the next test.
        ApiService::setBaseUrl(server.url(QStringLiteral("/stalled/api.php")).toString());
        QElapsedTimer clock;
        clock.start();
        const auto stalled = awaitOutcome(ApiService::_postRequest({{QStringLiteral("action"), QStringLiteral("z")}}));
        // The request limit from init() is 400 ms; 2000 ms leaves room for a slow machine and
        // still shows that the limit ended the wait.
        QVERIFY(clock.elapsed() < 2000);
        QCOMPARE(stalled.value->value(QStringLiteral("status")).toString(), QStringLiteral("error"));
    }

    // Compares request bodies byte for byte, so the order of fields is part of the check: the
    // action, the call's own fields, then username and password. Credentials set here stay in
    // ApiService from one call to the next, which the later steps depend on.
    void requestSide()
    {
        // No credentials: none sent; no category_id without a category.
        awaitOutcome(ApiService::getStreams(QStringLiteral("live")));
        QCOMPARE(server.requests().last().body, QByteArray("{\"action\":\"get_streams\",\"stream_type\":\"live\"}"));
        QCOMPARE(server.requests().last().header("Content-Type"), QByteArray("application/json; charset=UTF-8"));

        // The quote in the password checks the JSON escaping: pa"ss must be sent as pa\"ss.
        ApiService::setUserCredentials(QStringLiteral("user1"), QStringLiteral("pa\"ss"));
        awaitOutcome(ApiService::getStreams(QStringLiteral("live"), QStringLiteral("12")));
        QCOMPARE(server.requests().last().body,
                 QByteArray("{\"action\":\"get_streams\",\"stream_type\":\"live\",\"category_id\":\"12\",\"username\":\"user1\",\"password\":\"pa\\\"ss\"}"));

        // Credentials of an earlier profile go along with a later key lookup.
        awaitOutcome(ApiService::verifyHiddenM3uKey(QStringLiteral("K2")));
        QCOMPARE(server.requests().last().body,
                 QByteArray("{\"action\":\"verify_hidden_m3u_key\",\"hidden_key\":\"K2\",\"username\":\"user1\",\"password\":\"pa\\\"ss\"}"));

        // An absent value removes that field.
        ApiService::setUserCredentials(QStringLiteral("only-user"), std::nullopt);
        awaitOutcome(ApiService::getCategories(QStringLiteral("series")));
        QCOMPARE(server.requests().last().body,
                 QByteArray("{\"action\":\"get_categories\",\"stream_type\":\"series\",\"username\":\"only-user\"}"));

        // An Arabic body without a charset is read as UTF-8.
        maker->setApiReply(QStringLiteral("get_categories"),
                           FixtureResponse::text("{\"status\":\"success\",\"data\":[{\"category_name\":\"رياضة\"}]}",
                                                 "application/json"));
        const auto arabic = awaitOutcome(ApiService::getCategories(QStringLiteral("live")));
        QCOMPARE(arabic.value->at(0).toObject().value(QStringLiteral("category_name")).toString(), QStringLiteral("رياضة"));
    }

    // The gateway's categories and streams load with their letters whatever charset its replies name
    // or leave out; a broken body of the same text still fails as not JSON.
    void namesReadByTheReplyCharset_data() { addReplyCharsetRows(); }

    // The latin1 flag chooses how the text is turned into bytes, while contentType is what the
    // reply claims about them. "read" is a column of its own because the text that arrives need
    // not equal the text that was sent.
    void namesReadByTheReplyCharset()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(bool, latin1);
        QFETCH(QString, sent);
        QFETCH(QString, read);
        const QString categories =
            QStringLiteral("{\"status\":\"success\",\"data\":[{\"category_id\":\"8\",\"category_name\":\"%1\"}]}").arg(sent);
        const QString streams = QStringLiteral("{\"status\":\"success\",\"data\":[{\"stream_id\":81,\"name\":\"%1 HD\"}]}").arg(sent);
        maker->setApiReply(QStringLiteral("get_categories"), FixtureResponse::text(replyBytes(categories, latin1), contentType));
        maker->setApiReply(QStringLiteral("get_streams"), FixtureResponse::text(replyBytes(streams, latin1), contentType));

        const auto categoryList = awaitOutcome(ApiService::getCategories(QStringLiteral("live")));
        // Checked before the value is used, since at(0) below goes through it; on failure the
        // message shows what was thrown.
        QVERIFY2(categoryList.value, qPrintable(categoryList.thrown));
        QCOMPARE(categoryList.value->at(0).toObject().value(QStringLiteral("category_name")).toString(), read);
        const auto streamList = awaitOutcome(ApiService::getStreams(QStringLiteral("live"), QStringLiteral("8")));
        QVERIFY2(streamList.value, qPrintable(streamList.thrown));
        QCOMPARE(streamList.value->at(0).toObject().value(QStringLiteral("name")).toString(), read + QStringLiteral(" HD"));

        // Cuts off the closing "]}", so the body ends inside the data list and cannot be parsed,
        // while its letters and charset stay the same.
        maker->setApiReply(QStringLiteral("get_streams"), FixtureResponse::text(replyBytes(streams.chopped(2), latin1), contentType));
        // Goes through _postRequest because getStreams would turn this error into an empty list
        // and lose the message.
        const QJsonObject broken = await(ApiService::_postRequest({{QStringLiteral("action"), QStringLiteral("get_streams")}}));
        QCOMPARE(broken.value(QStringLiteral("status")).toString(), QStringLiteral("error"));
        QVERIFY2(broken.value(QStringLiteral("message")).toString().startsWith(QStringLiteral("Invalid JSON in response: ")),
                 qPrintable(broken.value(QStringLiteral("message")).toString()));
    }

    // Checks that the trace masks by itself. With the masker's list emptied after the credentials
    // are set, the lines must hide username, password and key without those registered values.
    void tracesMaskCredentialsWithoutHelp()
    {
        ApiService::setUserCredentials(QStringLiteral("trace-user-77"), QStringLiteral("trace-pass-77"));
        SecretMasker::clearSecrets(); // the traces themselves must not carry the values
        test::LogCapture log;
        awaitOutcome(ApiService::verifyHiddenM3uKey(QStringLiteral("trace-key-77")));
        // Cleared a second time so that any values registered during the lookup do not stay for
        // later tests.
        SecretMasker::clearSecrets();
        const QString all = log.joined();
        QVERIFY(all.contains(QStringLiteral("📤 Request Body: {action: verify_hidden_m3u_key, hidden_key: ***")));
        for (const char *secret : {"trace-user-77", "trace-pass-77", "trace-key-77"})
            QVERIFY2(!all.contains(QString::fromLatin1(secret)), secret);
    }

    // The accepted rows fix the normal form of a host: a missing scheme becomes http, scheme and
    // host are in lower case, outer white space, trailing slashes and the default https port go,
    // and other ports stay. The "line" text only has to occur within the log, so "configured" is
    // enough.
    void gatewayHost_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected"); // the empty text: rejected, the previous host stays
        QTest::addColumn<QString>("line");
        QTest::newRow("scheme added") << "gw.example.com:8080" << "http://gw.example.com:8080" << "configured at runtime";
        QTest::newRow("case folded, slashes dropped") << "  HTTP://GW.Example.COM:9000/// " << "http://gw.example.com:9000" << "configured";
        QTest::newRow("https default port dropped") << "https://gw.example.com:443/" << "https://gw.example.com" << "configured";
        QTest::newRow("localhost with a port") << "localhost:8080" << "http://localhost:8080" << "configured";
        QTest::newRow("ipv4") << "192.0.2.7:8080" << "http://192.0.2.7:8080" << "configured";
        // A single word with neither a dot nor a port is refused, while localhost:8080 above is
        // accepted.
        QTest::newRow("bare word") << "gateway" << "" << "🔧 Gateway host rejected because it is not a valid host: \"gateway\"";
        QTest::newRow("empty") << "   " << "" << "🔧 Gateway host not updated because the value was invalid: \"   \"";
        QTest::newRow("no host") << "http://" << "" << "not updated";
    }

    // Sets a known host first, so a rejected value can be recognised by that host still being in
    // place.
    void gatewayHost()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QFETCH(QString, line);
        ApiService::setGatewayHost(QStringLiteral("http://before.example.com"));
        test::LogCapture log;
        ApiService::setGatewayHost(value);
        QCOMPARE(ApiService::gatewayHost(), expected.isEmpty() ? QStringLiteral("http://before.example.com") : expected);
        QVERIFY2(log.contains(line), qPrintable(log.joined()));
        // Holds for each rejected row, including the bare word, whose own line says "rejected" and
        // does not contain these words.
        if (expected.isEmpty())
            QVERIFY(log.contains(QStringLiteral("not updated")));
    }

    // The rows follow the order of decisions to keep: blank input gives an empty text, no gateway
    // gives the trimmed input, an address already on the gateway stays, a /stream/ path on another
    // host moves to the gateway, and the rest is encoded as base64url below /stream/.
    void proxyStreamUrl_data()
    {
        QTest::addColumn<QString>("gateway");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected"); // "b64:<text>" means gateway + /stream/ + base64url(text)
        const QString gw = QStringLiteral("http://gw.example.com:8080");
        QTest::newRow("empty") << gw << "" << "";
        QTest::newRow("white space only") << gw << "  \t " << "";
        QTest::newRow("no gateway host") << "" << " http://a/live/u/p/1.ts " << "http://a/live/u/p/1.ts";
        QTest::newRow("already on the gateway") << gw << " http://gw.example.com:8080/stream/abc " << "http://gw.example.com:8080/stream/abc";
        // The gateway address is a textual prefix of this one, but another digit follows the port.
        // It must not pass as already on the gateway, so it is encoded like any foreign address.
        QTest::newRow("gateway prefix without a boundary")
            << gw << "http://gw.example.com:80801/live/u/p/1.ts" << "b64:http://gw.example.com:80801/live/u/p/1.ts";
        QTest::newRow("moved stream path, query dropped") << gw << "https://other.example/stream/a/b?x=1" << gw + "/stream/a/b";
        // With nothing after /stream there is no path to move, so the whole address is encoded.
        // The bare path below starts with /stream/ but has no host, and is encoded too.
        QTest::newRow("stream with nothing after") << gw << "http://other.example/stream" << "b64:http://other.example/stream";
        QTest::newRow("xtream address") << gw << "http://h:80/live/user/pass/1.ts" << "b64:http://h:80/live/user/pass/1.ts";
        QTest::newRow("bare path") << gw << "/stream/a" << "b64:/stream/a";
        // The path is decoded before it is moved, so "a%2Fb/c" arrives as the three segments a, b
        // and c.
        QTest::newRow("encoded slash decoded") << gw << "http://o.example/stream/a%2Fb/c" << gw + "/stream/a/b/c";
        QTest::newRow("surrounding white space") << gw << "  http://h/movie/u/p/5.mp4\n" << "b64:http://h/movie/u/p/5.mp4";
        QTest::newRow("non-ascii") << gw << "http://h/قناة.m3u8" << "b64:http://h/قناة.m3u8";
    }

    // Computes the proxy address for one row and compares it directly, or for "b64:" rows decodes
    // the last part and compares that. Then it checks that the log lines hide the path of the
    // address.
    void proxyStreamUrl()
    {
        QFETCH(QString, gateway);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        ApiService::resetForTests();
        if (gateway.isEmpty())
            ApiService::setGatewayHost(QString()); // stays at the build default, so clear by hand below
        test::LogCapture log;
        QString got;
        if (gateway.isEmpty()) {
            // The environment variable is changed only around the reset and the call. It is put
            // back before the first check, because a failing check returns from the function at
            // once.
            const QByteArray setting = qgetenv("QORVEX_GATEWAY_HOST");
            qputenv("QORVEX_GATEWAY_HOST", "");
            ApiService::resetForTests();
            got = ApiService::proxyStreamUrl(input);
            qputenv("QORVEX_GATEWAY_HOST", setting);
        } else {
            ApiService::setGatewayHost(gateway);
            got = ApiService::proxyStreamUrl(input);
        }
        if (expected.startsWith(QStringLiteral("b64:"))) {
            // Skips the four characters "b64:", leaving the address that should come out of the
            // decoding.
            const QString source = expected.mid(4);
            const QString prefix = gateway + QStringLiteral("/stream/");
            QVERIFY2(got.startsWith(prefix), qPrintable(got));
            const QString encoded = got.mid(prefix.size());
            // The encoded text forms one path segment, so it must use the URL alphabet without
            // padding; a plain base64 "/" would split it in two.
            QVERIFY(!encoded.contains(QLatin1Char('=')));
            QVERIFY(!encoded.contains(QLatin1Char('+')) && !encoded.contains(QLatin1Char('/')));
            // Decoding (with the padding restored) gives the trimmed address back.
            QCOMPARE(QString::fromUtf8(QByteArray::fromBase64(encoded.toLatin1(), QByteArray::Base64UrlEncoding)), source);
        } else {
            QCOMPARE(got, expected);
        }
        // The lines show addresses only as scheme://host:port and a mask.
        for (const QString &l : log.lines()) {
            // The rows carry their user name and password as /user/pass/ or /u/p/, so finding
            // either in a line means that a path was logged.
            QVERIFY2(!l.contains(QStringLiteral("/user/pass/")) && !l.contains(QStringLiteral("/u/p/")), qPrintable(l));
            if (l.startsWith(QStringLiteral("DEBUG: proxyStreamUrl returned")))
                QVERIFY2(l.endsWith(QStringLiteral("/***")), qPrintable(l));
        }
        QCOMPARE(ApiService::proxyStreamUrl(input), got); // the same every time
    }

    // The gateway client writes under qorvex.api: a rule turns its lines off, and on again under a
    // rule that turns every other area off, with their text unchanged.
    void linesFollowTheApiCategory_data()
    {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<bool>("shown");
        QTest::newRow("no rules") << QString() << true;
        QTest::newRow("api off") << QStringLiteral("qorvex.api=false") << false;
        // Where several rules match a category, Qt applies the last one. The general rule
        // therefore has to come first, or it would turn qorvex.api off again.
        QTest::newRow("only api on") << QStringLiteral("qorvex*=false\nqorvex.api=true") << true;
        QTest::newRow("another area off") << QStringLiteral("qorvex.player=false") << true;
    }

    void linesFollowTheApiCategory()
    {
        QFETCH(QString, rules);
        QFETCH(bool, shown);
        // Filter rules apply to the whole process. The guard resets them even when a check returns
        // early; otherwise the log checks of later tests could miss their lines.
        const auto restore = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
        QLoggingCategory::setFilterRules(rules);
        // Set before the capture starts, so its "configured" line is not part of the list compared
        // below.
        ApiService::setGatewayHost(QStringLiteral("http://gw.example.com:8080"));
        test::LogCapture log;
        ApiService::proxyStreamUrl(QStringLiteral("http://h:80/live/user/pass/1.ts"));
        const QStringList expected{
            QStringLiteral("DEBUG: proxyStreamUrl called with originalUrl: http://h:80/***"),
            QStringLiteral("DEBUG: current gatewayHost in ApiService is: http://gw.example.com:8080"),
            QStringLiteral("DEBUG: proxyStreamUrl returned (new stream base64 path): http://gw.example.com:8080/***"),
        };
        // Compares the complete list, so one line too many fails just like a missing one, and with
        // the category off nothing at all may be written.
        QCOMPARE(log.lines(), shown ? expected : QStringList());
    }

    // Closes the loop that proxyStreamUrl() checks from one side only: the proxied address is
    // really requested, and the source noted by the MakerServer must equal the original address.
    void gatewayAnswersTheProxyAddress()
    {
        ApiService::setGatewayHost(maker->gatewayHost());
        const QString source = QStringLiteral("http://upstream.example:8080/live/u/p/77.ts");
        const QString proxied = ApiService::proxyStreamUrl(source);
        // Proxying an address that is already proxied must change nothing, otherwise each pass
        // would wrap it once more.
        QCOMPARE(ApiService::proxyStreamUrl(proxied), proxied);
        HttpClient client;
        const auto response = awaitOutcome(client.get(QUrl(proxied)));
        QCOMPARE(response.value->statusCode, 200);
        QCOMPARE(maker->streamedSources().last(), source);
    }

    void matches_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected"); // statuses joined, or "error:<text>"
        QTest::newRow("three matches") << 200 << MakerServer::defaultMatches() << "live,not_started,Finished";
        // List elements that are not objects are skipped and the rest is kept. An object with a
        // field of the wrong type is treated more strictly: in the last row a numeric team name
        // discards the good first match too.
        QTest::newRow("non-object elements skipped")
            << 200 << QByteArray("{\"status\":\"success\",\"matches\":[1,\"x\",null,{\"home_team\":\"A\",\"status\":\"LIVE\"}]}") << "LIVE";
        QTest::newRow("empty list") << 200 << QByteArray("{\"status\":\"success\",\"matches\":[]}") << "";
        QTest::newRow("http 500") << 500 << QByteArray("boom") << "error:HTTP 500";
        QTest::newRow("not an object") << 200 << QByteArray("[1]") << "error:Invalid response format";
        QTest::newRow("error with message") << 200 << QByteArray("{\"status\":\"error\",\"message\":\"closed\"}") << "error:closed";
        QTest::newRow("error without message") << 200 << QByteArray("{\"status\":\"fail\"}") << "error:Failed to fetch matches";
        QTest::newRow("matches not a list") << 200 << QByteArray("{\"status\":\"success\",\"matches\":{}}")
                                            << "error:Invalid matches payload";
        QTest::newRow("team name a number drops all")
            << 200 << QByteArray("{\"status\":\"success\",\"matches\":[{\"home_team\":\"A\"},{\"home_team\":5}]}") << "error:home_team";
    }

    // getMatches reports a failure through an empty list and a log line, not through an exception.
    // The error rows therefore need the log text to tell which failure it was; mid(6) removes the
    // "error:" marker.
    void matches()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        maker->setMatchesReply(FixtureResponse::json(body, status));
        test::LogCapture log;
        const auto got = awaitOutcome(ApiService::getMatches());
        QStringList statuses;
        for (const MatchItem &m : *got.value)
            statuses.append(m.status);
        if (expected.startsWith(QStringLiteral("error:"))) {
            QVERIFY(got.value->isEmpty());
            QVERIFY2(log.contains(QStringLiteral("❌ getMatches error: ") + expected.mid(6)), qPrintable(log.joined()));
        } else {
            QCOMPARE(statuses.join(QLatin1Char(',')), expected);
        }
        // The request goes to a file next to api.php and, unlike the other gateway calls, has no
        // body.
        QCOMPARE(server.requests().last().path, QStringLiteral("/qorvex/get_matches.php"));
        QVERIFY(server.requests().last().body.isEmpty());
    }

    // First checks how the matches address follows from the API address: query and trailing slash
    // are dropped, then a final api.php is replaced by get_matches.php, or that name is added if
    // the path ends in a directory. Then it checks the time limit of the call.
    void matchesAddressAndTimeOut()
    {
        const QList<QPair<QString, QString>> cases{
            {QStringLiteral("https://m.example/qorvex/api.php"), QStringLiteral("https://m.example/qorvex/get_matches.php")},
            {QStringLiteral("https://m.example/qorvex/api.php?x=1"), QStringLiteral("https://m.example/qorvex/get_matches.php")},
            {QStringLiteral("https://m.example/qorvex/api.php/"), QStringLiteral("https://m.example/qorvex/get_matches.php")},
            {QStringLiteral("https://m.example/qorvex"), QStringLiteral("https://m.example/qorvex/get_matches.php")},
            {QStringLiteral("https://m.example/qorvex/"), QStringLiteral("https://m.example/qorvex/get_matches.php")},
        };
        for (const auto &[api, matches] : cases) {
            ApiService::setBaseUrl(api);
            QCOMPARE(ApiService::matchesUrl(), matches);
        }
        // The loop left ApiService pointing at the last example address, so the local one must be
        // set again before a request is made.
        ApiService::setBaseUrl(maker->apiUrl());
        FixtureResponse stalled = FixtureResponse::json(MakerServer::defaultMatches());
        stalled.stallAfter = 5;
        maker->setMatchesReply(stalled);
        test::LogCapture log;
        QElapsedTimer clock;
        clock.start();
        // The limit at work is the 400 ms given to setMatchesTimeout() in init(), which is set
        // separately from the general request limit.
        QVERIFY(awaitOutcome(ApiService::getMatches()).value->isEmpty());
        QVERIFY(clock.elapsed() < 2000);
        QVERIFY(log.contains(QStringLiteral("❌ getMatches error: ")));
    }

    // The quick counts are estimates from the number of categories: 12 live categories give 360
    // channels (30 each), 4 movie categories give 300 (75 each), and 2 series categories give 60
    // (30 each). Each list is requested separately, and a failed one gives 0 without spoiling the
    // others.
    void xtreamQuickCounts()
    {
        maker->setPanelReply(QStringLiteral("get_live_categories"), MakerServer::categoryList(12));
        maker->setPanelReply(QStringLiteral("get_vod_categories"), MakerServer::categoryList(4));
        FixtureResponse stall = MakerServer::categoryList(3);
        stall.stallAfter = 3;
        maker->setPanelReply(QStringLiteral("get_series_categories"), stall);
        // Contains characters that would end or change a query value if they were not
        // percent-encoded. The decoded value seen by the server must equal this text exactly.
        const QString password = QStringLiteral("p&s#w+d 1");
        test::LogCapture log;
        QElapsedTimer clock;
        clock.start();
        const auto counts = awaitOutcome(LocalDataService::getXtreamQuickCounts(server.baseUrl(), QStringLiteral("U$er&1"), password, 300ms));
        QVERIFY(clock.elapsed() < 2000);
        QCOMPARE(counts.value->channels, 360);
        QCOMPARE(counts.value->movies, 300);
        QCOMPARE(counts.value->series, 0);
        QVERIFY(log.contains(QStringLiteral("Error fetching series categories count: ")));
        const auto requests = server.requests();
        // One request for each kind and no retry for the stalled one. The number is exact because
        // init() cleared the earlier requests.
        QCOMPARE(requests.size(), 3);
        for (const FixtureRequest &r : requests) {
            QCOMPARE(r.path, QStringLiteral("/player_api.php"));
            QCOMPARE(r.queryValue(QStringLiteral("password")), password);
            QCOMPARE(r.queryValue(QStringLiteral("username")), QStringLiteral("U$er&1"));
        }
        QCOMPARE(requests.at(0).queryValue(QStringLiteral("action")), QStringLiteral("get_live_categories"));
        QVERIFY(!log.joined().contains(password));

        // A 401 gives 0 without a line; a body that is not a list is a failure with its line.
        maker->setPanelReply(QStringLiteral("get_live_categories"), FixtureResponse::json("[]", 401));
        maker->setPanelReply(QStringLiteral("get_vod_categories"), FixtureResponse::json("{\"user_info\":{}}"));
        maker->setPanelReply(QStringLiteral("get_series_categories"), MakerServer::categoryList(2));
        // Removes the lines of the first run, so the checks below see only the second.
        log.clear();
        const auto second = awaitOutcome(LocalDataService::getXtreamQuickCounts(server.baseUrl(), QStringLiteral("u"), QStringLiteral("p"), 300ms));
        QCOMPARE(second.value->channels, 0);
        QCOMPARE(second.value->movies, 0);
        QCOMPARE(second.value->series, 60);
        QVERIFY(!log.contains(QStringLiteral("Error fetching live categories count: ")));
        QVERIFY(log.contains(QStringLiteral("Error fetching movies categories count: ")));
    }

    // A 20 MB get_streams reply: the trace keeps its lines and their order, each body shown by its
    // first 2 KB, so logging it costs little and shows no password.
    void bigRepliesAreTracedInShort()
    {
        // Placed in each row twice, inside an address and as a field of its own, so both places
        // have to be masked in the trace.
        const QByteArray password = "Pw-7731904";
        QByteArray body = "{\"status\":\"success\",\"data\":[";
        int rows = 0;
        // Adds rows until the body reaches 20 * 1024 * 1024 = 20971520 bytes. The number of rows
        // follows from their length, so it is counted and not written as a constant.
        while (body.size() < 20 * 1024 * 1024) {
            if (rows > 0)
                body += ',';
            // Numbers the row from 0 and leaves rows as the count so far. The check of the raw
            // body below relies on the first row having "num":0.
            const QByteArray n = QByteArray::number(rows++);
            body += "{\"num\":" + n + ",\"name\":\"Channel " + n + "\",\"stream_icon\":\"http://img.example/"
                + QByteArray(120, 'i') + ".png\",\"direct_source\":\"http://p.example/live/jo/" + password + "/" + n
                + ".ts\",\"password\":\"" + password + "\"}";
        }
        body += "]}";
        maker->setApiReply(QStringLiteral("get_streams"), FixtureResponse::json(body));
        // The 400 ms from init() could cut off a reply of this size. The wait in awaitOutcome() is
        // given the same 30 seconds.
        ApiService::setRequestTimeout(30s);

        test::LogCapture log;
        QElapsedTimer clock;
        clock.start();
        const auto outcome = awaitOutcome(ApiService::getStreams(QStringLiteral("live")), 30000);
        // Read straight after the call, so the checks below do not count towards the time.
        const qint64 elapsed = clock.elapsed();
        QVERIFY(outcome.value);
        QCOMPARE(outcome.value->size(), rows);

        const QStringList lines = log.lines();
        QStringList kinds;
        for (const QString &line : lines) {
            // 2 KB of body is 2048 characters or fewer; the rest of the 2300 leaves room for the
            // label and the byte count at the end.
            QVERIFY2(line.size() < 2300, qPrintable(line.left(80) + QStringLiteral("... ") + QString::number(line.size())));
            QVERIFY2(!line.contains(QString::fromLatin1(password)), qPrintable(line.left(80)));
            kinds.append(line.section(QLatin1Char(':'), 0, 0));
        }
        const QString sep(48, QChar(0x2501));
        const QStringList expectedKinds{
            QStringLiteral("🔍 getStreams() called with streamType"), QStringLiteral("📤 Sending body to API"), sep,
            QStringLiteral("📤 API REQUEST STARTING"), QStringLiteral("📤 URL"), QStringLiteral("📤 Request Body"),
            QStringLiteral("📤 JSON Encoded"), sep, sep, QStringLiteral("📥 API RESPONSE RECEIVED"),
            QStringLiteral("📥 HTTP Status Code"), QStringLiteral("📥 Response Body (Raw)"),
            QStringLiteral("📥 Response Parsed JSON"), QStringLiteral("📥 Status"), sep,
            QStringLiteral("📬 Raw API Response"), QStringLiteral("📬 Response Status"),
            QStringLiteral("📬 Response Data Type"), QStringLiteral("📬 Response Data Length"),
            QStringLiteral("✅ Streams retrieved successfully - Count")};
        QCOMPARE(kinds, expectedKinds);
        // Position 11 is the raw body in expectedKinds. The comparison above has already fixed the
        // number and order of lines, so these fixed positions are in range.
        const QString rawBody = lines.at(11);
        QVERIFY(rawBody.startsWith(QStringLiteral("📥 Response Body (Raw): {\"status\":\"success\",\"data\":[{\"num\":0,")));
        // The number given is the size of the complete reply, not of the part shown.
        QVERIFY2(rawBody.endsWith(QStringLiteral(" … (%1 bytes)").arg(body.size())), qPrintable(rawBody.right(60)));
        // The parsed JSON and the raw API response repeat the same data, so they must be shortened
        // as well.
        for (int i : {12, 15})
            QVERIFY2(lines.at(i).contains(QStringLiteral(" bytes)")), qPrintable(lines.at(i).right(60)));
        // Reading, parsing and tracing 20 MB; masking it whole took many seconds.
        QVERIFY2(elapsed < 8000, qPrintable(QString::number(elapsed)));
    }

    // Sends one set of secrets through many paths while a single capture runs: key lookup, host,
    // lists, proxy address, count, a broken panel reply and a dead server. Only then is the whole
    // log searched.
    void noSecretReachesTheConsole()
    {
        const QString user = QStringLiteral("U$er&1");
        const QString password = QStringLiteral("p@ss#w0rd");
        const QString key = QStringLiteral("KEY-SECRET-9");
        // The reply repeats the key as user name and also holds the password, so the secrets occur
        // in logged replies and not just in requests.
        maker->setApiReply(QStringLiteral("verify_hidden_m3u_key"),
                           MakerServer::success(QJsonObject{{QStringLiteral("username"), key},
                                                            {QStringLiteral("password"), password},
                                                            {QStringLiteral("gateway_host"), maker->gatewayHost()}}));
        maker->setApiReply(QStringLiteral("get_streams"),
                           MakerServer::success(QJsonArray{QJsonObject{
                               {QStringLiteral("name"), QStringLiteral("A")},
                               {QStringLiteral("url"), QStringLiteral("http://up.example/live/") + user + QLatin1Char('/') + password + QStringLiteral("/1.ts")}}}));
        test::LogCapture log;
        awaitOutcome(ApiService::verifyHiddenM3uKey(key));
        ApiService::setGatewayHost(maker->gatewayHost());
        // The key serves as user name first and the ordinary user name follows further down, so
        // both go through requests as credentials.
        ApiService::setUserCredentials(key, password);
        awaitOutcome(ApiService::getCategories(QStringLiteral("live")));
        const auto rows = awaitOutcome(ApiService::getStreams(QStringLiteral("live")));
        ApiService::proxyStreamUrl(rows.value->at(0).toObject().value(QStringLiteral("url")).toString());
        ApiService::setUserCredentials(user, password);
        awaitOutcome(ApiService::getStreamsCount(QStringLiteral("movie")));
        // Not valid JSON, so that the failure line of the quick counts is written too.
        maker->setPanelReply(QStringLiteral("get_live_categories"), FixtureResponse::json("{bad", 200));
        awaitOutcome(LocalDataService::getXtreamQuickCounts(server.baseUrl(), user, password, 300ms));
        FixtureServer dead;
        dead.start();
        const QString deadUrl = dead.url(QStringLiteral("/player_api.php")).toString();
        dead.stop();
        // Cuts the 15 characters of "/player_api.php" off the end, because getXtreamQuickCounts
        // takes the base address and adds that path itself.
        awaitOutcome(LocalDataService::getXtreamQuickCounts(deadUrl.left(deadUrl.size() - 15), user, password, 300ms));

        const QString all = log.joined();
        // An almost empty log would pass the search below without proving anything, so a minimum
        // amount of text is required first.
        QVERIFY(all.size() > 1000);
        for (const QString &secret : {user, password, key}) {
            const QByteArray utf8 = secret.toUtf8();
            // Each secret is looked for as plain text, percent-encoded, in URL base64 without
            // padding and in standard base64. For the password the second form is "p%40ss%23w0rd",
            // which a search for the plain text would miss.
            for (const QString &form : {secret, QString::fromLatin1(QUrl::toPercentEncoding(secret)),
                                        QString::fromLatin1(utf8.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)),
                                        QString::fromLatin1(utf8.toBase64())})
                QVERIFY2(!all.contains(form), qPrintable(form));
        }
    }
};

// Creates a QCoreApplication, which gives the network code its event loop without needing a
// display. The .moc file is included below because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_GUILESS_MAIN(TstApiService)
#include "tst_api_service.moc"
