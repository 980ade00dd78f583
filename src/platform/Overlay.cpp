#include "platform/Overlay.h"

#include "platform/NavigationService.h"

namespace qorvex {

Overlay::Overlay(const QUrl &viewSource, Kind kind, bool dismissible, QObject *parent)
    : QObject(parent)
    , source(viewSource)
    , kind(kind)
    , canDismiss(dismissible)
{
}

void Overlay::close(const QVariant &result)
{
    if (closed)
        return;
    if (auto *nav = qobject_cast<NavigationService *>(parent())) {
        nav->closeOverlay(this, result);
        return;
    }
    markClosed(result);
}

void Overlay::dismiss()
{
    if (canDismiss)
        close();
}

bool Overlay::releaseDrag(qreal pulled, qreal height, qreal speed)
{
    constexpr qreal flingSpeed = 700; // pixels a second, downwards
    if (closed || !canDismiss || kind != Kind::BottomSheet || pulled <= 0)
        return false;
    if (speed < flingSpeed && pulled < height / 2)
        return false;
    close();
    return true;
}

void Overlay::markClosed(const QVariant &result)
{
    if (closed)
        return;
    closed = true;
    value = result;
    Q_EMIT closedChanged();
    Q_EMIT finished(result);
}

ConfirmDialog::ConfirmDialog(const QString &title, const QString &message, const QString &cancelText,
                             const QString &confirmText, QObject *parent)
    : ConfirmDialog(Tone::Plain, title, message, cancelText, confirmText, parent)
{
}

ConfirmDialog::ConfirmDialog(Tone tone, const QString &title, const QString &message, const QString &cancelText,
                             const QString &confirmText, QObject *parent)
    : Overlay(QUrl(QStringLiteral("qrc:/qorvex/ui/ConfirmDialogView.qml")), Kind::Dialog, true, parent)
    , titleText(title)
    , messageText(message)
    , cancel(cancelText)
    , confirm(confirmText)
    , tone(tone)
{
}

} // namespace qorvex
