/*
 * Runs the Xtream client against a fake panel on a local fixture server and checks the request it
 * sends, its verdict on the reply, the records it reads, what reaches the console and the stream
 * addresses it builds. Most tests tell the panel what to answer for an action and parameter, send
 * through the client, await the reply, and then look at both ends: the reply and the targets the
 * panel recorded. The server lasts for the whole run while each test function and data row gets a
 * new panel, so faults and request counts do not carry over.
 */
#include "models/CatalogueRecord.h"
#include "services/ServiceError.h"
#include "services/XtreamClient.h"
#include "support/AwaitTask.h"
#include "support/FixtureServer.h"
#include "support/ReplyCharsets.h"
#include "support/TestSupport.h"
#include "support/XtreamPanel.h"

#include <QCoroTask>
#include <QDir>
#include <QJsonDocument>
#include <QtTest>

using namespace qorvex;
using namespace qorvex::test;
using namespace std::chrono_literals;

namespace {

// Shared between a test and a coroutine it does not await, so the test can poll the request while
// it is still open.
struct Pending
{
    bool done = false;
    XtreamReply reply;
};

// Both arguments are taken by value: the coroutine frame owns the task and its own share of the
// result, so neither depends on the caller's locals while the request is suspended.
QCoro::Task<> runInto(QCoro::Task<XtreamReply> task, std::shared_ptr<Pending> out)
{
    out->reply = co_await std::move(task);
    // Set after the reply is stored, so whoever sees done as true can read a complete reply.
    out->done = true;
}

// Turns the outcome into the word the data tables use, so a failed QCOMPARE prints "shape" against
// "ok" instead of two numbers.
QString outcomeName(XtreamReply::Outcome o)
{
    switch (o) {
    case XtreamReply::Outcome::Ok:
        return QStringLiteral("ok");
    case XtreamReply::Outcome::BadStatus:
        return QStringLiteral("status");
    case XtreamReply::Outcome::Transport:
        return QStringLiteral("transport");
    case XtreamReply::Outcome::NotJson:
        return QStringLiteral("notjson");
    case XtreamReply::Outcome::WrongShape:
        return QStringLiteral("shape");
    }
    // Reached only by a value outside the cases above; the null text equals none of the expected
    // words, so the comparison fails.
    return {};
}

// Builds n rows whose stream_id changes type by turns: even rows carry text, odd rows a number, so
// row 10 has "10" and row 11 has 11. Both forms must survive the reading of a big reply.
QJsonArray manyChannels(int n)
{
    QJsonArray rows;
    for (int i = 0; i < n; ++i)
        rows.append(QJsonObject{{QStringLiteral("num"), i + 1},
                                {QStringLiteral("name"), QStringLiteral("Channel %1 HD").arg(i)},
                                {QStringLiteral("stream_id"), i % 2 ? QJsonValue(i) : QJsonValue(QString::number(i))},
                                {QStringLiteral("stream_icon"), QStringLiteral("http://127.0.0.1/logo/%1.png").arg(i)},
                                {QStringLiteral("category_id"), QStringLiteral("7")}});
    return rows;
}

} // namespace

// QtTest runs each private slot as a test and feeds it from the slot of the same name ending in
// _data. The fixture members below are shared by all of them.
class TstXtreamClient : public QObject
{
    Q_OBJECT

    FixtureServer server;
    // Declared after the server it is built on, so it is destroyed before the server.
    std::unique_ptr<XtreamPanel> panel;

    // Built from the current panel on each call. An account kept from before init() would still
    // hold the address of the earlier panel.
    XtreamAccount account() const { return {panel->serverUrl(), panel->username(), panel->password()}; }

private Q_SLOTS:
    // A failure here makes QtTest skip the tests, as none of those that send could reach a panel.
    void initTestCase() { QVERIFY(server.start()); }
    // Runs before every test function and every data row. The new panel is built before the
    // assignment destroys the old one, so two panels exist on the server for a moment.
    void init() { panel = std::make_unique<XtreamPanel>(server); }

