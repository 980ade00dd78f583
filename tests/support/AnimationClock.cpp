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
    virtualMs += instantMode ? kInstantStepMs : now - lastWallMs;
    lastWallMs = now;
    ++ticks;
    advance();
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
