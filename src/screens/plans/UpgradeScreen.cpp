/*
 * Supplies a plans page with its fixed cards, its row or column choice and a contact dialog. The
 * view reports its width through setAvailableWidth, and layoutChanged follows when the choice
 * flips. _contactSupport opens the dialog as an overlay through the navigation service, and the
 * dialog closes itself without going through the page's goBack.
 */
#include "screens/plans/UpgradeScreen.h"

#include "platform/AppSettings.h"
#include "platform/NavigationService.h"

namespace qorvex {

UpgradeScreen::UpgradeScreen(QObject *parent)
    : Page(parent)
{
}

QUrl UpgradeScreen::viewSource() const
{
    return QUrl(QStringLiteral("qrc:/qorvex/screens/plans/UpgradeView.qml"));
}

// Packs one plan into a map whose keys are the names the view has to use; the accent travels as
// colour text, not as a QColor.
QVariantMap UpgradeScreen::_buildPlanCard(const QString &name, const QString &price, const QStringList &features,
                                          const QString &accent, bool isPopular)
{
    return QVariantMap{{QStringLiteral("name"), name},
                       {QStringLiteral("price"), price},
                       {QStringLiteral("features"), features},
                       {QStringLiteral("accent"), accent},
                       {QStringLiteral("isPopular"), isPopular}};
}

// Builds the list anew on each call from constants, so the result is the same every time. Premium
// is the one card that passes isPopular; the other two take the default false.
QVariantList UpgradeScreen::plans() const
{
    // Accents: Material blue-grey, amber and purple accent.
    return {
        _buildPlanCard(QStringLiteral("Basic"), QStringLiteral("$9.99/mo"),
                       {QStringLiteral("HD Streaming"), QStringLiteral("1 Screen"), QStringLiteral("Ads Supported")},
                       QStringLiteral("#607D8B")),
        _buildPlanCard(QStringLiteral("Premium"), QStringLiteral("$19.99/mo"),
                       {QStringLiteral("4K Streaming"), QStringLiteral("4 Screens"), QStringLiteral("No Ads"),
                        QStringLiteral("Offline Download")},
                       QStringLiteral("#FFC107"), true),
        _buildPlanCard(QStringLiteral("Family"), QStringLiteral("$29.99/mo"),
                       {QStringLiteral("8K Streaming"), QStringLiteral("Unlimited Screens"), QStringLiteral("No Ads"),
                        QStringLiteral("Parental Control")},
                       QStringLiteral("#E040FB")),
    };
}

void UpgradeScreen::setAvailableWidth(qreal width)
{
    // The limit itself counts as a row: 900 gives true, 899 gives false.
    const bool next = width >= kRowWidth;
    // inRow starts as true, so a first width of 1200 emits nothing and a first width of 800 emits
    // once. Resizing on one side of the limit stays silent.
    if (next == inRow)
        return;
    inRow = next;
    Q_EMIT layoutChanged();
}

void UpgradeScreen::_contactSupport()
{
    // The dialog is created inside this test, so none is made when there is no navigator to show
    // it.
    if (navigation())
        navigation()->openOverlay(new ContactSupportDialog());
}

void UpgradeScreen::goBack()
{
    if (navigation())
        navigation()->goBack();
}

// The support number is read once here, so an open dialog keeps its text, as the CONSTANT property
// promises.
ContactSupportDialog::ContactSupportDialog(QObject *parent)
    : Overlay(QUrl(QStringLiteral("qrc:/qorvex/screens/plans/ContactSupportView.qml")), Kind::Dialog, true, parent)
    , number(AppSettings::supportNumber())
{
}

void ContactSupportDialog::goBack()
{
    // The dialog's own button closes this dialog, and only it: a snackbar showing at the same time stays,
    // and a second click while the dialog fades out changes nothing.
    close();
}

} // namespace qorvex
