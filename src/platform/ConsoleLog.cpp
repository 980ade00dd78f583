/*
 * Masks each console line, then sends it to standard error and to the registered sinks. The
 * settings sit in one LogState behind a mutex, which write() holds through the output, so lines
 * from different threads do not mix. Once installQtMessageHandler() has run, Qt's own messages
 * take the same path.
 */
#include "platform/ConsoleLog.h"

#include "platform/SecretMasker.h"

#include <QMap>
#include <QMutex>

#include <cstdio>

namespace qorvex {

namespace {

struct LogState
{
    QMutex mutex;
    QMap<int, ConsoleLog::Sink> sinks;
    int nextHandle = 1;
    bool echo = true;
};

LogState &state()
{
    // Built on first use, so a line logged during static initialization finds it ready.
    static LogState s;
    return s;
}

void qtMessageHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    QString prefix;
    switch (type) {
    case QtWarningMsg:
        prefix = QStringLiteral("⚠️ ");
        break;
    case QtCriticalMsg:
    case QtFatalMsg:
        prefix = QStringLiteral("❌ ");
        break;
    default:
        break;
    }
    ConsoleLog::write(prefix + message);
    if (type == QtFatalMsg)
        std::abort();
}

} // namespace

void ConsoleLog::write(const QString &line)
{
    const QString masked = SecretMasker::mask(line);
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    if (s.echo) {
        const QByteArray bytes = masked.toUtf8() + '\n';
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        std::fflush(stderr);
    }
    // Sinks run with the mutex held, so a sink must not call ConsoleLog itself: QMutex is not
    // recursive and the call would deadlock.
    for (const Sink &sink : std::as_const(s.sinks))
        sink(masked);
}

int ConsoleLog::addSink(Sink sink)
{
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    const int handle = s.nextHandle++;
    s.sinks.insert(handle, std::move(sink));
    return handle;
}

void ConsoleLog::removeSink(int handle)
{
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    s.sinks.remove(handle);
}

void ConsoleLog::setEchoToStderr(bool on)
{
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    s.echo = on;
}

void ConsoleLog::installQtMessageHandler()
{
    qInstallMessageHandler(qtMessageHandler);
}

} // namespace qorvex