    // The request target as the panel receives it, for every action and for the server URL and
    // account texts that once rewrote the request.
    void requestTarget_data()
    {
        QTest::addColumn<QString>("serverSuffix"); // appended to 127.0.0.1:PORT
        QTest::addColumn<bool>("withScheme");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<QByteArray>("target");

        // Fills one row in the column order above. The action travels as an int because that is
        // the column's declared type, and QFETCH must name the same type; the test casts it back.
        const auto add = [](const char *tag, const QString &suffix, bool scheme, const QString &u, const QString &p,
                            XtreamAction a, const QString &param, const QByteArray &target) {
            QTest::newRow(tag) << suffix << scheme << u << p << int(a) << param << target;
        };
        add("live categories", "", true, "user", "pass", XtreamAction::LiveCategories, "",
            "/player_api.php?username=user&password=pass&action=get_live_categories");
        add("live streams", "", true, "user", "pass", XtreamAction::LiveStreams, "12",
            "/player_api.php?username=user&password=pass&action=get_live_streams&category_id=12");
        add("vod categories", "", true, "user", "pass", XtreamAction::VodCategories, "",
            "/player_api.php?username=user&password=pass&action=get_vod_categories");
        add("vod streams", "", true, "user", "pass", XtreamAction::VodStreams, "3",
            "/player_api.php?username=user&password=pass&action=get_vod_streams&category_id=3");
        add("vod info", "", true, "user", "pass", XtreamAction::VodInfo, "55",
            "/player_api.php?username=user&password=pass&action=get_vod_info&vod_id=55");
        add("series categories", "", true, "user", "pass", XtreamAction::SeriesCategories, "",
            "/player_api.php?username=user&password=pass&action=get_series_categories");
        add("series", "", true, "user", "pass", XtreamAction::Series, "9",
            "/player_api.php?username=user&password=pass&action=get_series&category_id=9");
        add("series info", "", true, "user", "pass", XtreamAction::SeriesInfo, "77",
            "/player_api.php?username=user&password=pass&action=get_series_info&series_id=77");
        // The address holds "//player_api.php"; Qt's HTTP layer merges the doubled "/" on the wire.
        add("trailing slash", "/", true, "user", "pass", XtreamAction::LiveCategories, "",
            "/player_api.php?username=user&password=pass&action=get_live_categories");
        add("no scheme", "", false, "user", "pass", XtreamAction::LiveStreams, "1",
            "/player_api.php?username=user&password=pass&action=get_live_streams&category_id=1");
        // Each separator in the password must be percent-encoded, or it would change the query: a
        // bare "&" would start a new parameter, "#" would cut off the rest, and "+" can be read as
        // a space. So "p&s#w d/+=" becomes "p%26s%23w%20d%2F%2B%3D".
        add("special password", "", true, "user", "p&s#w d/+=", XtreamAction::LiveCategories, "",
            "/player_api.php?username=user&password=p%26s%23w%20d%2F%2B%3D&action=get_live_categories");
        add("special user", "", true, "a b&c", "pass", XtreamAction::LiveCategories, "",
            "/player_api.php?username=a%20b%26c&password=pass&action=get_live_categories");
        // The parameter holds a whole extra "&action=x" and a fragment mark. Encoded, it stays one
        // category_id value and cannot replace the real action.
        add("panel id with separators", "", true, "user", "pass", XtreamAction::LiveStreams, "5&action=x#y",
            "/player_api.php?username=user&password=pass&action=get_live_streams&category_id=5%26action%3Dx%23y");
        // Letters, digits and "-", ".", "_", "~" need no encoding in a query, so these values must
        // arrive letter for letter.
        add("ordinary values unchanged", "", true, "John.Doe-1_x~", "Abc123", XtreamAction::VodInfo, "id-9.5",
            "/player_api.php?username=John.Doe-1_x~&password=Abc123&action=get_vod_info&vod_id=id-9.5");
    }

    // Checks one request from three sides: the URL the client builds, the raw target that reached
    // the panel, and the action and parameter the panel decoded from it.
    void requestTarget()
    {
        QFETCH(QString, serverSuffix);
        QFETCH(bool, withScheme);
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(int, action);
        QFETCH(QString, parameter);
        QFETCH(QByteArray, target);

        // Comes before serverUrl() is used and the request is sent, since the panel has to expect
        // the row's credentials to accept the request.
        panel->setAccount(username, password);
        QString server_ = panel->serverUrl() + serverSuffix;
        // Leaves bare host and port, so the client has to supply the scheme itself.
        if (!withScheme)
            server_.remove(QStringLiteral("http://"));
        const XtreamReply reply = await(XtreamClient::send({server_, username, password}, XtreamAction(action), parameter));
        const QString address = XtreamClient::requestUrl({server_, username, password}, XtreamAction(action), parameter)
                                    .toString(QUrl::FullyEncoded);
        // The suffix is part of the expected ending because the built URL keeps it. With "/" the
        // address ends in "//player_api.php?...", while the target compared below has a single
        // slash.
        QVERIFY2(address.endsWith(serverSuffix + QString::fromLatin1(target)), qPrintable(address));
        QCOMPARE(panel->targets().size(), 1);
        QCOMPARE(panel->targets().constFirst(), target);
        // The panel read back exactly the texts that were sent: the account was accepted and the
        // parameter arrived whole.
        QCOMPARE(panel->count(XtreamClient::actionName(XtreamAction(action)), parameter), 1);
        QVERIFY2(reply.ok(), qPrintable(reply.error));
        // A list action delivers its rows in records and leaves object empty. An info action fills
        // object, and a user_info key there would mean that the panel gave its login answer
        // instead of the film or series.
        if (XtreamClient::isListAction(XtreamAction(action)))
            QVERIFY(reply.object.isEmpty());
        else
            QVERIFY(!reply.object.contains(QStringLiteral("user_info")));
    }

    void replyJudge_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("records");

