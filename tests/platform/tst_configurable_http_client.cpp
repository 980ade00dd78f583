/*
 * Tests the HTTP client against a local fixture server: progress, headers, status rules, timeouts,
 * redirects, cancellation, files on disk and size limits. Routes used by several tests are set up
 * once in initTestCase, and the list of recorded requests is emptied before each test and data
 * row. A test typically builds a client with its own options, waits for the coroutine with
 * QCoro::waitFor, and then compares the HttpResult with what was written to a temporary folder.
 * The wait runs an event loop, so timers and progress callbacks set up by the test work during the
 * transfer. One test runs the client in a second thread instead.
 */
#include "platform/ConfigurableHttpClient.h"
#include "support/FixtureServer.h"
#include "support/TestSupport.h"

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

using namespace qorvex;
using namespace qorvex::test;
using namespace std::chrono_literals;

// Both enums are used as data columns, so QVariant has to be able to carry them; the macro belongs
// at global scope.
Q_DECLARE_METATYPE(qorvex::HttpErrorKind)
Q_DECLARE_METATYPE(qorvex::DownloadMode)

namespace {

// A file that cannot be opened gives "<missing>" and not an empty array, so a comparison can tell
// an absent file from an empty one.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Hidden files are included so that a leftover temporary file with a leading dot is seen.
// Subfolders are not listed.
QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// 64 KiB of hex digits from a fixed pseudo-random sequence: it compresses only about in half, so a
// gzip body still arrives in many pieces.
QByteArray sizedBody()
{
    // The start value is fixed, so separate calls return the same 65536 bytes; the routes and the
    // expected results rely on that.
    QByteArray body;
    quint32 state = 12345;
    while (body.size() < 64 * 1024) {
        // The unsigned arithmetic wraps at 32 bits by definition. The first step turns 12345 into
        // 3554416254, whose bits 16 to 19 are 12, so the body starts with "c". The lowest bits
        // would not do: in such a generator the low four repeat after 16 steps, and gzip would
        // shrink the body to almost nothing.
        state = state * 1103515245u + 12345u;
        body += "0123456789abcdef"[(state >> 16) & 0xF];
    }
    return body;
}

// Sets only these two bounds; the other options keep their defaults, the size limits among them.
HttpClientOptions withTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds receive)
{
    HttpClientOptions options;
    options.connectTimeout = connect;
    options.receiveTimeout = receive;
    return options;
}

// Carries the result from the worker thread to the test thread. It is held by shared_ptr on both
// sides, so it lasts as long as either the coroutine or the test still uses it.
struct ThreadOutcome
{
    std::atomic_bool done{false};
    HttpResult result;
};

// Runs in the worker thread, so the client and its network manager belong to that thread.
QCoro::Task<> downloadInThisThread(QUrl url, QString path, QPointer<CancelToken> token,
                                   std::shared_ptr<ThreadOutcome> outcome)
{
    // The client lives in the coroutine frame and so lasts until the download ends. The parameters
    // are taken by value for the same reason: the lambda that makes the call is finished once the
    // coroutine first suspends.
    ConfigurableHttpClient client(withTimeouts(2000ms, 2000ms));
    HttpRequestOptions request;
    request.cancelToken = token;
    outcome->result = co_await client.download(url, path, request);
    // Must come after the result is stored. The test thread reads the result only once it has seen
    // this flag, and the atomic store makes the earlier write visible to it.
    outcome->done = true;
}

} // namespace

// A slot whose name ends in _data fills the table for the slot without the ending, which then runs
// once per row.
class TestConfigurableHttpClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Also runs before each data row, so requests().constFirst(), requestCount() and
    // waitForRequests() speak of the current row only.
    void init() { m_server.clearRequests(); }

    void downloadReportsProgress_data();
    void downloadReportsProgress();
    void explicitAcceptEncodingStillGetsDecodedBody();
    void requestHeadersOverrideDefaults_data();
    void requestHeadersOverrideDefaults();
    void statusRuleDecidesWhatIsSaved_data();
    void statusRuleDecidesWhatIsSaved();
    void timeouts_data();
    void timeouts();
    void redirects_data();
    void redirects();
    void cancellationLeavesNoFile_data();
    void cancellationLeavesNoFile();
    void unwritableTargetIsFileError_data();
    void unwritableTargetIsFileError();
    void downloadReplacesTargetOnlyWhenComplete();
    void truncatedBodyIsTransportError();
    void worksInWorkerThreadAndCancelsAcrossThreads();
    void bodiesInMemoryHaveACeiling_data();
    void bodiesInMemoryHaveACeiling();
    void downloadsHaveTheirOwnCeiling_data();
    void downloadsHaveTheirOwnCeiling();
    void ceilingsDefaultToTheSettings();
    void bigBodyIsReadInPiecesBetweenTurns_data();
    void bigBodyIsReadInPiecesBetweenTurns();
    void wholeExchangeBoundOnRequest_data();
    void wholeExchangeBoundOnRequest();

