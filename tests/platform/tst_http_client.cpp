/*
 * Runs HttpClient against a local fixture server and checks what a caller gets back: decoded text,
 * request bodies, time limits, redirects and size ceilings. A _data function supplies the rows;
 * its partner sets up a route or picks one the server already answers, waits for the coroutine to
 * finish and inspects the HttpResponse. The rule throughout is that a response with any HTTP
 * status counts as ok, while a transport failure, a time-out or an oversized body gives an error
 * text and status 0. One server and one client serve most tests, and the request log is emptied
 * before each row.
 */
#include "platform/AppSettings.h"
#include "platform/HttpClient.h"
#include "support/FixtureServer.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSet>
#include <QTcpServer>
#include <QTest>

using namespace qorvex;
using namespace qorvex::test;
using namespace std::chrono_literals;

class TestHttpClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test skips every test if this fails, so no test has to check that the server is
    // listening.
    void initTestCase() { QVERIFY(m_server.start() != 0); }
    // Runs before each data row, not just once per test function. The checks on the number and the
    // paths of logged requests rely on it; without it they would also see the requests of earlier
    // rows.
    void init() { m_server.clearRequests(); }

    void bodyIsDecodedByCharset_data();
    void bodyIsDecodedByCharset();
    void postJsonSendsBodyAndContentType_data();
    void postJsonSendsBodyAndContentType();
    void statusCodesAreNotTransportErrors_data();
    void statusCodesAreNotTransportErrors();
    void wholeExchangeIsBounded_data();
    void wholeExchangeIsBounded();
    void transportFailuresGiveErrorText_data();
    void transportFailuresGiveErrorText();
    void redirectsAreFollowedUpToFive_data();
    void redirectsAreFollowedUpToFive();
    void bodyHasACeiling_data();
    void bodyHasACeiling();
    void ceilingsComeFromTheSettings_data();
    void ceilingsComeFromTheSettings();

private:
    // Shared by all rows. Members are destroyed in reverse order, so the client goes before the
    // server it talks to.
    FixtureServer m_server;
    HttpClient m_client;
};

void TestHttpClient::bodyIsDecodedByCharset_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");

    // Arabic letters take two bytes each in UTF-8, so decoding these bytes as Latin-1 would give a
    // visibly different string.
    const QString arabic = QStringLiteral(u"{\"name\":\"قنوات رياضية\"}");
    QTest::newRow("json without charset is utf-8") << QByteArray("application/json") << arabic.toUtf8() << arabic;
    QTest::newRow("+json without charset is utf-8")
        << QByteArray("application/vnd.api+json") << arabic.toUtf8() << arabic;
    QTest::newRow("explicit utf-8") << QByteArray("text/plain; charset=utf-8") << arabic.toUtf8() << arabic;
    QTest::newRow("quoted upper-case charset")
        << QByteArray("text/html; Charset=\"UTF-8\"") << arabic.toUtf8() << arabic;
    // The byte E9 would open a longer sequence in UTF-8, and here the text ends after it. The body
    // is therefore not valid UTF-8, and only the Latin-1 reading gives "é".
    QTest::newRow("text without charset is latin-1")
        << QByteArray("text/plain") << QByteArray("caf\xE9") << QStringLiteral(u"café");
    QTest::newRow("no content type is latin-1") << QByteArray() << QByteArray("caf\xE9") << QStringLiteral(u"café");
    QTest::newRow("text without charset in valid utf-8 is utf-8") << QByteArray("text/html") << arabic.toUtf8() << arabic;
    QTest::newRow("json without charset, not utf-8, is latin-1")
        << QByteArray("application/json") << QByteArray("\"caf\xE9\"") << QStringLiteral(u"\"café\"");
    QTest::newRow("charset wins over json")
        << QByteArray("application/json; charset=iso-8859-1") << QByteArray("\"\xE9\"") << QStringLiteral(u"\"é\"");
    // Byte 80 is the euro sign in windows-1252 but a control character in Latin-1, so this row
    // tells the two apart. The space also ends the hex escape: written as "\x805", the 5 would be
    // read as part of it.
    QTest::newRow("windows-1252") << QByteArray("text/plain; charset=windows-1252") << QByteArray("\x80 5")
                                  << QStringLiteral(u"€ 5");
    QTest::newRow("unknown charset on json falls back to utf-8")
        << QByteArray("application/json; charset=x-nonsense") << arabic.toUtf8() << arabic;
}

