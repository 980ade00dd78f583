// The multi-view mode without a view: the slot address builder, the sound rule, which players the
// screen keeps, makes and ends, the player slot's state, the stored live record, the channel selector
// against a loopback panel and gateway, and the layout chooser's keys.
#include "FakePlaybackEngine.h"

#include "platform/NavigationService.h"
#include "platform/Preferences.h"
#include "screens/livetv/BrowserModels.h"
#include "screens/multiscreen/ChannelSelectorDialog.h"
#include "screens/multiscreen/ChooserKeys.h"
#include "screens/multiscreen/MultiScreenLayout.h"
#include "screens/multiscreen/MultiViewRules.h"
#include "screens/multiscreen/ScreenSelectionPage.h"
#include "screens/multiscreen/StreamPlayerSlot.h"
#include "services/ApiService.h"
#include "services/LiveTVLocalService.h"
#include "support/AwaitTask.h"
#include "support/FixtureServer.h"
#include "support/MakerServer.h"
#include "support/TestSupport.h"
#include "support/XtreamPanel.h"
#include "ui/ParentalPinDialog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

using namespace qorvex;
using namespace qorvex::test;

namespace {

using Opt = std::optional<QString>;

// Text that does not parse yields an empty object rather than a failure, so a typing error in a
// literal shows up later as missing fields, not here.
QJsonObject row(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// The expected address of the gateway row in slotAddress_data is built with this: UTF-8 bytes, the
// alphabet with '-' and '_' in place of '+' and '/', and no '=' at the end, so the result fits in
// one path segment of an address. The encoded bytes are plain ASCII, so fromLatin1 loses nothing.
QString base64url(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// A blank page under the pages a test pushes (the navigation service pops only above a root).
class RootPage : public Page
{
public:
    QUrl viewSource() const override { return QUrl(QStringLiteral("qrc:/none.qml")); }
};

// A null slot gives null, so callers can pass playerOf(n) straight in and check just the result.
// An engine that is not a FakePlaybackEngine also gives null. The pointer is borrowed; callers
// must not delete it or keep it beyond the slot's life without a QPointer.
FakePlaybackEngine *fakeOf(StreamPlayerSlot *slot)
{
    return slot ? qobject_cast<FakePlaybackEngine *>(slot->player()) : nullptr;
}

// The fake is made under the parent handed to the factory, so Qt's object tree owns it and the
// tests never delete one. Each call makes another fake, which is what lets made() and alive() show
// how many players a screen created and still keeps.
MultiScreenLayout::PlayerFactory fakeFactory()
{
    return [](QObject *parent) -> PlaybackEngine * { return new FakePlaybackEngine(parent); };
}

} // namespace

// The fixture splits its state by lifetime: the server is started once and shared by all tests,
// while the data directory, the navigation service, the preferences and the fake engine's counters
// start afresh in init(). For a test function with a _data partner, Qt Test calls init() and
// cleanup() around each row, so a row cannot lean on what the row before it left behind. Tests
// that depend on stored values or requests set them up themselves.
class TestMultiView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void slotAddress_data();
    void slotAddress();
    void layoutTypes_data();
    void layoutTypes();
    void pickAudio_data();
    void pickAudio();
    void backButtonClearance_data();
    void backButtonClearance();

    void slotRetention();
    void screenClosingEndsEveryPlayer();
    void playerSlotState();
    void playerSlotOpenFailureIsLogged();

    void localService_data();
    void localService();

    void selectorDemoProfile();
    void selectorWithoutAccountSendsNothing();
    void selectorXtreamPanel();
    void selectorXtreamFailures();
    void selectorGateway();
    void selectorDropsAnswerOfLeftCategory();
    void selectorFilter();
    void selectorHighlightsTheChosenRecord();
    void selectorPickClosesOnceByIdentity();
    void selectorLockedChannelAsksPin();

    void chooserKeys_data();
    void chooserKeys();
    void chooserPage();

private:
    // Dropped last in cleanup(), after the pages and the preferences instance are gone, so that
    // nothing still running can outlive the directory it was set up with.
    std::unique_ptr<TempDataDir> data;
    // Tests hand pages and overlays to it as raw pointers and never delete them; resetting it in
    // cleanup() is what ends those that are still open.
    std::unique_ptr<NavigationService> nav;
    // Its request log runs on from test to test. A test that expects no requests therefore calls
    // clearRequests() first, and the panel tests each use their own path prefix.
    FixtureServer server;
};

void TestMultiView::initTestCase()
{
    // When a check fails in initTestCase, Qt Test runs none of the test functions, so a server
    // that could not start gives one clear failure instead of a row of timeouts.
    QVERIFY(server.start() != 0);
}

// The new data directory comes before the preferences reset, so that an instance created from here
// on starts with this test's directory. The navigation service comes last and gets a root page at
// once, because a page pushed onto an empty stack could not be left with goBack().
void TestMultiView::init()
{
    data = std::make_unique<TempDataDir>();
    Preferences::resetInstance();
    ApiService::resetForTests();
    // The counters are static and survive from test to test. Checks on exact numbers, such as
    // made() being 3 in slotRetention, hold only because both start at zero here.
    FakePlaybackEngine::alive() = 0;
    FakePlaybackEngine::made() = 0;
    nav = std::make_unique<NavigationService>();
    nav->push(new RootPage);
}

// The order matters: pages and dialogs go first, while the preferences and the data directory they
// may use still exist. Objects ended with deleteLater() would normally wait for an event loop, so
// the deferred deletions are delivered by hand before the rest is torn down.
void TestMultiView::cleanup()
{
    nav.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Preferences::resetInstance();
    data.reset();
}

// ---- pure rules ----

void TestMultiView::slotAddress_data()
{
    // The optional columns tell an absent value from an empty one. Qt Test demands that a value
    // has exactly the type of its column, which is why the texts for them are wrapped in Opt,
    // whereas a bare literal is accepted for a QString column.
    QTest::addColumn<QString>("rowJson");
    QTest::addColumn<Opt>("serverUrl");
    QTest::addColumn<Opt>("username");
    QTest::addColumn<Opt>("password");
    QTest::addColumn<bool>("gateway");
    QTest::addColumn<QString>("expected");

    const Opt u = QStringLiteral("u"), p = QStringLiteral("p");
    QTest::newRow("no trailing slash") << R"({"stream_id":7})" << Opt(QStringLiteral("http://panel:8080")) << u << p << false
                                       << "http://panel:8080/live/u/p/7.m3u8";
    QTest::newRow("one trailing slash") << R"({"stream_id":7})" << Opt(QStringLiteral("http://panel:8080/")) << u << p
                                        << false << "http://panel:8080/live/u/p/7.m3u8";
    QTest::newRow("two trailing slashes keep one") << R"({"stream_id":7})" << Opt(QStringLiteral("http://panel:8080//"))
                                                   << u << p << false << "http://panel:8080//live/u/p/7.m3u8";
    QTest::newRow("no scheme") << R"({"stream_id":"7"})" << Opt(QStringLiteral("panel.example:81")) << u << p << false
                               << "http://panel.example:81/live/u/p/7.m3u8";
    QTest::newRow("https kept") << R"({"stream_id":7})" << Opt(QStringLiteral("https://panel")) << u << p << false
                                << "https://panel/live/u/p/7.m3u8";
    // Absent values are written out as the word null, in the host as well as in the path and the
    // file name. The address is still formed and no error is raised.
    QTest::newRow("missing values") << R"({"name":"x"})" << Opt() << Opt() << Opt() << false
                                    << "http://null/live/null/null/null.m3u8";
    // An address carried by the row wins over one built from the account, and `stream_url` is
    // looked at before `url`.
    QTest::newRow("own stream_url") << R"({"stream_id":7,"stream_url":"http://cdn/a.ts","url":"http://cdn/b.ts"})"
                                    << Opt(QStringLiteral("http://panel")) << u << p << false << "http://cdn/a.ts";
    // An empty text counts as absent, so the search goes on to `url`, and in the next row, where
    // both are empty, on to the address built from the account.
    QTest::newRow("empty stream_url, url") << R"({"stream_id":7,"stream_url":"","url":"http://cdn/b.ts"})"
                                           << Opt(QStringLiteral("http://panel")) << u << p << false << "http://cdn/b.ts";
    QTest::newRow("empty both") << R"({"stream_id":7,"stream_url":"","url":""})" << Opt(QStringLiteral("http://panel"))
                                << u << p << false << "http://panel/live/u/p/7.m3u8";
    // Each account value must stay one path segment. Left as they are, the '/' in "a/b" would add
    // a segment, the '?' would begin a query and the '#' a fragment, cutting off the id; encoded
    // they become %2F, %3F and %23.
    QTest::newRow("user values encoded") << R"({"stream_id":7})" << Opt(QStringLiteral("http://panel")) << Opt(QStringLiteral("a/b"))
                                         << Opt(QStringLiteral("p?w#")) << false << "http://panel/live/a%2Fb/p%3Fw%23/7.m3u8";
    // For a gateway row the row's own address is not opened directly: it is encoded whole and put
    // behind the gateway host's /stream/. Neither the server address nor the user values show up
    // in the result.
    QTest::newRow("gateway row through the proxy")
        << R"({"stream_id":3,"url":"http://origin/live/9.ts"})" << Opt(QStringLiteral("http://api/api.php")) << u << p << true
        << QStringLiteral("http://gw.test:8080/stream/") + base64url(QStringLiteral("http://origin/live/9.ts"));
}

void TestMultiView::slotAddress()
{
    QFETCH(QString, rowJson);
    QFETCH(Opt, serverUrl);
    QFETCH(Opt, username);
    QFETCH(Opt, password);
    QFETCH(bool, gateway);
    QFETCH(QString, expected);
    // Set here and not in the data function, because init() runs after the data function and
    // before each row, and it resets ApiService.
    ApiService::setGatewayHost(QStringLiteral("http://gw.test:8080"));
    const QJsonObject r = QJsonDocument::fromJson(rowJson.toUtf8()).object();
    // The values are matched by position: server, user, password, gateway. MultiViewProfile starts
    // with user, password, server instead, so the two lists must not be copied from one to the
    // other; both hold optional strings, and a mix-up would compile.
    QCOMPARE(multiview::slotAddress(r, {serverUrl, username, password, gateway}), expected);
}

void TestMultiView::layoutTypes_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QList<int>>("slots");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("contain");
    // Vertical names the dividing line: two slots side by side, so two columns and one row. Of the
    // layouts tested it is the one that shows the whole picture. In each row, columns times rows
    // equals the number of slots, and slots count from 1.
    QTest::newRow("vertical") << "vertical" << QList<int>{1, 2} << 2 << 1 << true;
    QTest::newRow("horizontal") << "horizontal" << QList<int>{1, 2} << 1 << 2 << false;
    QTest::newRow("grid") << "grid" << QList<int>{1, 2, 3, 4} << 2 << 2 << false;
    // The comparison minds upper and lower case: "Grid" is not "grid" and falls to the default of
    // one slot in a one by one layout.
    QTest::newRow("other text") << "Grid" << QList<int>{1} << 1 << 1 << false;
}