private:
    // Serves the whole run: routes added by one test stay there for the later ones.
    FixtureServer m_server;
};

void TestConfigurableHttpClient::initTestCase()
{
    // A failure here makes QtTest skip the test functions, so they do not run against a server
    // that is not there.
    QVERIFY(m_server.start() != 0);
    FixtureResponse sized = FixtureResponse::text(sizedBody(), "audio/x-mpegurl");
    // 64 KiB in pieces of 8 KiB are 8 sends 5 ms apart, enough for more than one progress report.
    sized.chunkSize = 8 * 1024;
    sized.chunkIntervalMs = 5;
    m_server.route("GET", QStringLiteral("/sized.m3u"), sized);
    // The variants are copies of the first response, so body, type and pacing agree and only the
    // transfer differs.
    FixtureResponse chunked = sized;
    chunked.chunked = true;
    m_server.route("GET", QStringLiteral("/chunked.m3u"), chunked);
    FixtureResponse gzipped = sized;
    gzipped.gzip = true;
    // The compressed body is only about half as long, so smaller pieces keep the number of
    // arrivals up.
    gzipped.chunkSize = 1024;
    m_server.route("GET", QStringLiteral("/gzip.m3u"), gzipped);
    // 102400 bytes, deliberately above the 65536 that bodiesInMemoryHaveACeiling allows.
    m_server.route("GET", QStringLiteral("/big-error"), FixtureResponse::text(QByteArray(100 * 1024, 'e'), "text/html", 404));
    FixtureResponse endlessError = FixtureResponse::text({}, "text/html", 503);
    // With no end to the body, the client has to stop the transfer by itself.
    endlessError.endless = true;
    m_server.route("GET", QStringLiteral("/endless-error"), endlessError);
}

void TestConfigurableHttpClient::downloadReportsProgress_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("totalKnown");
    // Only the plain response lets the client know the final size in advance. A chunked one
    // announces none, and for gzip an announced length would count compressed bytes while progress
    // counts decoded ones.
    QTest::newRow("sized") << QStringLiteral("/sized.m3u") << true;
    QTest::newRow("chunked") << QStringLiteral("/chunked.m3u") << false;
    QTest::newRow("gzip") << QStringLiteral("/gzip.m3u") << false;
}

void TestConfigurableHttpClient::downloadReportsProgress()
{
    QFETCH(QString, path);
    QFETCH(bool, totalKnown);

    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("playlist.m3u"));
    ConfigurableHttpClient client;
    QList<QPair<qint64, qint64>> reports;
    HttpRequestOptions request;
    request.onProgress = [&reports](qint64 received, qint64 total) { reports.append({received, total}); };

    const HttpResult result = QCoro::waitFor(client.download(m_server.url(path), target, request));

    QVERIFY2(result.ok(), qPrintable(result.errorText));
    const QByteArray expected = sizedBody();
    QCOMPARE(readAll(target), expected);
    // Counts decoded bytes: the gzip row expects 65536 too, though fewer went over the wire.
    QCOMPARE(result.bytesReceived, qint64(expected.size()));
    // With fewer than two reports the loop below would compare nothing and pass.
    QVERIFY2(reports.size() >= 2, qPrintable(QString::number(reports.size())));
    for (qsizetype i = 1; i < reports.size(); ++i)
        QVERIFY(reports[i].first >= reports[i - 1].first);
    // The last report has to cover the full body, so a progress bar driven by it reaches its end.
    QCOMPARE(reports.constLast().first, qint64(expected.size()));
    // The total has to be the same in every report: 65536 if it was known, otherwise -1.
    for (const auto &[received, total] : std::as_const(reports))
        QCOMPARE(total, totalKnown ? qint64(expected.size()) : qint64(-1));
    // Also shows that no temporary file is left beside the target after a success.
    QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("playlist.m3u")});
}

void TestConfigurableHttpClient::explicitAcceptEncodingStillGetsDecodedBody()
{
    HttpClientOptions options;
    // Qt stops decompressing replies by itself when a request sets Accept-Encoding by hand. Here
    // it is set twice, as a default and on the request, and the body must still arrive decoded.
    options.defaultHeaders = {{"connection", "keep-alive"}, {"accept-encoding", "gzip, deflate, br"}};
    ConfigurableHttpClient client(options);
    HttpRequestOptions request;
    request.headers = {{"Accept-Encoding", "gzip"}};

    const HttpResult result = QCoro::waitFor(client.get(m_server.url(QStringLiteral("/gzip")), request));

    QVERIFY2(result.ok(), qPrintable(result.errorText));
    // 200 repeats of 10 characters, so 2000 decoded bytes.
    QCOMPARE(result.body, QByteArray("gzip body ").repeated(200));
    // Asks for "gzip" within the value, not for an exact match, to show that the server really was
    // offered compression.
    QVERIFY(m_server.requests().constFirst().header("accept-encoding").contains("gzip"));
}

