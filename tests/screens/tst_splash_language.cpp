/*
 * Drives the splash screen and the language page through NavigationService alone, with no view
 * attached. A local fixture server answers the version check, so a test can count the requests,
 * hold the reply back or send a broken one. Then the test looks at which pages the navigation
 * holds, what was stored in the preferences and which transition was announced. init() gives each
 * run an empty store, a harmless server reply and English texts. The check delay is shared by the
 * whole process and is not reset there, so a test that changes it has to put it back.
 */
#include "l10n/Localization.h"
#include "platform/HostWindow.h"
#include "platform/NavigationService.h"
#include "platform/Overlay.h"
#include "platform/Preferences.h"
#include "player/ShortSoundPlayer.h"
#include "screens/language/Choselang.h"
#include "screens/splash/SplashScreen.h"
#include "screens/status/VersionStatusPage.h"
#include "services/VersionChecker.h"
#include "support/FixtureServer.h"
#include "support/MakerServer.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace qorvex;
using namespace qorvex::test;
using namespace std::chrono_literals;

namespace {

// The keys are spelled out here as they are stored, so a page that saves its choice under another
// key fails these tests.
const QString kSeen = QStringLiteral("has_seen_language_page");
const QString kLanguage = QStringLiteral("selected_language");
// Long enough that a test can look at the splash halfway, after 75 ms, with the check still to
// come.
constexpr auto kCheckDelay = 150ms;

// Lists the bottom page first. A null entry becomes "<gone>", so a page that was deleted while
// still on the stack shows up as a failed comparison and not as a crash.
QStringList kinds(const NavigationService &nav)
{
    QStringList out;
    for (Page *p : nav.pages())
        out.append(p ? p->pageKind() : QStringLiteral("<gone>"));
    return out;
}

// Gives an empty string when there is no current page, so the polling macros can call it again and
// again while pages change.
QString kindOf(const NavigationService &nav)
{
    return nav.currentPage() ? nav.currentPage()->pageKind() : QString();
}

} // namespace

// QtTest runs the private slots in order of declaration, and a slot ending in _data feeds the rows
// to the slot of the same name. Members are destroyed in reverse order: the store goes before its
// folder, and the maker before the server it was built on.
class TstSplashLanguage : public QObject
{
    Q_OBJECT

    FixtureServer server;
    // Created in initTestCase() once the server runs; the tests use it to choose the reply to the
    // version check.
    std::unique_ptr<MakerServer> maker;
    QTemporaryDir dir;
    // Replaced by init() before each run. Pages get the raw pointer, so it has to stay in place
    // until the test's own NavigationService is done with it.
    std::unique_ptr<Preferences> prefs;
    // Raised by the quit handler that initTestCase() installs and set to zero by init().
    int quits = 0;
    // Never set back, so each run, data rows included, gets a file name of its own: prefs1.ini,
    // prefs2.ini and so on.
    int fileNo = 0;

    // Counts only requests for the version check since init() last cleared the list; a request for
    // another path adds nothing.
    int versionRequests() const
    {
        int n = 0;
        for (const FixtureRequest &r : server.requests())
            n += r.path == QStringLiteral("/qorvex/version_check.php");
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The shipped delay, before the tests shorten it.
        QCOMPARE(SplashScreen::versionCheckDelay(), 4000ms);
        QVERIFY(server.start());
        maker = std::make_unique<MakerServer>(server);
        qputenv("QORVEX_API_ENDPOINT", maker->apiUrl().toUtf8());
        // A request to quit only raises the counter here, so the test process goes on and the
        // tests can compare the number.
        HostWindow::setQuitHandler([this] { ++quits; });
        // Bounds a check that gets no answer: 150 ms delay plus 500 ms timeout stays well inside
        // the 3000 ms the tests wait. It also has to stay above the 200 ms by which a later test
        // delays its reply.
        VersionChecker::setTimeout(500ms);
        SplashScreen::setVersionCheckDelay(kCheckDelay);
        // The intro sound plays, into no device.
        ShortSoundPlayer::setAudioOutput(QStringLiteral("null"));
    }