        const int live = int(XtreamAction::LiveStreams);
        const int info = int(XtreamAction::VodInfo);
        // The last column counts list records. An info reply puts its data in object, so its row
        // expects "ok" with 0 records.
        QTest::newRow("200 array") << live << int(XtreamPanel::Fault::None) << "ok" << 3;
        QTest::newRow("200 object for a list") << live << int(XtreamPanel::Fault::Object) << "shape" << 0;
        QTest::newRow("500") << live << int(XtreamPanel::Fault::Status500) << "status" << 0;
        QTest::newRow("invalid JSON") << live << int(XtreamPanel::Fault::NotJson) << "notjson" << 0;
        QTest::newRow("info object") << info << int(XtreamPanel::Fault::None) << "ok" << 0;
        QTest::newRow("info not JSON") << info << int(XtreamPanel::Fault::NotJson) << "notjson" << 0;
    }

    void replyJudge()
    {
        QFETCH(int, action);
        QFETCH(int, fault);
        QFETCH(QString, outcome);
        QFETCH(int, records);
        const QString param = QStringLiteral("1");
        // The fault is stored under action name and parameter, so it takes effect only if the
        // request below uses the same pair.
        panel->setFault(XtreamClient::actionName(XtreamAction(action)), param, XtreamPanel::Fault(fault));
        const XtreamReply reply = await(XtreamClient::send(account(), XtreamAction(action), param));
        QCOMPARE(outcomeName(reply.outcome), outcome);
        QCOMPARE(reply.records.size(), records);
        // Holds for good and bad replies alike: an error text is present exactly when the reply is
        // not ok.
        QCOMPARE(reply.ok(), reply.error.isEmpty());
        // The number is checked only where the HTTP status decided the outcome; the other rows
        // differ in the body.
        if (outcome == QLatin1String("status"))
            QCOMPARE(reply.status, 500);
    }

    void shapesAndStatusesWithoutPanelData_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("outcome");
        // The body is not JSON either, yet "status" is expected: the HTTP status is judged before
        // the body. Bodies are wrapped in QByteArray because QtTest stores a plain literal as a
        // QString, which would not match the column type.
        QTest::newRow("404") << QByteArray("not found") << 404 << int(XtreamAction::LiveStreams) << "status";
        // An empty array is a valid list with no rows, so an id the panel does not know is not an
        // error. The same body for an info action, in the next row, is the wrong shape, since that
        // needs an object.
        QTest::newRow("unknown id is []") << QByteArray("[]") << 200 << int(XtreamAction::LiveStreams) << "ok";
        QTest::newRow("info as array") << QByteArray("[]") << 200 << int(XtreamAction::SeriesInfo) << "shape";
        // QJsonDocument accepts only an object or an array at the top level, so a bare number
        // fails as "notjson" and never gets as far as the shape check.
        QTest::newRow("number for a list") << QByteArray("42") << 200 << int(XtreamAction::Series) << "notjson";
        // The single byte E9 is "é" in ISO-8859-1 but is not valid UTF-8 before a quote, so the
        // name can be read only by the declared charset.
        QTest::newRow("latin-1 charset") << QByteArray("[{\"name\":\"Caf\xe9\"}]") << 200 << int(XtreamAction::LiveStreams) << "ok";
    }

    void shapesAndStatusesWithoutPanelData()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(int, action);
        QFETCH(QString, outcome);
        // All rows are sent with this charset. The other bodies are plain ASCII, which reads the
        // same in ISO-8859-1 and UTF-8, so it matters only for the Latin-1 row.
        FixtureResponse r = FixtureResponse::text(body, "application/json; charset=ISO-8859-1", status);
        panel->setReply(XtreamClient::actionName(XtreamAction(action)), QStringLiteral("8"), r);
        const XtreamReply reply = await(XtreamClient::send(account(), XtreamAction(action), QStringLiteral("8")));
        QCOMPARE(outcomeName(reply.outcome), outcome);
        // value(0) gives an empty object when there are no records, so a lost row fails the
        // comparison instead of stopping the run on an index assertion.
        if (QByteArray(QTest::currentDataTag()) == "latin-1 charset")
            QCOMPARE(reply.records.value(0).value(QStringLiteral("name")).toString(), QStringLiteral("Caf\u00e9"));
    }

    // Catalogue requests carry no time-out: a panel that never answers leaves the request pending
    // while the event loop keeps running; a bounded request ends with a transport failure.
    // The panel's own answers for films and series read as their actions want them.
    void filmAndSeriesAnswers()
    {
        const XtreamReply films = await(XtreamClient::send(account(), XtreamAction::VodStreams, QStringLiteral("10")));
        QVERIFY2(films.ok(), qPrintable(films.error));
        QCOMPARE(films.records.size(), 3);
        // The address is built from a record as it came out of the reply, which ties the list
        // reader to the URL builder. A missing address becomes an empty text and fails the
        // comparison.
        QCOMPARE(XtreamClient::movieStreamUrl(account(), films.records.at(1)).value_or(QString()),
                 panel->serverUrl() + QStringLiteral("/movie/user/pass/5502.mp4"));
        const XtreamReply info = await(XtreamClient::send(account(), XtreamAction::SeriesInfo, QStringLiteral("77")));
        QVERIFY2(info.ok(), qPrintable(info.error));
        // Episodes sit in an object under the key "1", not in one flat array. Each toObject() or
        // toArray() on a wrong type gives an empty result, so a changed layout shows up as a size
        // of 0 in the next check.
        const QJsonArray episodes = info.object.value(QStringLiteral("episodes")).toObject().value(QStringLiteral("1")).toArray();
        QCOMPARE(episodes.size(), 2);
        QCOMPARE(XtreamClient::episodeStreamUrl(account(), episodes.at(1).toObject()).value_or(QString()),
                 panel->serverUrl() + QStringLiteral("/series/user/pass/9002.mp4"));
        // Here 404 is a category id the panel does not know, not an HTTP status; the answer is an
        // empty list and counts as ok.
        const XtreamReply unknown = await(XtreamClient::send(account(), XtreamAction::Series, QStringLiteral("404")));
        QVERIFY(unknown.ok());
        QVERIFY(unknown.records.isEmpty());
        panel->setAccount(QStringLiteral("other"), QStringLiteral("secret"));
        const XtreamReply refused = await(XtreamClient::send(account(), XtreamAction::Series, QStringLiteral("20")));
        // A refusal has no outcome of its own: for a list action it surfaces as the wrong shape.
        QCOMPARE(outcomeName(refused.outcome), QStringLiteral("shape"));
    }

    // Sends the same request twice to an answer that never comes, first without a limit and then
    // with one of 300 ms, and checks that the end of the second leaves the first alone.
    void hangingPanel()
    {
        panel->setFault(QStringLiteral("get_live_streams"), QStringLiteral("2"), XtreamPanel::Fault::Hang);
        auto pending = std::make_shared<Pending>();
        auto running = runInto(XtreamClient::send(account(), XtreamAction::LiveStreams, QStringLiteral("2")), pending);
        // Waits for the request only if the panel has not recorded it yet, so the 800 ms below are
        // spent waiting for an answer and not for a connection.
        QVERIFY(panel->targets().isEmpty() ? server.waitForRequests(1) : true);
        int ticks = 0;
        // The wait is expected to run out. Its condition also counts how often it is polled, which
        // stands in for turns of the event loop: a client that blocked the thread would leave
        // ticks near zero.
        QVERIFY(!waitFor([&] { ++ticks; return pending->done; }, 800));
        QVERIFY(ticks > 20); // the loop kept turning

        QElapsedTimer clock;
        clock.start();
        const XtreamReply bounded = await(XtreamClient::send(account(), XtreamAction::LiveStreams, QStringLiteral("2"), 300ms));
        QCOMPARE(outcomeName(bounded.outcome), QStringLiteral("transport"));
        // Ten times the limit, which leaves room for a slow machine but still catches a time-out
        // that is not applied.
        QVERIFY(clock.elapsed() < 3000);
        // The bounded request has ended by now; the unbounded one to the same action and parameter
        // must still be open.
        QVERIFY(!pending->done);
    }

    // Nothing cancels a catalogue request when its screen goes, so a request of a finished test can still
    // be on its way when the next test's panel starts counting. It reaches the panel it was sent to (gone
    // by then: 503), never a newer panel that serves the same path on the same fixture server.
    void leftoverRequestStaysWithItsPanel()
    {
        auto earlier = std::make_unique<XtreamPanel>(server);
        // Copied while the panel still exists, because reset() below leaves the pointer null. The
        // next panel is also created before that, so both are on the server at once and cannot
        // share an address.
        const XtreamAccount earlierAccount{earlier->serverUrl(), earlier->username(), earlier->password()};
        XtreamPanel next(server);
        earlier.reset();

        const XtreamReply late = await(XtreamClient::send(earlierAccount, XtreamAction::LiveStreams, QStringLiteral("1")));
        QCOMPARE(outcomeName(late.outcome), QStringLiteral("status"));
        QCOMPARE(late.status, 503);
        // Neither newer panel may have seen the late request, whether counted by action and
        // parameter or as a raw target; this includes the one made by init().
        QCOMPARE(next.count(QStringLiteral("get_live_streams"), QStringLiteral("1")), 0);
        QVERIFY(next.targets().isEmpty());
        QVERIFY(panel->targets().isEmpty());

        // The counter-check: the same action and parameter sent to the new panel's own address
        // does arrive. Without it, the zero counts above could also come from a panel that records
        // nothing.
        const XtreamReply own = await(XtreamClient::send({next.serverUrl(), next.username(), next.password()},
                                                         XtreamAction::LiveStreams, QStringLiteral("1")));
        QVERIFY2(own.ok(), qPrintable(own.error));
        QCOMPARE(own.records.size(), 3);
        QCOMPARE(next.count(QStringLiteral("get_live_streams"), QStringLiteral("1")), 1);
    }

    // The thrown text depends on the kind of failure: a bad status gives the caller's own message,
    // while a wrong shape or broken JSON names the action whose reply could not be used.
    void fetchListFailures_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("thrown");
        QTest::newRow("500") << int(XtreamPanel::Fault::Status500) << "Failed to load channels";
        QTest::newRow("object") << int(XtreamPanel::Fault::Object) << "The get_live_streams reply is not a JSON array";
        QTest::newRow("not json") << int(XtreamPanel::Fault::NotJson) << "Invalid JSON in the get_live_streams reply";
    }

    void fetchListFailures()
    {
        QFETCH(int, fault);
        QFETCH(QString, thrown);
        panel->setFault(QStringLiteral("get_live_streams"), QStringLiteral("1"), XtreamPanel::Fault(fault));
        // Created before the request so that it catches the lines logged while the request runs.
        LogCapture log;
        // fetchList reports failure by throwing, unlike send, which returns a reply to be judged.
        // awaitOutcome keeps either the value or the thrown text so both can be checked.
        const auto out = awaitOutcome(XtreamClient::fetchList(account(), XtreamAction::LiveStreams, QStringLiteral("1"),
                                                              QStringLiteral("Failed to load channels")));
        QVERIFY(!out.value);
        // Only the start is compared, so details may follow the message.
        QVERIFY2(out.thrown.startsWith(thrown), qPrintable(out.thrown));
        // The request URL carries the password in its query, so a log line that printed the URL
        // unchanged would show it here.
        QVERIFY(!log.contains(QStringLiteral("password=pass")));
    }

    // A reply far above the worker threshold is read into the same records as a small one.
    void bigReplyReadOnWorker()
    {
        const QJsonArray rows = manyChannels(12000);
        const QByteArray body = QJsonDocument(rows).toJson(QJsonDocument::Compact);
        // Guards the test itself: if the threshold were raised above this body's size, the worker
        // path would no longer be taken, and this line fails instead of letting the test pass on
        // the small path.
        QVERIFY(body.size() > XtreamClient::kWorkerParseThreshold);
        panel->setList(QStringLiteral("get_live_streams"), QStringLiteral("7"), rows);
        const XtreamReply reply = await(XtreamClient::send(account(), XtreamAction::LiveStreams, QStringLiteral("7")));
        QVERIFY2(reply.ok(), qPrintable(reply.error));
        QCOMPARE(reply.records.size(), 12000);
        // The last row is compared whole, which shows that the order was kept and nothing was cut
        // off at the end.
        QCOMPARE(reply.records.at(11999), rows.at(11999).toObject());
        // Row 10 holds the id as text and row 11 as a number; both must come out as the same kind
        // of text.
        QCOMPARE(recordValueText(reply.records.at(10).value(QStringLiteral("stream_id"))), QStringLiteral("10"));
        QCOMPARE(recordValueText(reply.records.at(11).value(QStringLiteral("stream_id"))), QStringLiteral("11"));
    }

    // Categories and channels load with their letters whatever charset the panel names or leaves
    // out; a broken body of the same text still fails as not JSON.
    void namesReadByTheReplyCharset_data() { addReplyCharsetRows(); }

    // The row gives the text put into the body, the encoding of its bytes, the content type
    // announced and the text expected back. The two encodings can disagree with the header, so
    // "sent" and "read" are separate columns.
    void namesReadByTheReplyCharset()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(bool, latin1);
        QFETCH(QString, sent);
        QFETCH(QString, read);
        const QString categories = QStringLiteral("[{\"category_id\":\"8\",\"category_name\":\"%1\"}]").arg(sent);
        const QString channels = QStringLiteral("[{\"stream_id\":81,\"name\":\"%1 HD\"}]").arg(sent);
        // The categories request takes no parameter, so its answer is stored under an empty one;
        // the channels answer is stored under the category id 8.
        panel->setReply(QStringLiteral("get_live_categories"), QString(),
                        FixtureResponse::text(replyBytes(categories, latin1), contentType));
        panel->setReply(QStringLiteral("get_live_streams"), QStringLiteral("8"),
                        FixtureResponse::text(replyBytes(channels, latin1), contentType));

        const XtreamReply categoryReply = await(XtreamClient::send(account(), XtreamAction::LiveCategories, QString()));
        QVERIFY2(categoryReply.ok(), qPrintable(categoryReply.error));
        QCOMPARE(categoryReply.records.value(0).value(QStringLiteral("category_name")).toString(), read);
        const XtreamReply channelReply = await(XtreamClient::send(account(), XtreamAction::LiveStreams, QStringLiteral("8")));
        QVERIFY2(channelReply.ok(), qPrintable(channelReply.error));
        QCOMPARE(channelReply.records.value(0).value(QStringLiteral("name")).toString(), read + QStringLiteral(" HD"));

        // Dropping the last two characters removes the closing "}]". The letters are still the
        // same, so only the JSON is broken, and reading the charset must not hide that. The new
        // answer takes the place of the one stored for this action and parameter.
        panel->setReply(QStringLiteral("get_live_streams"), QStringLiteral("8"),
                        FixtureResponse::text(replyBytes(channels.chopped(2), latin1), contentType));
        const XtreamReply broken = await(XtreamClient::send(account(), XtreamAction::LiveStreams, QStringLiteral("8")));
        QCOMPARE(outcomeName(broken.outcome), QStringLiteral("notjson"));
    }

    // The console line of a reply that fails the judge reads its body by the charset rule of a good
    // reply, shows a short one whole and a long one cut between characters (a value or word across
    // 2 KB kept to its end), with one count: the bytes that came.
    void failedReplyBodyOnTheConsole_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown");

        const QString arabic = QStringLiteral(u"<html><body>قنوات رياضية غير متاحة</body></html>");
        QTest::newRow("utf-8 arabic page") << QByteArray("text/html") << arabic.toUtf8() << arabic;
        // The header names no charset and these accented bytes are not valid UTF-8, so the
        // expected text can appear only if the body is read as Latin-1.
        const QString accents = QStringLiteral(u"<p>Télé Café Größe: accès refusé</p>");
        QTest::newRow("latin-1 page") << QByteArray("text/html") << accents.toLatin1() << accents;
        // Valid JSON of the wrong shape for a list, so the body line is expected for a shape
        // failure too, not only for text that cannot be parsed.
        const QString object = QStringLiteral(u"{\"user_info\":{\"message\":\"Accès refusé\"}}");
        QTest::newRow("declared iso-8859-1, an object for a list")
            << QByteArray("application/json; charset=ISO-8859-1") << object.toLatin1() << object;

        // Two-byte letters after an odd-sized head: byte 4096 falls inside a letter.
        const QString value = QStringLiteral(u"{\"error\": \"") + QString(3000, QChar(0x0639)) + QLatin1Char('"');
        // The head takes 11 bytes and the letters 6000, so letters start at odd offsets and offset
        // 4096 is the second byte of one. The value opens before 2 KB and is kept to its closing
        // quote; only ", truncated" is dropped. The count shown is the full body: 11 + 6000 + 1 +
        // 11 = 6023 bytes.
        const QByteArray arabicBody = (value + QStringLiteral(", truncated")).toUtf8();
        QTest::newRow("a cut inside a multi-byte character")
            << QByteArray("application/json") << arabicBody
            << value + QStringLiteral(" … (%1 bytes)").arg(arabicBody.size());

        // 16 bytes of UTF-8 each, 14 as sent: the word "refusé." of the 128th runs across 2 KB.
        QString words = QStringLiteral("<p>");
        for (int i = 0; i < 300; ++i)
            words += QStringLiteral(u"Accès refusé. ");
        // One byte for each character: 3 + 300 * 14 = 4203 bytes. That is the count the line must
        // show, not the 4803 bytes the same text takes in UTF-8.
        const QByteArray latinBody = words.toLatin1();
        QString kept = QStringLiteral("<p>");
        for (int i = 0; i < 127; ++i)
            kept += QStringLiteral(u"Accès refusé. ");
        // Measured in UTF-8, the head and 127 repeats end at 3 + 127 * 16 = 2035. "Accès " takes
        // the text to 2042 and "refusé." ends at 2050, just past 2048, so that word is kept whole
        // and the space after it is not.
        kept += QStringLiteral(u"Accès refusé.");
        QTest::newRow("a long latin-1 page") << QByteArray("text/html") << latinBody
                                             << kept + QStringLiteral(" … (%1 bytes)").arg(latinBody.size());
    }

    void failedReplyBodyOnTheConsole()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        panel->setReply(QStringLiteral("get_live_streams"), QStringLiteral("8"), FixtureResponse::text(body, contentType));
        LogCapture log;
        const XtreamReply reply = await(XtreamClient::send(account(), XtreamAction::LiveStreams, QStringLiteral("8")));
        QVERIFY(!reply.ok());
        const QString prefix = QStringLiteral("Xtream get_live_streams reply body: ");
        QStringList lines;
        for (const QString &line : log.lines()) {
            // Takes what follows the prefix wherever it stands in the line, so anything logged in
            // front of it does not matter. Position 0 is a match too, hence the comparison with 0.
            if (const qsizetype at = line.indexOf(prefix); at >= 0)
                lines.append(line.mid(at + prefix.size()));
        }
        // Exactly one line: the body must be neither left out nor logged twice.
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first(), shown);
    }

    // Each of the three category requests is bounded on its own; a failure of one leaves its figure 0.
    void categoryCounts()
    {
        // The delay of 2000 ms far outlasts the 300 ms limit, so this request ends by time-out,
        // while the series request ends at once with a bad status. Both must give 0 without
        // touching the live figure.
        panel->setFault(QStringLiteral("get_vod_categories"), QString(), XtreamPanel::Fault::Delay, 2000);
        panel->setFault(QStringLiteral("get_series_categories"), QString(), XtreamPanel::Fault::Status500);
        QElapsedTimer clock;
        clock.start();
        const XtreamCategoryCounts counts = await(XtreamClient::categoryCounts(account(), 300ms));
        QCOMPARE(counts.live, 3);
        QCOMPARE(counts.vod, 0);
        QCOMPARE(counts.series, 0);
        // Below the 2000 ms delay, so the slow answer was not waited for. Three limits in a row
        // would be 900 ms, so this bound does not depend on whether the requests overlap.
        QVERIFY(clock.elapsed() < 1800);
        // The series request went out once even though the film request failed, and its own
        // failure was not followed by a second try.
        QCOMPARE(panel->count(QStringLiteral("get_series_categories")), 1);

        // Called by hand because QtTest runs it only between tests and rows. The new panel has
        // none of the faults set above; account() must be called again afterwards to get its
        // address.
        init();
        const XtreamCategoryCounts all = await(XtreamClient::categoryCounts(account(), 1000ms));
        QCOMPARE(all.live, 3);
        QCOMPARE(all.vod, 1);
        QCOMPARE(all.series, 2);
    }

    // accepted and failed are separate answers. A refusal, an unusable body, 401 and 404 are a
    // plain "no" with both false; 500 and silence mean the check itself did not succeed, so failed
    // is true. Only the login answer with auth 1 is accepted.
    void accountCheck_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("hang");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("failed");
        QTest::newRow("login answer") << QByteArray(R"({"user_info":{"auth":1},"server_info":{}})") << 200 << false << true << false;
        QTest::newRow("refused login") << QByteArray(R"({"user_info":{"auth":0}})") << 200 << false << false << false;
        QTest::newRow("array") << QByteArray("[]") << 200 << false << false << false;
        QTest::newRow("object without user_info") << QByteArray(R"({"x":1})") << 200 << false << false << false;
        // The body has a user_info object, yet the account is not accepted: the status rules it
        // out.
        QTest::newRow("401") << QByteArray(R"({"user_info":{}})") << 401 << false << false << false;
        QTest::newRow("404") << QByteArray("no") << 404 << false << false << false;
        QTest::newRow("500") << QByteArray("no") << 500 << false << false << true;
        QTest::newRow("never answers") << QByteArray("{}") << 200 << true << false << true;
    }

    void accountCheck()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(bool, hang);
        QFETCH(bool, accepted);
        QFETCH(bool, failed);
        FixtureResponse r = FixtureResponse::json(body, status);
        // A minute against a limit of 400 ms, so the check always ends by its time-out.
        if (hang)
            r.delayMs = 60000;
        // The account check names no action, so its answer is stored under an empty action and
        // parameter.
        panel->setReply(QString(), QString(), r);
        // The blanks around each text and the extra path are there to be dropped: the target
        // checked at the end has only "/player_api.php" with the bare user and password.
        const auto url = XtreamClient::accountCheckUrl(QStringLiteral(" ") + panel->serverUrl() + QStringLiteral("/extra/path "),
                                                       QStringLiteral(" user "), QStringLiteral("pass "));
        QVERIFY(url);
        QElapsedTimer clock;
        clock.start();
        const XtreamClient::AccountCheck check = await(XtreamClient::checkAccount(*url, 400ms));
        QCOMPARE(check.accepted, accepted);
        QCOMPARE(!check.failure.isEmpty(), failed);
        QVERIFY(clock.elapsed() < 3000);
        QCOMPARE(panel->targets().value(0), QByteArray("/player_api.php?username=user&password=pass"));
    }

    void accountCheckAddress_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("expected");
        // The address is rebuilt from scheme, host and port, so a typed path such as "/c/" is
        // lost. A missing scheme becomes http, and the port is written out even when it is the
        // default, 443 for https.
        QTest::newRow("host and port") << "panel.example:8080" << "http://panel.example:8080/player_api.php?username=u&password=p%26q";
        QTest::newRow("http with path") << "http://panel.example:25461/c/" << "http://panel.example:25461/player_api.php?username=u&password=p%26q";
        QTest::newRow("https default port") << "https://panel.example" << "https://panel.example:443/player_api.php?username=u&password=p%26q";
        // A port that is not a number does not make the address invalid; it falls back to 80, the
        // default for http.
        QTest::newRow("port not a number") << "panel.example:abc" << "http://panel.example:80/player_api.php?username=u&password=p%26q";
        QTest::newRow("no host") << "http://" << "";
    }

    void accountCheckAddress()
    {
        QFETCH(QString, server);
        QFETCH(QString, expected);
        const auto url = XtreamClient::accountCheckUrl(server, QStringLiteral("u"), QStringLiteral("p&q"));
        // No URL compares as an empty text, which is what the row without a host expects.
        QCOMPARE(url ? url->toString(QUrl::FullyEncoded) : QString(), expected);
        // The password "p&q" is "p%26q" in the real URL, so finding that text in the version meant
        // for display would mean the password is shown.
        if (url)
            QVERIFY(!XtreamClient::shownAccountCheckUrl(*url).contains(QStringLiteral("p%26q")));
    }

    void addressForms_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<QByteArray>("entry"); // JSON of the film or episode; the stream id for live forms
        QTest::addColumn<QString>("expected"); // empty: no address

        QTest::newRow("live") << "live" << "http://p.example:8080" << "u" << "pw" << QByteArray("101") << "http://p.example:8080/live/u/pw/101.ts";
        QTest::newRow("live trailing slash") << "live" << "http://p.example/" << "u" << "pw" << QByteArray("7") << "http://p.example//live/u/pw/7.ts";
        QTest::newRow("live no scheme") << "live" << "p.example:8080" << "u" << "pw" << QByteArray("7") << "http://p.example:8080/live/u/pw/7.ts";
        // User and password are path segments here, so a "/" in the name must become %2F;
        // otherwise it would add a segment and shift the password and id.
        QTest::newRow("live special") << "live" << "http://p.example" << "a/b" << "p#w d" << QByteArray("7") << "http://p.example/live/a%2Fb/p%23w%20d/7.ts";
        QTest::newRow("multi-view trailing slash") << "multi" << "http://p.example/" << "u" << "pw" << QByteArray("7") << "http://p.example/live/u/pw/7.m3u8";
        QTest::newRow("multi-view no scheme") << "multi" << "p.example:80/" << "u" << "pw" << QByteArray("7") << "http://p.example:80/live/u/pw/7.m3u8";
        QTest::newRow("multi-view https") << "multi" << "https://p.example" << "u" << "pw" << QByteArray("7") << "https://p.example/live/u/pw/7.m3u8";
        // Films trim server, user and password and choose the extension in order:
        // container_extension, then stream_extension, then mkv. With "mp4" and "avi" both present
        // the result is 55.mp4.
        QTest::newRow("film container") << "movie" << " http://p.example " << " u " << " pw " << QByteArray(R"({"stream_id":55,"container_extension":"mp4","stream_extension":"avi"})") << "http://p.example/movie/u/pw/55.mp4";
        QTest::newRow("film stream extension") << "movie" << "http://p.example" << "u" << "pw" << QByteArray(R"({"stream_id":"56","stream_extension":"avi"})") << "http://p.example/movie/u/pw/56.avi";
        QTest::newRow("film no extension") << "movie" << "http://p.example" << "u" << "pw" << QByteArray(R"({"stream_id":57})") << "http://p.example/movie/u/pw/57.mkv";
        // A null or blank extension counts as missing, so this row moves on to "ts", and the next
        // one, where both are blank, ends at mkv.
        QTest::newRow("film null extension") << "movie" << "http://p.example" << "u" << "pw" << QByteArray(R"({"stream_id":58,"container_extension":null,"stream_extension":"ts"})") << "http://p.example/movie/u/pw/58.ts";
        QTest::newRow("film blank extensions") << "movie" << "http://p.example" << "u" << "pw" << QByteArray(R"({"stream_id":59,"container_extension":" ","stream_extension":""})") << "http://p.example/movie/u/pw/59.mkv";
        // A password of blanks only is empty after trimming, and an address without it would be
        // useless, so none is given; the same goes for a blank server.
        QTest::newRow("film blank password") << "movie" << "http://p.example" << "u" << "  " << QByteArray(R"({"stream_id":57})") << "";
        QTest::newRow("film blank server") << "movie" << "" << "u" << "pw" << QByteArray(R"({"stream_id":57})") << "";
        // Episodes take id first and stream_id when there is no id. Their extension is trimmed,
        // with mkv as the fallback. Without either id there is no address, whatever the extension
        // says.
        QTest::newRow("episode") << "episode" << "http://p.example" << "u" << "pw" << QByteArray(R"({"id":"9001","container_extension":" mkv "})") << "http://p.example/series/u/pw/9001.mkv";
        QTest::newRow("episode stream id") << "episode" << "http://p.example" << "u" << "pw" << QByteArray(R"({"stream_id":9002,"container_extension":"mp4"})") << "http://p.example/series/u/pw/9002.mp4";
        QTest::newRow("episode no extension") << "episode" << "http://p.example" << "u" << "pw" << QByteArray(R"({"id":"9003"})") << "http://p.example/series/u/pw/9003.mkv";
        QTest::newRow("episode null extension") << "episode" << "http://p.example" << "u" << "pw" << QByteArray(R"({"id":"9004","container_extension":null})") << "http://p.example/series/u/pw/9004.mkv";
        QTest::newRow("episode blank extension") << "episode" << "http://p.example" << "u" << "pw" << QByteArray(R"({"id":"9005","container_extension":"  "})") << "http://p.example/series/u/pw/9005.mkv";
        QTest::newRow("episode no id") << "episode" << "http://p.example" << "u" << "pw" << QByteArray(R"({"container_extension":"mp4"})") << "";
    }

    void addressForms()
    {
        QFETCH(QString, form);
        QFETCH(QString, server);
        QFETCH(QString, user);
        QFETCH(QString, pass);
        QFETCH(QByteArray, entry);
        QFETCH(QString, expected);
        const XtreamAccount a{server, user, pass};
        std::optional<QString> got;
        // Live and multi-view take the bare stream id as text, while films and episodes take the
        // JSON entry. The last branch catches all other form names, so a new form needs its own
        // branch before it.
        if (form == QLatin1String("live"))
            got = XtreamClient::liveStreamUrl(a, QString::fromLatin1(entry));
        else if (form == QLatin1String("multi"))
            got = XtreamClient::multiViewStreamUrl(a, QString::fromLatin1(entry));
        else if (form == QLatin1String("movie"))
            got = XtreamClient::movieStreamUrl(a, QJsonDocument::fromJson(entry).object());
        else
            got = XtreamClient::episodeStreamUrl(a, QJsonDocument::fromJson(entry).object());
        QCOMPARE(got.value_or(QString()), expected);
    }

    // Every list answer the project carries from real panels loads through the client whole.
    void corpusAnswers()
    {
        // The corpus may be absent, so the test is skipped there and not failed.
        const QString root = corpusPath(QStringLiteral("xtream"));
        if (!QDir(root).exists())
            QSKIP("the panel answers of the corpus are not on this machine");
        struct File
        {
            QString path;
            XtreamAction action;
        };
        QList<File> files;
        // The file name alone decides which action an answer belongs to; JSON files with other
        // names are passed over. The search goes through subfolders, so the same name can occur
        // many times.
        const QMap<QString, XtreamAction> byName{
            {QStringLiteral("get_live_categories.json"), XtreamAction::LiveCategories},
            {QStringLiteral("get_live_streams.json"), XtreamAction::LiveStreams},
            {QStringLiteral("get_vod_categories.json"), XtreamAction::VodCategories},
            {QStringLiteral("get_vod_streams.json"), XtreamAction::VodStreams},
            {QStringLiteral("get_series_categories.json"), XtreamAction::SeriesCategories},
            {QStringLiteral("get_series.json"), XtreamAction::Series},
            {QStringLiteral("get_vod_info.json"), XtreamAction::VodInfo},
            {QStringLiteral("get_series_info.json"), XtreamAction::SeriesInfo},
        };
        QDirIterator it(root, {QStringLiteral("*.json")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString name = QFileInfo(path).fileName();
            if (byName.contains(name))
                files.append({path, byName.value(name)});
        }
        // Without a lower limit, an empty or half-copied corpus would pass, since the loop below
        // would have little or nothing to check.
        QVERIFY(files.size() >= 20);
        int channels = 0;
        for (const File &f : files) {
            const QByteArray body = readFile(f.path);
            const QJsonDocument doc = QJsonDocument::fromJson(body);
            // Actions that take no parameter are stored and requested with an empty one. The same
            // value must go to setReply and send, or the panel would not find this answer.
            const QString param = XtreamClient::parameterName(f.action).isEmpty() ? QString() : QStringLiteral("1");
            panel->setReply(XtreamClient::actionName(f.action), param, FixtureResponse::json(body));
            const XtreamReply reply = await(XtreamClient::send(account(), f.action, param));
            QVERIFY2(reply.ok(), qPrintable(f.path + QStringLiteral(": ") + reply.error));
            if (XtreamClient::isListAction(f.action)) {
                // The body is also parsed here directly, so the client's record count is held
                // against a count it had no part in.
                QCOMPARE(reply.records.size(), doc.array().size());
                for (const QJsonObject &row : reply.records) {
                    // The id key depends on the action: series_id for series, category_id for the
                    // three category lists and stream_id for live and film streams.
                    const QString key = f.action == XtreamAction::Series ? QStringLiteral("series_id")
                        : (f.action == XtreamAction::LiveCategories || f.action == XtreamAction::VodCategories
                           || f.action == XtreamAction::SeriesCategories)
                        ? QStringLiteral("category_id")
                        : QStringLiteral("stream_id");
                    // An explicit null id is let through. A missing key is not, because
                    // QJsonObject returns an undefined value for it and isNull() is false for
                    // that.
                    QVERIFY2(!recordValueText(row.value(key)).isEmpty() || row.value(key).isNull(), qPrintable(f.path));
                }
                if (f.action == XtreamAction::LiveStreams)
                    channels += int(reply.records.size());
            } else {
                QVERIFY(!reply.object.isEmpty());
            }
        }
        // Only live stream rows are added up, so this shows that the corpus still holds large
        // channel lists and that they were read in full.
        QVERIFY(channels > 10000);
    }
};

// Runs on QCoreApplication, so no display is needed. The moc output is included below because the
// Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TstXtreamClient)
#include "tst_xtream_client.moc"