void TestConfigurableHttpClient::requestHeadersOverrideDefaults_data()
{
    QTest::addColumn<HttpHeaders>("requestHeaders");
    QTest::addColumn<QByteArray>("userAgent");
    QTest::addColumn<QByteArray>("accept");

    // The null QByteArray in the last column means that this row makes no claim about Accept.
    QTest::newRow("defaults only") << HttpHeaders{} << QByteArray("IPTV Client/2.0") << QByteArray();
    // The default is spelled "user-agent" and the request "User-Agent". Names have to be matched
    // without regard to case, or the default would not be replaced.
    QTest::newRow("request wins, any case")
        << HttpHeaders{{"User-Agent", "Mozilla/5.0"}, {"Accept", "*/*"}} << QByteArray("Mozilla/5.0")
        << QByteArray("*/*");
}

void TestConfigurableHttpClient::requestHeadersOverrideDefaults()
{
    QFETCH(HttpHeaders, requestHeaders);
    QFETCH(QByteArray, userAgent);
    QFETCH(QByteArray, accept);

    HttpClientOptions options;
    options.defaultHeaders = {{"user-agent", "IPTV Client/2.0"}, {"connection", "keep-alive"}};
    ConfigurableHttpClient client(options);
    HttpRequestOptions request;
    request.headers = requestHeaders;
    const HttpResult result = QCoro::waitFor(client.get(m_server.url(QStringLiteral("/status/200")), request));

    QVERIFY2(result.ok(), qPrintable(result.errorText));
    const FixtureRequest seen = m_server.requests().constFirst();
    QCOMPARE(seen.header("user-agent"), userAgent);
    // Tests for null and not for empty, because null is what the table uses for "do not check".
    if (!accept.isNull())
        QCOMPARE(seen.header("accept"), accept);
}

void TestConfigurableHttpClient::statusRuleDecidesWhatIsSaved_data()
{
    QTest::addColumn<bool>("belowFiveHundred");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("expectOk");

    // With the wider rule an error page counts as a success and is saved like any other body.
    QTest::newRow("404 accepted by < 500") << true << 404 << true;
    QTest::newRow("200 accepted by < 500") << true << 200 << true;
    QTest::newRow("503 refused by < 500") << true << 503 << false;
    // The boundary: 500 is not below 500, so it is refused.
    QTest::newRow("500 refused by < 500") << true << 500 << false;
    QTest::newRow("404 refused by default") << false << 404 << false;
}

void TestConfigurableHttpClient::statusRuleDecidesWhatIsSaved()
{
    QFETCH(bool, belowFiveHundred);
    QFETCH(int, status);
    QFETCH(bool, expectOk);

    HttpClientOptions options;
    // Without a rule of its own the client uses its default, which the last row expects to refuse
    // 404.
    if (belowFiveHundred)
        options.acceptStatus = [](int s) { return s < 500; };
    ConfigurableHttpClient client(options);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("playlist.m3u"));
    const QByteArray body = "status " + QByteArray::number(status);

    const HttpResult result =
        QCoro::waitFor(client.download(m_server.url(QStringLiteral("/status/%1").arg(status)), target));

    // The status is reported whether or not it was accepted.
    QCOMPARE(result.statusCode, status);
    if (expectOk) {
        QVERIFY2(result.ok(), qPrintable(result.errorText));
        QCOMPARE(readAll(target), body);
    } else {
        QCOMPARE(result.error, HttpErrorKind::BadStatus);
        // A refused body is handed back in memory so that the caller can read the server's
        // message, while nothing is written to disk.
        QCOMPARE(result.body, body);
        QVERIFY(!result.errorText.isEmpty());
        QVERIFY(filesIn(dir.path()).isEmpty());
    }
}

void TestConfigurableHttpClient::timeouts_data()
{
    QTest::addColumn<QString>("path"); // empty: a port that never accepts
    QTest::addColumn<HttpErrorKind>("expected");

    // The path is left null here; timeouts() takes an empty path as the sign to use the hanging
    // port.
    QTest::newRow("connect never completes") << QString() << HttpErrorKind::ConnectTimeout;
    QTest::newRow("no headers") << QStringLiteral("/delay/3000") << HttpErrorKind::ReceiveTimeout;
    QTest::newRow("stall mid-body") << QStringLiteral("/stall/1000") << HttpErrorKind::ReceiveTimeout;
    // Pieces every 100 ms for 0.8 s: each silence is shorter than the receive bound.
    QTest::newRow("slow but steady") << QStringLiteral("/steady") << HttpErrorKind::None;
}