    void init()
    {
        // QtTest calls init() before every data row too, so the request counts of one row do not
        // leak into the next.
        server.clearRequests();
        // This reply asks for neither maintenance nor an update, so the splash goes on to its
        // normal next page.
        maker->setVersionReply(FixtureResponse::json(
            "{\"data\":{\"latest_version_code\":\"1\",\"min_required_version_code\":\"0\",\"is_active\":false}}"));
        // Needed again for each run, because the "no server" row points the variable elsewhere.
        qputenv("QORVEX_API_ENDPOINT", maker->apiUrl().toUtf8());
        quits = 0;
        prefs = std::make_unique<Preferences>(dir.filePath(QStringLiteral("prefs%1.ini").arg(++fileNo)));
        // The language belongs to a process-wide object and survives a test that chose another
        // one.
        Localization::instance()->setLanguage(QStringLiteral("en"));
    }

    // --- splash screen -------------------------------------------------------------------------------

    void splashMovesOnAfterTheCheck_data()
    {
        QTest::addColumn<int>("seen"); // -1 not stored, 0 false, 1 true
        QTest::addColumn<QString>("language"); // null: not stored
        QTest::addColumn<QString>("next");
        // Profiles is expected only in the row that stores both a true flag and a language code;
        // with either one lacking, the language page comes first.
        QTest::newRow("first start, nothing stored") << -1 << QString() << "Choselang";
        QTest::newRow("seen, but no language") << 1 << QString() << "Choselang";
        QTest::newRow("seen, empty language") << 1 << QStringLiteral("") << "Choselang";
        QTest::newRow("language, not seen") << -1 << QStringLiteral("fr") << "Choselang";
        QTest::newRow("language, seen false") << 0 << QStringLiteral("es") << "Choselang";
        QTest::newRow("both stored") << 1 << QStringLiteral("ar") << "Profiles";
    }

    void splashMovesOnAfterTheCheck()
    {
        QFETCH(int, seen);
        QFETCH(QString, language);
        QFETCH(QString, next);
        // With -1 the key is not written at all, which keeps "absent" and "stored as false" apart
        // as two cases.
        if (seen >= 0)
            QVERIFY(prefs->setBool(kSeen, seen == 1));
        // Tests for null and not for empty: a null string leaves the key out, while an empty one
        // is written to the store.
        if (!language.isNull())
            QVERIFY(prefs->setString(kLanguage, language));

        NavigationService nav;
        // The start value -1 tells "the signal never came" from "the page changed before a request
        // was made", which would give 0.
        int checksBeforeReplace = -1;
        // The count is taken inside the signal. Read after the wait, it could not tell whether the
        // request came before or after the page change.
        connect(&nav, &NavigationService::pageReplaced, this, [&] { checksBeforeReplace = versionRequests(); });
        QSignalSpy replaced(&nav, &NavigationService::pageReplaced);
        QVERIFY(nav.push(new SplashScreen(prefs.get()), {Transition::None}));

        // Nothing happens before the delay.
        QTest::qWait(int(kCheckDelay.count() / 2));
        // 75 ms have passed, half the delay: the splash must still be there and no request may
        // have gone out.
        QCOMPARE(kindOf(nav), QStringLiteral("SplashScreen"));
        QCOMPARE(versionRequests(), 0);

        // The intro sound plays while the splash is shown and is disposed of when it leaves.
        auto *splash = qobject_cast<SplashScreen *>(nav.currentPage());
        QVERIFY(splash->introSoundPlayer() && splash->introSoundPlayer()->isLoaded());

        // 3000 ms is only an upper limit; the polling ends as soon as the delay and the local
        // reply are through.
        QTRY_COMPARE_WITH_TIMEOUT(replaced.size(), 1, 3000);
        QCOMPARE(kinds(nav), QStringList{next});
        QVERIFY(!splash->introSoundPlayer()); // not deleted yet: it fades out for 1 s
        QCOMPARE(checksBeforeReplace, 1);
        // Arguments 1 and 2 of the signal are the kind of transition and its length in
        // milliseconds.
        QCOMPARE(replaced.at(0).at(1).toInt(), int(NavigationService::FadeTransition));
        QCOMPARE(replaced.at(0).at(2).toInt(), 1000);
        // Reading the choice changes nothing stored.
        QCOMPARE(prefs->getBool(kSeen), seen < 0 ? std::nullopt : std::optional<bool>(seen == 1));
    }

