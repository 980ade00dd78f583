#pragma once

#include "platform/Page.h"

namespace qorvex {

// The full-page notice of the version check: the update page or the system notice page. It stays until
// the application quits; going back asks "Exit app?".
class VersionStatusPage : public Page
{
    Q_OBJECT
    Q_PROPERTY(QString statusIcon READ statusIcon CONSTANT)
    Q_PROPERTY(QString statusTitle READ statusTitle CONSTANT)
    Q_PROPERTY(QString statusMessage READ statusMessage CONSTANT)
    Q_PROPERTY(QString actionLabel READ actionLabel CONSTANT)

public:
    enum class Kind { Update, Maintenance };

    VersionStatusPage(Kind kind, const QString &title, const QString &message, const QString &actionLabel,
                      const QString &updateUrl, QObject *parent = nullptr);

    QUrl viewSource() const override;
    bool allowsWindowBack() const override { return false; }
    void onBackRefused() override;

    Kind kind() const { return pageKindValue; }
    QString statusIcon() const;
    QString statusTitle() const { return title; }
    QString statusMessage() const { return message; }
    QString actionLabel() const { return label; }
    QString updateUrl() const { return url; }

    // The button: the update page opens the update address, then quits; the notice page quits.
    Q_INVOKABLE void onAction();

private:
    Kind pageKindValue;
    QString title, message, label, url;
};

} // namespace qorvex
