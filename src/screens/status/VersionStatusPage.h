#pragma once

#include "platform/Page.h"


namespace qorvex {

class NavigationService;
struct VersionVerdict;

// The full-page notice of the version check: the update page or the system notice page. It stays until
// the application quits; going back asks "Exit app?".
class VersionStatusPage : public Page
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("pages are made in C++")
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

    // Replace the whole history (default page transition) with the update page or the system notice page.
    static void showRequiredUpdatePage(NavigationService *navigation, const QString &updateUrl, const QString &message);
    static void showSystemMaintenancePage(NavigationService *navigation, const QString &message);
    // Opens the page a version verdict asks for; false (and nothing opened) when the verdict is to continue.
    static bool showVerdict(NavigationService *navigation, const VersionVerdict &verdict);

private:
    Kind pageKindValue;
    QString title, message, label, url;
};

} // namespace qorvex
