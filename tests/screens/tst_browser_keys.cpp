/*
 * Checks the key handling of the browsing screens through plain function calls: a position, a
 * count and a key go in, and one outcome comes back that says what to move, focus or open. Qt Test
 * runs a slot once for each row that its _data slot adds, and the slot compares the outcome with
 * the expected one. Most rows rest on the difference between a key that is consumed without effect
 * and one that is left to others. Scroll offsets and the flag or symbol for a category name are
 * checked as well, without a window.
 */
#include "screens/livetv/BrowserKeys.h"
#include "screens/livetv/CategoryInfo.h"

#include <QtTest>

using namespace qorvex;
using Action = KeyOutcome::Action;
using K = BrowserKey;

// addColumn() and QFETCH pass these types through Qt's meta-type system. The macro has to stand
// outside every namespace, hence the full names.
Q_DECLARE_METATYPE(qorvex::BrowserKey)
Q_DECLARE_METATYPE(qorvex::KeyOutcome)

namespace {
// The index is where the selection lands, not a step: Down from 2 expects move(3).
KeyOutcome move(int i) { return KeyOutcome::to(Action::Move, i); }
// Consumed with nothing moved: the key stops here, so no outer handler reacts when the selection
// is at the end of a list.
const KeyOutcome kEdge = KeyOutcome::edge();
// Not consumed: the key goes on to whoever handles it next, as Escape does from the search field
// to the window.
const KeyOutcome kIgnored = KeyOutcome::ignored();
} // namespace

class TstBrowserKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The live category list, where an i of -1 means that no category is selected. The values of a
    // row follow the order of the columns, and their types are compared with the columns only when
    // the test runs, not by the compiler.
    void categoryList_data()
    {
        QTest::addColumn<int>("i");
        QTest::addColumn<int>("count");
        QTest::addColumn<BrowserKey>("key");
        QTest::addColumn<KeyOutcome>("expected");
        QTest::newRow("down moves") << 2 << 5 << K::Down << move(3);
        QTest::newRow("down on the last is consumed") << 4 << 5 << K::Down << kEdge;
        // One step down from -1 gives 0, which lies inside 5 categories. In the next row the same
        // 0 is outside a count of 0, so the key is consumed.
        QTest::newRow("down without a selection selects the first") << -1 << 5 << K::Down << move(0);
        QTest::newRow("down on an empty list") << -1 << 0 << K::Down << kEdge;
        QTest::newRow("up moves") << 2 << 5 << K::Up << move(1);
        QTest::newRow("up on the first is consumed") << 0 << 5 << K::Up << kEdge;
        // A step up from -1 would give -2, so having no selection counts as being at the top
        // already.
        QTest::newRow("up without a selection") << -1 << 5 << K::Up << kEdge;
        // The index is 0 whichever category is selected: the grid is entered at its first card,
        // and the 3 is not carried over.
        QTest::newRow("right enters the grid") << 3 << 5 << K::Right << KeyOutcome::to(Action::FocusGrid, 0);
        QTest::newRow("enter enters the grid") << 3 << 5 << K::Enter << KeyOutcome::to(Action::FocusGrid, 0);
        // Entering does not depend on the number of categories. The grid copes with having no
        // cards itself, as the empty rows of channelGrid_data() show.
        QTest::newRow("select on an empty list still enters") << -1 << 0 << K::Select << KeyOutcome::to(Action::FocusGrid, 0);
        QTest::newRow("left is not consumed") << 3 << 5 << K::Left << kIgnored;
        QTest::newRow("escape is not consumed") << 3 << 5 << K::Escape << kIgnored;
    }
    void categoryList()
    {
        // QFETCH finds a column by the name of the variable, so each name here has to equal the
        // string given to addColumn().
        QFETCH(int, i);
        QFETCH(int, count);
        QFETCH(BrowserKey, key);
        QFETCH(KeyOutcome, expected);
        QCOMPARE(browser_keys::categoryList(i, count, key), expected);
    }

    // The category list while the search view stands in for the grid: the keys into the grid go to the
    // results the view shows, or nowhere; the other keys act as outside the search.
    void categoryListInSearch_data()
    {
        QTest::addColumn<bool>("poster"); // the poster browsers' list, else the live one
        QTest::addColumn<BrowserKey>("key");
        QTest::addColumn<int>("shownResults");
        QTest::addColumn<KeyOutcome>("expected");
        const KeyOutcome results = KeyOutcome::to(Action::FocusResults, 0);
        QTest::newRow("live: right into the shown results") << false << K::Right << 3 << results;
        QTest::newRow("live: enter into the shown results") << false << K::Enter << 1 << results;
        QTest::newRow("live: right with no results shown") << false << K::Right << 0 << kEdge;
        QTest::newRow("live: enter with no results shown") << false << K::Enter << 0 << kEdge;
        QTest::newRow("live: select with no results shown") << false << K::Select << 0 << kEdge;
        // Down from 2 gives 3 even with no results shown: only an outcome that would enter the
        // grid is redirected or stopped, and a move within the list passes through.
        QTest::newRow("live: down still selects a category") << false << K::Down << 0 << move(3);
        QTest::newRow("live: left is still not consumed") << false << K::Left << 3 << kIgnored;
        QTest::newRow("poster: enter into the shown results") << true << K::Enter << 2 << results;
        QTest::newRow("poster: right with no results shown") << true << K::Right << 0 << kEdge;
        QTest::newRow("poster: enter with no results shown") << true << K::Enter << 0 << kEdge;
        // The poster list ignores Select from the start, so there is no grid entry to redirect,
        // although 2 results are shown. The live list enters on Select, which is why its row above
        // ends at the edge.
        QTest::newRow("poster: select is still passed on") << true << K::Select << 2 << kIgnored;
        QTest::newRow("poster: left still only dims") << true << K::Left << 2 << KeyOutcome::to(Action::DimCategories);
        QTest::newRow("poster: up still selects a category") << true << K::Up << 2 << move(1);
    }
    void categoryListInSearch()
    {
        QFETCH(bool, poster);
        QFETCH(BrowserKey, key);
        QFETCH(int, shownResults);
        QFETCH(KeyOutcome, expected);
        // The search rule works on the outcome of the ordinary list, not on the key, so the list
        // has to be asked first. The selection is fixed at 2 of 5, which is where the expected 3
        // for Down and 1 for Up come from.
        const KeyOutcome outside = poster ? browser_keys::posterCategoryList(2, 5, key) : browser_keys::categoryList(2, 5, key);
        QCOMPARE(browser_keys::categoryListInSearch(outside, shownResults), expected);
    }

    // The search field: Down goes into the cards shown under it, on the selected one: the search results
    // in search mode, the grid outside it (an emptied series field); nowhere while none are shown
    // (placeholder, loading, no results, spinner, empty category): the field keeps the keys. The rest is
    // the field's.
    void searchField_data()
    {
        QTest::addColumn<BrowserKey>("key");
        QTest::addColumn<bool>("searchMode");
        QTest::addColumn<int>("shownCards");
        QTest::addColumn<int>("selected");
        QTest::addColumn<KeyOutcome>("expected");
        const auto results = [](int i) { return KeyOutcome::to(Action::FocusResults, i); };
        const auto grid = [](int i) { return KeyOutcome::to(Action::FocusGridAt, i); };
        QTest::newRow("down into the shown results") << K::Down << true << 7 << 0 << results(0);
        QTest::newRow("down keeps the highlighted result") << K::Down << true << 7 << 4 << results(4);
        // A selection of 9 with 3 cards is pulled back to 2, the last index, and in the next row
        // -1 is pulled up to 0. A selection older than the list still leads to a card that exists.
        QTest::newRow("down past a shrunk list lands on the last") << K::Down << true << 3 << 9 << results(2);
        QTest::newRow("down with a stale negative selection") << K::Down << true << 3 << -1 << results(0);
        QTest::newRow("down with no results shown stays in the field") << K::Down << true << 0 << 0 << kEdge;
        // With 0 cards the last index would be -1, so the count has to decide before the selection
        // is fitted into the range.
        QTest::newRow("down with none shown and a stale selection") << K::Down << true << 0 << 5 << kEdge;
        QTest::newRow("outside the search: down into the grid's selected card") << K::Down << false << 7 << 4 << grid(4);
        QTest::newRow("outside the search: down on the first card") << K::Down << false << 7 << 0 << grid(0);
        // The same fitting applies to the grid: 5 of 2 becomes 1. FocusGridAt carries that card,
        // whereas the category list enters by FocusGrid with 0.
        QTest::newRow("outside the search: a shrunk grid keeps its last card") << K::Down << false << 2 << 5 << grid(1);
        QTest::newRow("outside the search: an empty grid keeps the field") << K::Down << false << 0 << 3 << kEdge;
        QTest::newRow("up is the field's") << K::Up << true << 7 << 0 << kIgnored;
        QTest::newRow("up is the field's outside the search") << K::Up << false << 7 << 0 << kIgnored;
        QTest::newRow("left moves the cursor") << K::Left << true << 7 << 0 << kIgnored;
        QTest::newRow("right moves the cursor") << K::Right << false << 7 << 0 << kIgnored;
        QTest::newRow("enter is the field's") << K::Enter << true << 7 << 0 << kIgnored;
        QTest::newRow("escape goes on to the window") << K::Escape << false << 0 << 0 << kIgnored;
        QTest::newRow("typing is the field's") << K::Other << true << 0 << 0 << kIgnored;
    }
    void searchField()
    {
        QFETCH(BrowserKey, key);
        QFETCH(bool, searchMode);
        QFETCH(int, shownCards);
        QFETCH(int, selected);
        QFETCH(KeyOutcome, expected);
        QCOMPARE(browser_keys::searchField(key, searchMode, shownCards, selected), expected);
    }

    // The live grid with five cards a row, so i % 5 is the column and i / 5 the row; 12 cards fill
    // the rows 0-4, 5-9 and 10-11. Arrows at an edge are consumed, except Left in the first
    // column, which returns to the categories.
    void channelGrid_data()
    {
        QTest::addColumn<int>("i");
        QTest::addColumn<int>("n");
        QTest::addColumn<BrowserKey>("key");
        QTest::addColumn<KeyOutcome>("expected");
        // 8 + 5 is 13, past the last index 11: the short last row has no card below this one, and
        // the selection does not slide to the nearest. From 6 the sum is 11, which exists.
        QTest::newRow("12: down from 8 does nothing") << 8 << 12 << K::Down << kEdge;
        QTest::newRow("12: down from 6 moves to 11") << 6 << 12 << K::Down << move(11);
        QTest::newRow("down on the last row") << 11 << 12 << K::Down << kEdge;
        // 4 % 5 is 4, the last column, so Right stops although card 5 exists. In the next row the
        // end of the list stops it, not the column, as 11 % 5 is 1.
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
        // Left has to work without cards, or the arrow keys could not lead out of an empty
        // category.
        QTest::newRow("empty: left goes back") << 0 << 0 << K::Left << KeyOutcome::to(Action::FocusCategories);
        // The selection may be older than the list: 9 of 3 must not activate a card that is gone,
        // and the arrows must not start from it either.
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

    // The live search results, also five a row. They part from the grid in four ways: arrows at an
    // edge are left to others, Right runs on into the next row, Left in the first column leads to
    // the search field, and Escape ends the search.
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
        // 4 + 1 is 5, the first card of the second row. The channel grid consumes the key on this
        // same card.
        QTest::newRow("right runs into the next row") << 4 << 12 << K::Right << move(5);
        QTest::newRow("right on the last is not consumed") << 11 << 12 << K::Right << kIgnored;
        QTest::newRow("left from the first column goes to the field") << 5 << 12 << K::Left
                                                                       << KeyOutcome::to(Action::FocusSearchField);
        QTest::newRow("left moves") << 6 << 12 << K::Left << move(5);
        QTest::newRow("enter plays") << 6 << 12 << K::Enter << KeyOutcome::to(Action::Activate, 6);
        // 12 is one past the last index of 12 results, so it is the lowest index that has to be
        // refused.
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

    // The second argument says whether the layout is mirrored. Left and Right are swapped here, so
    // the key tables need no notion of direction; Up stays as it is. A key without a meaning of
    // its own, such as Space, becomes Other.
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

    // The offset is row * pitch - window / 2 + pitch / 2, held between 0 and maxExtent. Row 10
    // gives 1800 - 450 + 90 = 1440, and maxExtent is 7200 - 700 = 6500.
    void scrollTargets()
    {
        // The target brings the row's middle to the window's middle (the window's height, not the grid's).
        const double pitch = 180, window = 900, content = 180 * 40, grid = 700, maxExtent = content - grid;
        // Row 0 gives -360 and row 1 gives -180, so both stop at 0. The zero has to be exact,
        // because the tolerance of QCOMPARE for doubles is relative and shrinks to nothing there.
        QCOMPARE(browser_keys::gridScrollTarget(0, pitch, window, maxExtent), 0.0);
        QCOMPARE(browser_keys::gridScrollTarget(1, pitch, window, maxExtent), 0.0);
        QCOMPARE(browser_keys::gridScrollTarget(10, pitch, window, maxExtent), 10 * 180 - 450 + 90.0);
        // 39 * 180 - 450 + 90 is 6660, which is beyond 6500.
        QCOMPARE(browser_keys::gridScrollTarget(39, pitch, window, maxExtent), maxExtent); // stops at the end
        // Row 3 gives 180, but the maximum is -200. The lower bound has to win over the upper one,
        // or the view would be sent to a negative offset.
        QCOMPARE(browser_keys::gridScrollTarget(3, pitch, window, -200), 0.0); // content shorter than the grid
    }

    // The poster browsers (three a row): the film grid and category list, and the search results of
    // films (Up in the first row and Select reach the field / open) and of series (Escape leaves).
    void posterKeys_data()
    {
        // Picks the function that posterKeys() calls. In table 0, i and n are a category and the
        // number of categories; in the others, a card and the number of cards.
        QTest::addColumn<int>("table"); // 0 category list, 1 grid, 2 film results, 3 series results
        QTest::addColumn<int>("i");
        QTest::addColumn<int>("n");
        QTest::addColumn<BrowserKey>("key");
        QTest::addColumn<KeyOutcome>("expected");
        const KeyOutcome field = KeyOutcome::to(Action::FocusSearchField);
        // The live list leaves Left to others, while this one consumes it. The outcome carries no
        // index, as the selection stays where it is.
        QTest::newRow("categories: left only dims the list") << 0 << 2 << 5 << K::Left << KeyOutcome::to(Action::DimCategories);
        QTest::newRow("categories: select is passed on") << 0 << 2 << 5 << K::Select << kIgnored;
        QTest::newRow("categories: enter enters the grid") << 0 << 2 << 5 << K::Enter << KeyOutcome::to(Action::FocusGrid, 0);
        QTest::newRow("categories: down from none selects the first") << 0 << -1 << 5 << K::Down << move(0);
        QTest::newRow("categories: down on the last is consumed") << 0 << 4 << 5 << K::Down << kEdge;
        // Seven films fill the rows 0-2, 3-5 and 6. 3 + 3 is 6, the last film, while 4 + 3 in the
        // next row is 7 and has no film.
        QTest::newRow("grid 7: three rows, down from 3 to 6") << 1 << 3 << 7 << K::Down << move(6);
        QTest::newRow("grid 7: down from 4 has no card below") << 1 << 4 << 7 << K::Down << kEdge;
        QTest::newRow("grid 5: down from the third film does nothing") << 1 << 2 << 5 << K::Down << kEdge;
        QTest::newRow("grid 5: down from the first goes to the fourth") << 1 << 0 << 5 << K::Down << move(3);
        QTest::newRow("grid: right in the third column") << 1 << 2 << 9 << K::Right << kEdge;
        QTest::newRow("grid: right on the last film") << 1 << 4 << 5 << K::Right << kEdge;
        QTest::newRow("grid: right moves within the row") << 1 << 3 << 9 << K::Right << move(4);
        QTest::newRow("grid: left in the first column goes back") << 1 << 3 << 9 << K::Left << KeyOutcome::to(Action::FocusCategories);
        QTest::newRow("grid: left moves within the row") << 1 << 5 << 9 << K::Left << move(4);
        QTest::newRow("grid: up in the first row is consumed") << 1 << 1 << 9 << K::Up << kEdge;
        QTest::newRow("grid: up moves a row") << 1 << 4 << 9 << K::Up << move(1);
        QTest::newRow("grid: enter on an empty grid is consumed") << 1 << 0 << 0 << K::Enter << kEdge;
        QTest::newRow("grid: enter opens") << 1 << 4 << 9 << K::Enter << KeyOutcome::to(Action::Activate, 4);
        // Here the poster grid differs from the live one, which plays on Select. Enter is the key
        // that opens a poster.
        QTest::newRow("grid: select is passed on") << 1 << 4 << 9 << K::Select << kIgnored;
        QTest::newRow("grid: escape is passed on") << 1 << 4 << 9 << K::Escape << kIgnored;
        QTest::newRow("film results: left in the first column") << 2 << 3 << 9 << K::Left << field;
        QTest::newRow("film results: up in the first row") << 2 << 2 << 9 << K::Up << field;
        QTest::newRow("film results: up from the second row") << 2 << 4 << 9 << K::Up << move(1);
        QTest::newRow("film results: select opens") << 2 << 4 << 9 << K::Select << KeyOutcome::to(Action::Activate, 4);
        QTest::newRow("film results: escape is passed on") << 2 << 4 << 9 << K::Escape << kIgnored;
        // Index 2 is the third column, and Right stops there although film 3 exists. The live
        // results would run on into the next row.
        QTest::newRow("film results: right does not run on") << 2 << 2 << 9 << K::Right << kEdge;
        // 7 + 3 is 10, outside 9 films. The key is consumed at this edge, where the live results
        // leave it to others.
        QTest::newRow("film results: down edge is consumed") << 2 << 7 << 9 << K::Down << kEdge;
        QTest::newRow("film results: enter with none") << 2 << 0 << 0 << K::Enter << kEdge;
        QTest::newRow("series results: up in the first row does nothing") << 3 << 2 << 9 << K::Up << kEdge;
        QTest::newRow("series results: select is passed on") << 3 << 4 << 9 << K::Select << kIgnored;
        // Escape and Left must work with no results too, so neither may depend on the count.
        QTest::newRow("series results: escape leaves") << 3 << 0 << 0 << K::Escape << KeyOutcome::to(Action::CancelSearch);
        QTest::newRow("series results: left with none goes to the field") << 3 << 0 << 0 << K::Left << field;
    }
    void posterKeys()
    {
        QFETCH(int, table);
        QFETCH(int, i);
        QFETCH(int, n);
        QFETCH(BrowserKey, key);
        QFETCH(KeyOutcome, expected);
        // The two sets are exact opposites. The first two flags cover Up from the first row to the
        // field and Select opening a card, the third covers Escape leaving the search; what they
        // do not name is the same for films and series.
        const browser_keys::PosterSearchKeys films{true, true, false};
        const browser_keys::PosterSearchKeys series{false, false, true};
        KeyOutcome got;
        switch (table) {
        case 0: got = browser_keys::posterCategoryList(i, n, key); break;
        case 1: got = browser_keys::posterGrid(i, n, key, 3); break;
        case 2: got = browser_keys::posterSearchResults(i, n, key, 3, films); break;
        default: got = browser_keys::posterSearchResults(i, n, key, 3, series); break;
        }
        QCOMPARE(got, expected);
    }

    // The offset is row * pitch - 0.3 * window, held between 0 and maxExtent. Row 5 gives 2225 -
    // 324 = 1901, and maxExtent is 44500 - 800 = 43700.
    void posterScrollTargets()
    {
        // The selected row's top comes to 30 % of the window height, by the row's real extent.
        const double pitch = 445, window = 1080, maxExtent = 445 * 100 - 800;
        QCOMPARE(browser_keys::posterRowScrollTarget(0, pitch, window, maxExtent), 0.0);
        QCOMPARE(browser_keys::posterRowScrollTarget(5, pitch, window, maxExtent), 5 * 445 - 0.3 * 1080);
        // 100 * 445 - 324 is 44176, so the maximum of 43700 takes over.
        QCOMPARE(browser_keys::posterRowScrollTarget(100, pitch, window, maxExtent), maxExtent); // no further than the end
        QCOMPARE(browser_keys::posterRowScrollTarget(3, pitch, window, -20), 0.0); // content shorter than the view
        // A series window of 1080 with its pitch of 410: the second row at 86, the third at 496.
        QCOMPARE(browser_keys::posterRowScrollTarget(1, 410, 1080, 1e6), 86.0);
        QCOMPARE(browser_keys::posterRowScrollTarget(2, 410, 1080, 1e6), 496.0);
        // Categories toward the middle: films (pitch 49) and series (pitch 80, 100 of the height left out).
        QCOMPARE(browser_keys::categoryScrollTarget(20, 49, 0, 1080, 1e6), 20 * 49 - 540 + 24.5);
        // 98 - 540 + 24.5 is below zero, so the first categories leave the list at its top.
        QCOMPARE(browser_keys::categoryScrollTarget(2, 49, 0, 1080, 1e6), 0.0);
        // The height left out comes off the window before it is halved: (1080 - 100) / 2 is 490,
        // and 1600 - 490 + 40 gives 1150. The next check has the same row with a maximum of 300,
        // which caps it.
        QCOMPARE(browser_keys::categoryScrollTarget(20, 80, 100, 1080, 1e6), 20 * 80 - 490 + 40.0);
        QCOMPARE(browser_keys::categoryScrollTarget(20, 80, 100, 1080, 300), 300.0);
    }

    // The value is a country code when isFlag is true, and a symbol to draw as text otherwise. Qt
    // Test reads the plain string literals as UTF-8, which the Arabic names depend on.
    void categoryInfo_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isFlag");
        QTest::addColumn<QString>("value");
        // Both words could decide, one as a genre and one as a country. The country wins although
        // it comes second in the name.
        QTest::newRow("country before genre") << "Sports France" << true << "FR";
        // A key is also found inside a longer word and in either case: "uk" matches in Ukraine and
        // in BUKHARA. A change to whole-word matching would alter both results.
        QTest::newRow("uk inside Ukraine") << "Ukraine" << true << "GB";
        QTest::newRow("uk inside Bukhara") << "BUKHARA TV" << true << "GB";
        QTest::newRow("indian") << "Indian" << true << "IN";
        QTest::newRow("latin america") << "Latin America" << true << "US";
        QTest::newRow("arabic country") << "قنوات المغرب" << true << "MA";
        // The order of the table decides, not the order within the name: usa comes first here, and
        // the result is still SA.
        QTest::newRow("table order: saudi before usa") << "usa saudi" << true << "SA";
        QTest::newRow("sport") << "beIN SPORT" << false << "\u26BD";
        QTest::newRow("news") << "World News" << false << "\U0001F4FA";
        // Several code points joined into one symbol, so the value has to be kept and compared as
        // a whole string, not as a single character.
        QTest::newRow("cook") << "Cooking" << false << "\U0001F468\u200D\U0001F373";
        QTest::newRow("arabic genre") << "أطفال" << false << "\U0001F9F8";
        // A name that matches nothing and an empty name share one fallback symbol, so the value is
        // not empty for either.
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
        // Checks the key name in the map along with its value. A missing key would read as false
        // and go unnoticed in the rows without a flag, so the flag rows are the ones that prove
        // it.
        QCOMPARE(info.toMap().value("isFlag").toBool(), isFlag);
    }
};

QTEST_GUILESS_MAIN(TstBrowserKeys)
#include "tst_browser_keys.moc"
