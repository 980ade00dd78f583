#include "screens/multiscreen/ChooserKeys.h"

#include <Qt>

namespace qorvex::chooser_keys {

namespace {

Outcome move(int next)
{
    return {Action::Move, next};
}

// The neighbour of an element in a direction, by place on the page; the element itself when none lies
// that way.
int neighbour(int from, int key, bool mirrored)
{
    const int leftCard = mirrored ? SecondCard : FirstCard;
    const int rightCard = mirrored ? FirstCard : SecondCard;
    if (from == BackButton)
        return key == Qt::Key_Right || key == Qt::Key_Down ? leftCard : BackButton;
    if (from == leftCard) {
        if (key == Qt::Key_Right)
            return rightCard;
        if (key == Qt::Key_Left || key == Qt::Key_Up)
            return BackButton;
        return leftCard;
    }
    if (from == rightCard) {
        if (key == Qt::Key_Left)
            return leftCard;
        if (key == Qt::Key_Up)
            return BackButton;
        return rightCard;
    }
    return from;
}

} // namespace

Outcome onKey(int focused, int key, bool shift, bool autoRepeat, bool mirrored)
{
    const bool known = focused == BackButton || focused == FirstCard || focused == SecondCard;
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // The first arrow press while nothing has the focus focuses the first card.
        if (!known)
            return move(FirstCard);
        return move(neighbour(focused, key, mirrored));
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        const bool backwards = shift || key == Qt::Key_Backtab;
        if (!known)
            return move(backwards ? SecondCard : BackButton);
        return move(backwards ? (focused + 2) % 3 : (focused + 1) % 3);
    }
    case Qt::Key_Return:
        // A held Enter chooses nothing more: the card takes only the key-down.
        if (autoRepeat)
            return {};
        if (focused == FirstCard || focused == SecondCard)
            return {Action::Choose, focused};
        if (focused == BackButton)
            return {Action::Back, focused};
        return {};
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // A button takes these as the toolkit does; a card does not.
        if (focused == BackButton && !autoRepeat)
            return {Action::Back, focused};
        return {};
    default:
        return {};
    }
}

} // namespace qorvex::chooser_keys
