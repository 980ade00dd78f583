#include "platform/ConsoleLog.h"
#include "platform/LogExcerpt.h"
#include "platform/SecretMasker.h"
#include "support/TestSupport.h"

#include <QScopeGuard>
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
        QTest::newRow("numeric password")
            << "📥 Response Body (Raw): {\"status\":\"success\",\"data\":{\"username\":\"jo\",\"password\":482913}}"
            << "📥 Response Body (Raw): {\"status\":\"success\",\"data\":{\"username\":\"***\",\"password\":\"***\"}}";
        QTest::newRow("prefixed password key, any case")
            << "{\"server\":\"http://p\",\"Xtream_Password\": \"pw1\",\"port\":80}"
            << "{\"server\":\"http://p\",\"Xtream_Password\": \"***\",\"port\":80}";
        QTest::newRow("nested object under token")
            << "{\"token\":{\"access\":\"a.b.c\",\"list\":[1,{\"x\":\"}\"}]},\"next\":1}"
            << "{\"token\":\"***\",\"next\":1}";
        QTest::newRow("api key, secret, pwd, boolean and null")
            << "{\"api_key\":\"AK-99\",\"client_secret\":true,\"db_pwd\":null,\"pass\":[\"a\",\"b\"],\"name\":\"x\"}"
            << "{\"api_key\":\"***\",\"client_secret\":\"***\",\"db_pwd\":\"***\",\"pass\":\"***\",\"name\":\"x\"}";
        QTest::newRow("passport holds pass")
            << "{\"passport_number\":123456,\"keys\":2}" << "{\"passport_number\":\"***\",\"keys\":2}";
        QTest::newRow("value cut off by the end of the line")
            << "{\"a\":1,\"password\":\"abc" << "{\"a\":1,\"password\":\"***\"";
        QTest::newRow("keys that are not secret")
            << "{\"keyword\":\"k\",\"user\":\"u\",\"message\":\"token: none\",\"title\":\"Pass\"}"
            << "{\"keyword\":\"k\",\"user\":\"u\",\"message\":\"token: none\",\"title\":\"Pass\"}";
        QTest::newRow("trace body")
            << "📤 Request Body: {action: get_categories, stream_type: live, username: jo, password: pw}"
            << "📤 Request Body: {action: get_categories, stream_type: live, username: ***, password: ***}";
        QTest::newRow("qt network error text")
            << "❌ NETWORK ERROR: Error transferring http://h:1/api.php?username=u&password=p - server replied: Bad"
            << "❌ NETWORK ERROR: Error transferring http://h:1/api.php?username=***&password=*** - server replied: Bad";
        QTest::newRow("mpv log text")
            << "[ffmpeg] http: HTTP error 404 Not Found for http://p/live/u1/p1/9.ts"
            << "[ffmpeg] http: HTTP error 404 Not Found for http://p/live/***/***/9.ts";
        QTest::newRow("path form without kind, port and .ts")
            << "▶️ Playing: http://panel.example:8080/jo/s3cr/12345.ts now"
            << "▶️ Playing: http://panel.example:8080/***/***/12345.ts now";
        QTest::newRow("path form without kind, https, no port, .m3u8")
            << "open https://p.example/jo/s3cr/7.M3U8" << "open https://p.example/***/***/7.M3U8";
        QTest::newRow("path form without kind, bare id, query kept")
            << "GET http://p.example/jo/s3cr/12345?t=1 200" << "GET http://p.example/***/***/12345?t=1 200";
        QTest::newRow("path form without kind, IPv6 host")
            << "[ffmpeg] tcp: Connection to tcp://[::1]:8080 failed: http://[::1]:8080/u/p/123.ts"
            << "[ffmpeg] tcp: Connection to tcp://[::1]:8080 failed: http://[::1]:8080/***/***/123.ts";
        QTest::newRow("path form without kind, end of a sentence")
            << "[player] error: Failed to open http://127.0.0.1:9/jo/s3cr/12346.ts. Then http://h/jo/s3cr/5: no"
            << "[player] error: Failed to open http://127.0.0.1:9/***/***/12346.ts. Then http://h/***/***/5: no";
        QTest::newRow("path form without kind, ends at a pipe")
            << "http://10.0.0.2:80/jo/s3cr/9.ts|User-Agent=VLC" << "http://10.0.0.2:80/***/***/9.ts|User-Agent=VLC";
        QTest::newRow("path form without kind, a year with an extension is a stream")
            << "http://h/news/2024/12345.ts" << "http://h/***/***/12345.ts";
        QTest::newRow("user information")
            << "Opening rtmp://jo:s3cr@p.example:1935/app and http://ann@q.example/x"
            << "Opening rtmp://***:***@p.example:1935/app and http://***@q.example/x";
        QTest::newRow("timeshift path")
            << "http://p:80/timeshift/jo/s3cr/120/2024-01-02:10-00/55.ts"
            << "http://p:80/timeshift/***/***/120/2024-01-02:10-00/55.ts";
        QTest::newRow("json with escaped slashes")
            << "{\"direct_source\":\"http:\\/\\/p.example:25461\\/live\\/jo\\/s3cr\\/28394.ts\",\"b\":\"http:\\/\\/p:80\\/jo\\/s3cr\\/5.ts\"}"
            << "{\"direct_source\":\"http:\\/\\/p.example:25461\\/live\\/***\\/***\\/28394.ts\",\"b\":\"http:\\/\\/p:80\\/***\\/***\\/5.ts\"}";
        QTest::newRow("look-alike: dated page keeps its words")
            << "link http://h/news/2024/12345 read" << "link http://h/news/2024/12345 read";
        QTest::newRow("look-alike: four segments")
            << "http://h/site/news/a/12345.ts" << "http://h/site/news/a/12345.ts";
        QTest::newRow("look-alike: id with a leading zero")
            << "https://cdn.example/hls/TV5/03.m3u8" << "https://cdn.example/hls/TV5/03.m3u8";
        QTest::newRow("look-alike: kind word first, three segments")
            << "http://120.76.248.139/live/bfgd/4200000282.m3u8" << "http://120.76.248.139/live/bfgd/4200000282.m3u8";
        QTest::newRow("look-alike: not a live extension, a trailing slash, no authority")
            << "http://h/a/b/123.mp4 http://h/a/b/123/ /a/b/123.ts http://h/a/b/123.ts.bak"
            << "http://h/a/b/123.mp4 http://h/a/b/123/ /a/b/123.ts http://h/a/b/123.ts.bak";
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

    // A stored address loses its account parts and nothing else; registered secrets play no part.
    void storedAddressesKeepAllButTheAccount_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("expected");

        const auto b64 = [](const QString &text) {
            return QString::fromLatin1(text.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        };
        const QString gw = QStringLiteral("http://gw.example:8080/stream/");
        QTest::newRow("path form without kind, port, .ts")
            << "http://panel.example:8080/jo/s3cr/12345.ts" << "http://panel.example:8080/***/***/12345.ts";
        QTest::newRow("path form without kind, https, bare id")
            << "https://panel.example/jo/s3cr/12345" << "https://panel.example/***/***/12345";
        QTest::newRow("path form without kind, IPv6 host, .m3u8")
            << "http://[::1]:8080/u/p/123.m3u8" << "http://[::1]:8080/***/***/123.m3u8";
        QTest::newRow("live path, spaces kept") << "  http://p:80/live/jo/s3cr/42.ts " << "  http://p:80/live/***/***/42.ts ";
        QTest::newRow("movie path") << "http://p/movie/jo/s3cr/7.mkv" << "http://p/movie/***/***/7.mkv";
        QTest::newRow("timeshift path")
            << "http://p/timeshift/jo/s3cr/60/2024-05-01:20-00/9.ts" << "http://p/timeshift/***/***/60/2024-05-01:20-00/9.ts";
        QTest::newRow("user information") << "https://jo:s3cr@p.example/index.m3u8" << "https://***:***@p.example/index.m3u8";
        QTest::newRow("query values")
            << "http://h/get.php?username=jo&type=m3u_plus&password=s3cr#x" << "http://h/get.php?username=***&type=m3u_plus&password=***#x";
        QTest::newRow("proxy of an account address")
            << gw + b64(QStringLiteral("http://src.example/live/jo/s3cr/5.ts"))
            << gw + b64(QStringLiteral("http://src.example/live/***/***/5.ts"));
        QTest::newRow("proxy of a path form address without kind")
            << gw + b64(QStringLiteral("http://src.example:81/jo/s3cr/5")) << gw + b64(QStringLiteral("http://src.example:81/***/***/5"));
        QTest::newRow("proxy of an address without account")
            << gw + b64(QStringLiteral("http://news.example/news/index.m3u8")) << gw + b64(QStringLiteral("http://news.example/news/index.m3u8"));
        QTest::newRow("moved proxy path") << gw + "jo/s3cr/5.ts?x=1" << gw + "***/***/5.ts?x=1";
        QTest::newRow("moved proxy path with a kind") << gw + "live/jo/s3cr/5.ts" << gw + "live/***/***/5.ts";
        QTest::newRow("proxy path that is no encoding") << gw + "live" << gw + "live";
        QTest::newRow("registered words of an unrelated address") << "http://h/news/index.m3u8" << "http://h/news/index.m3u8";
        QTest::newRow("dated page") << "http://news.example/news/2024/12345" << "http://news.example/news/2024/12345";
        QTest::newRow("file address") << "file:///demo/channel1/index.m3u8" << "file:///demo/channel1/index.m3u8";
    }

    void storedAddressesKeepAllButTheAccount()
    {
        QFETCH(QString, address);
        QFETCH(QString, expected);
        for (const char *word : {"news", "index", "example", "2024", "demo"})
            SecretMasker::addSecret(QString::fromLatin1(word));
        QCOMPARE(SecretMasker::maskStoredAddress(address), expected);
        // The console line of the same address shows no account part either.
        QVERIFY(!SecretMasker::mask(address).contains(QStringLiteral("s3cr")));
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

    // The rules after the registered secrets write quotes and separators of their own beside the text
    // they keep; a secret that this text spells with them is masked still.
    void registeredSecretsSpeltByTheRulesAreMasked_data()
    {
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");

        const QString key = QStringLiteral("0~\"passwopd)opd\":\"");
        const QString keyB64 = QString::fromLatin1(key.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        QTest::newRow("json key and opening quote, its base64 as the value")
            << key << key.chopped(1) + keyB64 + u'"' << QStringLiteral("******\"");
        QTest::newRow("json key and opening quote, a bare value")
            << QStringLiteral("\"token\":\"") << QStringLiteral("{\"token\":abc}") << QStringLiteral("{******\"}");
        QTest::newRow("escaped slash of a proxy address")
            << QStringLiteral("test\\/stream\\/") << QStringLiteral("see http://gw.test\\/stream/QUJD end")
            << QStringLiteral("see http://gw.****** end");
    }

    void registeredSecretsSpeltByTheRulesAreMasked()
    {
        QFETCH(QString, secret);
        QFETCH(QString, line);
        QFETCH(QString, expected);
        SecretMasker::addSecret(secret);
        const QString masked = SecretMasker::mask(line);
        QCOMPARE(masked, expected);
        QVERIFY(!masked.contains(secret));
    }

    void excerptKeepsShortBodiesWholeAndCutsLongOnes_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("expected");

        QString arabic; // three bytes a pair in UTF-8
        for (int i = 0; i < 1500; ++i)
            arabic += QStringLiteral("ق ");
        QTest::newRow("short body, masked") << "{\"password\":77,\"n\":1}" << "{\"password\":\"***\",\"n\":1}";
        QTest::newRow("exactly 2 KB") << QString(2048, u'a') << QString(2048, u'a');
        QTest::newRow("2 KB and one byte") << QString(2049, u'a') + u' '
                                           << QString(2049, u'a') + QStringLiteral(" … (2050 bytes)");
        QTest::newRow("words are cut between words")
            << QString(2040, u'a') + QStringLiteral(" bbbbbbbbbbbb ccc")
            << QString(2040, u'a') + QStringLiteral(" bbbbbbbbbbbb … (2057 bytes)");
        QTest::newRow("bytes, not characters") << arabic << arabic.left(1365) + QStringLiteral(" … (4500 bytes)");
    }

    void excerptKeepsShortBodiesWholeAndCutsLongOnes()
    {
        QFETCH(QString, body);
        QFETCH(QString, expected);
        QCOMPARE(logExcerpt(body), expected);
    }

    // A reply's text given as UTF-8 with the size it came in: only its head is decoded, yet the excerpt
    // is the one of the whole text, and its count is the size given.
    void excerptOfUtf8TextReadsAsTheWhole_data()
    {
        QTest::addColumn<QString>("body");
        const auto repeat = [](const QString &piece, int times) {
            QString out;
            for (int i = 0; i < times; ++i)
                out += piece;
            return out;
        };
        QTest::newRow("a value ending just inside the reach of the cut")
            << QStringLiteral("{\"a\":\"") + QString(16000, QChar(0x20AC)) + QStringLiteral("\"}") + QString(60000, u'x');
        QTest::newRow("a value running past the reach of the cut")
            << QStringLiteral("{\"a\":\"") + QString(30000, QChar(0x20AC)) + QStringLiteral("\"}");
        // Three bytes a character after one of one byte: the head's end falls inside a character.
        QTest::newRow("the head ends inside a character") << QLatin1Char('x') + QString(40000, QChar(0x20AC));
        QTest::newRow("four-byte characters") << repeat(QStringLiteral(u"😀 "), 30000);
        QTest::newRow("short arabic") << QStringLiteral(u"خطأ في الخادم");
    }

    void excerptOfUtf8TextReadsAsTheWhole()
    {
        QFETCH(QString, body);
        const QByteArray utf8 = body.toUtf8();
        const QString whole = logExcerpt(body);
        const QString sent = utf8LogExcerpt(utf8, 12345);
        const QString count = QStringLiteral(" (%1 bytes)").arg(utf8.size());
        if (whole.endsWith(count))
            QCOMPARE(sent, whole.chopped(count.size()) + QStringLiteral(" (12345 bytes)"));
        else
            QCOMPARE(sent, whole);
        QVERIFY(!sent.contains(QChar::ReplacementCharacter));
    }

    // A secret that straddles the 2 KB cut shows none of its characters, whatever its form.
    void excerptLeavesNoPrefixOfASecret_data()
    {
        QTest::addColumn<QString>("head");  // text before the secret
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("tail");  // text after the secret
        QTest::addColumn<bool>("registered");

        const QString digits = QStringLiteral("982734651029384756");
        QTest::newRow("json text value") << "{\"id\":1,\"password\":\"" << digits << "\",\"x\":2}" << false;
        QTest::newRow("json number value") << "{\"id\":1,\"xtream_password\":" << digits << ",\"x\":2}" << false;
        QTest::newRow("inside an object under token")
            << "{\"token\":{\"a\":\"" << digits << "\",\"b\":[1,2]},\"x\":2}" << false;
        QTest::newRow("panel address in a json text")
            << "[{\"stream_id\":1,\"direct_source\":\"http://p.example/live/jo/" << digits << "/1.ts\"}]" << false;
        QTest::newRow("registered secret in plain text")
            << "error page: login as jo with " << digits << " failed" << true;
        QTest::newRow("registered secret with blanks") << "error: " << "Zq9 Xw7 Vt5 Rs3" << " was refused" << true;
    }

    void excerptLeavesNoPrefixOfASecret()
    {
        QFETCH(QString, head);
        QFETCH(QString, secret);
        QFETCH(QString, tail);
        QFETCH(bool, registered);
        if (registered)
            SecretMasker::addSecret(secret);
        // Every cut position through the secret, near its start and near its end.
        for (int into = 1; into < secret.size(); ++into) {
            const QString filler(2048 - into - head.size(), u' ');
            const QString body = filler + head + secret + tail + QString(3000, u' ');
            QString excerpt = logExcerpt(body);
            const QString suffix = QStringLiteral(" … (%1 bytes)").arg(body.toUtf8().size());
            QVERIFY2(excerpt.endsWith(suffix), qPrintable(excerpt.right(40)));
            excerpt.chop(suffix.size());
            for (int k = 2; k <= secret.size(); ++k)
                QVERIFY2(!excerpt.contains(secret.left(k)), qPrintable(QStringLiteral("cut %1 shows %2").arg(into).arg(secret.left(k))));
        }
    }

    // A value that straddles the cut and runs on far past it is dropped, so an excerpt stays small.
    void excerptOfHugeBodiesIsSmall_data()
    {
        QTest::addColumn<QString>("body");
        const QString big(8 * 1024 * 1024, u'x');
        QTest::newRow("one huge text") << QStringLiteral("{\"data\":\"") + big + QStringLiteral("\"}");
        QTest::newRow("huge secret object") << QStringLiteral("{\"a\":1,\"token\":[\"") + big + QStringLiteral("\"]}");
        QTest::newRow("huge word") << QStringLiteral("see ") + big;
        QString rows;
        for (int i = 0; i < 200000; ++i)
            rows += QStringLiteral("{\"num\":%1,\"name\":\"Channel %1\",\"password\":\"pw%1\"},").arg(i);
        QTest::newRow("a long list") << QLatin1Char('[') + rows + QStringLiteral("{}]");
    }

    void excerptOfHugeBodiesIsSmall()
    {
        QFETCH(QString, body);
        QElapsedTimer clock;
        clock.start();
        const QString excerpt = logExcerpt(body);
        const qint64 ms = clock.elapsed();
        QVERIFY2(excerpt.size() <= 2048 + 64, qPrintable(QString::number(excerpt.size())));
        QVERIFY(excerpt.endsWith(QStringLiteral(" … (%1 bytes)").arg(body.toUtf8().size())));
        QVERIFY(!excerpt.contains(QStringLiteral("\"pw")));
        QVERIFY2(ms < 1000, qPrintable(QString::number(ms)));
    }

    // QT_LOGGING_RULES (here the same rules set in code) turn areas off one by one; what is written
    // keeps its text and still passes the mask.
    void categoriesTurnAreasOff_data()
    {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<QStringList>("expected");

        const QString api = QStringLiteral("📥 HTTP Status Code: 200");
        const QString player = QStringLiteral("▶️ Playing: http://p.example/live/***/***/7.ts");
        const QString general = QStringLiteral("✅ Done");
        QTest::newRow("no rules") << QString() << QStringList{api, player, general};
        QTest::newRow("api off") << QStringLiteral("qorvex.api=false") << QStringList{player, general};
        QTest::newRow("api info off") << QStringLiteral("qorvex.api.info=false") << QStringList{player, general};
        QTest::newRow("all off but the player") << QStringLiteral("qorvex*=false\nqorvex.player=true")
                                                << QStringList{player};
        QTest::newRow("other areas untouched") << QStringLiteral("qorvex.playlist=false;qt.*=false")
                                               << QStringList{api, player, general};
    }

    void categoriesTurnAreasOff()
    {
        QFETCH(QString, rules);
        QFETCH(QStringList, expected);
        const auto restore = qScopeGuard([] {
            QLoggingCategory::setFilterRules(QString());
            ConsoleLog::setEchoToStderr(true);
        });
        QLoggingCategory::setFilterRules(QString(rules).replace(u';', u'\n'));
        ConsoleLog::setEchoToStderr(false);
        test::LogCapture capture;
        logLine(lcApi(), QStringLiteral("📥 HTTP Status Code: 200"));
        logLine(lcPlayer(), QStringLiteral("▶️ Playing: http://p.example/live/jo/s3cr/7.ts"));
        logLine(QStringLiteral("✅ Done"));
        QCOMPARE(capture.lines(), expected);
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