void TestMultiView::layoutTypes()
{
    QFETCH(QString, type);
    QFETCH(QList<int>, slots);
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(bool, contain);
    QCOMPARE(multiview::slotsForType(type), slots);
    QCOMPARE(multiview::columnsForType(type), columns);
    QCOMPARE(multiview::rowsForType(type), rows);
    // Compared as a yes or no, so a mismatch tells that the fit is wrong but not which value came
    // back.
    QCOMPARE(multiview::fitForType(type) == multiview::Fit::Contain, contain);
}

void TestMultiView::backButtonClearance_data()
{
    // Which top controls of a slot move down clear of the back button: the button stands at the top
    // corner of the start side, over slot 1; the slot's controls keep their sides in every language.
    QTest::addColumn<QString>("type");
    // True stands for a right-to-left language, where the start side, and with it the back button,
    // is on the right.
    QTest::addColumn<bool>("mirrored");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QStringList>("moving");
    const QStringList left{"statusBadge", "changeChannel"};
    const QStringList right{"removeChannel"};
    // "single" is none of the named types and stands for the one-slot default. The loop gives each
    // type two rows, since slot 1 takes the start corner in every layout: its left controls move
    // in English, its right control in Arabic.
    for (const char *type : {"grid", "vertical", "horizontal", "single"}) {
        const QByteArray t(type);
        QTest::newRow((t + ", English, slot 1").constData()) << QString::fromLatin1(type) << false << 1 << left;
        QTest::newRow((t + ", Arabic, slot 1").constData()) << QString::fromLatin1(type) << true << 1 << right;
    }
    // These rows expect an empty list: a slot other than 1 has nothing to clear, whether it lies
    // beside slot 1, as slot 2 of the grid, or below it, as slot 2 of the horizontal layout.
    QTest::newRow("grid, English, slot 2") << "grid" << false << 2 << QStringList();
    QTest::newRow("grid, Arabic, slot 2") << "grid" << true << 2 << QStringList();
    QTest::newRow("grid, Arabic, slot 3") << "grid" << true << 3 << QStringList();
    QTest::newRow("horizontal, English, slot 2 below") << "horizontal" << false << 2 << QStringList();
    // A slot the layout does not have is answered with "nothing moves" and is not an error.
    QTest::newRow("single, no slot 2") << "single" << false << 2 << QStringList();
}

void TestMultiView::backButtonClearance()
{
    QFETCH(QString, type);
    QFETCH(bool, mirrored);
    QFETCH(int, slot);
    QFETCH(QStringList, moving);
    // The screen is never pushed and no channel is picked, so the question is answered from the
    // type, the slot, the control's name and the direction alone, and no player is made.
    MultiScreenLayout screen(type, {}, fakeFactory());
    for (const char *control : {"statusBadge", "changeChannel", "removeChannel"}) {
        const QString name = QString::fromLatin1(control);
        // The control's name is given as the failure message, since the data row names only the
        // layout, the language and the slot.
        QVERIFY2(screen.clearsBackButton(slot, name, mirrored) == moving.contains(name), control);
    }
    // The sound button stays put in each row, including those where other controls of the same
    // slot move.
    QVERIFY(!screen.clearsBackButton(slot, QStringLiteral("audioButton"), mirrored));
    // The same answer is asked of the plain rule. It knows sides and not control names, so one
    // control stands for each side: changeChannel for the left, removeChannel for the right.
    QCOMPARE(multiview::backButtonCovers(slot, multiview::SlotSide::Left, mirrored), moving.contains(QStringLiteral("changeChannel")));
    QCOMPARE(multiview::backButtonCovers(slot, multiview::SlotSide::Right, mirrored), moving.contains(QStringLiteral("removeChannel")));
}

void TestMultiView::pickAudio_data()
{
    // Steps: "pick N", "remove N", "toggle N"; expected: the sound map after the last step as "slot=0|1".
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("expected");
    // A picked slot sounds if the sound map is empty at that moment. Pick 1 finds it empty and
    // gets 1; picks 2 and 3 find entries and get 0.
    QTest::newRow("first pick sounds, later ones muted") << QStringList{"pick 1", "pick 2", "pick 3"} << "1=1 2=0 3=0";
    // The second pick of slot 1 finds the slot's own entry in the map and so counts as a later
    // pick, which turns its sound off.
    QTest::newRow("re-pick of the sounding slot mutes it") << QStringList{"pick 1", "pick 1"} << "1=0";
    // Removing a slot takes its entry out of the map. After both removals the map is empty again,
    // so the next pick sounds, whichever slot it is for.
    QTest::newRow("all removed: next pick sounds again")
        << QStringList{"pick 1", "pick 2", "remove 1", "remove 2", "pick 2"} << "2=1";
    // What counts is whether the map has entries, not whether any slot sounds. Toggling slot 1
    // leaves the entry 1=0 behind, so slot 2 starts muted although nothing can be heard.
    QTest::newRow("switched off: entry stays, next pick muted") << QStringList{"pick 1", "toggle 1", "pick 2"} << "1=0 2=0";
    // A toggle changes its own slot and leaves the others alone, so sound is not limited to one
    // slot: slot 2 goes from 0 to 1 while slot 1 stays at 1.
    QTest::newRow("two slots may sound") << QStringList{"pick 1", "pick 2", "toggle 2"} << "1=1 2=1";
}

