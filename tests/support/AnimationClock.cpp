#include "support/AnimationClock.h"

#include <QCoreApplication>
#include <QTest>

namespace qorvex::test {

AnimationClock &AnimationClock::instance()
{
    static AnimationClock *clock = [] {
        if (!qEnvironmentVariableIsSet("QSG_RENDER_LOOP"))
            qputenv("QSG_RENDER_LOOP", "basic");
        auto *c = new AnimationClock;
        c->install();
        return c;
    }();
    return *clock;
}

AnimationClock::AnimationClock()
{
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(16);
    connect(&timer, &QTimer::timeout, this, &AnimationClock::tick);
    wall.start();
}

void AnimationClock::start()
{
    // The animation system counts from the start of the driver.
    virtualMs = 0;
    lastWallMs = wall.elapsed();
    QAnimationDriver::start();
    timer.start();
}

void AnimationClock::stop()
{
    timer.stop();
    QAnimationDriver::stop();
}

void AnimationClock::tick()
{
    const qint64 now = wall.elapsed();
    if (currentPace == Pace::Instant)
        virtualMs += kInstantStepMs;
    else if (currentPace == Pace::WallClock)
        virtualMs += now - lastWallMs;
    lastWallMs = now;
    ++ticks;
    advance();
}

void AnimationClock::stepFrame(int ms)
{
    // Animations started by the last frame's events join the animation timer only in a queued call.
    QCoreApplication::processEvents();
    if (isRunning()) {
        virtualMs += ms;
        ++ticks;
        advance();
    }
    QCoreApplication::processEvents();
}

void AnimationClock::step(int ms)
{
    Q_ASSERT(currentPace == Pace::Held);
    for (int left = ms; left > 0; left -= kFrameMs)
        stepFrame(qMin(left, kFrameMs));
}

bool AnimationClock::stepUntil(const std::function<bool()> &condition, int boundMs)
{
    Q_ASSERT(currentPace == Pace::Held);
    for (int done = 0; !condition() && done < boundMs; done += kFrameMs)
        stepFrame(kFrameMs);
    return condition();
}

void AnimationClock::settle(int count)
{
    // An animation may only start a turn or two of the event loop after the view that holds it was made:
    // with none running, a short while passes before the clock counts as settled.
    QElapsedTimer idle;
    idle.start();
    const quint64 until = ticks + quint64(qMax(1, count));
    QTest::qWaitFor([&] {
        if (isRunning())
            idle.restart();
        return ticks >= until || idle.elapsed() >= 100;
    }, 5000);
    QCoreApplication::processEvents();
}

} // namespace qorvex::test
