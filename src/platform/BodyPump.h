#pragma once

#include <QObject>

#include <functional>

namespace qorvex {

// Reads a reply's body one piece per turn of the event loop, so other work (a frame, a timer) runs
// between the pieces: takePiece reads one piece and says whether more is waiting; drained runs on a
// turn that found nothing more to read. The queued turns belong to context and end with it.
class BodyPump
{
public:
    BodyPump(QObject *context, std::function<bool()> takePiece, std::function<void()> drained)
        : context(context), take(std::move(takePiece)), whenDrained(std::move(drained))
    {
    }

    // Data arrived or the reply finished: read now, unless a turn is already queued.
    void poke()
    {
        if (!queued)
            pump();
    }

private:
    void pump()
    {
        queued = false;
        if (take()) {
            queued = true;
            QMetaObject::invokeMethod(context, [this] { pump(); }, Qt::QueuedConnection);
            return;
        }
        whenDrained();
    }

    QObject *context;
    std::function<bool()> take;
    std::function<void()> whenDrained;
    bool queued = false;
};

} // namespace qorvex
