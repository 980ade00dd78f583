#include "platform/SnackbarQueue.h"

namespace qorvex {

SnackbarRequest SnackbarRequest::error(const QString &title, const QString &message)
{
    return {title, message, errorColor(), 3000, false};
}

SnackbarRequest SnackbarRequest::success(const QString &title, const QString &message)
{
    return {title, message, successColor(), 3000, false};
}

SnackbarQueue::SnackbarQueue(QObject *parent)
    : QObject(parent)
{
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, &SnackbarQueue::closeCurrent);
}

void SnackbarQueue::enqueue(const SnackbarRequest &request)
{
    pending.enqueue(request);
    if (!isShowing)
        showNext();
}

void SnackbarQueue::closeCurrent()
{
    if (!isShowing)
        return;
    timer.stop();
    isShowing = false;
    current = {};
    Q_EMIT currentChanged();
    showNext();
}

void SnackbarQueue::clear()
{
    pending.clear();
    closeCurrent();
}

void SnackbarQueue::showNext()
{
    if (pending.isEmpty())
        return;
    current = pending.dequeue();
    isShowing = true;
    timer.start(qMax(0, current.durationMs));
    Q_EMIT currentChanged();
}

} // namespace qorvex
