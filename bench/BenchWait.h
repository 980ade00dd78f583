#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace qorvex::bench {

// Waits until the condition holds or the bound passes, asleep in the event loop as the application's UI
// thread is between events: a wait that polled without sleeping would add its own processor time to the
// UI thread's figures and take a core from libmpv's and the software rasteriser's threads. A 2 ms tick
// wakes the loop to look again at what other threads set. Objects let go of with deleteLater are deleted
// as the application's event loop deletes them: processEvents alone never deletes one let go of outside
// any event (a page popped from main()), so its view would stay and keep its memory.
inline bool waitUntil(const std::function<bool()> &condition, int boundMs)
{
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    tick.start(2);
    while (!condition() && clock.elapsed() < boundMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return condition();
}

// The event loop runs, asleep between events, for this long.
inline void spin(int ms)
{
    waitUntil([] { return false; }, ms);
}

} // namespace qorvex::bench