    void splashMovesOnWhenTheCheckFails_data()
    {
        QTest::addColumn<bool>("deadServer");
        QTest::addColumn<int>("status");
        // The status of this row is not used, since the endpoint is changed instead of the reply.
        QTest::newRow("no server") << true << 200;
        QTest::newRow("status 500") << false << 500;
        // The status is 200, so the body alone makes this check fail.
        QTest::newRow("malformed reply") << false << 200;
    }

    void splashMovesOnWhenTheCheckFails()
    {
        // Nothing is stored here, so the page that follows is Choselang. A check that fails must
        // lead there just as a good one does.
        QFETCH(bool, deadServer);
        QFETCH(int, status);
        // The endpoint moves to port 1 of the local machine, where no fixture server listens.
        if (deadServer)
            qputenv("QORVEX_API_ENDPOINT", "http://127.0.0.1:1/qorvex/api.php");
        else
            maker->setVersionReply(FixtureResponse::json("{not json", status));
        NavigationService nav;
        nav.push(new SplashScreen(prefs.get()), {Transition::None});
        QTRY_COMPARE_WITH_TIMEOUT(kindOf(nav), QStringLiteral("Choselang"), 3000);
        // A depth of 1 shows that the splash was replaced and not left underneath the new page.
        QCOMPARE(nav.depth(), 1);
    }