void TestMultiView::pickAudio()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, expected);
    auto *screen = new MultiScreenLayout(QStringLiteral("grid"), {}, fakeFactory());
    nav->push(screen);
    for (const QString &step : steps) {
        // A step is a verb and a slot number parted by one space. Any verb other than "pick" and
        // "remove" is run as a toggle, so a misspelt step would not be reported.
        const QStringList parts = step.split(QLatin1Char(' '));
        const int n = parts.at(1).toInt();
        if (parts.at(0) == QLatin1String("pick"))
            screen->onChannelSelected(n, row(R"({"stream_id":1,"name":"A"})"), nullptr);
        else if (parts.at(0) == QLatin1String("remove"))
            screen->onRemove(n);
        else
            screen->onToggleAudio(n);
    }
    QStringList shown;
    // The expected texts list the slots in ascending order, so the comparison counts on the map
    // being walked in the order of its keys.
    for (auto it = screen->slotAudio().cbegin(); it != screen->slotAudio().cend(); ++it)
        shown.append(QStringLiteral("%1=%2").arg(it.key()).arg(int(it.value())));
    QCOMPARE(shown.join(QLatin1Char(' ')), expected);
    // Each filled slot's player follows its flag.
    for (auto it = screen->slotAudio().cbegin(); it != screen->slotAudio().cend(); ++it) {
        FakePlaybackEngine *fake = fakeOf(screen->playerOf(it.key()));
        QVERIFY(fake);
        // The engine's scale runs from 0 to 100. The last volume is the one to compare, as a
        // player may be sent several: playerSlotState shows one before the open and another after
        // it.
        QCOMPARE(fake->volumes.last(), it.value() ? 100.0 : 0.0);
    }
}

// ---- players of the screen ----

