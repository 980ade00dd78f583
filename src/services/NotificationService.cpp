/*
 * Loads the stored notifications once at start, counts the unread ones and announces both through
 * a single signal. onInit() starts initialize(), which reads, checks and publishes the list.
 */
#include "services/NotificationService.h"

#include "platform/ConsoleLog.h"
#include "platform/Preferences.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QPointer>

namespace qorvex {

NotificationService &NotificationService::instance()
{
    // Created on first use and never deleted, so it stays valid during static destruction.
    static NotificationService *service = new NotificationService();
    return *service;
}

NotificationService::NotificationService(Preferences *store, QObject *parent)
    : QObject(parent)
    , prefs(store)
{
}

Preferences &NotificationService::store() const
{
    return prefs ? *prefs : Preferences::instance();
}

void NotificationService::onInit()
{
    // The coroutine contains no co_await and starts at the call, so its work is done by the time
    // the task is dropped.
    auto started = initialize();
    Q_UNUSED(started);
}

QCoro::Task<void> NotificationService::initialize()
{
    _loadStoredNotifications();
    logLine(lcStartup(), QStringLiteral("ℹ️ System update listener is disabled"));
    co_return;
}

void NotificationService::_loadStoredNotifications()
{
    const std::optional<QString> stored = store().getString(QStringLiteral("notifications"));
    if (!stored)
        return;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(stored->toUtf8(), &error);
    QString failure;
    QVariantList loaded;
    if (error.error != QJsonParseError::NoError) {
        failure = error.errorString();
    } else if (!doc.isArray()) {
        failure = QStringLiteral("the stored value is not a list");
    } else {
        // One entry that is not an object rejects the whole list: [{...}, 5] loads as empty, not
        // as one notification.
        for (const QJsonValue &v : doc.array()) {
            if (!v.isObject()) {
                failure = QStringLiteral("a stored notification is not an object");
                break;
            }
            loaded.append(v.toObject().toVariantMap());
        }
    }
    if (!failure.isEmpty()) {
        logLine(lcStartup(), QStringLiteral("Error loading notifications: ") + failure);
        loaded.clear();
    }
    items = loaded;
    // The count is renewed before the signal, because both properties notify through it.
    _updateUnreadCount();
    Q_EMIT notificationsChanged();
}

void NotificationService::_updateUnreadCount()
{
    int count = 0;
    for (const QVariant &item : std::as_const(items)) {
        const QVariant isRead = item.toMap().value(QStringLiteral("isRead"));
        // Only a boolean false counts as unread. Entries with isRead false, true and missing give
        // 1.
        if (isRead.typeId() == QMetaType::Bool && !isRead.toBool())
            ++count;
    }
    unread = count;
}

} // namespace qorvex
