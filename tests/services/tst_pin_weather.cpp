/*
 * Qt Test cases for the parental PIN prompt and for the location-based weather load, run with an
 * event loop but no GUI. The PIN tests open a dialog on a navigation service of their own, feed it
 * entries and confirms, then compare the snackbars, the overlay and the result left by a
 * coroutine. The weather tests give a loader a scripted location and a client aimed at a local
 * fixture server, then check requests, label and log lines. Preferences start from a deleted file
 * for each test row, while the server is shared, so tests that count requests clear its list
 * first.
 */
#include "platform/NavigationService.h"
#include "platform/Preferences.h"
#include "platform/SnackbarQueue.h"
#include "services/LocationWeather.h"
#include "services/WeatherClient.h"
#include "support/AwaitTask.h"
#include "support/FixtureServer.h"
#include "support/TestSupport.h"
#include "ui/ParentalPinDialog.h"

#include <QCoroTask>
#include <QtTest>

using namespace qorvex;
using namespace qorvex::test;

namespace {

// A location service whose answers a test sets, counting what was asked of it.
class ScriptedLocation : public LocationService
{
public:
    // The defaults describe a service that is on with permission granted, so a test sets just the
    // answers it wants to differ.
    bool enabled = true;
    Permission check = Permission::Granted;
    Permission request = Permission::Granted;
    int positionRequests = 0;
    int placeRequests = 0;

    bool serviceEnabled() override { return enabled; }
    Permission checkPermission() override { return check; }
    Permission requestPermission() override { return request; }
    // Succeeds without touching the error argument, which is why that parameter has no name.
    QCoro::Task<std::optional<QGeoCoordinate>> currentPosition(QString *) override
    {
        ++positionRequests;
        co_return QGeoCoordinate(24.7, 46.7);
    }
    // Fails on purpose, so the loader has a position but no city name. The text written here must
    // match the end of the log line that weatherAnswers looks for. The caller has to pass a valid
    // error pointer.
    QCoro::Task<std::optional<QString>> placeName(QGeoCoordinate, QString *error) override
    {
        ++placeRequests;
        *error = QStringLiteral("no reverse look-up here");
        co_return std::nullopt;
    }
};

} // namespace

class TstPinWeather : public QObject
{
    Q_OBJECT

    TempDataDir data;
    // Exists only between init and cleanup; openPrompt dereferences it, so no prompt can be opened
    // outside a test function.
    std::unique_ptr<Preferences> prefs;
    FixtureServer server;

    // The running coroutine holds raw pointers to nav and result, so a Prompt must keep its
    // address while it runs; that is why openPrompt puts it on the heap and hands out a
    // unique_ptr.
    struct Prompt
    {
        NavigationService nav;
        ParentalPinDialog *dialog = nullptr;
        // Empty while the prompt is open, so "not settled yet" stays distinct from false, the
        // result of a cancel.
        std::optional<bool> result;
        QCoro::Task<> running;
    };

    // Shows a prompt through a navigation service without a view and records its result.
    static QCoro::Task<> runPrompt(ParentalPinDialog *dialog, NavigationService *nav, std::optional<bool> *result)
    {
        // QCoro tasks start running when called, so the dialog is handed to the navigation service
        // before openPrompt returns and the test can type at once.
        auto shown = nav->showOverlay(dialog);
        const QVariant value = co_await std::move(shown);
        *result = value.toBool();
    }
    std::unique_ptr<Prompt> openPrompt(const QString &name)
    {
        auto p = std::make_unique<Prompt>();
        p->dialog = new ParentalPinDialog(name, p->nav, *prefs);
        p->running = runPrompt(p->dialog, &p->nav, &p->result);
        return p;
    }

private Q_SLOTS:
    void initTestCase() { server.start(); }
    void init()
    {
        // The file goes before Preferences is built on it; otherwise a parental_pin stored by one
        // pinTable row would decide the next row.
        QFile::remove(data.path() + QStringLiteral("/p.ini"));
        prefs = std::make_unique<Preferences>(data.path() + QStringLiteral("/p.ini"));
    }
    void cleanup() { prefs.reset(); }

