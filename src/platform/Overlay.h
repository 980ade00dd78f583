#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QUrl>
#include <QVariant>

namespace qorvex {

// A modal dialog or bottom sheet shown by the navigation service above the pages. Its QML view
// (viewSource) receives it as its `overlay` property and closes it with close(result). An overlay closes
// by its own identity and only once: close() after the first one does nothing, whatever else is showing
// (a snackbar, another overlay above it), and a closed overlay takes no input while its view fades out.
class Overlay : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("overlays are made in C++")
    Q_PROPERTY(QUrl viewSource READ viewSource CONSTANT)
    Q_PROPERTY(bool dismissible READ dismissible CONSTANT)
    Q_PROPERTY(bool bottomSheet READ isBottomSheet CONSTANT)
    Q_PROPERTY(bool closed READ isClosed NOTIFY closedChanged)
    Q_PROPERTY(double backdropBlur READ backdropBlur CONSTANT)

public:
    enum class Kind { Dialog, BottomSheet };

    Overlay(const QUrl &viewSource, Kind kind = Kind::Dialog, bool dismissible = true, QObject *parent = nullptr);

    QUrl viewSource() const { return source; }
    bool dismissible() const { return canDismiss; }
    bool isBottomSheet() const { return kind == Kind::BottomSheet; }
    bool isClosed() const { return closed; }
    QVariant result() const { return value; }
    // What lies beneath the overlay: the pages blurred with this standard deviation (logical pixels)
    // when above 0, else dimmed by the common veil.
    double backdropBlur() const { return blurSigma; }

    // Closes this overlay with a result (through the navigation service when it is shown); only the
    // first call counts.
    Q_INVOKABLE void close(const QVariant &result = {});
    // A click beside it (on the backdrop): closes it without a result when it is dismissible.
    Q_INVOKABLE void dismiss();
    // A bottom sheet let go after a drag, `pulled` pixels below its place (of its `height`), moving down
    // at `speed` pixels a second: pulled past half its height or flung down, it is dismissed as by a
    // click beside it; otherwise (and when it cannot be dismissed) it goes back up. True when it closes.
    Q_INVOKABLE bool releaseDrag(qreal pulled, qreal height, qreal speed);

Q_SIGNALS:
    void finished(const QVariant &result);
    void closedChanged();

protected:
    // Set by the overlay's own class, before it is shown.
    void setBackdropBlur(double sigma) { blurSigma = sigma; }

private:
    friend class NavigationService;
    void markClosed(const QVariant &result);

    QUrl source;
    Kind kind;
    bool canDismiss;
    bool closed = false;
    QVariant value;
    double blurSigma = 0;
};

// A question with two answers ("Exit app?" / "No", "Yes"): closes with true for the confirming one.
// A destructive question (deleting a profile) is drawn on the slate card with a coral cancel and a red
// confirming button; a plain one on the background colour with the accent.
class ConfirmDialog : public Overlay
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("overlays are made in C++")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString cancelText READ cancelText CONSTANT)
    Q_PROPERTY(QString confirmText READ confirmText CONSTANT)
    Q_PROPERTY(bool destructive READ destructive CONSTANT)

public:
    enum class Tone { Plain, Destructive };

    ConfirmDialog(const QString &title, const QString &message, const QString &cancelText,
                  const QString &confirmText, QObject *parent = nullptr);
    ConfirmDialog(Tone tone, const QString &title, const QString &message, const QString &cancelText,
                  const QString &confirmText, QObject *parent = nullptr);

    QString title() const { return titleText; }
    QString message() const { return messageText; }
    QString cancelText() const { return cancel; }
    QString confirmText() const { return confirm; }
    bool destructive() const { return tone == Tone::Destructive; }

private:
    QString titleText, messageText, cancel, confirm;
    Tone tone = Tone::Plain;
};

} // namespace qorvex
