#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QQueue>
#include <QString>
#include <QTimer>

namespace qorvex {

struct SnackbarRequest
{
    QString title;
    QString message;
    QColor color;
    int durationMs = 3000;
    bool atBottom = false; // the top of the window unless the call asks for the bottom
    // An icon before the texts, drawn by the snackbar view in iconColor: none (empty) or one of the names
    // below.
    QString icon{};
    QColor iconColor{};

    static constexpr auto kErrorOutlineIcon = "errorOutline";
    static constexpr auto kWarningIcon = "warning";

    static QColor errorColor() { return QColor(0xFFE53935); }
    static QColor successColor() { return QColor(0xFF43A047); }
    static SnackbarRequest error(const QString &title, const QString &message);
    static SnackbarRequest success(const QString &title, const QString &message);
};

// Snackbars shown one at a time, in the order they were asked for; each stays for its duration.
class SnackbarQueue : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by Navigation")
    Q_PROPERTY(bool showing READ showing NOTIFY currentChanged)
    Q_PROPERTY(QString title READ title NOTIFY currentChanged)
    Q_PROPERTY(QString message READ message NOTIFY currentChanged)
    Q_PROPERTY(QColor color READ color NOTIFY currentChanged)
    Q_PROPERTY(bool atBottom READ atBottom NOTIFY currentChanged)
    Q_PROPERTY(QString icon READ icon NOTIFY currentChanged)
    Q_PROPERTY(QColor iconColor READ iconColor NOTIFY currentChanged)

public:
    explicit SnackbarQueue(QObject *parent = nullptr);

    void enqueue(const SnackbarRequest &request);
    Q_INVOKABLE void closeCurrent();
    void clear();

    bool showing() const { return isShowing; }
    QString title() const { return current.title; }
    QString message() const { return current.message; }
    // A request that names no colour is shown in the neutral dark one.
    QColor color() const { return current.color.isValid() ? current.color : defaultColor(); }
    static QColor defaultColor() { return QColor(0xFF323232); }
    QString icon() const { return current.icon; }
    QColor iconColor() const { return current.iconColor.isValid() ? current.iconColor : QColor(Qt::white); }
    bool atBottom() const { return current.atBottom; }
    int pendingCount() const { return int(pending.size()); }
    const SnackbarRequest &currentRequest() const { return current; }

Q_SIGNALS:
    void currentChanged();

private:
    void showNext();

    QQueue<SnackbarRequest> pending;
    SnackbarRequest current;
    bool isShowing = false;
    QTimer timer;
};

} // namespace qorvex
