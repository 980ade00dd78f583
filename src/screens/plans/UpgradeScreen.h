#pragma once

#include "platform/Overlay.h"
#include "platform/Page.h"

#include <QVariantList>

namespace qorvex {

// The plans page: three fixed subscription plans whose "Choose Plan" buttons all open the same contact
// dialog with the support number. It stores, sends and changes nothing. Texts are fixed English texts.
class UpgradeScreen : public Page
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("pages are made in C++")
    Q_PROPERTY(QVariantList plans READ plans CONSTANT)
    Q_PROPERTY(bool plansInRow READ plansInRow NOTIFY layoutChanged)

public:
    static constexpr qreal kRowWidth = 900;

    explicit UpgradeScreen(QObject *parent = nullptr);

    QString pageKind() const override { return QStringLiteral("UpgradeScreen"); }
    QUrl viewSource() const override;

    // name, price, accent, features, isPopular, in page order.
    QVariantList plans() const;
    static QVariantMap _buildPlanCard(const QString &name, const QString &price, const QStringList &features,
                                      const QString &accent, bool isPopular = false);

    // The width available to the page: the cards stand in one row from 900 on, else in one column.
    Q_INVOKABLE void setAvailableWidth(qreal width);
    bool plansInRow() const { return inRow; }

    // Opens the contact dialog over the page (whichever plan's button was pressed).
    Q_INVOKABLE void _contactSupport();
    Q_INVOKABLE void goBack();

Q_SIGNALS:
    void layoutChanged();

private:
    bool inRow = true;
};

// The dialog that tells the user to contact the support team, with the support number as selectable text.
class ContactSupportDialog : public Overlay
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("overlays are made in C++")
    Q_PROPERTY(QString supportNumber READ supportNumber CONSTANT)

public:
    explicit ContactSupportDialog(QObject *parent = nullptr);
    QString supportNumber() const { return number; }

    // The "Close" button: closes this dialog.
    Q_INVOKABLE void goBack();

private:
    QString number;
};

} // namespace qorvex
