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
        FocusResults,    // the search results take the focus with the selection at `index`
        FocusGridAt,     // the grid takes the focus with the selection at `index`
        FocusSearchField,
        Activate,        // play or open the item at `index`
        CancelSearch,
        DimCategories,   // the category list keeps the keys but loses its focused look to the grid's card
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

// The category list while the search view stands in for the grid: what would move the keys into the
// grid moves them into the search results when the view shows cards (`shownResults` of them), and does
// nothing when it shows none, so the hidden grid never takes the keys; every other outcome stays.
KeyOutcome categoryListInSearch(KeyOutcome outcome, int shownResults);

// The search field of a browser: Down goes into the cards shown under the field (`shownCards` of them),
// on the card at `selected` (kept inside them): in search mode into the search results (FocusResults),
// outside it into the grid (FocusGridAt). With none shown (the placeholder, the loading state, no
// results, the loading spinner, an empty category) Down is consumed and the field keeps the focus and
// the cursor. Every other key is the field's own.
KeyOutcome searchField(BrowserKey key, bool searchMode, int shownCards, int selected);

// A grid of `columns` cards a row over n items with selection i. Every arrow, Enter and Select is consumed,
// also at the edges; Left from the first column goes back to the category list.
KeyOutcome channelGrid(int i, int n, BrowserKey key, int columns);

// The search results grid: the edges of Down, Up and Right are not consumed, Right runs on into the next
// row, Left from the first column goes to the search field, Escape leaves the search.
KeyOutcome searchResults(int i, int n, BrowserKey key, int columns);

// The poster browsers (films, series): three cards a row and their own rules for the edges.
// Category list: Select is passed on; Left keeps the keys in the list and only moves the focused look to
// the grid (DimCategories); the rest as categoryList.
KeyOutcome posterCategoryList(int i, int count, BrowserKey key);
// Poster grid: Select is passed on; the rest as channelGrid.
KeyOutcome posterGrid(int i, int n, BrowserKey key, int columns);

// How the search results of one kind of poster browser answer the keys that differ between kinds.
struct PosterSearchKeys
{
    bool upFromFirstRowToField = false; // Up in the first row puts the cursor back into the search field
    bool selectOpens = false;           // Select opens the result as Enter does (else it is passed on)
    bool escapeLeaves = false;          // Escape leaves the search (else it is passed on)
};
// Poster search results: Left in the first column goes to the search field; every arrow is consumed at
// the edges; moves never run on into the next row.
KeyOutcome posterSearchResults(int i, int n, BrowserKey key, int columns, PosterSearchKeys rules);

// The offset that brings the selected row of a poster grid toward the upper part of the window:
// row x pitch - 0.3 x windowHeight, kept between 0 and maxExtent. `pitch` is the row's real extent.
double posterRowScrollTarget(int row, double pitch, double windowHeight, double maxExtent);
// The offset that brings a category entry toward the middle of the window: index x pitch -
// (windowHeight - inset) / 2 + pitch / 2, kept between 0 and maxExtent.
double categoryScrollTarget(int index, double pitch, double inset, double windowHeight, double maxExtent);

// Scroll offset that brings a grid row toward the middle of the window: row x pitch - windowHeight / 2
// + pitch / 2, kept between 0 and maxExtent (the grid's greatest scroll offset). `pitch` is the row's
// real extent.
double gridScrollTarget(int row, double pitch, double windowHeight, double maxExtent);

} // namespace browser_keys

} // namespace qorvex
