#pragma once

#include <QCoroTask>
#include <QObject>
#include <QVariantList>

namespace qorvex {

class Preferences;

// The process-wide holder of the system notice banner and of the stored notifications with their unread
// count. It loads the stored list (`notifications`) and receives nothing later.
class NotificationService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString systemUpdateMessage READ systemUpdateMessage NOTIFY systemUpdateChanged)
    Q_PROPERTY(bool showSystemUpdate READ showSystemUpdate NOTIFY systemUpdateChanged)
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY notificationsChanged)
    Q_PROPERTY(QVariantList notifications READ notifications NOTIFY notificationsChanged)

public:
    static NotificationService &instance();

    // Uses this store instead of the process-wide one (tests).
    explicit NotificationService(Preferences *store = nullptr, QObject *parent = nullptr);

    // The registry's start hook: starts initialize() without waiting for it.
    Q_INVOKABLE void onInit();
    QCoro::Task<void> initialize();

    QString systemUpdateMessage() const { return updateMessage; }
    bool showSystemUpdate() const { return showUpdate; }
    int unreadCount() const { return unread; }
    QVariantList notifications() const { return items; }

Q_SIGNALS:
    void systemUpdateChanged();
    void notificationsChanged();

private:
    void _loadStoredNotifications();
    void _updateUnreadCount();
    Preferences &store() const;

    Preferences *prefs;
    QString updateMessage;
    bool showUpdate = false;
    int unread = 0;
    QVariantList items;
};

} // namespace qorvex