void TestHttpClient::bodyIsDecodedByCharset()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QString, text);

    m_server.route("GET", QStringLiteral("/decode"), FixtureResponse::text(body, contentType));
    const HttpResponse response = QCoro::waitFor(m_client.get(m_server.url(QStringLiteral("/decode"))));

    QVERIFY2(response.ok(), qPrintable(response.error));
    QCOMPARE(response.statusCode, 200);
    // The raw bytes stay available unchanged next to the decoded text.
    QCOMPARE(response.body, body);
    QCOMPARE(response.text, text);
    QCOMPARE(response.header("content-type"), contentType.isEmpty() ? QByteArray() : contentType);
}

void TestHttpClient::postJsonSendsBodyAndContentType_data()
{
    QTest::addColumn<HttpHeaders>("headers");
    QTest::addColumn<QByteArray>("expectedType");

    // The type is filled in only when the caller gives none. In the next row the caller's value,
    // with its charset parameter, must arrive as it was given.
    QTest::newRow("default content type") << HttpHeaders{} << QByteArray("application/json");
    QTest::newRow("caller's content type")
        << HttpHeaders{{"Content-Type", "application/json; charset=UTF-8"}}
        << QByteArray("application/json; charset=UTF-8");
}

void TestHttpClient::postJsonSendsBodyAndContentType()
{
    QFETCH(HttpHeaders, headers);
    QFETCH(QByteArray, expectedType);

    // The route is registered without a query, while the request below carries "?x=1". The request
    // must still match, and the log holds path and query separately.
    m_server.route("POST", QStringLiteral("/qorvex/api.php"), FixtureResponse::json(R"({"status":"success"})"));
    // The name is not ASCII, so a body that was re-encoded on the way would fail the byte
    // comparison below.
    const QByteArray body = QStringLiteral(u"{\"action\":\"get_categories\",\"name\":\"عربي\"}").toUtf8();
    const HttpResponse response = QCoro::waitFor(
        m_client.postJson(m_server.url(QStringLiteral("/qorvex/api.php?x=1")), body, headers, 2000ms));

    QVERIFY2(response.ok(), qPrintable(response.error));
    QCOMPARE(response.text, QStringLiteral(R"({"status":"success"})"));
    const QList<FixtureRequest> log = m_server.requests();
    // Exactly one entry: the POST must not be sent twice. The count holds because init() emptied
    // the log.
    QCOMPARE(log.size(), 1);
    QCOMPARE(log[0].method, QByteArray("POST"));
    QCOMPARE(log[0].path, QStringLiteral("/qorvex/api.php"));
    QCOMPARE(log[0].queryValue(QStringLiteral("x")), QStringLiteral("1"));
    QCOMPARE(log[0].body, body);
    QCOMPARE(log[0].header("content-type"), expectedType);
}

void TestHttpClient::statusCodesAreNotTransportErrors_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("200") << 200;
    QTest::newRow("400") << 400;
    QTest::newRow("404") << 404;
    QTest::newRow("500") << 500;
    QTest::newRow("503") << 503;
}

void TestHttpClient::statusCodesAreNotTransportErrors()
{
    QFETCH(int, status);
    const HttpResponse response =
        QCoro::waitFor(m_client.get(m_server.url(QStringLiteral("/status/%1").arg(status))));
    // ok() speaks only of the transport. A caller that cares about a 404 or a 503 has to look at
    // statusCode itself, and the error page's body is still delivered as text.
    QVERIFY2(response.ok(), qPrintable(response.error));
    QCOMPARE(response.statusCode, status);
    QCOMPARE(response.text, QStringLiteral("status %1").arg(status));
}

void TestHttpClient::wholeExchangeIsBounded_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("expectTimeout");

    QTest::newRow("no headers yet") << QStringLiteral("/delay/5000") << true;
    QTest::newRow("stalled mid-body") << QStringLiteral("/stall/100") << true;
    // Data arrives every 20 ms and never ends: only a bound on the whole exchange stops it.
    QTest::newRow("body trickles forever") << QStringLiteral("/trickle") << true;
    // A 50 ms delay against the 250 ms bound: the limit must not disturb an answer that comes in
    // time.
    QTest::newRow("answer within the bound") << QStringLiteral("/delay/50") << false;
}