    // Each step types an entry (replacing the field) and confirms; the table gives what the prompt did.
    void pinTable_data()
    {
        QTest::addColumn<QString>("stored"); // "<none>" when nothing is stored
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("snackbars"); // message of each confirm that did not open
        QTest::addColumn<bool>("opens");
        // Text in the field after the last confirm: kept after a success or a length complaint,
        // empty after a wrong PIN.
        QTest::addColumn<QString>("entryLeft");
        QTest::newRow("default pin opens") << "<none>" << QStringList{"7351"} << QStringList{} << true << "7351";
        QTest::newRow("stored pin wins over the default")
            << "1234" << QStringList{"7351", "1234"} << QStringList{"Incorrect PIN. Try again."} << true << "1234";
        QTest::newRow("short entry keeps its text")
            << "<none>" << QStringList{"735"} << QStringList{"Please enter a 4-digit PIN"} << false << "735";
        // "735" has three characters and gets the length message; "7350" has four, so it reaches
        // the comparison, fails and empties the field.
        QTest::newRow("wrong pin clears the field")
            << "<none>" << QStringList{"735", "7350"}
            << QStringList{"Please enter a 4-digit PIN", "Incorrect PIN. Try again."} << false << "";
        QTest::newRow("letters compare like digits") << "abcd" << QStringList{"abcd"} << QStringList{} << true << "abcd";
        // Both entries hold the same four characters in a different order; trimming before the
        // comparison would make the first one match too.
        QTest::newRow("spaces are compared") << " 12 " << QStringList{"12  ", " 12 "}
                                             << QStringList{"Incorrect PIN. Try again."} << true << " 12 ";
        // "1234" passes the length check and then differs from the five-character stored value, so
        // the message is the one for a wrong PIN.
        QTest::newRow("a stored pin of another length never matches")
            << "12345" << QStringList{"1234"} << QStringList{"Incorrect PIN. Try again."} << false << "";
    }
    void pinTable()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, snackbars);
        QFETCH(bool, opens);
        QFETCH(QString, entryLeft);
        // The marker leaves the key unset, which is what makes the default PIN apply.
        if (stored != QLatin1String("<none>"))
            prefs->setString(QStringLiteral("parental_pin"), stored);
        auto p = openPrompt(QStringLiteral("Kids TV"));
        QStringList shown;
        QList<QColor> colours;
        QList<bool> bottoms;
        QStringList icons;
        // Records each snackbar as it appears and closes it at once, so the next queued one can
        // show without waiting. Changes that leave nothing showing are skipped.
        connect(p->nav.snackbars(), &SnackbarQueue::currentChanged, this, [&] {
            if (p->nav.snackbars()->showing()) {
                shown.append(p->nav.snackbars()->message());
                colours.append(p->nav.snackbars()->color());
                bottoms.append(p->nav.snackbars()->atBottom());
                icons.append(p->nav.snackbars()->icon());
                p->nav.snackbars()->closeCurrent();
            }
        });
        QSignalSpy cleared(p->dialog, &ParentalPinDialog::fieldCleared);
        for (const QString &entry : entries) {
            p->dialog->onParentalPinChanged(entry);
            p->dialog->confirmParentalPin();
        }
        // Waiting for "at least" the expected number lets the comparison below report a surplus
        // message. With none expected the condition holds immediately.
        QVERIFY(waitFor([&] { return shown.size() >= snackbars.size(); }, 2000));
        QCOMPARE(shown, snackbars);
        for (int i = 0; i < shown.size(); ++i) {
            QVERIFY(bottoms.at(i));
            QCOMPARE(colours.at(i).alphaF(), 0.8f);
            const bool warning = shown.at(i) == QLatin1String("Please enter a 4-digit PIN");
            // The colours are checked by range, not exact shade: a warning needs full red with
            // green above 100, an error needs green below 100.
            QVERIFY(warning ? colours.at(i).red() == 255 && colours.at(i).green() > 100 : colours.at(i).green() < 100);
            QCOMPARE(icons.at(i), QLatin1String(warning ? SnackbarRequest::kWarningIcon : SnackbarRequest::kErrorOutlineIcon));
        }
        // Only a wrong PIN clears the field. For "735" then "7350" there are two snackbars but one
        // clear.
        QCOMPARE(cleared.size(), int(snackbars.count(QStringLiteral("Incorrect PIN. Try again."))));
        QCOMPARE(p->dialog->entry(), entryLeft);
        if (opens) {
            QVERIFY(waitFor([&] { return p->result.has_value(); }));
            QCOMPARE(*p->result, true);
            QVERIFY(p->nav.topOverlay() == nullptr);
        } else {
            // Gives a result that arrives through the event loop the chance to show up before the
            // prompt is asserted to be still open.
            QCoreApplication::processEvents();
            QVERIFY(!p->result.has_value());
            QCOMPARE(p->nav.topOverlay(), p->dialog);
            p->dialog->cancelParentalPin();
            QVERIFY(waitFor([&] { return p->result.has_value(); }));
            QCOMPARE(*p->result, false);
        }
    }

    void promptSettlesOnceAndIgnoresTheBackdrop()
    {
        auto p = openPrompt(QStringLiteral("Film"));
        QVERIFY(!p->dialog->dismissible()); // a click outside does not close it
        p->dialog->onParentalPinChanged(QStringLiteral("7351"));
        p->dialog->confirmParentalPin();
        // The field still holds the right PIN, so both late calls would have an effect if the
        // prompt were open; the result must stay true and not turn into the cancel's false.
        p->dialog->cancelParentalPin(); // after it closed: nothing more happens
        p->dialog->confirmParentalPin();
        QVERIFY(waitFor([&] { return p->result.has_value(); }));
        QCOMPARE(*p->result, true);
        QCOMPARE(p->dialog->title(), QStringLiteral("Channel Locked"));
        QCOMPARE(p->dialog->itemName(), QStringLiteral("Film"));
    }

    // A right Confirm while the snackbar of a wrong entry still shows closes the prompt, not the snackbar.
    void rightPinAfterAWrongOneClosesThePrompt()
    {
        auto p = openPrompt(QStringLiteral("News"));
        p->dialog->onParentalPinChanged(QStringLiteral("0000"));
        p->dialog->confirmParentalPin();
        // Unlike pinTable, nothing closes this snackbar, so it is still up when the right PIN is
        // confirmed.
        QVERIFY(waitFor([&] { return p->nav.snackbars()->showing(); }));
        p->dialog->onParentalPinChanged(QStringLiteral("7351"));
        p->dialog->confirmParentalPin();
        QVERIFY(waitFor([&] { return p->result.has_value(); }));
        QCOMPARE(*p->result, true);
        QVERIFY(p->nav.topOverlay() == nullptr);
        QVERIFY(p->nav.snackbars()->showing());
    }

    void weatherWithoutKeySendsNothing()
    {
        server.clearRequests();
        auto location = std::make_unique<ScriptedLocation>();
        location->enabled = false;
        // Taken before the move, since the unique_ptr is empty afterwards; the counters are read
        // through it once the load is done.
        ScriptedLocation *loc = location.get();
        LocationWeatherLoader loader(std::move(location),
                                     std::make_unique<WeatherClient>(QString(), QStringLiteral("en"), server.url("/weather")));
        LogCapture log;
        await(loader.getCurrentLocationWeather());
        QCOMPARE(server.requestCount(), 0);
        QCOMPARE(loc->positionRequests, 0); // service off: no position is read
        QVERIFY(log.contains(QStringLiteral("خدمات تحديد الموقع غير مفعلة")));
        // With no position the loader still tries a city, Riyadh, and the failure leaves the label
        // at its initial text.
        QVERIFY(log.contains(QStringLiteral("خطأ في جلب الطقس للمدينة Riyadh: ")));
        QCOMPARE(loader.locationLabel(), QStringLiteral("تحديد الموقع..."));
    }

    void weatherAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("hang");
        QTest::addColumn<bool>("ok");
        QTest::newRow("answer") << 200 << QByteArray(R"({"name":"Riyadh","main":{"temp":30}})") << false << true;
        QTest::newRow("500") << 500 << QByteArray("{}") << false << false;
        QTest::newRow("garbage") << 200 << QByteArray("<html>") << false << false;
        QTest::newRow("hang") << 200 << QByteArray("{}") << true << false;
    }
    void weatherAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, hang);
        QFETCH(bool, ok);
        const QString key = QStringLiteral("wk-5e1f0a9b77");
        FixtureResponse response = FixtureResponse::json(body, status);
        if (hang)
            response.stallAfter = 0;
        server.route("GET", QStringLiteral("/weather"), response);
        server.clearRequests();
        auto weather = std::make_unique<WeatherClient>(key, QStringLiteral("en"), server.url("/weather"));
        // Keeps the hanging row short: the await ends only when the load does, so the client
        // itself has to give up.
        weather->setTimeout(std::chrono::milliseconds(300));
        auto location = std::make_unique<ScriptedLocation>();
        ScriptedLocation *loc = location.get();
        LocationWeatherLoader loader(std::move(location), std::move(weather));
        LogCapture log;
        await(loader.getCurrentLocationWeather());
        QCOMPARE(server.requestCount(), 1);
        const FixtureRequest sent = server.requests().first();
        // The position was read but the name look-up failed, so the query falls back to this city.
        QCOMPARE(sent.queryValue("q"), QStringLiteral("Riyadh"));
        QCOMPARE(sent.queryValue("appid"), key);
        QCOMPARE(sent.queryValue("lang"), QStringLiteral("en"));
        QCOMPARE(loc->positionRequests, 1);
        QCOMPARE(loc->placeRequests, 1);
        QVERIFY(log.contains(QStringLiteral("خطأ في تحديد الموقع: no reverse look-up here")));
        QCOMPARE(loader.locationLabel(), ok ? QStringLiteral("Riyadh") : QStringLiteral("تحديد الموقع..."));
        // The filter uses the part of the message before the city name; a failed load must log it
        // exactly once, a good one not at all.
        const QStringList failures = log.lines().filter(QStringLiteral("خطأ في جلب الطقس"));
        QCOMPARE(failures.size(), ok ? 0 : 1);
        QVERIFY(!log.joined().contains(key)); // the key never reaches the console
    }

    void permissionRules_data()
    {
        // The permissions travel as int, a type QTest columns already know, and are cast back in
        // the test.
        QTest::addColumn<int>("check");
        QTest::addColumn<int>("request");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<QString>("line");
        using P = LocationService::Permission;
        QTest::newRow("granted") << int(P::Granted) << int(P::Granted) << true << QString();
        QTest::newRow("denied then granted") << int(P::Denied) << int(P::Granted) << true << QString();
        QTest::newRow("denied twice") << int(P::Denied) << int(P::Denied) << false << "تم رفض إذن تحديد الموقع";
        QTest::newRow("denied then for good") << int(P::Denied) << int(P::DeniedForever) << false
                                              << "تم رفض إذن تحديد الموقع بشكل دائم";
        // The scripted request would grant, yet the expected answer is false: a permanent denial
        // found by the check is final.
        QTest::newRow("for good") << int(P::DeniedForever) << int(P::Granted) << false << "تم رفض إذن تحديد الموقع بشكل دائم";
    }
    void permissionRules()
    {
        QFETCH(int, check);
        QFETCH(int, request);
        QFETCH(bool, allowed);
        QFETCH(QString, line);
        auto location = std::make_unique<ScriptedLocation>();
        location->check = LocationService::Permission(check);
        location->request = LocationService::Permission(request);
        LocationWeatherLoader loader(std::move(location), std::make_unique<WeatherClient>(QString(), "en", QUrl()));
        LogCapture log;
        QCOMPARE(await(loader.handleLocationPermission()), allowed);
        // An empty line means the row makes no claim about the log. value(0) yields an empty
        // string when nothing matches, so a missing message fails the comparison instead of
        // indexing out of range.
        if (!line.isEmpty())
            QCOMPARE(log.lines().filter(QStringLiteral("تم رفض")).value(0), line);
    }
};

QTEST_GUILESS_MAIN(TstPinWeather)
#include "tst_pin_weather.moc"
