#include "platform/ConsoleLog.h"
#include "platform/SecretMasker.h"
#include "support/TestSupport.h"

#include <QtTest>

using namespace qorvex;

class TstConsoleLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { SecretMasker::clearSecrets(); }

    void masksRealLookingLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");

        QTest::newRow("query password and username")
            << "📤 URL: http://panel.example:8080/player_api.php?username=jo&password=s3cr&action=get_live_streams"
            << "📤 URL: http://panel.example:8080/player_api.php?username=***&password=***&action=get_live_streams";
        QTest::newRow("query value ends the text")
            << "GET http://h/get.php?type=m3u_plus&password=abc" << "GET http://h/get.php?type=m3u_plus&password=***";
        QTest::newRow("hidden_key query")
            << "x?hidden_key=KEY-1&y=2" << "x?hidden_key=***&y=2";
        QTest::newRow("live path")
            << "▶️ Playing: http://p.example:80/live/jo/s3cr/1234.ts"
            << "▶️ Playing: http://p.example:80/live/***/***/1234.ts";
        QTest::newRow("movie path")
            << "http://p/movie/jo/pw/55.mkv" << "http://p/movie/***/***/55.mkv";
        QTest::newRow("series path, case kept")
            << "http://p/Series/jo/pw/7.mp4" << "http://p/Series/***/***/7.mp4";
        QTest::newRow("stream proxy address")
            << "DEBUG: Proxy URL: http://gw.example:8080/stream/aHR0cDovL3AvbGl2ZS9qby9wdy8xLnRz"
            << "DEBUG: Proxy URL: http://gw.example:8080/stream/***";
        QTest::newRow("moved stream path")
            << "DEBUG: moved to https://gw.example/stream/live/jo/pw/1.ts now"
            << "DEBUG: moved to https://gw.example/stream/*** now";
        QTest::newRow("json body")
            << "📤 JSON Encoded: {\"action\":\"get_streams\",\"username\":\"jo\",\"password\":\"p\\\"w\"}"
            << "📤 JSON Encoded: {\"action\":\"get_streams\",\"username\":\"***\",\"password\":\"***\"}";
        QTest::newRow("json hidden key and key")
            << "{\"hidden_key\": \"K-1\", \"key\":\"K-2\"}" << "{\"hidden_key\": \"***\", \"key\":\"***\"}";
        QTest::newRow("trace body")
            << "📤 Request Body: {action: get_categories, stream_type: live, username: jo, password: pw}"
            << "📤 Request Body: {action: get_categories, stream_type: live, username: ***, password: ***}";
        QTest::newRow("qt network error text")
            << "❌ NETWORK ERROR: Error transferring http://h:1/api.php?username=u&password=p - server replied: Bad"
            << "❌ NETWORK ERROR: Error transferring http://h:1/api.php?username=***&password=*** - server replied: Bad";
        QTest::newRow("mpv log text")
            << "[ffmpeg] http: HTTP error 404 Not Found for http://p/live/u1/p1/9.ts"
            << "[ffmpeg] http: HTTP error 404 Not Found for http://p/live/***/***/9.ts";
        QTest::newRow("ordinary line unchanged")
            << "✅ Categories retrieved successfully - Count: 12" << "✅ Categories retrieved successfully - Count: 12";
        QTest::newRow("live word without address unchanged")
            << "🔍 getCategories() called with streamType: \"live\"" << "🔍 getCategories() called with streamType: \"live\"";
    }

    void masksRealLookingLines()
    {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        QCOMPARE(SecretMasker::mask(line), expected);
    }

    void registeredSecretsAreMaskedInEveryForm()
    {
        SecretMasker::addSecret(QStringLiteral("p@ss#w0rd"));
        SecretMasker::addSecret(QStringLiteral("ab")); // too short to register
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("p@ss#w0rd")));
        const QString b64 = QString::fromLatin1(
            QByteArray("p@ss#w0rd").toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        const QString masked = SecretMasker::mask(QStringLiteral("a p@ss#w0rd b %1 c %2 ab").arg(encoded, b64));
        QVERIFY(!masked.contains(QStringLiteral("p@ss#w0rd")));
        QVERIFY(!masked.contains(encoded));
        QVERIFY(!masked.contains(b64));
        QVERIFY(masked.endsWith(QStringLiteral(" ab")));
        QCOMPARE(masked.count(QStringLiteral("***")), 3);
    }

    void sinkReceivesMaskedLinesAndQtMessages()
    {
        ConsoleLog::setEchoToStderr(false);
        test::LogCapture capture;
        logLine(QStringLiteral("GET http://h/x?password=zz1"));
        ConsoleLog::installQtMessageHandler();
        qWarning("Error transferring http://h/live/user9/pass9/1.ts");
        qInstallMessageHandler(nullptr);
        ConsoleLog::setEchoToStderr(true);
        const QStringList lines = capture.lines();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0), QStringLiteral("GET http://h/x?password=***"));
        QVERIFY(lines.at(1).startsWith(QStringLiteral("⚠️ ")));
        QVERIFY(!lines.at(1).contains(QStringLiteral("pass9")));
    }
};

QTEST_GUILESS_MAIN(TstConsoleLog)
#include "tst_console_log.moc"