void TestConfigurableHttpClient::timeouts()
{
    QFETCH(QString, path);
    QFETCH(HttpErrorKind, expected);

    FixtureResponse steady = FixtureResponse::text(QByteArray(800, 's'));
    // 800 bytes in pieces of 100 take 8 sends. The whole transfer lasts far longer than the 250 ms
    // receive bound, so it can only pass if that bound starts again with new data.
    steady.chunkSize = 100;
    steady.chunkIntervalMs = 100;
    m_server.route("GET", QStringLiteral("/steady"), steady);

    // Has to stay alive until the request is over, so it is made here in the test body even for
    // rows that do not use it.
    HangingPort hanging;
    QVERIFY(hanging.port() != 0);
    const QUrl url = path.isEmpty() ? hanging.url(QStringLiteral("/x")) : m_server.url(path);
    ConfigurableHttpClient client(withTimeouts(200ms, 250ms));

    QElapsedTimer clock;
    clock.start();
    const HttpResult result = QCoro::waitFor(client.get(url));
    const qint64 elapsed = clock.elapsed();

    QCOMPARE(result.error, expected);
    if (expected == HttpErrorKind::None) {
        QCOMPARE(result.body.size(), 800);
    } else {
        // Qt's coarse timers may fire up to 5 % early, so the 200 ms bound can end at 190. The
        // upper limit is well below the 3000 ms delay of the "no headers" row, which shows that
        // the client gave up and did not wait for the server.
        QVERIFY2(elapsed >= 190 && elapsed < 1000, qPrintable(QString::number(elapsed)));
        QVERIFY(result.errorText.contains(QStringLiteral(" ms")));
    }
}

void TestConfigurableHttpClient::redirects_data()
{
    QTest::addColumn<int>("hops");
    QTest::addColumn<bool>("follow");
    QTest::addColumn<int>("maxRedirects");
    QTest::addColumn<HttpErrorKind>("expected");
    QTest::addColumn<int>("status");

    // The limit is inclusive: five hops with a limit of 5 arrive, a sixth fails. The status is
    // that of the last response seen, hence 302 for a chain that was cut short.
    QTest::newRow("5 of 5") << 5 << true << 5 << HttpErrorKind::None << 200;
    QTest::newRow("6 of 5") << 6 << true << 5 << HttpErrorKind::TooManyRedirects << 302;
    QTest::newRow("3 of 2") << 3 << true << 2 << HttpErrorKind::TooManyRedirects << 302;
    // When redirects are not followed, the 302 is judged by the status rule like any other
    // response, and the default rule refuses it.
    QTest::newRow("not followed") << 1 << false << 5 << HttpErrorKind::BadStatus << 302;
}

void TestConfigurableHttpClient::redirects()
{
    QFETCH(int, hops);
    QFETCH(bool, follow);
    QFETCH(int, maxRedirects);
    QFETCH(HttpErrorKind, expected);
    QFETCH(int, status);

    HttpClientOptions options;
    options.followRedirects = follow;
    options.maxRedirects = maxRedirects;
    ConfigurableHttpClient client(options);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("out.m3u"));
    const HttpResult result =
        QCoro::waitFor(client.download(m_server.url(QStringLiteral("/redirect/%1").arg(hops)), target));

    QCOMPARE(result.error, expected);
    QCOMPARE(result.statusCode, status);
    if (expected == HttpErrorKind::None)
        QCOMPARE(readAll(target), QByteArray("redirects done"));
    else
        QVERIFY(filesIn(dir.path()).isEmpty());
}

void TestConfigurableHttpClient::cancellationLeavesNoFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("cancelAfterMs"); // -1: on the first progress report; 0: before the call
    QTest::addColumn<DownloadMode>("mode");

    QTest::newRow("mid-body") << QStringLiteral("/trickle") << -1 << DownloadMode::Atomic;
    // The cancel comes after 100 ms, while the server holds back its headers for much longer.
    QTest::newRow("before headers") << QStringLiteral("/delay/3000") << 100 << DownloadMode::Atomic;
    QTest::newRow("already cancelled") << QStringLiteral("/status/200") << 0 << DownloadMode::Atomic;
    // InPlace is the exception to the name of the test: what has arrived by then stays in the
    // file.
    QTest::newRow("in place keeps the partial file") << QStringLiteral("/trickle") << -1 << DownloadMode::InPlace;
}

