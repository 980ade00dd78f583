#pragma once

#include "platform/LogCategories.h"

#include <QString>

#include <functional>

namespace qorvex {

// The one console sink. Every line is masked (SecretMasker) before it is written to standard error
// or handed to a capture sink. Safe to call from any thread.
class ConsoleLog
{
public:
    using Sink = std::function<void(const QString &line)>;

    static void write(const QString &line);

    // Extra receivers of every (masked) line, for tests. Returns a handle for removeSink.
    static int addSink(Sink sink);
    static void removeSink(int handle);

    // Silences standard error (the sinks still receive every line).
    static void setEchoToStderr(bool on);

    // Routes qDebug/qWarning/... of Qt itself through the masking sink.
    static void installQtMessageHandler();
};

// One console line of an area (platform/LogCategories.h), e.g. logLine(lcApi(), u"✅ Done"_s): written
// through the masking sink, exactly as given, unless QT_LOGGING_RULES turns the area's info level off.
inline void logLine(const QLoggingCategory &category, const QString &line)
{
    if (category.isInfoEnabled())
        ConsoleLog::write(line);
}

// A line of no particular area (category "qorvex").
inline void logLine(const QString &line)
{
    logLine(lcGeneral(), line);
}

} // namespace qorvex
