#pragma once

#include <QString>

namespace qorvex {

// The remote-control keys of the browsers, as the screens see them after the view forwarded a key-down
// event: Enter is Return or keypad Enter, Select is the Select key.
enum class BrowserKey { Left, Right, Up, Down, Enter, Select, Escape, Other };

// What a key does in a list or grid of a browser. A key that is not consumed goes on to the toolkit's own
// key handling.
struct KeyOutcome
{
    enum class Action {
        None,            // consumed, nothing happens (an edge)
        Move,            // move the selection to `index` and scroll it into view
        FocusCategories, // the category list takes the focus; the selection stays
        FocusGrid,       // the grid (or the search results) takes the focus, selection 0
        FocusSearchField,
        Activate,        // play or open the item at `index`
        CancelSearch,
    };

    bool consumed = false;
    Action action = Action::None;
    int index = -1;

    static KeyOutcome ignored() { return {}; }
    static KeyOutcome edge() { return {true, Action::None, -1}; }
    static KeyOutcome to(Action a, int i = -1) { return {true, a, i}; }
    bool operator==(const KeyOutcome &) const = default;
};

namespace browser_keys {

// The key of a Qt key code; `mirrored` swaps Left and Right (the mirrored Arabic layout: the arrow that
// points toward a pane moves there).
BrowserKey fromQtKey(int qtKey, bool mirrored);

// The category list: i is the position of the selected category (-1 when none matches), count the number
// of categories. Down and Up select the neighbour (Move) and stop at the ends (consumed); Right, Enter and
// Select move into the grid.
KeyOutcome categoryList(int i, int count, BrowserKey key);

// A grid of `columns` cards a row over n items with selection i. Every arrow, Enter and Select is consumed,
// also at the edges; Left from the first column goes back to the category list.
KeyOutcome channelGrid(int i, int n, BrowserKey key, int columns);

// The search results grid: the edges of Down, Up and Right are not consumed, Right runs on into the next
// row, Left from the first column goes to the search field, Escape leaves the search.
KeyOutcome searchResults(int i, int n, BrowserKey key, int columns);

// Scroll offset that brings a grid row into the middle of a viewport: row x pitch - viewport / 2 +
// pitch / 2, kept between 0 and the end of the content. `pitch` is the row's real extent.
double gridScrollTarget(int row, double pitch, double viewportHeight, double contentHeight);

} // namespace browser_keys

} // namespace qorvex
