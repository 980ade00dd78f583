#include "player/DisplayKeepAwake.h"

#include "player/PlayerLog.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

namespace qorvex {

namespace {
QDBusMessage call(const char *method)
{
    return QDBusMessage::createMethodCall(QLatin1String(DisplayKeepAwake::kService), QLatin1String(DisplayKeepAwake::kPath),
                                          QLatin1String(DisplayKeepAwake::kService), QLatin1String(method));
}
} // namespace

DisplayKeepAwake::DisplayKeepAwake(QObject *parent)
    : QObject(parent)
{
}

DisplayKeepAwake::~DisplayKeepAwake()
{
    wanted = false;
    release();
    if (!asking)
        return;
    // Gone before the service answered: the answer's hold is let go as soon as it comes. The watcher
    // belongs to the application, so one still waiting when the application ends goes with it.
    auto *watcher = new QDBusPendingCallWatcher(pending, QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError())
            return;
        QDBusMessage message = call("UnInhibit");
        message << reply.value();
        QDBusConnection::sessionBus().asyncCall(message);
    });
}

void DisplayKeepAwake::setHeld(bool held)
{
    if (wanted == held)
        return;
    wanted = held;
    if (held)
        request();
    else
        release();
}

void DisplayKeepAwake::request()
{
    if (asking || cookie != 0)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage message = call("Inhibit");
    message << QStringLiteral("Qorvex Player") << QStringLiteral("Playing video");
    asking = true;
    pending = bus.asyncCall(message);
    auto *watcher = new QDBusPendingCallWatcher(pending, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        asking = false;
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError()) {
            qCDebug(lcPlayer) << "screen saver not held:" << reply.error().message();
            return;
        }
        cookie = reply.value();
        if (!wanted)
            release();
    });
}

void DisplayKeepAwake::release()
{
    if (cookie == 0)
        return;
    QDBusMessage message = call("UnInhibit");
    message << cookie;
    cookie = 0;
    QDBusConnection::sessionBus().asyncCall(message);
}

} // namespace qorvex