void TestMultiView::slotRetention()
{
    const multiview::MultiViewProfile profile{QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("http://panel"),
                                              false, QStringLiteral("pid"), false};
    auto *screen = new MultiScreenLayout(QStringLiteral("grid"), profile, fakeFactory());
    nav->push(screen);
    const QJsonObject a = row(R"({"stream_id":1,"name":"A"})");
    // The same id as `a` with another address, which tells apart the two things the screen
    // compares: the id decides whether the player is kept, the address whether it opens again.
    const QJsonObject aMoved = row(R"({"stream_id":1,"name":"A","stream_url":"http://cdn/a2.ts"})");
    const QJsonObject b = row(R"({"stream_id":2,"name":"B"})");

    screen->onChannelSelected(1, a, nullptr);
    StreamPlayerSlot *first = screen->playerOf(1);
    QVERIFY(first);
    FakePlaybackEngine *firstFake = fakeOf(first);
    QCOMPARE(FakePlaybackEngine::made(), 1);
    QCOMPARE(firstFake->opens.size(), 1);
    QCOMPARE(firstFake->opens.first().first, QStringLiteral("http://panel/live/u/p/1.m3u8"));
    // The request headers travel as open options. playerSlotState checks the same options again
    // when going live reopens the stream.
    QCOMPARE(firstFake->opens.first().second.value(QStringLiteral("user-agent")).toString(),
             QStringLiteral("VLC/3.0.18 LibVLC/3.0.18"));

    // Filling other slots and toggling sound keep the player.
    screen->onChannelSelected(2, b, nullptr);
    // This toggle also matters further down: it leaves slot 1 at 0, so the repeated pick of `a`,
    // which by the sound rule sets 0 as well, has no volume to change.
    screen->onToggleAudio(1);
    QCOMPARE(screen->playerOf(1), first);
    QCOMPARE(firstFake->opens.size(), 1);
    QCOMPARE(firstFake->volumes.last(), 0.0);

    // The same id and address: nothing changes in the player.
    const QStringList before = firstFake->calls;
    screen->onChannelSelected(1, a, nullptr);
    QCOMPARE(screen->playerOf(1), first);
    // The whole call log is compared, not just the opens, so an extra pause, resume or volume
    // command would show too.
    QCOMPARE(firstFake->calls, before);

    // The same id with another address: the same player opens it.
    screen->onChannelSelected(1, aMoved, nullptr);
    QCOMPARE(screen->playerOf(1), first);
    QCOMPARE(firstFake->opens.size(), 2);
    QCOMPARE(firstFake->opens.last().first, QStringLiteral("http://cdn/a2.ts"));

    // Another id: the old player is disposed of before a new one is made.
    QSignalSpy firstDisposed(firstFake, &PlaybackEngine::disposed);
    screen->onChannelSelected(1, b, nullptr);
    // The spy was set up before the pick because the signal comes from inside it. From here on the
    // old player may be deleted at any time, so `first` is only compared as an address and
    // `firstFake` is not used again.
    QCOMPARE(firstDisposed.count(), 1);
    QVERIFY(screen->playerOf(1) != first);
    // One for `a` in slot 1, one for `b` in slot 2 and one for `b` in slot 1. The address change
    // made none, and the same channel in two slots still gets a player for each.
    QCOMPARE(FakePlaybackEngine::made(), 3);
    QCOMPARE(fakeOf(screen->playerOf(1))->opens.size(), 1);

    // Removing a slot disposes of its player and takes it out of the view's list.
    auto *rows = static_cast<SlotPlayersModel *>(screen->players());
    QCOMPARE(rows->rowCount(), 2);
    // Fetched before the removal, since playerOf(2) is null afterwards. It can still be read after
    // onRemove() because the object itself is not gone until the deferred deletions are delivered
    // below.
    FakePlaybackEngine *second = fakeOf(screen->playerOf(2));
    screen->onRemove(2);
    QVERIFY(second->disposedOnce);
    QVERIFY(!screen->playerOf(2));
    QCOMPARE(rows->rowCount(), 1);
    QVERIFY(screen->slotAudio().keys() == QList<int>{1});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Disposing of a player and deleting it are separate steps, so the count is taken only after
    // the deletions have been delivered. What remains is the player of slot 1.
    QCOMPARE(FakePlaybackEngine::alive(), 1);

    // At most one player per slot, four at most, however many picks.
    for (int i = 0; i < 40; ++i)
        screen->onChannelSelected(1 + i % 4, row(QString::fromUtf8(R"({"stream_id":%1})").arg(100 + i).toUtf8()), nullptr);
    // The 40 picks go round slots 1 to 4 with the ids 100 to 139, ten per slot and no id twice, so
    // each one replaces a player. Without delivering the deletions, replaced players could still
    // be counted as alive.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(FakePlaybackEngine::alive(), 4);
    QCOMPARE(screen->playerCount(), 4);
}

void TestMultiView::screenClosingEndsEveryPlayer()
{
    auto *chooser = new ScreenSelectionPage({}, fakeFactory());
    nav->push(chooser);
    chooser->selectCard(1);
    // A QPointer turns null when its object is deleted, which is how the test sees the screen's
    // end after goBack() without touching freed memory. Cards count from 0, so card 1 is the
    // second one, the grid.
    QPointer<MultiScreenLayout> screen = qobject_cast<MultiScreenLayout *>(nav->currentPage());
    QVERIFY(screen);
    QCOMPARE(screen->type(), QStringLiteral("grid"));
    screen->onChannelSelected(1, row(R"({"stream_id":1})"), nullptr);
    screen->onChannelSelected(4, row(R"({"stream_id":4})"), nullptr);
    // The fakes are watched one by one as well, since alive() is a sum and does not say which
    // player went.
    QList<QPointer<FakePlaybackEngine>> fakes{fakeOf(screen->playerOf(1)), fakeOf(screen->playerOf(4))};
    screen->goBack();
    QCOMPARE(nav->currentPage(), chooser);
    // Leaving a page does not delete it at once: the chooser is current immediately, but the
    // screen goes only after the event loop has run.
    QVERIFY(waitFor([&] { return screen.isNull(); }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(FakePlaybackEngine::alive(), 0);
    QVERIFY(fakes.at(0).isNull() && fakes.at(1).isNull());
    // Choosing again starts with empty slots.
    chooser->selectCard(1);
    // The chooser makes a new screen for each choice, so neither channels nor sound flags of the
    // closed one return.
    auto *again = qobject_cast<MultiScreenLayout *>(nav->currentPage());
    QVERIFY(again);
    QVERIFY(again->slotChannels().isEmpty() && again->slotAudio().isEmpty());
}

void TestMultiView::playerSlotState()
{
    // The third argument is the muted flag, and the slot starts opening its address without a
    // further call. It lives on the stack, so the fake taken from it is valid to the end of the
    // test.
    StreamPlayerSlot slot(QStringLiteral("9"), QStringLiteral("http://cdn/9.m3u8"), true, multiview::Fit::Contain,
                          fakeFactory());
    FakePlaybackEngine *fake = fakeOf(&slot);
    // Muted before the first open, and again once it completed.
    QCOMPARE(fake->calls.first(), QStringLiteral("volume 0"));
    // The open completes asynchronously, and the second volume is sent only then, so it has to be
    // waited for. The repeat keeps a muted slot silent even if opening a file changes the engine's
    // volume.
    QVERIFY(waitFor([&] { return fake->volumes.size() == 2; }));
    QCOMPARE(fake->volumes, (QList<double>{0, 0}));
    // The whole picture is kept in view: Contain becomes VideoOutput::Fit on the controller.
    QCOMPARE(slot.controller()->fillMode(), VideoOutput::Fit);
    QVERIFY(slot.isBuffering() && slot.isPlaying() && slot.isLive() && !slot.showsPlaySymbol());

    // The test plays the engine's part by emitting its signals itself; the slot learns of
    // buffering and playing only through such reports.
    Q_EMIT fake->bufferingChanged(false);
    QVERIFY(!slot.isBuffering());
    // A pause leaves the live edge; resuming keeps the time shift.
    slot._togglePlayPause();
    QCOMPARE(fake->calls.last(), QStringLiteral("pause"));
    // The live mark drops as soon as the pause is asked for, before the engine has answered. The
    // play symbol, by contrast, appears only after the engine reports that it stopped.
    QVERIFY(!slot.isLive());
    Q_EMIT fake->playingChanged(false);
    QVERIFY(slot.showsPlaySymbol());
    slot._togglePlayPause();
    QCOMPARE(fake->calls.last(), QStringLiteral("resume"));
    QVERIFY(!slot.isLive());
    // The next toggle goes by the last reported state. Without this report the slot would still
    // count as paused, and the toggle would resume instead of pausing.
    Q_EMIT fake->playingChanged(true);
    slot._togglePlayPause();
    Q_EMIT fake->playingChanged(false);
    // Going live reopens with the User-Agent and unpauses.
    slot._goLive();
    QVERIFY(slot.isLive());
    // The first open came from the constructor and the second from going live. Opening again, and
    // not just resuming, is what drops the time shift that the pause built up.
    QCOMPARE(fake->opens.size(), 2);
    QCOMPARE(fake->opens.last().first, QStringLiteral("http://cdn/9.m3u8"));
    QCOMPARE(fake->opens.last().second, StreamPlayerSlot::fileOptions());
    QCOMPARE(fake->calls.last(), QStringLiteral("resume"));

    // After the end, reports change nothing.
    slot.dispose();
    QVERIFY(fake->disposedOnce);
    // The value is read first and its opposite is then reported, so a slot that still listened
    // would be caught whichever state it was in.
    const bool buffering = slot.isBuffering();
    Q_EMIT fake->bufferingChanged(!buffering);
    QCOMPARE(slot.isBuffering(), buffering);
}

void TestMultiView::playerSlotOpenFailureIsLogged()
{
    LogCapture log;
    // The failure has to be switched on inside the factory, because the slot begins its first open
    // by itself and a flag set after construction could come too late.
    StreamPlayerSlot::PlayerFactory failing = [](QObject *parent) -> PlaybackEngine * {
        auto *f = new FakePlaybackEngine(parent);
        f->failOpens = true;
        return f;
    };
    StreamPlayerSlot slot(QStringLiteral("1"), QStringLiteral("http://127.0.0.1:1/none"), false, multiview::Fit::Cover,
                          failing);
    QVERIFY(waitFor([&] { return log.contains(QStringLiteral("StreamPlayer Error: refused")); }));
    // The volume is sent even though the open was refused: this slot is not muted, so it ends at
    // 100.
    QCOMPARE(fakeOf(&slot)->volumes.last(), 100.0);
    // An error reported later by the engine takes another path than a failed open, and is logged
    // with "Error Event" in its text, which tells the two apart in a log.
    Q_EMIT fakeOf(&slot)->errorReported(QStringLiteral("demuxer gave up"));
    QVERIFY(log.contains(QStringLiteral("StreamPlayer Error Event: demuxer gave up")));
    // The slot stays as it was: the spinner up until a report clears it.
    QVERIFY(slot.isBuffering());
}

// ---- stored live record ----

void TestMultiView::localService_data()
{
    // stored: the text under live_tv_data_pid ("" for none); outcome: category names or ids of rows as
    // "a,b", or "throws: <text>".
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("demo");
    QTest::addColumn<QString>("categoryId");
    QTest::addColumn<QString>("categories");
    QTest::addColumn<QString>("channels");
    // Spelled out once because several rows expect it, for the categories, the channels or both.
    const QString notFound = QStringLiteral("throws: Local data not found. Please download data first.");
    const QString record = QStringLiteral(
        R"({"categories":[{"category_id":"5","category_name":"News"}],"channels":{"5":[{"stream_id":1},{"stream_id":2}]}})");
    // The stored record is asked first, even for a demo profile: "News" comes back and not the
    // three demo categories.
    QTest::newRow("record wins over demo") << record << true << "5" << "News" << "1,2";
    // A demo profile never fails for want of channels: a category missing from the record gives an
    // empty list. The next row has the same gap without demo and gets the error.
    QTest::newRow("record without the category, demo") << record << true << "demo_cat_2" << "News" << "";
    QTest::newRow("record without the category, not demo") << record << false << "6" << "News" << notFound;
    QTest::newRow("no record, demo") << "" << true << "demo_cat_1" << "General,Entertainment,Kids" << "";
    QTest::newRow("no record, demo, other id") << "" << true << "x" << "General,Entertainment,Kids" << "";
    QTest::newRow("no record, not demo") << "" << false << "1" << notFound << notFound;
    // A record of the wrong shape is reported even for a demo profile; the demo categories do not
    // cover it up. The channels are judged on their own: the record has none, so demo gives an
    // empty list.
    QTest::newRow("categories not a list") << R"({"categories":{"a":1}})" << true << "1"
                                           << "throws: the stored categories are not a list" << "";
    // No `categories` key at all counts as "not found", whereas an entry of the wrong type gets
    // its own error naming the category.
    QTest::newRow("channels entry not a list") << R"({"channels":{"1":"x"}})" << false << "1" << notFound
                                               << "throws: the stored channels of 1 are not a list";
    // Only the beginning is given, because the rest of the message is the parser's own wording and
    // should not be fixed by this test.
    QTest::newRow("not JSON") << "{oops" << true << "1" << "throws" << "throws";
}

void TestMultiView::localService()
{
    QFETCH(QString, stored);
    QFETCH(bool, demo);
    QFETCH(QString, categoryId);
    QFETCH(QString, categories);
    QFETCH(QString, channels);
    if (!stored.isEmpty())
        Preferences::instance().setString(QStringLiteral("live_tv_data_pid"), stored);
    // awaitOutcome runs the task to its end and holds either the value or the text of what was
    // thrown. Both are turned into one string below, so a row can expect a list or an error in the
    // same column.
    const auto cats = awaitOutcome(LiveTVLocalService::fetchLiveCategoriesWithLocal(QStringLiteral("pid"), demo, {}, {}, {}));
    QString shown;
    if (cats.value) {
        QStringList names;
        for (const CategoryRecord &c : *cats.value)
            names.append(c.name());
        shown = names.join(QLatin1Char(','));
    } else {
        shown = QStringLiteral("throws: ") + cats.thrown;
    }
    // The bare word "throws" means any error will do and is checked as a beginning; anything else
    // must match to the letter.
    if (categories == QLatin1String("throws"))
        QVERIFY2(shown.startsWith(categories), qPrintable(shown));
    else
        QCOMPARE(shown, categories);

    const auto rows = awaitOutcome(
        LiveTVLocalService::fetchChannelsByCategoryWithLocal(QStringLiteral("pid"), categoryId, demo, {}, {}, {}));
    if (rows.value) {
        QStringList ids;
        // The ids are numbers in the stored record; text() gives them as strings, so 1 and 2
        // become "1,2".
        for (const StreamRecord &r : *rows.value)
            ids.append(r.text(QLatin1StringView("stream_id")));
        shown = ids.join(QLatin1Char(','));
    } else {
        shown = QStringLiteral("throws: ") + rows.thrown;
    }
    if (channels == QLatin1String("throws"))
        QVERIFY2(shown.startsWith(channels), qPrintable(shown));
    else
        QCOMPARE(shown, channels);
}

// ---- channel selector ----

namespace {

// A record without a name gives an empty string and keeps its place in the list, so positions in
// the result match rows. The "Unknown" a user sees is put in by the list model, not by the record.
QStringList names(const StreamRecords &records)
{
    QStringList out;
    for (const StreamRecord &r : records)
        out.append(r.text(QLatin1StringView("name")));
    return out;
}

// Same rule as names(): a nameless category stays in the list as an empty string.
QStringList categoryNames(const ChannelSelectorDialog &d)
{
    QStringList out;
    for (const CategoryRecord &c : d.categories())
        out.append(c.name());
    return out;
}

// True when neither load is running, which says nothing about what arrived or whether a load ever
// began. Tests that need rows or a particular request add that condition to the wait themselves.
bool settledLoading(const ChannelSelectorDialog &d)
{
    return !d.isLoadingCategories() && !d.isLoadingChannels();
}

} // namespace

void TestMultiView::selectorDemoProfile()
{
    // The shared log may hold requests of earlier tests, which would spoil the count of zero at
    // the end.
    server.clearRequests();
    multiview::MultiViewProfile demo;
    demo.isDemo = true;
    demo.profileId = QStringLiteral("demo_profile");
    auto *dialog = new ChannelSelectorDialog(demo, {}, nav.get());
    nav->openOverlay(dialog);
    QVERIFY(waitFor([&] { return settledLoading(*dialog); }));
    QCOMPARE(categoryNames(*dialog), (QStringList{"General", "Entertainment", "Kids"}));
    // The first category is chosen without a tap once the list has arrived, and its channels are
    // loaded straight away.
    QCOMPARE(dialog->selectedCategoryIndex(), 0);
    QVERIFY(dialog->showsNoChannels());
    QCOMPARE(dialog->searchHint(), QStringLiteral("Search in General..."));
    dialog->selectCategory(2);
    QVERIFY(waitFor([&] { return settledLoading(*dialog); }));
    QVERIFY(dialog->showsNoChannels());
    // Checked last, so that it covers the opening, the first category and the change to another
    // one: demo data never goes over the network.
    QCOMPARE(server.requestCount(), 0);
}

void TestMultiView::selectorWithoutAccountSendsNothing()
{
    LogCapture log;
    server.clearRequests();
    multiview::MultiViewProfile m3u;
    m3u.profileId = QStringLiteral("m3u1");
    auto *dialog = new ChannelSelectorDialog(m3u, {}, nav.get());
    nav->openOverlay(dialog);
    // Only the categories are waited for: with none, no category gets chosen and no channel load
    // follows.
    QVERIFY(waitFor([&] { return !dialog->isLoadingCategories(); }));
    QVERIFY(dialog->categories().isEmpty());
    QVERIFY(!dialog->hasSelectedCategory());
    // "No channels found" belongs to a chosen category, so an empty dialog does not show it.
    QVERIFY(!dialog->showsNoChannels());
    // The two full stops are right: the first ends the error's own text, the second ends the
    // sentence it is placed in.
    QVERIFY(log.contains(QStringLiteral(
        "Local fetch failed: Local data not found. Please download data first.. Using fallback.")));
    QCOMPARE(server.requestCount(), 0);
}

void TestMultiView::selectorXtreamPanel()
{
    XtreamPanel panel(server, QStringLiteral("/px"));
    // The second category has a number for an id and no name, covering both at once: the id must
    // still reach the request as "11".
    panel.setList(QStringLiteral("get_live_categories"), {},
                  QJsonArray{QJsonObject{{"category_id", "10"}, {"category_name", "Sport"}},
                             QJsonObject{{"category_id", 11}}});
    panel.setList(QStringLiteral("get_live_streams"), QStringLiteral("10"),
                  QJsonArray{QJsonObject{{"stream_id", 1}, {"name", "Sport One"}, {"stream_icon", "http://img/1.png"}},
                             QJsonObject{{"stream_id", 2}}});
    // The slash added to the server address checks that such an address still leads to the panel's
    // paths.
    const multiview::MultiViewProfile p{panel.username(), panel.password(), panel.serverUrl() + QLatin1Char('/'), false,
                                        QStringLiteral("x1"), false};
    auto *dialog = new ChannelSelectorDialog(p, {}, nav.get());
    nav->openOverlay(dialog);
    // Both loads being idle is not enough here, as the checks below need the channels of the first
    // category to be there.
    QVERIFY(waitFor([&] { return settledLoading(*dialog) && !dialog->channels().isEmpty(); }));
    QCOMPARE(categoryNames(*dialog), (QStringList{"Sport", ""}));
    auto *model = static_cast<CategoryListModel *>(dialog->categoriesModel());
    // The record keeps its empty name, as the check above shows; only what the model hands to the
    // view reads "Unknown".
    QCOMPARE(model->data(model->index(1), CategoryListModel::TitleRole).toString(), QStringLiteral("Unknown"));
    QCOMPARE(names(dialog->filteredChannels()), (QStringList{"Sport One", ""}));
    auto *tiles = static_cast<StreamListModel *>(dialog->channelsModel());
    QCOMPARE(tiles->data(tiles->index(1), StreamListModel::NameRole).toString(), QStringLiteral("Unknown"));
    QCOMPARE(tiles->data(tiles->index(0), StreamListModel::ImageRole).toString(), QStringLiteral("http://img/1.png"));
    // A category without a name: "null" in the hint; its empty list shows "No channels found".
    dialog->selectCategory(1);
    // Read right after the tap, before the load ends: the hint follows the choice and not the
    // answer. It uses the record's missing name, not the "Unknown" shown in the list.
    QCOMPARE(dialog->searchHint(), QStringLiteral("Search in null..."));
    QVERIFY(waitFor([&] { return settledLoading(*dialog); }));
    QVERIFY(dialog->showsNoChannels());
    // No list was set for category 11, which is where the empty answer comes from. One tap must
    // cause exactly one request.
    QCOMPARE(panel.count(QStringLiteral("get_live_streams"), QStringLiteral("11")), 1);
}

void TestMultiView::selectorXtreamFailures()
{
    XtreamPanel panel(server, QStringLiteral("/pf"));
    panel.setFault(QStringLiteral("get_live_categories"), {}, XtreamPanel::Fault::Status500);
    const multiview::MultiViewProfile p{panel.username(), panel.password(), panel.serverUrl(), false,
                                        QStringLiteral("x2"), false};
    {
        // The inner block ends this capture before the second half, so what that logs is not mixed
        // in.
        LogCapture log;
        auto *dialog = new ChannelSelectorDialog(p, {}, nav.get());
        nav->openOverlay(dialog);
        QVERIFY(waitFor([&] { return !dialog->isLoadingCategories(); }));
        QVERIFY(dialog->categories().isEmpty());
        QVERIFY(!dialog->hasSelectedCategory());
        QVERIFY(log.contains(QStringLiteral("Remote fetch failed: Failed remote fetch")));
        // The first dialog is closed so that the second one does not open on top of it.
        dialog->closeWithoutPick();
    }
    // Channels failing: "No channels found", the dialog stays.
    panel.setFault(QStringLiteral("get_live_categories"), {}, XtreamPanel::Fault::None);
    panel.setList(QStringLiteral("get_live_categories"), {}, QJsonArray{QJsonObject{{"category_id", "1"}}});
    panel.setFault(QStringLiteral("get_live_streams"), QStringLiteral("1"), XtreamPanel::Fault::NotJson);
    auto *dialog = new ChannelSelectorDialog(p, {}, nav.get());
    nav->openOverlay(dialog);
    // The request count is part of the wait because the dialog could look idle before the channel
    // request has been sent. Only once the panel has seen it does idle mean that the bad answer
    // was dealt with.
    QVERIFY(waitFor([&] { return panel.count(QStringLiteral("get_live_streams"), QStringLiteral("1")) == 1
                                 && settledLoading(*dialog); }));
    QVERIFY(dialog->showsNoChannels());
    QVERIFY(!dialog->isClosed());
}

void TestMultiView::selectorGateway()
{
    MakerServer maker(server);
    maker.setApiReply(QStringLiteral("get_categories"),
                      MakerServer::success(QJsonArray{QJsonObject{{"category_id", "g1"}, {"category_name", "Gw"}}}));
    maker.setApiReply(QStringLiteral("get_streams"),
                      MakerServer::success(QJsonArray{QJsonObject{{"name", "G"}, {"logo", "http://img/g.png"},
                                                                  {"url", "http://origin/g.ts"}, {"num", 1}}}));
    // The gateway's address is set on ApiService as well as in the profile, since gateway requests
    // go through the service.
    ApiService::setBaseUrl(maker.apiUrl());
    const multiview::MultiViewProfile p{QStringLiteral("gu"), QStringLiteral("gp"), maker.apiUrl(), false,
                                        QStringLiteral("g"), true};
    auto *dialog = new ChannelSelectorDialog(p, {}, nav.get());
    nav->openOverlay(dialog);
    QVERIFY(waitFor([&] { return settledLoading(*dialog) && !dialog->channels().isEmpty(); }));
    QCOMPARE(categoryNames(*dialog), QStringList{"Gw"});
    // Rows as the gateway sends them: the picture under `logo`, which the tile does not read.
    const QJsonObject r = dialog->channels().first().toJson();
    QCOMPARE(r.value("url").toString(), QStringLiteral("http://origin/g.ts"));
    // The row has just `url`, with no `stream_url` added to it. slotAddress() relies on that form
    // for gateway rows and sends the `url` through the proxy.
    QVERIFY(!r.contains("stream_url"));
    auto *tiles = static_cast<StreamListModel *>(dialog->channelsModel());
    // The tile takes its picture from `stream_icon`, as the panel test shows, so a row with only
    // `logo` has none.
    QCOMPARE(tiles->data(tiles->index(0), StreamListModel::ImageRole).toString(), QString());
    // The dialog hands the profile's account to the service, so its requests carry the user; the
    // request body below is checked for the same name.
    QCOMPARE(ApiService::username(), Opt(QStringLiteral("gu")));
    bool sawCategory = false;
    // The log may still hold requests of earlier tests. Bodies that are not JSON become empty
    // objects and match no action, and with several get_streams requests the last one decides.
    for (const FixtureRequest &req : server.requests()) {
        const QJsonObject body = QJsonDocument::fromJson(req.body).object();
        if (body.value("action").toString() == QLatin1String("get_streams"))
            sawCategory = body.value("category_id").toString() == QLatin1String("g1")
                          && body.value("stream_type").toString() == QLatin1String("live")
                          && body.value("username").toString() == QLatin1String("gu");
    }
    QVERIFY(sawCategory);
}

void TestMultiView::selectorDropsAnswerOfLeftCategory()
{
    XtreamPanel panel(server, QStringLiteral("/ps"));
    panel.setList(QStringLiteral("get_live_categories"), {},
                  QJsonArray{QJsonObject{{"category_id", "1"}}, QJsonObject{{"category_id", "2"}}});
    panel.setList(QStringLiteral("get_live_streams"), QStringLiteral("1"), QJsonArray{QJsonObject{{"name", "slow"}}});
    // 400 ms is long enough for the other category to be chosen and answered while this one is
    // still on its way.
    panel.setFault(QStringLiteral("get_live_streams"), QStringLiteral("1"), XtreamPanel::Fault::Delay, 400);
    panel.setList(QStringLiteral("get_live_streams"), QStringLiteral("2"), QJsonArray{QJsonObject{{"name", "fast"}}});
    const multiview::MultiViewProfile p{panel.username(), panel.password(), panel.serverUrl(), false,
                                        QStringLiteral("x3"), false};
    auto *dialog = new ChannelSelectorDialog(p, {}, nav.get());
    nav->openOverlay(dialog);
    // The switch must come after the slow request has gone out; otherwise there would be no late
    // answer to drop.
    QVERIFY(waitFor([&] { return panel.count(QStringLiteral("get_live_streams"), QStringLiteral("1")) == 1; }));
    dialog->selectCategory(1);
    QVERIFY(waitFor([&] { return names(dialog->channels()) == QStringList{"fast"}; }));
    // The first category's late answer arrives and is dropped.
    QTest::qWait(600);
    // The wait of 600 ms is longer than the 400 ms delay, so the slow answer has had its time to
    // arrive. It must change neither the channels nor the chosen category.
    QCOMPARE(names(dialog->filteredChannels()), QStringList{"fast"});
    QCOMPARE(dialog->selectedCategoryIndex(), 1);
}

void TestMultiView::selectorHighlightsTheChosenRecord()
{
    // Two records share an id, two have none: each choice highlights its own row and only it.
    XtreamPanel panel(server, QStringLiteral("/pd"));
    // The first two share the id 10, once as text and once as a number, and the last two have
    // none. Highlighting by id would light up rows 0 and 1 together, and likewise rows 2 and 3.
    panel.setList(QStringLiteral("get_live_categories"), {},
                  QJsonArray{QJsonObject{{"category_id", "10"}, {"category_name", "Sport"}},
                             QJsonObject{{"category_id", 10}, {"category_name", "Sport HD"}},
                             QJsonObject{{"category_name", "News"}},
                             QJsonObject{{"category_name", "Kids"}}});
    const multiview::MultiViewProfile p{panel.username(), panel.password(), panel.serverUrl(), false,
                                        QStringLiteral("x2"), false};
    auto *dialog = new ChannelSelectorDialog(p, {}, nav.get());
    nav->openOverlay(dialog);
    QVERIFY(waitFor([&] { return settledLoading(*dialog); }));
    auto *model = static_cast<CategoryListModel *>(dialog->categoriesModel());
    QCOMPARE(model->rowCount(), 4);
    // Asks the model row by row as a view would, so a second highlighted row would show up in the
    // list.
    const auto highlighted = [&] {
        QList<int> out;
        for (int i = 0; i < model->rowCount(); ++i) {
            if (model->data(model->index(i), CategoryListModel::SelectedRole).toBool())
                out.append(i);
        }
        return out;
    };
    QCOMPARE(highlighted(), QList<int>{0});
    QSignalSpy changes(model, &QAbstractItemModel::dataChanged);
    int before = 0;
    // The order passes between the rows that are easy to confuse: 0 to 1 share an id, 3 to 2 both
    // lack one. It ends back at 0, so each row is chosen once.
    for (const int chosen : {1, 3, 2, 0}) {
        // Clears the signals of the step before, including those from its loading, so that only
        // this choice is judged.
        changes.clear();
        dialog->selectCategory(chosen);
        QCOMPARE(highlighted(), QList<int>{chosen});
        // The view is told of the row that lost the highlight and of the one that gained it.
        const auto told = [&](int row) {
            // A signal covers a range from its first to its last index. One wide range or two
            // single rows both pass; what matters is that the row lies inside one of them.
            for (const QList<QVariant> &c : changes) {
                if (c.at(0).toModelIndex().row() <= row && row <= c.at(1).toModelIndex().row())
                    return true;
            }
            return false;
        };
        QVERIFY(told(before) && told(chosen));
        before = chosen;
        // The load is allowed to finish before the next choice, so that no answer of this step
        // arrives during the next.
        QVERIFY(waitFor([&] { return settledLoading(*dialog); }));
    }
}

void TestMultiView::selectorFilter()
{
    // The key ends in the profile id "f" set below. With a stored record the dialog needs no
    // account and no panel.
    Preferences::instance().setString(
        QStringLiteral("live_tv_data_f"),
        QString::fromUtf8(R"({"categories":[{"category_id":"1","category_name":"All"}],)"
                       R"("channels":{"1":[{"name":"BBC One"},{"name":"bbc news"},{"name":"Sky"},{}]}})"));
    multiview::MultiViewProfile p;
    p.profileId = QStringLiteral("f");
    auto *dialog = new ChannelSelectorDialog(p, {}, nav.get());
    nav->openOverlay(dialog);
    QVERIFY(waitFor([&] { return settledLoading(*dialog) && dialog->channels().size() == 4; }));
    // The text may stand anywhere in the name, in either case. Spaces are kept: " one" is found in
    // "BBC One", but "one " is not, since nothing follows the word. An empty text shows all rows,
    // the nameless one included, which no other case here matches.
    const QList<QPair<QString, QStringList>> cases{
        {QStringLiteral("BBC"), {"BBC One", "bbc news"}},
        {QStringLiteral("NEWS"), {"bbc news"}},
        {QStringLiteral(" one"), {"BBC One"}},
        {QStringLiteral("one "), {}},
        {QString(), {"BBC One", "bbc news", "Sky", ""}},
    };
    for (const auto &c : cases) {
        dialog->_onSearchChanged(c.first);
        QCOMPARE(names(dialog->filteredChannels()), c.second);
        // The message goes by the filtered list, so it also appears when channels are loaded but
        // none fits the text.
        QCOMPARE(dialog->showsNoChannels(), c.second.isEmpty());
    }
    // A reload empties the field; text typed while loading does not filter what arrives.
    dialog->_onSearchChanged(QStringLiteral("sky"));
    QSignalSpy reset(dialog, &ChannelSelectorDialog::searchTextReset);
    // Choosing the category that is already chosen counts as a reload and still empties the field,
    // with one signal during the call.
    dialog->selectCategory(0);
    QCOMPARE(reset.count(), 1);
    QVERIFY(dialog->searchText().isEmpty());
    QVERIFY(waitFor([&] { return settledLoading(*dialog); }));
    QCOMPARE(dialog->filteredChannels().size(), 4);
}

void TestMultiView::selectorPickClosesOnceByIdentity()
{
    // Stored for the profile "k", so the picker fills from the record and the test needs no
    // server.
    Preferences::instance().setString(
        QStringLiteral("live_tv_data_k"),
        QString::fromUtf8(R"({"categories":[{"category_id":"1"}],"channels":{"1":[{"stream_id":5,"name":"Five"},{"stream_id":6}]}})"));
    multiview::MultiViewProfile p;
    p.profileId = QStringLiteral("k");
    auto *screen = new MultiScreenLayout(QStringLiteral("vertical"), p, fakeFactory());
    nav->push(screen);
    screen->_openChannelPicker(2);
    // Held in a QPointer because a pick closes the dialog, after which it may be deleted.
    QPointer<ChannelSelectorDialog> dialog = screen->openDialog();
    QVERIFY(dialog);
    QCOMPARE(nav->overlayCount(), 1);
    // A second press while the selector is open does not stack another.
    screen->_openChannelPicker(1);
    QCOMPARE(nav->overlayCount(), 1);
    QVERIFY(waitFor([&] { return settledLoading(*dialog) && dialog->channels().size() == 2; }));
    // Two taps in the same turn of the event loop, as with a quick double press. The first picks
    // "Five" and closes the dialog; the second must neither replace the pick nor take the screen
    // off the stack as well.
    dialog->_onChannelTap(0);
    dialog->_onChannelTap(1);
    QCOMPARE(nav->overlayCount(), 0);
    QCOMPARE(nav->currentPage(), screen);
    QCOMPARE(screen->slotChannels().value(2).value("name").toString(), QStringLiteral("Five"));
    // One player in all: the second tap reached no slot.
    QCOMPARE(FakePlaybackEngine::made(), 1);
    // The layout's fit is passed down to the player: vertical means Contain, which is
    // VideoOutput::Fit here.
    QCOMPARE(screen->playerOf(2)->controller()->fillMode(), VideoOutput::Fit);

    // The close button closes only the selector.
    screen->onChange(2);
    QVERIFY(screen->openDialog());
    QPointer<ChannelSelectorDialog> second = screen->openDialog();
    // Closed twice on purpose, the second time only if the dialog still exists. A second close
    // must not go on to the page beneath, which the last check confirms.
    second->closeWithoutPick();
    if (second)
        second->closeWithoutPick();
    QCOMPARE(nav->overlayCount(), 0);
    QCOMPARE(nav->currentPage(), screen);
}

void TestMultiView::selectorLockedChannelAsksPin()
{
    Preferences &prefs = Preferences::instance();
    prefs.setString(QStringLiteral("live_tv_data_lk"),
                    QString::fromUtf8(R"({"categories":[{"category_id":"1"}],)"
                                   R"("channels":{"1":[{"stream_id":5,"name":"Locked"},{"url":"http://o/x.ts"},{"stream_id":7}]}})"));
    // Locked channels are stored per profile as texts. The first entry is a plain stream id; the
    // second is made with the dialog's own lockId(), so the test does not depend on how that key
    // is formed.
    prefs.setStringList(QStringLiteral("locked_channels_lk"),
                        {QStringLiteral("5"), ChannelSelectorDialog::lockId(row(R"({"url":"http://o/x.ts"})"))});
    prefs.setString(QStringLiteral("parental_pin"), QStringLiteral("2468"));
    multiview::MultiViewProfile p;
    p.profileId = QStringLiteral("lk");
    auto *screen = new MultiScreenLayout(QStringLiteral("grid"), p, fakeFactory());
    nav->push(screen);
    screen->_openChannelPicker(3);
    QPointer<ChannelSelectorDialog> dialog = screen->openDialog();
    QVERIFY(waitFor([&] { return settledLoading(*dialog) && dialog->channels().size() == 3; }));

    // Cancel: the selector stays open, the slot unchanged.
    dialog->_onChannelTap(0);
    // The prompt lies above the selector as the top overlay; the selector stays open under it
    // until the answer comes.
    auto *pin = qobject_cast<ParentalPinDialog *>(nav->topOverlay());
    QVERIFY(pin);
    QCOMPARE(pin->itemName(), QStringLiteral("Locked"));
    dialog->_onChannelTap(2); // a tap while the prompt is up does nothing
    pin->cancelParentalPin();
    // The answer reaches the selector asynchronously. Until then it still counts as picking and
    // ignores taps, so the next tap has to wait for this.
    QVERIFY(waitFor([&] { return !dialog->isPicking(); }));
    QCOMPARE(nav->topOverlay(), dialog.data());
    QVERIFY(screen->slotChannels().isEmpty());

    // A row without an id is known by the hash of its url; the right PIN fills the slot.
    dialog->_onChannelTap(1);
    // Each locked tap opens a prompt of its own; the pointer to the cancelled one must not be used
    // again.
    pin = qobject_cast<ParentalPinDialog *>(nav->topOverlay());
    QVERIFY(pin);
    QCOMPARE(pin->itemName(), QStringLiteral("Unknown"));
    pin->onParentalPinChanged(QStringLiteral("2468"));
    pin->confirmParentalPin();
    // The slot is filled only after the confirmation has made its way back to the selector, hence
    // the wait.
    QVERIFY(waitFor([&] { return screen->slotChannels().contains(3); }));
    QCOMPARE(screen->slotChannels().value(3).value("url").toString(), QStringLiteral("http://o/x.ts"));
    // Both the prompt and the selector have to go, which may come a little after the slot is
    // filled.
    QVERIFY(waitFor([&] { return nav->overlayCount() == 0; }));
    QCOMPARE(nav->currentPage(), screen);

    // An unlocked channel asks nothing.
    screen->_openChannelPicker(4);
    dialog = screen->openDialog();
    QVERIFY(waitFor([&] { return settledLoading(*dialog) && dialog->channels().size() == 3; }));
    dialog->_onChannelTap(2);
    // Without a prompt there is nothing to wait for: the slot is filled and the selector closed
    // before the tap returns.
    QVERIFY(screen->slotChannels().contains(4));
    QCOMPARE(nav->overlayCount(), 0);
}

// ---- layout chooser ----

void TestMultiView::chooserKeys_data()
{
    using namespace chooser_keys;
    QTest::addColumn<int>("focused");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<bool>("repeat");
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("next");
    QTest::addColumn<bool>("mirrored");
    // Short forms for the table. In the rows with `ign` the next target is a filler, since
    // chooserKeys() does not compare it.
    const int ign = int(Action::Ignored), mv = int(Action::Move), ch = int(Action::Choose), bk = int(Action::Back);
    QTest::newRow("Enter with nothing focused") << int(None) << int(Qt::Key_Return) << false << false << ign << int(None) << false;
    // With nothing focused the direction does not matter: even Left goes to the first card, where
    // otherwise it would lead away from it.
    QTest::newRow("first arrow focuses the first card") << int(None) << int(Qt::Key_Left) << false << false << mv << int(FirstCard) << false;
    // Tab goes round in the order back button, first card, second card, so it starts at the back
    // button, unlike the arrows.
    QTest::newRow("first Tab focuses the back button") << int(None) << int(Qt::Key_Tab) << false << false << mv << int(BackButton) << false;
    QTest::newRow("Right between cards") << int(FirstCard) << int(Qt::Key_Right) << false << false << mv << int(SecondCard) << false;
    QTest::newRow("Left between cards") << int(SecondCard) << int(Qt::Key_Left) << false << false << mv << int(FirstCard) << false;
    // The key is still taken, as a move to the same place. Were it ignored, it would go on to
    // whatever handles keys next.
    QTest::newRow("Right at the last card stays") << int(SecondCard) << int(Qt::Key_Right) << false << false << mv << int(SecondCard) << false;
    QTest::newRow("Up to the back button") << int(SecondCard) << int(Qt::Key_Up) << false << false << mv << int(BackButton) << false;
    QTest::newRow("Down from the back button") << int(BackButton) << int(Qt::Key_Down) << false << false << mv << int(FirstCard) << false;
    QTest::newRow("Shift+Tab backwards") << int(FirstCard) << int(Qt::Key_Tab) << true << false << mv << int(BackButton) << false;
    // Going backwards from the first stop leads round to the last, the second card.
    QTest::newRow("Backtab wraps") << int(BackButton) << int(Qt::Key_Backtab) << true << false << mv << int(SecondCard) << false;
    QTest::newRow("main Enter chooses") << int(SecondCard) << int(Qt::Key_Return) << false << false << ch << int(SecondCard) << false;
    // Qt has two codes here: Key_Return is the main Enter key and Key_Enter the one on the keypad.
    // Only the first chooses.
    QTest::newRow("keypad Enter does not") << int(SecondCard) << int(Qt::Key_Enter) << false << false << ign << int(None) << false;
    QTest::newRow("Space does not") << int(FirstCard) << int(Qt::Key_Space) << false << false << ign << int(None) << false;
    QTest::newRow("Select does not") << int(FirstCard) << int(Qt::Key_Select) << false << false << ign << int(None) << false;
    // A held key repeats, so without this rule an Enter kept down from the page before could
    // choose a card as soon as the chooser appears.
    QTest::newRow("held Enter does nothing") << int(FirstCard) << int(Qt::Key_Return) << false << true << ign << int(None) << false;
    QTest::newRow("held Enter on the back button does nothing") << int(BackButton) << int(Qt::Key_Return) << false << true << ign << int(None) << false;
    QTest::newRow("held Space on the back button does nothing") << int(BackButton) << int(Qt::Key_Space) << false << true << ign << int(None) << false;
    // A held arrow or Tab goes on moving, as the toolkit's focus traversal does.
    QTest::newRow("held Right moves on") << int(FirstCard) << int(Qt::Key_Right) << false << true << mv << int(SecondCard) << false;
    // The back button is at the top left, so Left from the leftmost card goes on to it instead of
    // stopping there.
    QTest::newRow("held Left reaches the back button") << int(FirstCard) << int(Qt::Key_Left) << false << true << mv << int(BackButton) << false;
    // Forwards from the last stop leads round to the back button, also while the key is held.
    QTest::newRow("held Tab moves on") << int(SecondCard) << int(Qt::Key_Tab) << false << true << mv << int(BackButton) << false;
    QTest::newRow("ar: held Left moves on") << int(FirstCard) << int(Qt::Key_Left) << false << true << mv << int(SecondCard) << true;
    QTest::newRow("Enter on the back button") << int(BackButton) << int(Qt::Key_Return) << false << false << bk << int(BackButton) << false;
    // Arabic: the row of cards is drawn right to left (the first card on the right), the back button
    // still at the top left; the arrow toward a drawn card moves to it.
    QTest::newRow("ar: Left from the first card to the second") << int(FirstCard) << int(Qt::Key_Left) << false << false << mv << int(SecondCard) << true;
    // The arrows follow the drawing and not the numbering: the first card is on the right, so
    // Right leads from the second card to the first.
    QTest::newRow("ar: Right from the second card to the first") << int(SecondCard) << int(Qt::Key_Right) << false << false << mv << int(FirstCard) << true;
    QTest::newRow("ar: Right at the first card stays") << int(FirstCard) << int(Qt::Key_Right) << false << false << mv << int(FirstCard) << true;
    QTest::newRow("ar: Left from the second card to the back button") << int(SecondCard) << int(Qt::Key_Left) << false << false << mv << int(BackButton) << true;
    // Down goes to the card drawn beneath the button, which in Arabic is the second one; in
    // English it is the first.
    QTest::newRow("ar: Down from the back button to the left card") << int(BackButton) << int(Qt::Key_Down) << false << false << mv << int(SecondCard) << true;
    QTest::newRow("ar: Up from the first card") << int(FirstCard) << int(Qt::Key_Up) << false << false << mv << int(BackButton) << true;
    QTest::newRow("ar: first arrow focuses the first card") << int(None) << int(Qt::Key_Left) << false << false << mv << int(FirstCard) << true;
    // Tab follows the numbering and not the drawing, so mirroring leaves it unchanged.
    QTest::newRow("ar: Tab keeps its order") << int(FirstCard) << int(Qt::Key_Tab) << false << false << mv << int(SecondCard) << true;
}

void TestMultiView::chooserKeys()
{
    QFETCH(int, focused);
    QFETCH(int, key);
    QFETCH(bool, shift);
    QFETCH(bool, repeat);
    QFETCH(int, action);
    QFETCH(int, next);
    QFETCH(bool, mirrored);
    const chooser_keys::Outcome out = chooser_keys::onKey(focused, key, shift, repeat, mirrored);
    QCOMPARE(int(out.action), action);
    // An ignored key has no target worth comparing, so `next` is checked only for keys that were
    // taken.
    if (out.action != chooser_keys::Action::Ignored)
        QCOMPARE(out.next, next);
}

void TestMultiView::chooserPage()
{
    // The missing user and the two flags both set make each field recognisable on the screen
    // opened later. The list follows the order user, password, server, demo, profile id, gateway.
    const multiview::MultiViewProfile profile{std::nullopt, QStringLiteral("pw"), QStringLiteral("http://s"), true,
                                              QStringLiteral("p1"), true};
    auto *chooser = new ScreenSelectionPage(profile, fakeFactory());
    nav->push(chooser);
    const QVariantList layouts = chooser->layouts();
    QCOMPARE(layouts.size(), 2);
    QCOMPARE(layouts.at(0).toMap().value("title").toString(), QStringLiteral("Dual Split (V)"));
    QCOMPARE(layouts.at(0).toMap().value("type").toString(), QStringLiteral("vertical"));
    QCOMPARE(layouts.at(1).toMap().value("screens").toInt(), 4);
    QCOMPARE(chooser->focusedTarget(), int(chooser_keys::None));

    // Enter before anything has the focus does nothing.
    QVERIFY(!chooser->_onKey(Qt::Key_Return, 0, false));
    // A false result means the key was not taken, and the page must still be the chooser.
    QCOMPARE(nav->currentPage(), chooser);
    // The pointer on one card and the focus on the other: both active.
    chooser->setCardHovered(0, true);
    QVERIFY(chooser->_onKey(Qt::Key_Right, 0, false)); // first arrow: first card
    // The first Right only brought the focus to the first card; it takes this second one to reach
    // the second card.
    QVERIFY(chooser->_onKey(Qt::Key_Right, 0, false));
    QCOMPARE(chooser->focusedTarget(), int(chooser_keys::SecondCard));
    // A card is active through the pointer or through the focus, each by itself, so two cards can
    // be active at once. Taking the pointer away ends only its own share.
    QVERIFY(chooser->isCardActive(0) && chooser->isCardActive(1));
    chooser->setCardHovered(0, false);
    QVERIFY(!chooser->isCardActive(0));
    QVERIFY(!chooser->_onKey(Qt::Key_Enter, Qt::KeypadModifier, false));
    QCOMPARE(nav->currentPage(), chooser);

    QVERIFY(chooser->_onKey(Qt::Key_Return, 0, false));
    auto *screen = qobject_cast<MultiScreenLayout *>(nav->currentPage());
    QVERIFY(screen);
    QCOMPARE(screen->type(), QStringLiteral("grid"));
    QCOMPARE(screen->slotNumbers().size(), 4);
    // The missing user must arrive as missing and not as an empty text, because slotAddress()
    // treats an absent value in its own way.
    QVERIFY(!screen->profile().username);
    QCOMPARE(screen->profile().password, Opt(QStringLiteral("pw")));
    QCOMPARE(screen->profile().serverUrl, Opt(QStringLiteral("http://s")));
    QVERIFY(screen->profile().isDemo && screen->profile().isGateway);
    QCOMPARE(screen->profile().profileId, QStringLiteral("p1"));
    screen->goBack();
    QCOMPARE(nav->currentPage(), chooser);
    // The chooser stayed on the stack under the screen, so its focus is where it was and the same
    // card can be chosen again.
    QCOMPARE(chooser->focusedTarget(), int(chooser_keys::SecondCard));
}

// Supplies main() with an application object and runs the private slots above as tests. Because a
// class with Q_OBJECT is defined in a .cpp, its generated .moc has to be included after it, or the
// build fails at linking.
QTEST_MAIN(TestMultiView)
#include "tst_multiview.moc"