void TestHttpClient::wholeExchangeIsBounded()
{
    QFETCH(QString, path);
    QFETCH(bool, expectTimeout);

    QElapsedTimer clock;
    clock.start();
    // The empty braces mean no extra headers; the last argument bounds the whole exchange.
    const HttpResponse response = QCoro::waitFor(m_client.get(m_server.url(path), {}, 250ms));
    const qint64 elapsed = clock.elapsed();

    if (!expectTimeout) {
        QVERIFY2(response.ok(), qPrintable(response.error));
        QCOMPARE(response.text, QStringLiteral("delayed"));
        return;
    }
    QCOMPARE(response.error, QStringLiteral("Request timed out after 250 ms"));
    // Status 0 applies to every time-out row, including those where part of the response had
    // already arrived.
    QCOMPARE(response.statusCode, 0);
    // The lower limit accepts a timer that fires up to 10 ms early. The upper one lies well under
    // the 5000 ms delay of the first row, so passing means that the client gave up and did not
    // wait for the answer.
    QVERIFY2(elapsed >= 240 && elapsed < 1000, qPrintable(QString::number(elapsed)));
}

void TestHttpClient::transportFailuresGiveErrorText_data()
{
    QTest::addColumn<QString>("path");
    // The empty path marks the row that has no route; the test then builds a URL on which nothing
    // listens.
    QTest::newRow("connection refused") << QString();
    QTest::newRow("body cut short") << QStringLiteral("/truncated");
}

void TestHttpClient::transportFailuresGiveErrorText()
{
    QFETCH(QString, path);

    QUrl url;
    if (path.isEmpty()) {
        // Listening without a port number lets the system pick a free one. The number has to be
        // read before close(), because a server that no longer listens reports port 0.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        url = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort()));
        closed.close();
    } else {
        url = m_server.url(path);
    }
    const HttpResponse response = QCoro::waitFor(m_client.get(url, {}, 2000ms));
    QVERIFY(!response.ok());
    // The failure must be reported as what it is. Running into the 2000 ms bound would also give
    // an error, but the wrong one.
    QVERIFY(!response.error.contains(QStringLiteral("timed out")));
    QCOMPARE(response.statusCode, 0);
}

void TestHttpClient::redirectsAreFollowedUpToFive_data()
{
    QTest::addColumn<int>("hops");
    QTest::addColumn<bool>("expectOk");
    QTest::newRow("1 hop") << 1 << true;
    QTest::newRow("5 hops") << 5 << true;
    // The limit counts redirects followed, not requests made: five are allowed, the sixth is an
    // error.
    QTest::newRow("6 hops") << 6 << false;
}

void TestHttpClient::redirectsAreFollowedUpToFive()
{
    QFETCH(int, hops);
    QFETCH(bool, expectOk);

    const HttpResponse response =
        QCoro::waitFor(m_client.get(m_server.url(QStringLiteral("/redirect/%1").arg(hops)), {}, 2000ms));

    // Qt sometimes sends a hop twice (once more on the old connection), so compare the set of paths.
    QSet<QString> paths;
    for (const FixtureRequest &request : m_server.requests())
        paths.insert(request.path);
    QSet<QString> expectedPaths;
    // With 5 hops the paths run from /redirect/5 down to /redirect/0, which gives the final
    // answer. With 6 hops they stop at /redirect/1: that is the sixth request, reached by the
    // fifth redirect, and its own redirect must not be followed.
    for (int n = hops; n >= (expectOk ? 0 : 1); --n)
        expectedPaths.insert(QStringLiteral("/redirect/%1").arg(n));
    QCOMPARE(paths, expectedPaths);
    if (expectOk) {
        QVERIFY2(response.ok(), qPrintable(response.error));
        QCOMPARE(response.statusCode, 200);
        QCOMPARE(response.text, QStringLiteral("redirects done"));
    } else {
        QVERIFY(!response.ok());
        QCOMPARE(response.statusCode, 0);
    }
}

