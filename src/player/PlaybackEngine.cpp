#include "player/PlaybackEngine.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace qorvex {

void OpenCompletion::resolve(const std::shared_ptr<Slot> &slot, OpenOutcome outcome)
{
    if (!slot || slot->done)
        return;
    slot->done = true;
    slot->outcome = std::move(outcome);
    if (!slot->waiter)
        return;
    const std::coroutine_handle<> waiter = std::exchange(slot->waiter, {});
    // Resumed from the event loop: the engine may be in the middle of its own event handling.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
}

} // namespace qorvex
