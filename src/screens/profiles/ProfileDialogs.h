#pragma once

#include "platform/Overlay.h"

#include <QString>

namespace qorvex {

// The modal progress dialog of the profile pages: a spinner, with an optional label and hint under it
// (the key lookup shows "Verifying..." / "Please wait..." over the pages blurred with backdropBlur; the
// source pages show the spinner alone over the common veil). A click outside does not close it and it
// has no cancel: whoever opened it closes it.
class ProgressDialog : public Overlay
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("overlays are made in C++")
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QString hint READ hint CONSTANT)

public:
    explicit ProgressDialog(QString label = {}, QString hint = {}, double backdropBlur = 0, QObject *parent = nullptr);

    QString label() const { return labelText; }
    QString hint() const { return hintText; }

private:
    QString labelText;
    QString hintText;
};

// A modal message with one button, closed by the button or a click outside (the invalid-link alert).
class MessageDialog : public Overlay
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("overlays are made in C++")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString buttonText READ buttonText CONSTANT)

public:
    MessageDialog(QString title, QString message, QString buttonText, QObject *parent = nullptr);

    QString title() const { return titleText; }
    QString message() const { return messageText; }
    QString buttonText() const { return button; }

private:
    QString titleText;
    QString messageText;
    QString button;
};

} // namespace qorvex
