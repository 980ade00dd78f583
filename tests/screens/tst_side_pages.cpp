/*
 * Drives the matches, settings and plans pages through their C++ members, with no view on screen,
 * and compares what they expose with values written out in the tests. One fixture server runs for
 * the whole class, while the maker server on it, the API client's settings and the request log are
 * renewed before each test function and data row. The matches tests set a canned reply first, then
 * push a page on a navigation service of their own and wait for its load to end. The settings and
 * plans tests need no reply: they call the pages' handlers and read back the page, overlay and
 * snackbar state. Language and the support number are shared by the process, so tests that change
 * them put them back.
 */
#include "platform/AppSettings.h"
#include "l10n/AppLocalizations.h"
#include "l10n/Localization.h"
#include "platform/DemoMedia.h"
#include "platform/NavigationService.h"
#include "screens/matches/MatchesPage.h"
#include "screens/plans/UpgradeScreen.h"
#include "screens/settings/SettingsPage.h"
#include "services/ApiService.h"
#include "support/FixtureServer.h"
#include "support/MakerServer.h"

#include <QtTest>

using namespace qorvex;
using namespace qorvex::test;
using namespace std::chrono_literals;

namespace {

// One card as "chip|subtitle|score|tournament|home logo|away logo|live".
QString describeCard(const QVariantMap &c)
{
    return QStringList{c.value(QStringLiteral("statusLabel")).toString(), c.value(QStringLiteral("subtitle")).toString(),
                       c.value(QStringLiteral("score")).toString(), c.value(QStringLiteral("tournament")).toString(),
                       c.value(QStringLiteral("homeLogo")).toString(), c.value(QStringLiteral("awayLogo")).toString(),
                       c.value(QStringLiteral("isLive")).toBool() ? QStringLiteral("live") : QStringLiteral("-")}
        .join(QLatin1Char('|'));
}

// The argument is spliced in as raw JSON text, so a row can pass elements that are not match
// objects. Several elements need their own commas, and an empty argument gives a valid reply with
// an empty list.
QByteArray reply(const QByteArray &matches)
{
    return "{\"status\":\"success\",\"matches\":[" + matches + "]}";
}

} // namespace

class TstSidePages : public QObject
{
    Q_OBJECT

    FixtureServer server;
    // Declared after the server it is built on, so it is destroyed before it.
    std::unique_ptr<MakerServer> maker;

private Q_SLOTS:
    void initTestCase()
    {
        // A failed check in initTestCase makes Qt Test leave out the test functions, so they can
        // count on a listening server.
        QVERIFY(server.start());
    }

    void init()
    {
        // The new object is built before the assignment destroys the previous one, so for a moment
        // two of them exist on the same server. Replies set by the last row go away with the old
        // one.
        maker = std::make_unique<MakerServer>(server);
        // The reset comes before the two settings below, so that it cannot undo them.
        ApiService::resetForTests();
        ApiService::setBaseUrl(maker->apiUrl());
        // Short, to keep a row that gets no answer from holding up the run. A test whose reply is
        // slower has to raise it, and the next init() puts it back.
        ApiService::setMatchesTimeout(400ms);
        // The request counts checked in the tests start from zero in each row because of this.
        server.clearRequests();
    }

    void cleanup()
    {
        // Done here and not at the end of a test body, because a failed QCOMPARE returns from the
        // body early, while cleanup() still runs. Otherwise one failure would leave later tests in
        // the wrong language.
        Localization::instance()->setLanguage(QStringLiteral("en"));
    }

    // ---------------------------------------------------------------- matches page

    void matches_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("live");
        QTest::addColumn<int>("upcoming");
        QTest::addColumn<QStringList>("cards");