void TestConfigurableHttpClient::cancellationLeavesNoFile()
{
    QFETCH(QString, path);
    QFETCH(int, cancelAfterMs);
    QFETCH(DownloadMode, mode);

    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("playlist.m3u.tmp"));
    const QString existing = dir.filePath(QStringLiteral("playlist.m3u"));
    QVERIFY(!writeFile(existing, "old").isEmpty());
    // An atomic download aims at the existing file, an in-place one at a second file beside it. In
    // both cases "old" must survive, which is checked below.
    const QString file = mode == DownloadMode::Atomic ? existing : target;

    ConfigurableHttpClient client;
    CancelToken token;
    HttpRequestOptions request;
    request.cancelToken = &token;
    // Three ways to cancel: from inside the client's own progress callback, before the download is
    // started, or from a timer while the client is waiting. The first one re-enters the client
    // while it is handling data.
    if (cancelAfterMs < 0)
        request.onProgress = [&token](qint64, qint64) { token.cancel(); };
    else if (cancelAfterMs == 0)
        token.cancel();
    else
        QTimer::singleShot(cancelAfterMs, &token, &CancelToken::cancel);

    QElapsedTimer clock;
    clock.start();
    const HttpResult result = QCoro::waitFor(client.download(m_server.url(path), file, request, mode));

    QCOMPARE(result.error, HttpErrorKind::Cancelled);
    // Far below the 3000 ms delay, so the cancel ended the call and not the server's answer.
    QVERIFY(clock.elapsed() < 1000);
    QCOMPARE(readAll(existing), QByteArray("old"));
    if (mode == DownloadMode::Atomic) {
        // Neither a replaced file nor a temporary one may be there, only the old file.
        QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("playlist.m3u")});
    } else {
        // If nothing had been written, readAll would return "<missing>" and this would fail.
        QVERIFY(readAll(target).startsWith("tttt"));
    }
}

void TestConfigurableHttpClient::unwritableTargetIsFileError_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<DownloadMode>("mode");
    // The client is expected to report the missing folder, not to create it.
    QTest::newRow("missing folder") << QStringLiteral("missing/playlist.m3u") << DownloadMode::Atomic;
    QTest::newRow("folder is a file") << QStringLiteral("plain/playlist.m3u") << DownloadMode::Atomic;
    QTest::newRow("folder is a file, in place") << QStringLiteral("plain/playlist.m3u") << DownloadMode::InPlace;
    QTest::newRow("target is a folder") << QStringLiteral("sub") << DownloadMode::Atomic;
}

void TestConfigurableHttpClient::unwritableTargetIsFileError()
{
    QFETCH(QString, relative);
    QFETCH(DownloadMode, mode);

    QTemporaryDir dir;
    // Sets up the obstacles the rows refer to: "plain" is a file where a folder is needed, and
    // "sub" is a folder where a file is needed.
    QVERIFY(!writeFile(dir.filePath(QStringLiteral("plain")), "not a folder").isEmpty());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    ConfigurableHttpClient client;

    const HttpResult result = QCoro::waitFor(
        client.download(m_server.url(QStringLiteral("/sized.m3u")), dir.filePath(relative), {}, mode));

    QCOMPARE(result.error, HttpErrorKind::File);
    // The message shows the path with the platform's separators, so the expected path is converted
    // before comparing.
    QVERIFY(result.errorText.contains(QDir::toNativeSeparators(dir.filePath(relative))));
    // The target has to be opened before anything is sent, so a bad path costs no request.
    QCOMPARE(m_server.requestCount(), 0);
}

void TestConfigurableHttpClient::downloadReplacesTargetOnlyWhenComplete()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("playlist.m3u"));
    QVERIFY(!writeFile(target, "old").isEmpty());
    ConfigurableHttpClient client;
    QByteArrayList seenDuringDownload;
    HttpRequestOptions request;
    // Reads the target from disk at each report, to see what another reader would find in the
    // middle of the download.
    request.onProgress = [&](qint64, qint64) { seenDuringDownload.append(readAll(target)); };

    const HttpResult result = QCoro::waitFor(client.download(m_server.url(QStringLiteral("/sized.m3u")), target, request));

    QVERIFY2(result.ok(), qPrintable(result.errorText));
    QVERIFY(!seenDuringDownload.isEmpty());
    // Holds for the last report as well: the old content is replaced only after the body is
    // complete.
    for (const QByteArray &seen : std::as_const(seenDuringDownload))
        QCOMPARE(seen, QByteArray("old"));
    QCOMPARE(readAll(target), sizedBody());
    QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("playlist.m3u")});
}

void TestConfigurableHttpClient::truncatedBodyIsTransportError()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("playlist.m3u"));
    HttpClientOptions options;
    options.acceptStatus = [](int s) { return s < 500; };
    ConfigurableHttpClient client(options);

    const HttpResult result = QCoro::waitFor(client.download(m_server.url(QStringLiteral("/truncated")), target));

    // A connection that breaks off early must not pass for a finished download. The status rule
    // accepts anything below 500, so the error has to come from the transfer itself, and the
    // partial data is not kept.
    QCOMPARE(result.error, HttpErrorKind::Transport);
    QVERIFY(!result.errorText.isEmpty());
    QVERIFY(filesIn(dir.path()).isEmpty());
}

