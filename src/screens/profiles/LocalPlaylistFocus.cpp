/*
 * Turns what the view reports about the form's two fields into one record of the focused field and
 * a series of scroll requests. A gained focus passes through setFocused and then _scrollToField,
 * while giving up the focus ends in _scrollToTop. Delayed steps go through later, whose timers use
 * this object as context, so none runs once it is destroyed.
 */
#include "screens/profiles/LocalPlaylistFocus.h"

#include <QTimer>

namespace qorvex {

namespace {

constexpr double kFieldPitch = 54;     // design units between the tops of two fields
constexpr double kErrorBoxExtent = 60; // what the error box adds above the fields

} // namespace

LocalPlaylistFocus::LocalPlaylistFocus(std::function<bool()> errorShown, QObject *parent)
    : QObject(parent)
    , errorShown(std::move(errorShown))
{
}

double LocalPlaylistFocus::scrollTargetFor(int field) const
{
    // With the error box shown the file field gives 1 * 54 + 60 = 114, without it 54. An empty
    // errorShown counts as no box.
    return field * kFieldPitch + (errorShown && errorShown() ? kErrorBoxExtent : 0);
}

QVariantList LocalPlaylistFocus::easeInOut()
{
    return {0.42, 0.0, 0.58, 1.0, 1.0, 1.0};
}

QVariantList LocalPlaylistFocus::easeOut()
{
    return {0.0, 0.0, 0.58, 1.0, 1.0, 1.0};
}

void LocalPlaylistFocus::later(std::function<void()> step)
{
    QTimer::singleShot(kDelayMs, this, std::move(step));
}

void LocalPlaylistFocus::setFocused(int field)
{
    if (focused == field)
        return;
    focused = field;
    Q_EMIT focusedFieldChanged();
}

void LocalPlaylistFocus::pageShown()
{
    Q_EMIT focusRequested(NameField);
}

void LocalPlaylistFocus::fieldFocusChanged(int field, bool hasFocus)
{
    if (field != NameField && field != FileField)
        return;
    if (!hasFocus) {
        // A loss counts only for the field still on record: if the file field's gain arrives
        // before the name field's loss, the late loss leaves FileField in place.
        if (focused == field)
            setFocused(NoField);
        return;
    }
    setFocused(field);
    _scrollToField(field);
}

void LocalPlaylistFocus::nameFieldClicked()
{
    // Two delays add up, 100 ms here and 100 ms in _scrollToField, so the request goes out about
    // 200 ms after the click.
    later([this] { _scrollToField(NameField); });
}

void LocalPlaylistFocus::nameEditingFinished()
{
    setFocused(NoField);
    Q_EMIT focusCleared();
    _scrollToTop();
}

bool LocalPlaylistFocus::fileFieldKey(int qtKey)
{
    if (qtKey != Qt::Key_Return && qtKey != Qt::Key_Enter && qtKey != Qt::Key_Space)
        return false;
    activateFileField();
    return true;
}

void LocalPlaylistFocus::activateFileField()
{
    Q_EMIT fileDialogRequested();
    later([this] { _scrollToField(FileField); });
}

void LocalPlaylistFocus::_clearAllFocus()
{
    setFocused(NoField);
    Q_EMIT focusCleared();
    later([this] { _scrollToTop(); });
}

void LocalPlaylistFocus::errorMessageChanged()
{
    later([this] {
        if (focused != NoField)
            _scrollToField(focused);
    });
}

void LocalPlaylistFocus::_scrollToField(int field)
{
    // The offset is read when the scroll starts, so an error box shown meanwhile counts.
    later([this, field] { Q_EMIT scrollRequested(scrollTargetFor(field), kFieldScrollMs, easeInOut()); });
}

void LocalPlaylistFocus::_scrollToTop()
{
    Q_EMIT scrollRequested(0, kTopScrollMs, easeOut());
}

} // namespace qorvex