void TestHttpClient::bodyHasACeiling_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("bodySize"); // the body the route sends; -1: endless
    QTest::addColumn<bool>("gzip");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("expectTooLarge");

    // The ceiling is inclusive: 4096 bytes pass and 4097 fail.
    QTest::newRow("at the ceiling") << QStringLiteral("/ceiling/exact") << 4096 << false << 200 << false;
    QTest::newRow("one byte past, announced") << QStringLiteral("/ceiling/over") << 4097 << false << 200 << true;
    // 100000 equal bytes compress to far less than 4096, so only a count of the decoded bytes
    // catches this body.
    QTest::newRow("past it once decoded") << QStringLiteral("/ceiling/gzip") << 100000 << true << 200 << true;
    // An oversized body turns even a response with an HTTP error status into a transport error, so
    // the 500 is not reported.
    QTest::newRow("status body past it") << QStringLiteral("/ceiling/status") << 100000 << false << 500 << true;
    QTest::newRow("endless, no time-out") << QStringLiteral("/endless") << -1 << false << 200 << true;
}

void TestHttpClient::bodyHasACeiling()
{
    QFETCH(QString, path);
    QFETCH(int, bodySize);
    QFETCH(bool, gzip);
    QFETCH(int, status);
    QFETCH(bool, expectTooLarge);

    // The endless row has size -1 and registers nothing; its path is answered by the server
    // itself.
    if (bodySize >= 0) {
        FixtureResponse reply = FixtureResponse::text(QByteArray(bodySize, 'z'), "text/plain", status);
        reply.gzip = gzip;
        m_server.route("GET", path, reply);
    }
    // A client of its own, so that the low ceiling does not stay on the shared one.
    HttpClient client;
    client.setMaxBodyBytes(4096);

    QElapsedTimer clock;
    clock.start();
    const HttpResponse response = QCoro::waitFor(client.get(m_server.url(path)));

    if (!expectTooLarge) {
        QVERIFY2(response.ok(), qPrintable(response.error));
        QCOMPARE(response.body, QByteArray(bodySize, 'z'));
        return;
    }
    QCOMPARE(response.error, QStringLiteral("Response body exceeds the limit of 4096 bytes"));
    QCOMPARE(response.statusCode, 0);
    // What was received before the limit was hit is dropped, so a caller cannot mistake it for a
    // whole body.
    QVERIFY(response.body.isEmpty());
    // The call passes no time-out, so a prompt end shows that the ceiling stopped the transfer.
    QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
}

void TestHttpClient::ceilingsComeFromTheSettings_data()
{
    QTest::addColumn<QByteArray>("memory"); // null: unset
    QTest::addColumn<QByteArray>("download");
    QTest::addColumn<qint64>("expectedMemory");
    QTest::addColumn<qint64>("expectedDownload");

    // 256 << 20 is 268435456 bytes (256 MiB) and 4 << 30 is 4294967296 bytes (4 GiB). The second
    // does not fit in 32 bits, hence the shift on qint64.
    QTest::newRow("defaults") << QByteArray() << QByteArray() << (qint64(256) << 20) << (qint64(4) << 30);
    QTest::newRow("set") << QByteArray("1000") << QByteArray("8589934592") << qint64(1000) << qint64(8589934592);
    // "4G" is not read as 4: a value that is not a number as a whole counts as unset, and so does
    // a negative one.
    QTest::newRow("not positive numbers fall back") << QByteArray("-5") << QByteArray("4G") << (qint64(256) << 20)
                                                    << (qint64(4) << 30);
}

void TestHttpClient::ceilingsComeFromTheSettings()
{
    QFETCH(QByteArray, memory);
    QFETCH(QByteArray, download);
    QFETCH(qint64, expectedMemory);
    QFETCH(qint64, expectedDownload);

    // A failing QCOMPARE returns from the function at once. The guard still clears both variables
    // then, so later rows do not inherit them.
    const auto restore = qScopeGuard([] {
        qunsetenv("QORVEX_MEMORY_BODY_LIMIT");
        qunsetenv("QORVEX_DOWNLOAD_LIMIT");
    });
    // Null and empty differ here: a null value leaves the variable untouched, so the default
    // applies.
    if (!memory.isNull())
        qputenv("QORVEX_MEMORY_BODY_LIMIT", memory);
    if (!download.isNull())
        qputenv("QORVEX_DOWNLOAD_LIMIT", download);

    QCOMPARE(AppSettings::memoryBodyLimit(), expectedMemory);
    QCOMPARE(AppSettings::downloadLimit(), expectedDownload);
    // Asks a client created after the variables were set; its ceiling is the memory limit, not the
    // download limit.
    QCOMPARE(HttpClient().maxBodyBytes(), expectedMemory);
}

// No GUI is needed, but the application object is: waiting for a coroutine runs an event loop. The
// moc include follows because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_http_client.moc"