void TestConfigurableHttpClient::worksInWorkerThreadAndCancelsAcrossThreads()
{
    QTemporaryDir dir;
    QThread worker;
    // Has no other task than to live in the worker thread, so that calls invoked on it run there.
    QObject inWorker;
    inWorker.moveToThread(&worker);
    worker.start();
    // Declared after the thread and the object, so it runs before both are destroyed. Destroying a
    // QThread that is still running would abort the program.
    const auto stopWorker = qScopeGuard([&worker] {
        worker.quit();
        worker.wait();
    });

    // A complete download in the worker thread.
    const QString done = dir.filePath(QStringLiteral("done.m3u"));
    auto first = std::make_shared<ThreadOutcome>();
    // The receiver lives in another thread, so the call is queued and returns at once. The lambda
    // therefore captures copies. The Task it gets is dropped; the coroutine goes on in the
    // worker's event loop and reports through the shared outcome.
    QMetaObject::invokeMethod(&inWorker, [url = m_server.url(QStringLiteral("/sized.m3u")), done, first] {
        downloadInThisThread(url, done, nullptr, first);
    });
    // qWaitFor keeps this thread's event loop going while it polls the flag, for 3 seconds at
    // most.
    QVERIFY(QTest::qWaitFor([&] { return first->done.load(); }, 3000));
    QVERIFY2(first->result.ok(), qPrintable(first->result.errorText));
    QCOMPARE(readAll(done), sizedBody());

    // A token of this thread cancels the worker's endless download.
    const QString cancelled = dir.filePath(QStringLiteral("cancelled.m3u"));
    auto second = std::make_shared<ThreadOutcome>();
    CancelToken token;
    QPointer<CancelToken> tokenPointer(&token);
    QMetaObject::invokeMethod(&inWorker, [url = m_server.url(QStringLiteral("/trickle")), cancelled, tokenPointer, second] {
        downloadInThisThread(url, cancelled, tokenPointer, second);
    });
    // The finished download above was the first request, so the second one is the endless one.
    QVERIFY(m_server.waitForRequests(2));
    // Gives the transfer time to get under way, so that the cancel meets a running download.
    QTest::qWait(100);
    token.cancel();
    QVERIFY(QTest::qWaitFor([&] { return second->done.load(); }, 3000));
    QCOMPARE(second->result.error, HttpErrorKind::Cancelled);
    // The partial file is discarded, as it is when the cancel comes from the client's own thread.
    QVERIFY(!QFile::exists(cancelled));
}


void TestConfigurableHttpClient::bodiesInMemoryHaveACeiling_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("accept404");
    QTest::addColumn<HttpErrorKind>("expected");

    // 64 KiB against a ceiling of 64 KiB: exactly at the ceiling is fine.
    QTest::newRow("at the ceiling, announced") << QStringLiteral("/sized.m3u") << false << HttpErrorKind::None;
    QTest::newRow("at the ceiling, chunked") << QStringLiteral("/chunked.m3u") << false << HttpErrorKind::None;
    // No length is announced, so the limit can only be noticed by counting what arrives.
    QTest::newRow("endless body") << QStringLiteral("/endless") << false << HttpErrorKind::TooLarge;
    // 102400 bytes against 65536. The status is accepted here, so only the size can fail it.
    QTest::newRow("announced past the ceiling") << QStringLiteral("/big-error") << true << HttpErrorKind::TooLarge;
    // The same response with the status refused: the size error takes the place of BadStatus,
    // because the body of a refused response is held in memory too.
    QTest::newRow("refused status, big body") << QStringLiteral("/big-error") << false << HttpErrorKind::TooLarge;
    QTest::newRow("refused status, endless body") << QStringLiteral("/endless-error") << false << HttpErrorKind::TooLarge;
}

void TestConfigurableHttpClient::bodiesInMemoryHaveACeiling()
{
    QFETCH(QString, path);
    QFETCH(bool, accept404);
    QFETCH(HttpErrorKind, expected);

    HttpClientOptions options = withTimeouts(2000ms, 2000ms);
    // 65536 bytes, exactly the size of sizedBody(), so the first two rows stand right on the
    // limit.
    options.maxBodyBytes = 64 * 1024;
    if (accept404)
        options.acceptStatus = [](int s) { return s < 500; };
    ConfigurableHttpClient client(options);

    QElapsedTimer clock;
    clock.start();
    const HttpResult result = QCoro::waitFor(client.get(m_server.url(path)));

    QCOMPARE(result.error, expected);
    if (expected == HttpErrorKind::None) {
        QCOMPARE(result.body, sizedBody());
        return;
    }
    QCOMPARE(result.errorText, QStringLiteral("Response body exceeds the limit of 65536 bytes"));
    // A body past the limit is dropped completely, not cut to the limit.
    QVERIFY(result.body.isEmpty());
    // Stays below the 2000 ms receive bound, so it was the limit that ended the call.
    QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
}

// A body that is all there at once (4 MiB written in one go) is still read in pieces of at most
// kReadPiece bytes with the event loop turning in between, so no single read holds the thread; the
// pieces, handed over as they are or joined, are the body in its order.
void TestConfigurableHttpClient::bigBodyIsReadInPiecesBetweenTurns_data()
{
    QTest::addColumn<bool>("chunked");
    QTest::addColumn<bool>("gzip");
    QTest::addColumn<bool>("asChunks");
    QTest::newRow("sized, pieces") << false << false << true;
    QTest::newRow("sized, joined") << false << false << false;
    QTest::newRow("chunked, pieces") << true << false << true;
    QTest::newRow("gzip, pieces") << false << true << true;
}

