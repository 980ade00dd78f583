/*
 * Decides what a key press does in the lists, grids and search fields of the browsers, and where a
 * selected row should scroll to. The functions keep no state and move nothing themselves:
 * fromQtKey translates the key, the function for the focused area turns it into a KeyOutcome from
 * the position and count passed in, and acting on that is left to the caller. The poster variants
 * settle their exceptions first and hand the remaining keys to the general rules.
 */
#include "screens/livetv/BrowserKeys.h"

#include <Qt>

#include <algorithm>

namespace qorvex::browser_keys {

using Action = KeyOutcome::Action;

BrowserKey fromQtKey(int qtKey, bool mirrored)
{
    // Mirroring is settled here, so the rules below can treat Left as the way toward the
    // categories or the search field in both layouts.
    switch (qtKey) {
    case Qt::Key_Left:
        return mirrored ? BrowserKey::Right : BrowserKey::Left;
    case Qt::Key_Right:
        return mirrored ? BrowserKey::Left : BrowserKey::Right;
    case Qt::Key_Up:
        return BrowserKey::Up;
    case Qt::Key_Down:
        return BrowserKey::Down;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return BrowserKey::Enter;
    case Qt::Key_Select:
        return BrowserKey::Select;
    case Qt::Key_Escape:
        return BrowserKey::Escape;
    default:
        return BrowserKey::Other;
    }
}

KeyOutcome categoryList(int i, int count, BrowserKey key)
{
    switch (key) {
    case BrowserKey::Right:
    case BrowserKey::Enter:
    case BrowserKey::Select:
        return KeyOutcome::to(Action::FocusGrid, 0);
    case BrowserKey::Down:
        // An empty list stops here too: with count 0 and no selection, -1 >= -1 holds.
        if (i >= count - 1)
            return KeyOutcome::edge();
        // With no selection (-1) Down lands on row 0.
        return KeyOutcome::to(Action::Move, std::max(i, -1) + 1);
    case BrowserKey::Up:
        if (i <= 0)
            return KeyOutcome::edge();
        return KeyOutcome::to(Action::Move, i - 1);
    default:
        return KeyOutcome::ignored();
    }
}

KeyOutcome categoryListInSearch(KeyOutcome outcome, int shownResults)
{
    if (outcome.action != Action::FocusGrid)
        return outcome;
    return shownResults > 0 ? KeyOutcome::to(Action::FocusResults, 0) : KeyOutcome::edge();
}

KeyOutcome searchField(BrowserKey key, bool searchMode, int shownCards, int selected)
{
    if (key != BrowserKey::Down)
        return KeyOutcome::ignored();
    if (shownCards <= 0)
        return KeyOutcome::edge();
    // The check above guarantees at least one card, which std::clamp needs for ordered bounds.
    // With 5 cards, a selection of -1 becomes 0 and one of 12 becomes 4.
    return KeyOutcome::to(searchMode ? Action::FocusResults : Action::FocusGridAt, std::clamp(selected, 0, shownCards - 1));
}

KeyOutcome channelGrid(int i, int n, BrowserKey key, int columns)
{
    // columns must be at least 1, as it divides here and below.
    const int column = i % columns;
    const int row = i / columns;
    // Rounds up so that a partly filled last row counts: 10 items in 4 columns make 3 rows.
    const int rows = (n + columns - 1) / columns;
    switch (key) {
    case BrowserKey::Left:
        if (column == 0)
            return KeyOutcome::to(Action::FocusCategories);
        return KeyOutcome::to(Action::Move, i - 1);
    case BrowserKey::Right:
        if (column == columns - 1 || i >= n - 1)
            return KeyOutcome::edge();
        return KeyOutcome::to(Action::Move, i + 1);
    case BrowserKey::Down:
        // The second test covers a short last row: with 10 items in 4 columns, Down from item 7
        // would reach 11, so it stays although a row lies below.
        if (row >= rows - 1 || i + columns >= n)
            return KeyOutcome::edge();
        return KeyOutcome::to(Action::Move, i + columns);
    case BrowserKey::Up:
        if (row == 0)
            return KeyOutcome::edge();
        return KeyOutcome::to(Action::Move, i - columns);
    case BrowserKey::Enter:
    case BrowserKey::Select:
        // Enter on an empty grid or a position outside the list is consumed without activating
        // anything.
        if (n == 0 || i < 0 || i >= n)
            return KeyOutcome::edge();
        return KeyOutcome::to(Action::Activate, i);
    default:
        return KeyOutcome::ignored();
    }
}

KeyOutcome searchResults(int i, int n, BrowserKey key, int columns)
{
    switch (key) {
    case BrowserKey::Down:
        // Unlike channelGrid, an edge returns ignored, which leaves the key to the toolkit.
        if (i + columns >= n)
            return KeyOutcome::ignored();
        return KeyOutcome::to(Action::Move, i + columns);
    case BrowserKey::Up:
        if (i - columns < 0)
            return KeyOutcome::ignored();
        return KeyOutcome::to(Action::Move, i - columns);
    case BrowserKey::Right:
        if (i >= n - 1)
            return KeyOutcome::ignored();
        // No column test here, so in 4 columns Right from item 3 goes to item 4, the start of the
        // next row.
        return KeyOutcome::to(Action::Move, i + 1);
    case BrowserKey::Left:
        if (i % columns == 0)
            return KeyOutcome::to(Action::FocusSearchField);
        return KeyOutcome::to(Action::Move, i - 1);
    case BrowserKey::Enter:
    case BrowserKey::Select:
        if (i < 0 || i >= n)
            return KeyOutcome::ignored();
        return KeyOutcome::to(Action::Activate, i);
    case BrowserKey::Escape:
        return KeyOutcome::to(Action::CancelSearch);
    default:
        return KeyOutcome::ignored();
    }
}

KeyOutcome posterCategoryList(int i, int count, BrowserKey key)
{
    switch (key) {
    // Answered before categoryList, which would take Select as a move into the grid.
    case BrowserKey::Select:
        return KeyOutcome::ignored();
    case BrowserKey::Left:
        return KeyOutcome::to(Action::DimCategories);
    default:
        return categoryList(i, count, key);
    }
}

KeyOutcome posterGrid(int i, int n, BrowserKey key, int columns)
{
    if (key == BrowserKey::Select)
        return KeyOutcome::ignored();
    return channelGrid(i, n, key, columns);
}

KeyOutcome posterSearchResults(int i, int n, BrowserKey key, int columns, PosterSearchKeys rules)
{
    switch (key) {
    case BrowserKey::Select:
        // When allowed, Select falls through to channelGrid, which activates the item just as for
        // Enter.
        if (!rules.selectOpens)
            return KeyOutcome::ignored();
        break;
    case BrowserKey::Escape:
        return rules.escapeLeaves ? KeyOutcome::to(Action::CancelSearch) : KeyOutcome::ignored();
    case BrowserKey::Up:
        // Without this rule channelGrid consumes Up in the first row and the selection stays.
        if (rules.upFromFirstRowToField && i / columns < 1)
            return KeyOutcome::to(Action::FocusSearchField);
        break;
    default:
        break;
    }
    // channelGrid leaves its first column toward the categories; in the search results that exit
    // is redirected to the search field.
    const KeyOutcome grid = channelGrid(i, n, key, columns);
    if (grid.action == Action::FocusCategories)
        return KeyOutcome::to(Action::FocusSearchField);
    return grid;
}

double posterRowScrollTarget(int row, double pitch, double windowHeight, double maxExtent)
{
    // The inner max keeps the clamp bounds ordered if maxExtent is negative. Row 4 with pitch 300
    // in a window of 1000 gives 1200 - 300 = 900, if the extent allows.
    return std::clamp(row * pitch - 0.3 * windowHeight, 0.0, std::max(0.0, maxExtent));
}

double categoryScrollTarget(int index, double pitch, double inset, double windowHeight, double maxExtent)
{
    // Only the height left after the inset is halved: index 10, pitch 60, inset 100 and window 800
    // give 600 - 350 + 30 = 280.
    return std::clamp(index * pitch - (windowHeight - inset) / 2 + pitch / 2, 0.0, std::max(0.0, maxExtent));
}

double gridScrollTarget(int row, double pitch, double windowHeight, double maxExtent)
{
    // Half a pitch is added to centre the row itself, not its top edge: row 3, pitch 200 and
    // window 1000 give 600 - 500 + 100 = 200. Row 0 would give -400 and is held at 0.
    return std::clamp(row * pitch - windowHeight / 2 + pitch / 2, 0.0, std::max(0.0, maxExtent));
}

} // namespace qorvex::browser_keys
