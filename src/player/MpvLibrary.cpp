#include "player/MpvLibrary.h"

#include "platform/ConsoleLog.h"

#include <QLibrary>
#include <QMutex>

namespace qorvex {

namespace {

struct LoaderState
{
    QMutex mutex;
    bool attempted = false;
    bool loaded = false;
    QString error;
    QString from;
    QLibrary library;
    MpvLibrary api;
};

LoaderState &loader()
{
    static LoaderState s;
    return s;
}

template <typename Fn>
bool resolve(QLibrary &lib, Fn &slot, const char *name, QStringList &missing)
{
    slot = reinterpret_cast<Fn>(lib.resolve(name));
    if (!slot)
        missing.append(QString::fromLatin1(name));
    return slot != nullptr;
}

} // namespace

QStringList MpvLibrary::candidateNames()
{
    const QString fromEnv = qEnvironmentVariable(kPathVariable).trimmed();
    if (!fromEnv.isEmpty())
        return {fromEnv};
#if defined(Q_OS_WIN)
    return {QStringLiteral("mpv-2.dll"), QStringLiteral("libmpv-2.dll"), QStringLiteral("mpv-1.dll")};
#elif defined(Q_OS_MACOS)
    return {QStringLiteral("libmpv.2.dylib"), QStringLiteral("libmpv.dylib")};
#else
    return {QStringLiteral("libmpv.so.2"), QStringLiteral("libmpv.so.1"), QStringLiteral("libmpv.so")};
#endif
}

bool MpvLibrary::load()
{
    LoaderState &s = loader();
    QMutexLocker lock(&s.mutex);
    if (s.attempted)
        return s.loaded;
    s.attempted = true;

    QStringList tried;
    for (const QString &name : candidateNames()) {
        s.library.setFileName(name);
        if (s.library.load()) {
            s.from = name;
            break;
        }
        tried.append(name + QStringLiteral(" (") + s.library.errorString() + QLatin1Char(')'));
    }
    if (!s.library.isLoaded()) {
        s.error = QStringLiteral("libmpv not found; tried ") + tried.join(QStringLiteral(", "));
        logLine(lcPlayer(), QStringLiteral("❌ Playback unavailable: ") + s.error);
        return false;
    }

    QStringList missing;
    MpvLibrary &a = s.api;
    QLibrary &l = s.library;
    resolve(l, a.client_api_version, "mpv_client_api_version", missing);
    resolve(l, a.create, "mpv_create", missing);
    resolve(l, a.initialize, "mpv_initialize", missing);
    resolve(l, a.terminate_destroy, "mpv_terminate_destroy", missing);
    resolve(l, a.set_option_string, "mpv_set_option_string", missing);
    resolve(l, a.set_property_string, "mpv_set_property_string", missing);
    resolve(l, a.set_property, "mpv_set_property", missing);
    resolve(l, a.set_property_async, "mpv_set_property_async", missing);
    resolve(l, a.get_property, "mpv_get_property", missing);
    resolve(l, a.get_property_string, "mpv_get_property_string", missing);
    resolve(l, a.command, "mpv_command", missing);
    resolve(l, a.command_node, "mpv_command_node", missing);
    resolve(l, a.command_async, "mpv_command_async", missing);
    resolve(l, a.command_node_async, "mpv_command_node_async", missing);
    resolve(l, a.observe_property, "mpv_observe_property", missing);
    resolve(l, a.request_log_messages, "mpv_request_log_messages", missing);
    resolve(l, a.wait_event, "mpv_wait_event", missing);
    resolve(l, a.set_wakeup_callback, "mpv_set_wakeup_callback", missing);
    resolve(l, a.hook_add, "mpv_hook_add", missing);
    resolve(l, a.hook_continue, "mpv_hook_continue", missing);
    resolve(l, a.free, "mpv_free", missing);
    resolve(l, a.free_node_contents, "mpv_free_node_contents", missing);
    resolve(l, a.error_string, "mpv_error_string", missing);
    resolve(l, a.event_name, "mpv_event_name", missing);
    resolve(l, a.render_context_create, "mpv_render_context_create", missing);
    resolve(l, a.render_context_set_update_callback, "mpv_render_context_set_update_callback", missing);
    resolve(l, a.render_context_update, "mpv_render_context_update", missing);
    resolve(l, a.render_context_render, "mpv_render_context_render", missing);
    resolve(l, a.render_context_report_swap, "mpv_render_context_report_swap", missing);
    resolve(l, a.render_context_free, "mpv_render_context_free", missing);
    if (!missing.isEmpty()) {
        s.error = s.from + QStringLiteral(" lacks ") + missing.join(QStringLiteral(", "));
        logLine(lcPlayer(), QStringLiteral("❌ Playback unavailable: ") + s.error);
        s.api = MpvLibrary{};
        s.library.unload();
        return false;
    }
    const unsigned long version = a.client_api_version();
    if ((version >> 16) < 2) {
        s.error = s.from + QStringLiteral(" has client API %1.%2; 2.0 or newer is needed").arg(version >> 16).arg(version & 0xffff);
        logLine(lcPlayer(), QStringLiteral("❌ Playback unavailable: ") + s.error);
        s.api = MpvLibrary{};
        return false;
    }
    s.loaded = true;
    logLine(lcPlayer(), QStringLiteral("✅ libmpv loaded from %1 (client API %2.%3)").arg(s.from).arg(version >> 16).arg(version & 0xffff));
    return true;
}

bool MpvLibrary::isLoaded()
{
    LoaderState &s = loader();
    QMutexLocker lock(&s.mutex);
    return s.loaded;
}

QString MpvLibrary::errorText()
{
    LoaderState &s = loader();
    QMutexLocker lock(&s.mutex);
    return s.error;
}

QString MpvLibrary::loadedFrom()
{
    LoaderState &s = loader();
    QMutexLocker lock(&s.mutex);
    return s.from;
}

MpvLibrary &MpvLibrary::api()
{
    return loader().api;
}

} // namespace qorvex