void TestConfigurableHttpClient::bigBodyIsReadInPiecesBetweenTurns()
{
    QFETCH(bool, chunked);
    QFETCH(bool, gzip);
    QFETCH(bool, asChunks);
    QByteArray body;
    // 64 rounds of 64 KiB give exactly 4 MiB.
    while (body.size() < 4 * 1024 * 1024)
        body += sizedBody();
    FixtureResponse response = FixtureResponse::text(body, "application/json");
    response.chunked = chunked;
    response.chunkSize = chunked ? 256 * 1024 : 0;
    response.gzip = gzip;
    // Gives each transfer form its own route, such as "/whole-at-once/10" for chunked without
    // gzip. The two sized rows share "00", with the same response.
    const QString path = QStringLiteral("/whole-at-once/%1%2").arg(int(chunked)).arg(int(gzip));
    m_server.route("GET", path, response);

    ConfigurableHttpClient client(withTimeouts(5000ms, 5000ms));
    int turns = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&turns] { ++turns; });
    // An interval of 0 fires once per pass of the event loop, so the counter tells the progress
    // callback whether the loop has turned since the last report.
    ticker.start(0);
    // The most body bytes read while the loop did not turn.
    qint64 lastReceived = 0;
    // Differs from the starting value of turns, so the first report begins a new sum.
    int lastTurn = -1;
    qint64 sinceTurn = 0;
    qint64 mostWithoutTurn = 0;
    HttpRequestOptions request;
    request.bodyAsChunks = asChunks;
    request.onProgress = [&](qint64 received, qint64) {
        // Adds up the bytes reported within one turn and starts again when the turn changes.
        // Reports of 100 and 250 in one turn give 250; a report of 300 in the next turn gives 50.
        sinceTurn = turns == lastTurn ? sinceTurn + (received - lastReceived) : received - lastReceived;
        mostWithoutTurn = std::max(mostWithoutTurn, sinceTurn);
        lastTurn = turns;
        lastReceived = received;
    };
    const HttpResult result = QCoro::waitFor(client.get(m_server.url(path), request));
    ticker.stop();

    QVERIFY2(result.ok(), qPrintable(result.errorText));
    QCOMPARE(result.bytesReceived, body.size());
    // Two pieces are allowed and not one, since two reads may fall between two ticks.
    QVERIFY2(mostWithoutTurn <= 2 * ConfigurableHttpClient::kReadPiece, qPrintable(QString::number(mostWithoutTurn)));
    if (!asChunks) {
        // The body is delivered in one form only: joined in body, or as pieces in chunks, with the
        // other one empty.
        QVERIFY(result.chunks.isEmpty());
        QCOMPARE(result.body, body);
        return;
    }
    QVERIFY(result.body.isEmpty());
    // Pieces of at most kReadPiece bytes cannot make up the body in fewer than this number.
    QVERIFY(result.chunks.size() >= body.size() / ConfigurableHttpClient::kReadPiece);
    QByteArray joined;
    for (const QByteArray &chunk : result.chunks) {
        QVERIFY(!chunk.isEmpty());
        QVERIFY(chunk.size() <= ConfigurableHttpClient::kReadPiece);
        joined += chunk;
    }
    // The sizes alone would not show pieces that were swapped or lost; joining them in list order
    // does.
    QCOMPARE(joined, body);
}

void TestConfigurableHttpClient::downloadsHaveTheirOwnCeiling_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<DownloadMode>("mode");
    QTest::addColumn<qint64>("ceiling");
    QTest::addColumn<HttpErrorKind>("expected");

    // The memory ceiling is 1 KiB in every row: it must not bound what goes to the file.
    QTest::newRow("within the ceiling") << QStringLiteral("/chunked.m3u") << DownloadMode::InPlace << qint64(64 * 1024)
                                        << HttpErrorKind::None;
    QTest::newRow("endless, in place") << QStringLiteral("/endless") << DownloadMode::InPlace << qint64(256 * 1024)
                                       << HttpErrorKind::TooLarge;
    QTest::newRow("endless, atomic") << QStringLiteral("/endless") << DownloadMode::Atomic << qint64(256 * 1024)
                                     << HttpErrorKind::TooLarge;
    // The announced 65536 bytes are already above the 32768 allowed.
    QTest::newRow("announced past the ceiling") << QStringLiteral("/sized.m3u") << DownloadMode::InPlace
                                                << qint64(32 * 1024) << HttpErrorKind::TooLarge;
    // The same size without an announcement, so the client has to find out while counting.
    QTest::newRow("chunked past the ceiling") << QStringLiteral("/chunked.m3u") << DownloadMode::InPlace
                                              << qint64(32 * 1024) << HttpErrorKind::TooLarge;
}