    void splashGivesWayToAnUpdatePage()
    {
        // With both values stored the splash would normally go to Profiles, so a status page here
        // shows that the update reply takes precedence.
        QVERIFY(prefs->setBool(kSeen, true));
        QVERIFY(prefs->setString(kLanguage, QStringLiteral("en")));
        // The reply leaves out is_active, so the version codes alone have to bring up the status
        // page.
        maker->setVersionReply(FixtureResponse::json(
            "{\"data\":{\"latest_version_code\":\"99\",\"min_required_version_code\":\"99\"}}"));
        NavigationService nav;
        nav.push(new SplashScreen(prefs.get()), {Transition::None});
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<VersionStatusPage *>(nav.currentPage()), 3000);
        // Gives a late move to the next page time to happen; the two checks below would then fail.
        QTest::qWait(100);
        QCOMPARE(nav.depth(), 1);
        QVERIFY(qobject_cast<VersionStatusPage *>(nav.currentPage()));
    }

    void splashThatLeftDuringTheCheckOpensNothing_data()
    {
        QTest::addColumn<QByteArray>("reply");
        // The rows cover the outcomes of a check: two that would open a status page, one that
        // would move on and one that cannot be read. For a splash that is covered, the expected
        // result is the same in all of them.
        QTest::newRow("maintenance") << QByteArray("{\"data\":{\"is_active\":true,\"message\":\"m\"}}");
        QTest::newRow("update") << QByteArray("{\"data\":{\"latest_version_code\":\"99\",\"min_required_version_code\":\"99\"}}");
        QTest::newRow("current") << QByteArray("{\"data\":{\"latest_version_code\":\"1\",\"min_required_version_code\":\"0\"}}");
        QTest::newRow("malformed") << QByteArray("{not json");
    }

    void splashThatLeftDuringTheCheckOpensNothing()
    {
        QFETCH(QByteArray, reply);
        FixtureResponse slow = FixtureResponse::json(reply);
        // The delay leaves time to cover the splash while the reply is still outstanding. At 200
        // ms it is below the 500 ms timeout, so the reply does arrive.
        slow.delayMs = 200;
        maker->setVersionReply(slow);
        NavigationService nav;
        nav.push(new SplashScreen(prefs.get()), {Transition::None});
        // The request reaching the server marks the check as under way. Covering the splash any
        // earlier would test the timer instead, which is the case of the next test.
        QTRY_COMPARE_WITH_TIMEOUT(versionRequests(), 1, 2000);
        nav.push(new PlaceholderPage(QStringLiteral("Other")), {Transition::None});
        // Outlasts the 200 ms reply, so its result has been handled by the time the stack is
        // compared.
        QTest::qWait(500);
        // The extra parentheses keep the macro from taking the comma inside the braces as a
        // separator between its arguments.
        QCOMPARE(kinds(nav), (QStringList{QStringLiteral("SplashScreen"), QStringLiteral("Other")}));
        QCOMPARE(nav.overlayCount(), 0);
    }

    void splashChecksOnlyWhileItIsShown()
    {
        NavigationService nav;
        nav.push(new SplashScreen(prefs.get()), {Transition::None});
        nav.push(new PlaceholderPage(QStringLiteral("Other")), {Transition::None});
        // 150 + 300 = 450 ms, three times the delay, so the timer's moment has clearly passed.
        QTest::qWait(int(kCheckDelay.count()) + 300);
        QCOMPARE(versionRequests(), 0);
        QCOMPARE(kinds(nav), (QStringList{QStringLiteral("SplashScreen"), QStringLiteral("Other")}));

        // A splash that is gone when the timer fires does nothing either.
        NavigationService other;
        // Above, the splash was covered but still on the stack; here it is taken off the stack
        // before its timer is due.
        other.push(new SplashScreen(prefs.get()), {Transition::None});
        other.replace(new PlaceholderPage(QStringLiteral("Elsewhere")), {Transition::None});
        QTest::qWait(int(kCheckDelay.count()) + 300);
        // Counts for both halves of the test, as the request list is not cleared in between.
        QCOMPARE(versionRequests(), 0);
        QCOMPARE(kinds(other), QStringList{QStringLiteral("Elsewhere")});
    }

    void backOnTheSplashAsksToExit_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("expectedQuits");
        QTest::newRow("No") << "no" << 0;
        // Closing the dialog without an answer must have the same effect as "No".
        QTest::newRow("dismissed") << "dismiss" << 0;
        QTest::newRow("Yes") << "yes" << 1;
    }

    void backOnTheSplashAsksToExit()
    {
        QFETCH(QString, answer);
        QFETCH(int, expectedQuits);
        // The dialog has to be opened, checked and answered before the splash moves on by itself,
        // which 150 ms could cut short.
        SplashScreen::setVersionCheckDelay(400ms);
        NavigationService nav;
        nav.push(new SplashScreen(prefs.get()), {Transition::None});

        nav.handleWindowBack();
        // Going back on the only page neither removes it nor quits; it just puts a dialog on top,
        // and the decision waits for the answer.
        QCOMPARE(nav.depth(), 1);
        QCOMPARE(quits, 0);
        QCOMPARE(nav.overlayCount(), 1);
        auto *dialog = qobject_cast<ConfirmDialog *>(nav.topOverlay());
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), QStringLiteral("Exit app?"));
        QCOMPARE(dialog->message(), QStringLiteral("Do you want to exit the application?"));
        QCOMPARE(dialog->cancelText(), QStringLiteral("No"));
        QCOMPARE(dialog->confirmText(), QStringLiteral("Yes"));

        // A dismissal carries no result, while closeOverlay() hands over true for "yes" and false
        // for "no".
        if (answer == QStringLiteral("dismiss"))
            nav.dismissTopOverlay();
        else
            nav.closeOverlay(dialog, answer == QStringLiteral("yes"));
        QTRY_COMPARE(nav.overlayCount(), 0);
        // Polls, because the answer may be acted on only after the overlay has gone.
        QTRY_COMPARE_WITH_TIMEOUT(quits, expectedQuits, 1000);
        QTest::qWait(50); // no late answer either
        QCOMPARE(quits, expectedQuits);
        QCOMPARE(kindOf(nav), QStringLiteral("SplashScreen"));
        // Put back for the tests that follow, since init() does not do it.
        SplashScreen::setVersionCheckDelay(kCheckDelay);
        if (expectedQuits == 0) {
            // The splash stays and still moves on when the check ends.
            QTRY_COMPARE_WITH_TIMEOUT(kindOf(nav), QStringLiteral("Choselang"), 3000);
            QCOMPARE(versionRequests(), 1);
        }
    }

    void splashSizes_data()
    {
        // The expected sizes are written as design value times scale, so a row shows its own rule:
        // width / 1920 for logo, glow and dots, height / 1080 for the gap.
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<bool>("narrow");
        QTest::addColumn<qreal>("logo");
        QTest::addColumn<qreal>("glow");
        QTest::addColumn<qreal>("gap");
        QTest::addColumn<qreal>("dot");
        QTest::addColumn<qreal>("dotMargin");
        // Both scales are 1 at this size, so the design values come out unchanged.
        QTest::newRow("design size") << QSizeF(1920, 1080) << false << 600.0 << 700.0 << 80.0 << 12.0 << 6.0;
        // The width scale is 800 / 1920, which gives a logo of 600 * 800 / 1920 = 250. The gap
        // uses 700 in place of the real height 600: 80 * 700 / 1080, about 51.9.
        QTest::newRow("800 x 600: height below 700 counts as 700")
            << QSizeF(800, 600) << false << 250.0 << 700.0 * 800 / 1920 << 80.0 * 700 / 1080 << 5.0 << 2.5;
        // A narrow window has design values of its own, such as 360 for the logo in place of 600:
        // 360 * 500 / 1920 = 93.75.
        QTest::newRow("narrow 500 x 800") << QSizeF(500, 800) << true << 360.0 * 500 / 1920 << 440.0 * 500 / 1920
                                          << 48.0 * 800 / 1080 << 16.0 * 500 / 1920 << 10.0 * 500 / 1920;
        // Pins the border: 600 already takes the wide values, so the logo is 600 * 600 / 1920 =
        // 187.5.
        QTest::newRow("600 is not narrow") << QSizeF(600, 1080) << false << 600.0 * 600 / 1920 << 700.0 * 600 / 1920
                                           << 80.0 << 12.0 * 600 / 1920 << 6.0 * 600 / 1920;
    }

    void splashSizes()
    {
        QFETCH(QSizeF, window);
        QFETCH(bool, narrow);
        QFETCH(qreal, logo);
        QFETCH(qreal, glow);
        QFETCH(qreal, gap);
        QFETCH(qreal, dot);
        QFETCH(qreal, dotMargin);
        const SplashLayout l = SplashLayout::forWindow(window.width(), window.height());
        QCOMPARE(l.narrow, narrow);
        // QCOMPARE compares doubles with a relative tolerance, so products that are multiplied in
        // another order still match.
        QCOMPARE(l.logoSize, logo);
        QCOMPARE(l.glowSize, glow);
        QCOMPARE(l.logoDotsGap, gap);
        QCOMPARE(l.dotSize, dot);
        QCOMPARE(l.dotMargin, dotMargin);
        // The lift is not scaled; it is 8 in each row.
        QCOMPARE(l.dotLift, 8.0);
        // What the view reads through the page.
        SplashScreen page(prefs.get());
        QVariantMap map;
        // Called by name, as QML does it, so the method must stay invokable with these argument
        // types. The map keys are part of that contract too.
        QVERIFY(QMetaObject::invokeMethod(&page, "layoutFor", Q_RETURN_ARG(QVariantMap, map),
                                          Q_ARG(qreal, window.width()), Q_ARG(qreal, window.height())));
        QCOMPARE(map.value(QStringLiteral("logoSize")).toReal(), logo);
        QCOMPARE(map.value(QStringLiteral("dotSize")).toReal(), dot);
        QCOMPARE(map.value(QStringLiteral("narrow")).toBool(), narrow);
    }

    void introSoundPlaysFromTheResources()
    {
        // A failed load must leave the player unloaded, and play() must then be harmless.
        ShortSoundPlayer missing;
        QVERIFY(!missing.load(QStringLiteral(":/qorvex/assets/sounds/not-there.mp3")));
        QVERIFY(!missing.isLoaded());
        missing.play(); // nothing loaded: nothing happens

        ShortSoundPlayer player;
        QSignalSpy started(&player, &ShortSoundPlayer::started);
        QSignalSpy finished(&player, &ShortSoundPlayer::finished);
        QVERIFY(player.load(QStringLiteral("qrc:/qorvex/assets/sounds/intro.mp3")));
        // Read before dispose(), because the path is needed afterwards to see that the file has
        // gone.
        const QString copy = player.localFile();
        // Paths of Qt resources begin with ":", so this shows that the sound was copied out to an
        // ordinary file.
        QVERIFY(!copy.startsWith(QLatin1Char(':')));
        QCOMPARE(readFile(copy), readFile(QStringLiteral(":/qorvex/assets/sounds/intro.mp3")));
        player.setVolume(1.0);
        player.play();
        QVERIFY(started.wait(3000));
        // The sound may still be running, so the spy can be empty; that is tested first because
        // at(0) needs an entry.
        QVERIFY(finished.isEmpty() || !finished.at(0).at(0).toBool());
        // Disposing stops the sound and removes the copy.
        player.dispose();
        QVERIFY(!QFile::exists(copy));
        QVERIFY(!player.isLoaded());
    }

    // --- language page -------------------------------------------------------------------------------

    void languageTableIsFixed()
    {
        const QVariantList table = Choselang::languageTable();
        const QStringList expected[] = {
            {QStringLiteral("English"), QStringLiteral("English"), QStringLiteral("en"), QStringLiteral("GB")},
            {QStringLiteral("Français"), QStringLiteral("Français"), QStringLiteral("fr"), QStringLiteral("FR")},
            {QStringLiteral("Español"), QStringLiteral("Español"), QStringLiteral("es"), QStringLiteral("ES")},
            {QStringLiteral("العربية"), QStringLiteral("العربية"), QStringLiteral("ar"), QStringLiteral("SA")},
        };
        // Checked first, so that at(i) in the loop stays within the list.
        QCOMPARE(table.size(), 4);
        for (int i = 0; i < 4; ++i) {
            const QVariantMap row = table.at(i).toMap();
            // A QVariantMap returns its keys sorted, which is why they are listed alphabetically
            // here.
            QCOMPARE(row.keys(), (QStringList{"code", "flag", "name", "native"}));
            QCOMPARE((QStringList{row["name"].toString(), row["native"].toString(), row["code"].toString(),
                                  row["flag"].toString()}),
                     expected[i]);
            // Every flag of the table is bundled.
            Choselang page(prefs.get());
            // The code goes in as lower case and the file name comes out as upper case: "gb" must
            // give GB.svg.
            const QUrl flag = page.flagSource(row["flag"].toString().toLower());
            QCOMPARE(flag.toString(), QStringLiteral("qrc:/qorvex/assets/flags/%1.svg").arg(expected[i][3]));
            // The path of a qrc URL starts with "/", so a ":" in front turns it into a name that
            // QFile can open.
            QVERIFY2(QFile::exists(QLatin1Char(':') + flag.path()), qPrintable(flag.toString()));
        }
        Choselang page(prefs.get());
        // A value that would lead out of the flags folder gives an empty URL.
        QVERIFY(page.flagSource(QStringLiteral("../x")).isEmpty());
    }

    void choosingALanguage_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("rtl");
        // The first column is the index in languageTable(), so these rows have to follow its
        // order.
        QTest::newRow("English") << 0 << "en" << false;
        QTest::newRow("Français") << 1 << "fr" << false;
        QTest::newRow("Español") << 2 << "es" << false;
        QTest::newRow("العربية") << 3 << "ar" << true;
    }

    void choosingALanguage()
    {
        QFETCH(int, row);
        QFETCH(QString, code);
        QFETCH(bool, rtl);
        // Done before the languageChanged spy exists, so this extra switch is not counted in the
        // single one expected below.
        if (code == QStringLiteral("en"))
            Localization::instance()->setLanguage(QStringLiteral("fr")); // so that the switch shows
        NavigationService nav;
        // A page underneath makes the clearing visible: two pages before the choice, only Profiles
        // after it.
        nav.push(new PlaceholderPage(QStringLiteral("Below")), {Transition::None});
        auto *page = new Choselang(prefs.get());
        nav.push(page, {Transition::None});
        QSignalSpy cleared(&nav, &NavigationService::historyCleared);
        QSignalSpy switched(Localization::instance(), &Localization::languageChanged);

        // As the view calls it: the tile's record.
        QVERIFY(QMetaObject::invokeMethod(page, "_onLanguageSelected",
                                          Q_ARG(QVariantMap, page->languages().at(row).toMap())));
        QCOMPARE(prefs->getString(kLanguage), std::optional<QString>(code));
        QCOMPARE(prefs->getBool(kSeen), std::optional<bool>(true));
        // Exactly one change: choosing must not switch the language twice.
        QCOMPARE(switched.size(), 1);
        QCOMPARE(Localization::instance()->language(), code);
        QCOMPARE(Localization::instance()->isRightToLeft(), rtl);
        QCOMPARE(kinds(nav), QStringList{QStringLiteral("Profiles")});
        QCOMPARE(cleared.size(), 1);
        // As with pageReplaced, arguments 1 and 2 are the kind of transition and its milliseconds.
        QCOMPARE(cleared.at(0).at(1).toInt(), int(NavigationService::FadeTransition));
        QCOMPARE(cleared.at(0).at(2).toInt(), 800);

        // A second click on the page as it fades out changes nothing.
        page->_onLanguageSelected(page->languages().at(0).toMap());
        // In the English run the second click picks the same language, so the stored code could
        // not reveal it; the unchanged signal count does.
        QCOMPARE(cleared.size(), 1);
        QCOMPARE(prefs->getString(kLanguage), std::optional<QString>(code));

        // The next start goes from the splash straight to the profiles screen.
        NavigationService next;
        // A new navigation on the same store plays the part of a restart.
        next.push(new SplashScreen(prefs.get()), {Transition::None});
        QTRY_COMPARE_WITH_TIMEOUT(kindOf(next), QStringLiteral("Profiles"), 3000);
    }

    void arabicShowsTheArabicCatalogue()
    {
        NavigationService nav;
        auto *page = new Choselang(prefs.get());
        nav.push(page, {Transition::None});
        // Read before the choice; without it, a key that gives the same text in both languages
        // would go unnoticed.
        const QString english = Localization::instance()->texts()->value(QStringLiteral("changeYourLanguage")).toString();
        page->_onLanguageSelected(Choselang::languageTable().at(3).toMap());
        const QString arabic = Localization::instance()->texts()->value(QStringLiteral("changeYourLanguage")).toString();
        // Compares the lookup by key, taken after the switch, with the text that the Arabic
        // catalogue returns directly.
        QCOMPARE(arabic, AppLocalizations::forLanguage(u"ar").changeYourLanguage());
        QVERIFY(arabic != english);
    }

    void aFailedSaveStaysOnThePage_data()
    {
        QTest::addColumn<QVariantMap>("choice");
        QTest::addColumn<bool>("unwritable");
        // The record is complete, so only the store can make this fail; in the next row the store
        // works and the record lacks its code.
        QTest::newRow("store cannot be written") << Choselang::languageTable().at(3).toMap() << true;
        QTest::newRow("record without a code") << QVariantMap{{"native", "X"}} << false;
    }

    void aFailedSaveStaysOnThePage()
    {
        QFETCH(QVariantMap, choice);
        QFETCH(bool, unwritable);
        // A folder that cannot be made: its parent is a file.
        QFile blocker(dir.filePath(QStringLiteral("blocker%1").arg(fileNo)));
        // Opening for writing creates the file, and that is all it is needed for.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Preferences broken(blocker.fileName() + QStringLiteral("/prefs.ini"));
        // The broken store is built in both rows but used only in the one that asks for it.
        Preferences &store = unwritable ? broken : *prefs;

        LogCapture log;
        NavigationService nav;
        auto *page = new Choselang(&store);
        nav.push(page, {Transition::None});
        QSignalSpy cleared(&nav, &NavigationService::historyCleared);
        page->_onLanguageSelected(choice);
        QVERIFY2(log.contains(QStringLiteral("Error saving language: ")), qPrintable(log.joined()));
        QCOMPARE(nav.currentPage(), page);
        QCOMPARE(nav.depth(), 1);
        QCOMPARE(cleared.size(), 0);
        // The language stays English, so a choice that was not saved must not be applied either.
        QCOMPARE(Localization::instance()->language(), QStringLiteral("en"));
        // The flag is absent and not false: a failed choice leaves no trace that the page was
        // seen.
        QCOMPARE(store.getBool(kSeen), std::nullopt);
    }

    void languagePageSizes_data()
    {
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<bool>("narrow");
        QTest::addColumn<qreal>("tileWidth");
        QTest::addColumn<qreal>("titleDesign");
        QTest::addColumn<qreal>("titleFont");
        QTest::addColumn<qreal>("labelFont");
        QTest::addColumn<qreal>("disc");
        QTest::addColumn<int>("perRow");
        // Narrow windows give a tile 46 % of the width, 0.46 * 500 = 230, and put one tile in a
        // row.
        QTest::newRow("500 wide") << QSizeF(500, 800) << true << 230.0 << 28.0 << 28.0 * 500 / 1920
                                  << 18.0 * 500 / 1920 << 520.0 * 500 / 1920 << 1;
        // The last narrow width; one pixel more, in the next row, brings the wide design values
        // and four tiles in a row.
        QTest::newRow("599 wide") << QSizeF(599, 800) << true << 0.46 * 599 << 28.0 << 28.0 * 599 / 1920
                                  << 18.0 * 599 / 1920 << 520.0 * 599 / 1920 << 1;
        // Scale 600 / 1920 = 0.3125: tile 240 * 0.3125 = 75, title 40 * 0.3125 = 12.5, disc 1000 *
        // 0.3125 = 312.5.
        QTest::newRow("600 wide") << QSizeF(600, 800) << false << 75.0 << 40.0 << 12.5 << 6.25 << 312.5 << 4;
        // No expected value contains the height, so unlike on the splash a low window changes
        // nothing here.
        QTest::newRow("800 x 600") << QSizeF(800, 600) << false << 100.0 << 40.0 << 40.0 * 800 / 1920
                                   << 20.0 * 800 / 1920 << 1000.0 * 800 / 1920 << 4;
        QTest::newRow("design size") << QSizeF(1920, 1080) << false << 240.0 << 40.0 << 40.0 << 20.0 << 1000.0 << 4;
    }

    void languagePageSizes()
    {
        QFETCH(QSizeF, window);
        QFETCH(bool, narrow);
        QFETCH(qreal, tileWidth);
        QFETCH(qreal, titleDesign);
        QFETCH(qreal, titleFont);
        QFETCH(qreal, labelFont);
        QFETCH(qreal, disc);
        QFETCH(int, perRow);
        const LanguagePageLayout l = LanguagePageLayout::forWindow(window.width(), window.height());
        QCOMPARE(l.narrow, narrow);
        QCOMPARE(l.tileWidth, tileWidth);
        // These sizes hang on the tile width: a tile of 240 has a flag area of 172.8 and a circle
        // of about 159.
        QCOMPARE(l.flagAreaHeight, 0.72 * tileWidth);
        QCOMPARE(l.flagCircle, 0.92 * 0.72 * tileWidth);
        QCOMPARE(l.titleDesignSize, titleDesign);
        QCOMPARE(l.titleFontSize, titleFont);
        QCOMPARE(l.labelFontSize, labelFont);
        QCOMPARE(l.discDiameter, disc);
        // A share of each disc lies outside the window: 160 of 1000 at the design size.
        QCOMPARE(l.discOverhang, 0.16 * disc);
        QCOMPARE(l.tilesPerRow, perRow);
        Choselang page(prefs.get());
        QVariantMap map;
        QVERIFY(QMetaObject::invokeMethod(&page, "layoutFor", Q_RETURN_ARG(QVariantMap, map),
                                          Q_ARG(qreal, window.width()), Q_ARG(qreal, window.height())));
        QCOMPARE(map.value(QStringLiteral("tileWidth")).toReal(), tileWidth);
        // The design size reaches the view unscaled, as 28 or 40, next to the scaled font size.
        QCOMPARE(map.value(QStringLiteral("titleDesignSize")).toReal(), titleDesign);
        QCOMPARE(map.value(QStringLiteral("tilesPerRow")).toInt(), perRow);
    }
};

// Supplies main(). The class with Q_OBJECT is declared in a .cpp file, so the output of moc has to
// be included after it.
QTEST_MAIN(TstSplashLanguage)
#include "tst_splash_language.moc"
