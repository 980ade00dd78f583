#pragma once

#include <QAnimationDriver>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>

namespace qorvex::test {

// Drives the animations of the GUI thread in view tests: Qt Quick animations, behaviours, page
// transitions, overlay fades and QML timers. It runs at the pace of the wall clock; or, switched to
// instant, moves the animation time on by far more than any animation of the application lasts at
// every tick, so that entrance animations and fades have ended one frame after they start and a test
// checks what they end in instead of waiting out a fixed time (animations repeating forever keep
// running; they are at some arbitrary point of their loop); or, held, moves it on only when the test
// steps it, so that a check half-way into an animation sees the moment it names however slowly the
// machine draws its frames.
class AnimationClock : public QAnimationDriver
{
    Q_OBJECT

public:
    // The clock of the process, installed on first use. It must be installed before the first Qt Quick
    // window is made: the scene graph's own driver then stays out of the way. The render loop is the
    // basic one (animations on the GUI thread) unless QSG_RENDER_LOOP says otherwise.
    static AnimationClock &instance();

    enum class Pace { WallClock, Instant, Held };
    void setPace(Pace pace) { currentPace = pace; }
    Pace pace() const { return currentPace; }
    void setInstant(bool on) { setPace(on ? Pace::Instant : Pace::WallClock); }
    bool instant() const { return currentPace == Pace::Instant; }

    // With the clock held: moves the animation time on by `ms`, one frame of 16 ms at a time, with the
    // events of each frame handled between (animations that start, bindings, QML timers, drawing).
    void step(int ms);
    // With the clock held: steps a frame at a time until the condition holds, for at most `boundMs` of
    // animation time; whether it holds.
    bool stepUntil(const std::function<bool()> &condition, int boundMs);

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
    // One frame of a held clock's steps.
    static constexpr int kFrameMs = 16;

    void stepFrame(int ms);

    QTimer timer;
    QElapsedTimer wall;
    qint64 lastWallMs = 0;
    qint64 virtualMs = 0;
    quint64 ticks = 0;
    Pace currentPace = Pace::WallClock;
};

} // namespace qorvex::test
