#include "screens/livetv/BrowserKeys.h"
#include "screens/livetv/CategoryInfo.h"

#include <QtTest>

using namespace qorvex;
using Action = KeyOutcome::Action;
using K = BrowserKey;

Q_DECLARE_METATYPE(qorvex::BrowserKey)
Q_DECLARE_METATYPE(qorvex::KeyOutcome)

namespace {
KeyOutcome move(int i) { return KeyOutcome::to(Action::Move, i); }
const KeyOutcome kEdge = KeyOutcome::edge();
const KeyOutcome kIgnored = KeyOutcome::ignored();
} // namespace

class TstBrowserKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void categoryList_data()
    {
        QTest::addColumn<int>("i");
        QTest::addColumn<int>("count");
        QTest::addColumn<BrowserKey>("key");
        QTest::addColumn<KeyOutcome>("expected");
        QTest::newRow("down moves") << 2 << 5 << K::Down << move(3);
        QTest::newRow("down on the last is consumed") << 4 << 5 << K::Down << kEdge;
        QTest::newRow("down without a selection selects the first") << -1 << 5 << K::Down << move(0);
        QTest::newRow("down on an empty list") << -1 << 0 << K::Down << kEdge;
        QTest::newRow("up moves") << 2 << 5 << K::Up << move(1);
        QTest::newRow("up on the first is consumed") << 0 << 5 << K::Up << kEdge;
        QTest::newRow("up without a selection") << -1 << 5 << K::Up << kEdge;
        QTest::newRow("right enters the grid") << 3 << 5 << K::Right << KeyOutcome::to(Action::FocusGrid, 0);
        QTest::newRow("enter enters the grid") << 3 << 5 << K::Enter << KeyOutcome::to(Action::FocusGrid, 0);
        QTest::newRow("select on an empty list still enters") << -1 << 0 << K::Select << KeyOutcome::to(Action::FocusGrid, 0);
        QTest::newRow("left is not consumed") << 3 << 5 << K::Left << kIgnored;
        QTest::newRow("escape is not consumed") << 3 << 5 << K::Escape << kIgnored;
    }
    void categoryList()
    {
        QFETCH(int, i);
        QFETCH(int, count);
        QFETCH(BrowserKey, key);
        QFETCH(KeyOutcome, expected);
        QCOMPARE(browser_keys::categoryList(i, count, key), expected);
    }

    void channelGrid_data()
    {
        QTest::addColumn<int>("i");
        QTest::addColumn<int>("n");
        QTest::addColumn<BrowserKey>("key");
        QTest::addColumn<KeyOutcome>("expected");
        QTest::newRow("12: down from 8 does nothing") << 8 << 12 << K::Down << kEdge;
        QTest::newRow("12: down from 6 moves to 11") << 6 << 12 << K::Down << move(11);
        QTest::newRow("down on the last row") << 11 << 12 << K::Down << kEdge;
        QTest::newRow("right on the fifth column") << 4 << 12 << K::Right << kEdge;
        QTest::newRow("right on the last card") << 11 << 12 << K::Right << kEdge;
        QTest::newRow("right moves") << 5 << 12 << K::Right << move(6);
        QTest::newRow("left from the first column goes to the categories") << 5 << 12 << K::Left
                                                                            << KeyOutcome::to(Action::FocusCategories);
        QTest::newRow("left moves") << 7 << 12 << K::Left << move(6);
        QTest::newRow("up on the first row") << 3 << 12 << K::Up << kEdge;
        QTest::newRow("up moves") << 8 << 12 << K::Up << move(3);
        QTest::newRow("enter plays") << 8 << 12 << K::Enter << KeyOutcome::to(Action::Activate, 8);
        QTest::newRow("select plays") << 0 << 1 << K::Select << KeyOutcome::to(Action::Activate, 0);
        QTest::newRow("empty: enter") << 0 << 0 << K::Enter << kEdge;
        QTest::newRow("empty: up") << 0 << 0 << K::Up << kEdge;
        QTest::newRow("empty: down") << 0 << 0 << K::Down << kEdge;
        QTest::newRow("empty: right") << 0 << 0 << K::Right << kEdge;
        QTest::newRow("empty: left goes back") << 0 << 0 << K::Left << KeyOutcome::to(Action::FocusCategories);
        QTest::newRow("past a shrunk list: enter") << 9 << 3 << K::Enter << kEdge;
        QTest::newRow("past a shrunk list: right") << 9 << 3 << K::Right << kEdge;
        QTest::newRow("past a shrunk list: down") << 7 << 3 << K::Down << kEdge;
        QTest::newRow("escape is not consumed") << 2 << 12 << K::Escape << kIgnored;
        QTest::newRow("other keys are not consumed") << 2 << 12 << K::Other << kIgnored;
    }
    void channelGrid()
    {
        QFETCH(int, i);
        QFETCH(int, n);
        QFETCH(BrowserKey, key);
        QFETCH(KeyOutcome, expected);
        QCOMPARE(browser_keys::channelGrid(i, n, key, 5), expected);
    }

    void searchResults_data()
    {
        QTest::addColumn<int>("i");
        QTest::addColumn<int>("n");
        QTest::addColumn<BrowserKey>("key");
        QTest::addColumn<KeyOutcome>("expected");
        QTest::newRow("down at the edge is not consumed") << 8 << 12 << K::Down << kIgnored;
        QTest::newRow("down moves") << 6 << 12 << K::Down << move(11);
        QTest::newRow("up at the edge is not consumed") << 3 << 12 << K::Up << kIgnored;
        QTest::newRow("up moves") << 7 << 12 << K::Up << move(2);
        QTest::newRow("right runs into the next row") << 4 << 12 << K::Right << move(5);
        QTest::newRow("right on the last is not consumed") << 11 << 12 << K::Right << kIgnored;
        QTest::newRow("left from the first column goes to the field") << 5 << 12 << K::Left
                                                                       << KeyOutcome::to(Action::FocusSearchField);
        QTest::newRow("left moves") << 6 << 12 << K::Left << move(5);
        QTest::newRow("enter plays") << 6 << 12 << K::Enter << KeyOutcome::to(Action::Activate, 6);
        QTest::newRow("enter past the end is not consumed") << 12 << 12 << K::Enter << kIgnored;
        QTest::newRow("enter on no results") << 0 << 0 << K::Select << kIgnored;
        QTest::newRow("escape leaves the search") << 3 << 12 << K::Escape << KeyOutcome::to(Action::CancelSearch);
        QTest::newRow("other keys are not consumed") << 3 << 12 << K::Other << kIgnored;
    }
    void searchResults()
    {
        QFETCH(int, i);
        QFETCH(int, n);
        QFETCH(BrowserKey, key);
        QFETCH(KeyOutcome, expected);
        QCOMPARE(browser_keys::searchResults(i, n, key, 5), expected);
    }

    void qtKeys()
    {
        QCOMPARE(browser_keys::fromQtKey(Qt::Key_Return, false), K::Enter);
        QCOMPARE(browser_keys::fromQtKey(Qt::Key_Enter, false), K::Enter);
        QCOMPARE(browser_keys::fromQtKey(Qt::Key_Select, false), K::Select);
        QCOMPARE(browser_keys::fromQtKey(Qt::Key_Left, false), K::Left);
        QCOMPARE(browser_keys::fromQtKey(Qt::Key_Left, true), K::Right); // mirrored layout
        QCOMPARE(browser_keys::fromQtKey(Qt::Key_Right, true), K::Left);
        QCOMPARE(browser_keys::fromQtKey(Qt::Key_Up, true), K::Up);
        QCOMPARE(browser_keys::fromQtKey(Qt::Key_Space, false), K::Other);
    }

    void scrollTargets()
    {
        // Every index of one row scrolls to that row's target; the target is the row's middle in the viewport.
        const double pitch = 180, viewport = 900, content = 180 * 40;
        QCOMPARE(browser_keys::gridScrollTarget(0, pitch, viewport, content), 0.0);
        QCOMPARE(browser_keys::gridScrollTarget(1, pitch, viewport, content), 0.0);
        QCOMPARE(browser_keys::gridScrollTarget(10, pitch, viewport, content), 10 * 180 - 450 + 90.0);
        QCOMPARE(browser_keys::gridScrollTarget(39, pitch, viewport, content), content - viewport); // stops at the end
        QCOMPARE(browser_keys::gridScrollTarget(3, pitch, viewport, 500), 0.0); // content shorter than the viewport
    }

    void categoryInfo_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isFlag");
        QTest::addColumn<QString>("value");
        QTest::newRow("country before genre") << "Sports France" << true << "FR";
        QTest::newRow("uk inside Ukraine") << "Ukraine" << true << "GB";
        QTest::newRow("uk inside Bukhara") << "BUKHARA TV" << true << "GB";
        QTest::newRow("indian") << "Indian" << true << "IN";
        QTest::newRow("latin america") << "Latin America" << true << "US";
        QTest::newRow("arabic country") << "قنوات المغرب" << true << "MA";
        QTest::newRow("table order: saudi before usa") << "usa saudi" << true << "SA";
        QTest::newRow("sport") << "beIN SPORT" << false << "\u26BD";
        QTest::newRow("news") << "World News" << false << "\U0001F4FA";
        QTest::newRow("cook") << "Cooking" << false << "\U0001F468\u200D\U0001F373";
        QTest::newRow("arabic genre") << "أطفال" << false << "\U0001F9F8";
        QTest::newRow("nothing") << "Zzz" << false << "\U0001F30D";
        QTest::newRow("empty") << "" << false << "\U0001F30D";
    }
    void categoryInfo()
    {
        QFETCH(QString, name);
        QFETCH(bool, isFlag);
        QFETCH(QString, value);
        const CategoryInfo info = CategoryInfo::forName(name);
        QCOMPARE(info.isFlag, isFlag);
        QCOMPARE(info.value, value);
        QCOMPARE(info.toMap().value("isFlag").toBool(), isFlag);
    }
};

QTEST_GUILESS_MAIN(TstBrowserKeys)
#include "tst_browser_keys.moc"