void TestConfigurableHttpClient::downloadsHaveTheirOwnCeiling()
{
    QFETCH(QString, path);
    QFETCH(DownloadMode, mode);
    QFETCH(qint64, ceiling);
    QFETCH(HttpErrorKind, expected);

    HttpClientOptions options = withTimeouts(2000ms, 2000ms);
    // Far below what the rows save: the first row writes 65536 bytes and must still succeed.
    options.maxBodyBytes = 1024;
    options.maxDownloadBytes = ceiling;
    ConfigurableHttpClient client(options);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("playlist.m3u.tmp"));

    const HttpResult result = QCoro::waitFor(client.download(m_server.url(path), target, {}, mode));

    QCOMPARE(result.error, expected);
    if (expected == HttpErrorKind::None) {
        QCOMPARE(readAll(target), sizedBody());
        return;
    }
    QCOMPARE(result.errorText, QStringLiteral("Response body exceeds the limit of %1 bytes").arg(ceiling));
    // Applies to InPlace too. Unlike a cancelled download, one that passes its limit leaves no
    // partial file.
    QCOMPARE(filesIn(dir.path()), QStringList());
}

void TestConfigurableHttpClient::ceilingsDefaultToTheSettings()
{
    // The variables belong to the whole process. Left set, they would lower the limits of clients
    // made by later tests.
    const auto restore = qScopeGuard([] {
        qunsetenv("QORVEX_MEMORY_BODY_LIMIT");
        qunsetenv("QORVEX_DOWNLOAD_LIMIT");
    });
    // Set before the client is built, so the values are there whether they are read at
    // construction or at the first request.
    qputenv("QORVEX_MEMORY_BODY_LIMIT", "4096");
    qputenv("QORVEX_DOWNLOAD_LIMIT", "8192");
    ConfigurableHttpClient client(withTimeouts(2000ms, 2000ms));
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("playlist.m3u"));

    // 65536 bytes exceed both limits. The two messages show that get() takes the memory limit and
    // download() the file limit.
    const HttpResult got = QCoro::waitFor(client.get(m_server.url(QStringLiteral("/chunked.m3u"))));
    QCOMPARE(got.error, HttpErrorKind::TooLarge);
    QCOMPARE(got.errorText, QStringLiteral("Response body exceeds the limit of 4096 bytes"));

    const HttpResult saved = QCoro::waitFor(client.download(m_server.url(QStringLiteral("/chunked.m3u")), target));
    QCOMPARE(saved.error, HttpErrorKind::TooLarge);
    QCOMPARE(saved.errorText, QStringLiteral("Response body exceeds the limit of 8192 bytes"));
    QCOMPARE(filesIn(dir.path()), QStringList());
}

void TestConfigurableHttpClient::wholeExchangeBoundOnRequest_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<HttpErrorKind>("expected");

    // Pieces every 20 ms: the receive bound alone never ends it.
    QTest::newRow("endless trickle") << QStringLiteral("/trickle") << HttpErrorKind::ExchangeTimeout;
    QTest::newRow("no headers") << QStringLiteral("/delay/3000") << HttpErrorKind::ExchangeTimeout;
    QTest::newRow("quick answer") << QStringLiteral("/delay/20") << HttpErrorKind::None;
}

void TestConfigurableHttpClient::wholeExchangeBoundOnRequest()
{
    QFETCH(QString, path);
    QFETCH(HttpErrorKind, expected);

    // The receive bound of 2000 ms lies well above the exchange bound of 300 ms, so it cannot be
    // the one that ends a call. The connect bound of 0 must not fail a request at once, as the
    // "quick answer" row shows.
    ConfigurableHttpClient client(withTimeouts(0ms, 2000ms));
    HttpRequestOptions request;
    request.exchangeTimeout = 300ms;

    QElapsedTimer clock;
    clock.start();
    const HttpResult result = QCoro::waitFor(client.get(m_server.url(path), request));
    const qint64 elapsed = clock.elapsed();

    QCOMPARE(result.error, expected);
    if (expected == HttpErrorKind::None) {
        QCOMPARE(result.body, QByteArray("delayed"));
        return;
    }
    QCOMPARE(result.errorText, QStringLiteral("Request timed out after 300 ms"));
    // What had trickled in before the timeout is not handed over.
    QVERIFY(result.body.isEmpty());
    // The lower limit leaves 10 ms for timers that fire early. The upper one is below both the
    // receive bound and the server's delay of 3000 ms.
    QVERIFY2(elapsed >= 290 && elapsed < 1500, qPrintable(QString::number(elapsed)));
}

// Creates a QCoreApplication without a GUI, which is enough for the event loop that network and
// timers need.
QTEST_GUILESS_MAIN(TestConfigurableHttpClient)
#include "tst_configurable_http_client.moc"
