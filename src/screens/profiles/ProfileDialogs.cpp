/*
 * Sets up the two profile dialogs on the shared Overlay base: each constructor picks its own QML
 * view and passes false or true for the base's third argument, then keeps the texts its properties
 * hand out.
 */
#include "screens/profiles/ProfileDialogs.h"

namespace qorvex {

ProgressDialog::ProgressDialog(QString label, QString hint, double backdropBlur, QObject *parent)
    : Overlay(QUrl(QStringLiteral("qrc:/qorvex/screens/profiles/ProgressDialogView.qml")), Kind::Dialog, false, parent)
    , labelText(std::move(label))
    , hintText(std::move(hint))
{
    setBackdropBlur(backdropBlur);
}

MessageDialog::MessageDialog(QString title, QString message, QString buttonText, QObject *parent)
    : Overlay(QUrl(QStringLiteral("qrc:/qorvex/screens/profiles/MessageDialogView.qml")), Kind::Dialog, true, parent)
    , titleText(std::move(title))
    , messageText(std::move(message))
    , button(std::move(buttonText))
{
}

} // namespace qorvex
