#pragma once

#include <QAnimationDriver>
#include <QElapsedTimer>
#include <QTimer>

namespace qorvex::test {

// Drives the animations of the GUI thread in view tests: Qt Quick animations, behaviours, page
// transitions, overlay fades and QML timers. It runs at the pace of the wall clock, or, switched to
// instant, moves the animation time on by far more than any animation of the application lasts at
// every tick, so that entrance animations and fades have ended one frame after they start and a test
// checks what they end in instead of waiting out a fixed time. (Animations repeating forever keep
// running; they are at some arbitrary point of their loop.)
class AnimationClock : public QAnimationDriver
{
    Q_OBJECT

public:
    // The clock of the process, installed on first use. It must be installed before the first Qt Quick
    // window is made: the scene graph's own driver then stays out of the way. The render loop is the
    // basic one (animations on the GUI thread) unless QSG_RENDER_LOOP says otherwise.
    static AnimationClock &instance();

    void setInstant(bool on) { instantMode = on; }
    bool instant() const { return instantMode; }

    // Waits until the clock has ticked `ticks` times, or until no animation has run for 100 ms. With the
    // clock instant, every animation started before the call has ended when it returns.
    void settle(int ticks = 3);

    qint64 elapsed() const override { return virtualMs; }

protected:
    void start() override;
    void stop() override;

private:
    AnimationClock();
    void tick();

    // One instant tick: longer than any finite animation of the application (the longest lasts a few
    // seconds), short enough that animations repeating forever do not overflow their int time in hours.
    static constexpr qint64 kInstantStepMs = 10000;

    QTimer timer;
    QElapsedTimer wall;
    qint64 lastWallMs = 0;
    qint64 virtualMs = 0;
    quint64 ticks = 0;
    bool instantMode = false;
};

} // namespace qorvex::test
