#pragma once

namespace qorvex {

// The keyboard of the layout chooser, as pure functions: the focusable elements are the app bar's back
// button and the two layout cards side by side below it. The arrow keys and Tab move the focus between
// them by their places on the page (the back button sits above and to the left of the cards; in the
// mirrored Arabic layout the cards' row is drawn the other way round, the first card on the right), and
// a held one goes on moving as the toolkit's focus traversal does; only a key-down of the main Enter key
// on a focused card chooses its layout, and its repeats choose nothing.
namespace chooser_keys {

// Focus targets; None while nothing has the focus (as when the page opens).
enum Target { None = -1, BackButton = 0, FirstCard = 1, SecondCard = 2 };

enum class Action {
    Ignored, // not handled: the key goes on (or does nothing)
    Move,    // the focus moves to next
    Choose,  // the focused card's layout is chosen
    Back,    // the focused back button is pressed
};

struct Outcome
{
    Action action = Action::Ignored;
    int next = None;
};

// One key-down event (Qt key code, Shift held, auto-repeat) while focused has the focus; `mirrored` when
// the cards are drawn right to left.
Outcome onKey(int focused, int key, bool shift, bool autoRepeat, bool mirrored = false);

} // namespace chooser_keys

} // namespace qorvex
