#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariantList>

#include <functional>

namespace qorvex {

// The focus and scroll table of the local playlist page's form (field 0 the name field, field 1 the file
// field): which field holds the keyboard focus, and when and where the form scrolls. The view tells it
// what happened and follows its requests. The delays are one-shot timers that are never cancelled; they
// go with this object, and a request that finds no form on screen does nothing.
class LocalPlaylistFocus : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its controller")
    Q_PROPERTY(int focusedField READ focusedField NOTIFY focusedFieldChanged)

public:
    enum Field { NoField = -1, NameField = 0, FileField = 1 };
    Q_ENUM(Field)

    static constexpr int kDelayMs = 100;
    static constexpr int kFieldScrollMs = 300;
    static constexpr int kTopScrollMs = 400;

    // errorShown tells whether the form's error box shows (it moves the fields down).
    explicit LocalPlaylistFocus(std::function<bool()> errorShown, QObject *parent = nullptr);

    int focusedField() const { return focused; }
    // The offset (vertical design units) that brings a field into view.
    double scrollTargetFor(int field) const;
    // The curves of the two scrolls, as cubic Bézier control points (x1, y1, x2, y2, 1, 1).
    static QVariantList easeInOut();
    static QVariantList easeOut();

    // What happened in the view.
    // The page has come on screen: the name field takes the focus.
    Q_INVOKABLE void pageShown();
    Q_INVOKABLE void fieldFocusChanged(int field, bool hasFocus);
    Q_INVOKABLE void nameFieldClicked();
    // Enter in the name field: it gives up the focus and the form goes back to its top.
    Q_INVOKABLE void nameEditingFinished();
    // A key pressed on the file field: Return, the keypad's Enter and Space activate it (true: handled).
    Q_INVOKABLE bool fileFieldKey(int qtKey);
    // A click on the file field, or a key that activates it: the file dialog opens.
    Q_INVOKABLE void activateFileField();
    // A tap outside the controls, and the page leaving: no field keeps the focus, and the form goes back
    // to its top 100 ms later.
    Q_INVOKABLE void _clearAllFocus();
    // The error box's text changed: the focused field is brought into view again 100 ms later.
    void errorMessageChanged();

    void _scrollToField(int field);
    void _scrollToTop();

Q_SIGNALS:
    void focusedFieldChanged();
    // The form scrolls to offset (vertical design units) over durationMs along curve (see easeInOut).
    void scrollRequested(double offset, int durationMs, const QVariantList &curve);
    // The view gives the field the keyboard focus.
    void focusRequested(int field);
    // The view takes the keyboard focus from both fields.
    void focusCleared();
    // The view opens the system's file dialog.
    void fileDialogRequested();

private:
    void setFocused(int field);
    void later(std::function<void()> step);

    std::function<bool()> errorShown;
    int focused = NoField;
};

} // namespace qorvex
