#pragma once

#include "services/ServiceError.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>

#include <functional>
#include <optional>

namespace qorvex::test {

// Runs the calling thread's events until condition holds or boundMs passed; returns the condition.
inline bool waitFor(const std::function<bool()> &condition, int boundMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < boundMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

// Runs events until the task has finished and gives its result. A task that does not finish within the
// bound ends the test program: a hang is a failure, not a result.
template <typename T>
T await(QCoro::Task<T> task, int boundMs = 5000)
{
    std::optional<T> out;
    auto runner = [](QCoro::Task<T> t, std::optional<T> *o) -> QCoro::Task<> { *o = co_await std::move(t); };
    auto running = runner(std::move(task), &out);
    if (!waitFor([&out] { return out.has_value(); }, boundMs))
        qFatal("operation did not finish");
    return *out;
}

inline void await(QCoro::Task<void> task, int boundMs = 5000)
{
    bool done = false;
    auto runner = [](QCoro::Task<void> t, bool *d) -> QCoro::Task<> {
        co_await std::move(t);
        *d = true;
    };
    auto running = runner(std::move(task), &done);
    if (!waitFor([&done] { return done; }, boundMs))
        qFatal("operation did not finish");
}

// The result of an operation that may fail with a ServiceError: the value, or the error's text.
template <typename T>
struct Outcome
{
    std::optional<T> value;
    QString thrown;
};

template <typename T>
Outcome<T> awaitOutcome(QCoro::Task<T> task, int boundMs = 5000)
{
    Outcome<T> out;
    bool done = false;
    auto runner = [](QCoro::Task<T> t, Outcome<T> *o, bool *d) -> QCoro::Task<> {
        try {
            o->value = co_await std::move(t);
        } catch (const ServiceError &e) {
            o->thrown = e.message();
        }
        *d = true;
    };
    auto running = runner(std::move(task), &out, &done);
    if (!waitFor([&done] { return done; }, boundMs))
        qFatal("operation did not finish");
    return out;
}

} // namespace qorvex::test