        const QString none;
        // The finished match is in neither counter: three cards, but one live and one upcoming.
        QTest::newRow("live, upcoming and finished, in reply order")
            << 200 << MakerServer::defaultMatches() << "list" << 1 << 1
            << QStringList{"LIVE|Now|2 - 1|Egyptian League|http://img.example/a.png|http://img.example/z.png|live",
                           "||- -|La Liga|||-", "FINISHED|Full time|3 - 0|Ligue 1|||-"};
        QTest::newRow("empty list") << 200 << reply("") << "empty" << 0 << 0 << QStringList{};
        // Five elements go in and one card comes out, because the number, text, null and array are
        // passed over. "Live" is recognised in mixed case, and a match that names no tournament
        // gets "Matchday".
        QTest::newRow("non-object elements are skipped")
            << 200 << reply("1,\"text\",null,{\"home_team\":\"A\",\"away_team\":\"B\",\"status\":\"Live\"},[2]") << "list"
            << 1 << 0 << QStringList{"LIVE|Now|- -|Matchday|||live"};
        // Case is ignored but spaces are not trimmed: "LIVE" is live, " live" is not. Three
        // different words mean finished. Five cards have neither a live nor a finished chip, minus
        // none for errors, and still just two count as upcoming, so an empty chip does not by
        // itself make a match upcoming.
        QTest::newRow("status words")
            << 200
            << reply("{\"status\":\"LIVE\"},{\"status\":\" live\"},{\"status\":\"postponed\"},{\"status\":\"COMPLETED\"},"
                     "{\"status\":\"ended\"},{\"status\":\"complete\"},{},{\"status\":\"not_started\"}")
            << "list" << 1 << 2
            << QStringList{"LIVE|Now|- -|Matchday|||live", "||- -|Matchday|||-", "||- -|Matchday|||-",
                           "FINISHED|Full time|- -|Matchday|||-", "FINISHED|Full time|- -|Matchday|||-",
                           "FINISHED|Full time|- -|Matchday|||-", "||- -|Matchday|||-", "||- -|Matchday|||-"};
        // A score needs both sides: 2 with no away score falls back to "- -". Empty strings do
        // count as present and give " - ". Values that are not whole numbers are printed as they
        // come, hence "1.5 - true". The four matches have no status, and all four count as
        // upcoming.
        QTest::newRow("scores")
            << 200
            << reply("{\"home_score\":2,\"away_score\":1},{\"home_score\":2},{\"home_score\":\"\",\"away_score\":\"\"},"
                     "{\"home_score\":1.5,\"away_score\":true}")
            << "list" << 0 << 4
            << QStringList{"||2 - 1|Matchday|||-", "||- -|Matchday|||-", "|| - |Matchday|||-",
                           "||1.5 - true|Matchday|||-"};
        QTest::newRow("only http and https logos and our own pictures are loaded")
            << 200
            << reply("{\"home_logo\":\"file:///etc/passwd\",\"away_logo\":\"https://cdn.example/b.png\"},"
                     "{\"home_logo\":\"javascript:alert(1)\",\"away_logo\":\"\"},"
                     "{\"home_logo\":\"HTTP://img.example/c.png\",\"away_logo\":\"qrc:/qorvex/assets/icon/logo qorvex.png\"}")
            << "list" << 0 << 3
            << QStringList{"||- -|Matchday||https://cdn.example/b.png|-", "||- -|Matchday|||-",
                           "||- -|Matchday|HTTP://img.example/c.png|qrc:/qorvex/assets/icon/logo qorvex.png|-"};
        // Stricter than for elements that are not objects, which are passed over one by one: here
        // the valid first match is lost as well, and the page ends up "empty" with both counters
        // at 0.
        QTest::newRow("a team name that is not text drops the whole list")
            << 200 << reply("{\"home_team\":\"A\",\"away_team\":\"B\"},{\"home_team\":7,\"away_team\":\"C\"}") << "empty"
            << 0 << 0 << QStringList{};
        // A failed request is shown like an empty list. matches() also checks that the error text
        // stays empty, so this row and the next fix that failures are silent on this page.
        QTest::newRow("server error") << 500 << QByteArray("oops") << "empty" << 0 << 0 << QStringList{};
        QTest::newRow("not a success") << 200 << QByteArray("{\"status\":\"error\",\"message\":\"closed\"}") << "empty"
                                       << 0 << 0 << QStringList{};
    }

    void matches()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, state);
        QFETCH(int, live);
        QFETCH(int, upcoming);
        QFETCH(QStringList, cards);

        maker->setMatchesReply(FixtureResponse::json(body, status));
        NavigationService nav;
        auto *page = new MatchesPage();
        // The page counts as loading from its construction, before it is pushed, so the empty
        // state cannot show ahead of the reply.
        QCOMPARE(page->bodyState(), QStringLiteral("loading"));
        nav.push(page);
        QCOMPARE(page->bodyState(), QStringLiteral("loading"));
        QTRY_VERIFY(!page->loading());
        QCOMPARE(page->bodyState(), state);
        QCOMPARE(page->errorText(), QString());
        QCOMPARE(page->liveCount(), live);
        QCOMPARE(page->upcomingCount(), upcoming);
        QStringList seen;
        for (const QVariant &c : page->cards()) {
            const QVariantMap card = c.toMap();
            seen.append(describeCard(card));
            // The card shows the score in pieces, the home one on the home side: together they read as the score.
            QCOMPARE(card.value(QStringLiteral("homeScore")).toString() + card.value(QStringLiteral("scoreJoin")).toString()
                         + card.value(QStringLiteral("awayScore")).toString(),
                     card.value(QStringLiteral("score")).toString());
        }
        QCOMPARE(seen, cards);
        // One request per opening, in the failing rows too: a 500 reply is not followed by a
        // retry.
        QCOMPARE(server.requestCount(), 1);
        QCOMPARE(server.requests().first().path, QStringLiteral("/qorvex/get_matches.php"));
    }

    void matchesTextsAreKept()
    {
        // Markup in the texts is neither stripped nor escaped on its way into the card. Whatever
        // displays these fields has to treat them as plain text, or "<b>" would turn into
        // formatting.
        maker->setMatchesReply(FixtureResponse::json(
            reply("{\"home_team\":\"<b>Home</b>\",\"away_team\":\"Away\",\"match_time\":\"21:00\",\"channel\":\"beIN <i>1</i>\"}")));
        NavigationService nav;
        auto *page = new MatchesPage();
        nav.push(page);
        QTRY_VERIFY(!page->loading());
        const QVariantMap card = page->cards().first().toMap();
        QCOMPARE(card.value(QStringLiteral("homeTeam")).toString(), QStringLiteral("<b>Home</b>"));
        QCOMPARE(card.value(QStringLiteral("matchTime")).toString(), QStringLiteral("21:00"));
        QCOMPARE(card.value(QStringLiteral("channel")).toString(), QStringLiteral("beIN <i>1</i>"));
    }

    void matchesLateReplyAfterClose()
    {
        // The times depend on each other: the reply takes 700 ms, the client's timeout is raised
        // to 3000 ms so that it does not end the fetch first, and the wait of 900 ms after the
        // deletion runs past the moment the reply is due.
        FixtureResponse slow = FixtureResponse::json(MakerServer::defaultMatches());
        slow.delayMs = 700;
        maker->setMatchesReply(slow);
        ApiService::setMatchesTimeout(3000ms);
        NavigationService nav;
        auto *page = new MatchesPage();
        QPointer<MatchesPage> guard(page);
        QSignalSpy changed(page, &MatchesPage::stateChanged);
        nav.push(page);
        // Waits until the request has reached the server. Deleting the page earlier could test a
        // fetch that was never sent.
        QTRY_COMPARE(server.requestCount(), 1);
        delete page; // closed while its fetch is under way
        QVERIFY(!guard);
        QTest::qWait(900);
        // The spy keeps its records after its sender is gone, so it can be read here. A second
        // entry would mean that the page reported a change on its way out.
        QCOMPARE(changed.count(), 1); // only the start of the load
        QCOMPARE(nav.currentPage(), nullptr);
    }

    void safeImageUrl_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("http") << "http://img.example/a.png" << true;
        QTest::newRow("https") << "https://img.example/a.png" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("qrc") << "qrc:/qorvex/assets/icon/logo qorvex.png" << true;
        QTest::newRow("demo logo") << DemoMedia::logo(0) << true;
        QTest::newRow("demo poster") << DemoMedia::poster(3) << true;
        // This path and the next both begin with the demo folder's own text, so comparing prefixes
        // alone would let them through. The first climbs out with "..", the second is a
        // neighbouring folder whose name merely starts the same.
        QTest::newRow("out of the demo folder")
            << QUrl::fromLocalFile(DemoMedia::folder() + QStringLiteral("/../../x.png")).toString() << false;
        QTest::newRow("beside the demo folder")
            << QUrl::fromLocalFile(DemoMedia::folder() + QStringLiteral("-other/logo1.png")).toString() << false;
        QTest::newRow("file with host") << "file://host/share/a.png" << false;
        // The qrc row above has a space too and is accepted, so the space rules out a web address
        // but not a bundled picture.
        QTest::newRow("http with a space") << "http://img.example/a b.png" << false;
        QTest::newRow("data") << "data:image/png;base64,AAAA" << false;
        QTest::newRow("relative") << "logos/a.png" << false;
        QTest::newRow("no host") << "http:///a.png" << false;
    }

    void safeImageUrl()
    {
        QFETCH(QString, address);
        QFETCH(bool, loaded);
        // An accepted address comes back unchanged, not normalised, and a refused one comes back
        // as an empty string, so callers need no separate flag.
        QCOMPARE(MatchesPage::safeImageUrl(address), loaded ? address : QString());
    }

    // ---------------------------------------------------------------- settings page

    void gridShape_data()
    {
        // The rows sit on both sides of each breakpoint, which belongs to the wider layout: 699
        // gives one column, 700 gives two. From 1000 on the ratio stays 1.5 while the columns
        // still grow from three to four at 1300.
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("320") << 320.0 << 1 << 2.2;
        QTest::newRow("699") << 699.0 << 1 << 2.2;
        QTest::newRow("700") << 700.0 << 2 << 1.8;
        QTest::newRow("999") << 999.0 << 2 << 1.8;
        QTest::newRow("1000") << 1000.0 << 3 << 1.5;
        QTest::newRow("1299") << 1299.0 << 3 << 1.5;
        QTest::newRow("1300") << 1300.0 << 4 << 1.5;
        QTest::newRow("1840") << 1840.0 << 4 << 1.5;
    }

    void gridShape()
    {
        QFETCH(qreal, width);
        QFETCH(int, columns);
        QFETCH(qreal, ratio);
        SettingsPage page(SettingsArguments{});
        page.setGridWidth(width);
        QCOMPARE(page.columns(), columns);
        QCOMPARE(page.aspectRatio(), ratio);
    }

    void settingsEntries_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("ar") << "ar";
        QTest::newRow("en") << "en";
        QTest::newRow("es") << "es";
        QTest::newRow("fr") << "fr";
    }

    void settingsEntries()
    {
        QFETCH(QString, language);
        // The language is set before the texts are fetched and the page is built, so both sides of
        // the comparison are in the same language.
        Localization::instance()->setLanguage(language);
        const AppLocalizations &t = AppLocalizations::current();
        SettingsPage page(SettingsArguments{});
        const QVariantList items = page.menuItems();
        QCOMPARE(items.size(), 10);
        const QStringList expected{t.multiScreenItem(),     t.epgSettingsItem(),    t.changeLanguageItem(),
                                   QStringLiteral("Upgrade"), t.parentalControlItem(), t.playerSettingsItem(),
                                   t.profilesItem(),        t.notificationsItem(),  t.legalItem(),
                                   t.supportCenterItem()};
        for (int i = 0; i < 10; ++i) {
            const QVariantMap item = items.at(i).toMap();
            QCOMPARE(item.value(QStringLiteral("title")).toString(), expected.at(i));
            QCOMPARE(item.value(QStringLiteral("locked")).toBool(), i != 0);
            // The colours repeat after nine, so the tenth tile, i = 9, has the colour of the
            // first.
            QCOMPARE(item.value(QStringLiteral("glow")).toString(), SettingsPage::_iconColor(i % 9));
        }
        QCOMPARE(page.title(), t.settingsTitle());
        // The expected titles come from the same texts as the page's, so a language that fell back
        // to English would pass the loop. This check catches that for Arabic.
        if (language == QLatin1String("ar"))
            QVERIFY(expected.at(0) != AppLocalizationsEn::instance().multiScreenItem());
        QCOMPARE(SettingsPage::_iconColor(9), SettingsPage::_iconColor(0));
    }

    void lockedTilesDoNothing()
    {
        NavigationService nav;
        nav.push(new PlaceholderPage(QStringLiteral("HomePage")));
        auto *page = new SettingsPage(SettingsArguments{});
        nav.push(page);
        // The spies are made after the two pushes above, so their counts cover the taps alone.
        QSignalSpy pushed(&nav, &NavigationService::pagePushed);
        QSignalSpy overlays(&nav, &NavigationService::overlayOpened);
        for (int i = 1; i < 10; ++i) {
            page->_onHover(i, true);
            QCOMPARE(page->hoveredIndex(), i);
            page->_onTileTap(i);
        }
        page->_onHover(9, false);
        QCOMPARE(page->hoveredIndex(), -1);
        QCOMPARE(pushed.count(), 0);
        QCOMPARE(overlays.count(), 0);
        QCOMPARE(nav.currentPage(), page);
        QVERIFY(!nav.snackbars()->showing());

        // The one open tile serves as the counter-check: the spy that stayed at 0 through nine
        // locked taps does record a push, so the zeros above mean something.
        page->_onTileTap(0);
        QCOMPARE(pushed.count(), 1);
        QCOMPARE(nav.currentPage()->pageKind(), QStringLiteral("ScreenSelectionPage"));
        nav.goBack();
        QCOMPARE(nav.currentPage(), page);
        page->goBack();
        QCOMPARE(nav.currentPage()->pageKind(), QStringLiteral("HomePage"));
    }

    void upgradeOperation()
    {
        // The plans page's only way in, never reached by a tap.
        NavigationService nav;
        auto *page = new SettingsPage(SettingsArguments{});
        nav.push(page);
        page->ToUpgrade();
        QVERIFY(qobject_cast<UpgradeScreen *>(nav.currentPage()));
    }

    // ---------------------------------------------------------------- plans page

    void plans()
    {
        UpgradeScreen screen;
        const QVariantList plans = screen.plans();
        QCOMPARE(plans.size(), 3);
        QStringList names, prices, popular;
        for (const QVariant &p : plans) {
            const QVariantMap m = p.toMap();
            names.append(m.value(QStringLiteral("name")).toString());
            prices.append(m.value(QStringLiteral("price")).toString());
            if (m.value(QStringLiteral("isPopular")).toBool())
                popular.append(names.last());
        }
        QCOMPARE(names, (QStringList{"Basic", "Premium", "Family"}));
        QCOMPARE(prices, (QStringList{"$9.99/mo", "$19.99/mo", "$29.99/mo"}));
        // Comparing the whole list also proves that no second plan is marked popular.
        QCOMPARE(popular, QStringList{"Premium"});
        QCOMPARE(plans.at(1).toMap().value(QStringLiteral("features")).toStringList(),
                 (QStringList{"4K Streaming", "4 Screens", "No Ads", "Offline Download"}));
    }

    void plansLayout_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<bool>("row");
        QTest::newRow("899") << 899.0 << false;
        QTest::newRow("900") << 900.0 << true;
        QTest::newRow("1920") << 1920.0 << true;
    }

    void plansLayout()
    {
        QFETCH(qreal, width);
        QFETCH(bool, row);
        UpgradeScreen screen;
        screen.setAvailableWidth(width);
        QCOMPARE(screen.plansInRow(), row);
    }

    void contactDialog()
    {
        // Set before the first dialog opens, so the expected number does not depend on the
        // machine's environment.
        qputenv("QORVEX_SUPPORT_NUMBER", "+44 20 7946 0000");
        NavigationService nav;
        nav.push(new PlaceholderPage(QStringLiteral("SettingsPage")));
        auto *screen = new UpgradeScreen();
        nav.push(screen);
        // The counter is not passed on: the same dialog serves all three plans. Repeating it shows
        // that closing leaves nothing behind, as the overlay count goes from 0 to 1 and back each
        // time.
        for (int plan = 0; plan < 3; ++plan) {
            screen->_contactSupport();
            QCOMPARE(nav.overlayCount(), 1);
            auto *dialog = qobject_cast<ContactSupportDialog *>(nav.topOverlay());
            QVERIFY(dialog);
            QCOMPARE(dialog->supportNumber(), QStringLiteral("+44 20 7946 0000"));
            QCOMPARE(dialog->supportNumber(), AppSettings::supportNumber());
            dialog->goBack();
            QCOMPARE(nav.overlayCount(), 0);
            QCOMPARE(nav.currentPage(), screen);
        }
        // Its button closes the dialog itself: a snackbar showing at the same time stays, and a second
        // click while the dialog fades out leaves the page.
        screen->_contactSupport();
        // Raised while the dialog is open, so that both are up when the dialog closes.
        nav.showSnackbar(SnackbarRequest::error(QStringLiteral("Error"), QStringLiteral("m")));
        auto *dialog = qobject_cast<ContactSupportDialog *>(nav.topOverlay());
        QVERIFY(dialog);
        dialog->goBack();
        QCOMPARE(nav.overlayCount(), 0);
        QVERIFY(nav.snackbars()->showing());
        dialog->goBack();
        QCOMPARE(nav.currentPage(), screen);
        QVERIFY(nav.snackbars()->showing());

        screen->goBack(); // the page's own back button: the shared back action closes the snackbar first
        QCOMPARE(nav.currentPage(), screen);
        screen->goBack();
        QCOMPARE(nav.currentPage()->pageKind(), QStringLiteral("SettingsPage"));
        qunsetenv("QORVEX_SUPPORT_NUMBER");
    }
};

// The class is declared in a source file, so its generated meta-object code has to be included
// below it. Without that include the Q_OBJECT class does not link.
QTEST_MAIN(TstSidePages)
#include "tst_side_pages.moc"
