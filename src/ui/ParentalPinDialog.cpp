/*
 * Runs the PIN prompt from opening to result. checkParentalPin() shows the overlay and waits; the
 * view reports typing through onParentalPinChanged(), and confirm or cancel closes the prompt with
 * a bool that becomes the awaited answer. Every handler does nothing once the prompt is closed.
 */
#include "ui/ParentalPinDialog.h"

#include "platform/AppSettings.h"
#include "l10n/AppLocalizations.h"
#include "platform/NavigationService.h"
#include "platform/Preferences.h"

#include <QColor>
#include <QPointer>

namespace qorvex {

namespace {
const QColor kWarningColor = QColor::fromRgbF(1.0f, 0.596f, 0.0f, 0.8f); // orange at 80 %
const QColor kErrorColor = QColor::fromRgbF(0.957f, 0.263f, 0.212f, 0.8f); // red at 80 %

QString catalogue(AppLocalizations::Key key)
{
    return AppLocalizations::current().text(key);
}
} // namespace

ParentalPinDialog::ParentalPinDialog(QString itemName, NavigationService &navigation, Preferences &store,
                                     QObject *parent)
    : Overlay(QUrl(QStringLiteral("qrc:/qorvex/ui/ParentalPinDialogView.qml")), Kind::Dialog, false, parent),
      name(std::move(itemName)), nav(navigation), prefs(store)
{
}

QCoro::Task<bool> ParentalPinDialog::checkParentalPin(QString itemName, NavigationService &navigation,
                                                      Preferences &store)
{
    auto *prompt = new ParentalPinDialog(std::move(itemName), navigation, store);
    auto shown = navigation.showOverlay(prompt);
    const QVariant result = co_await std::move(shown);
    // A result that holds no value converts to false, so only an explicit true counts as unlocked.
    co_return result.toBool();
}

QString ParentalPinDialog::title() const { return catalogue(AppLocalizations::Key::channelLocked); }
QString ParentalPinDialog::message() const { return catalogue(AppLocalizations::Key::channelProtectedEnterPin); }
QString ParentalPinDialog::cancelText() const { return catalogue(AppLocalizations::Key::cancelButton); }
QString ParentalPinDialog::confirmText() const { return catalogue(AppLocalizations::Key::confirmButton); }

QString ParentalPinDialog::expectedPin(const Preferences &store)
{
    // The default applies only when the preference has no value at all.
    return store.getString(QStringLiteral("parental_pin")).value_or(AppSettings::defaultParentalPin());
}

void ParentalPinDialog::onParentalPinChanged(const QString &text)
{
    // Unchanged text is dropped, so a view that echoes the entry back does not set off another
    // signal.
    if (isClosed() || currentEntry == text)
        return;
    currentEntry = text;
    Q_EMIT entryChanged();
}

void ParentalPinDialog::confirmParentalPin()
{
    if (isClosed())
        return;
    // Too short or too long an entry, such as "12", only warns and is kept, so the user can
    // complete it; a wrong PIN of the right length is cleared below.
    if (currentEntry.size() != kPinLength) {
        SnackbarRequest warning{catalogue(AppLocalizations::Key::errorTitle),
                                catalogue(AppLocalizations::Key::enterFourDigitPin), kWarningColor};
        warning.atBottom = true;
        warning.icon = QString::fromLatin1(SnackbarRequest::kWarningIcon);
        nav.showSnackbar(warning);
        return;
    }
    if (currentEntry == expectedPin(prefs)) {
        close(true);
        return;
    }
    SnackbarRequest wrong{catalogue(AppLocalizations::Key::errorTitle), catalogue(AppLocalizations::Key::incorrectPin),
                          kErrorColor};
    wrong.atBottom = true;
    wrong.icon = QString::fromLatin1(SnackbarRequest::kErrorOutlineIcon);
    nav.showSnackbar(wrong);
    // The entry is emptied before the signals, so a view that clears its field and reports the
    // empty text finds nothing changed.
    currentEntry.clear();
    Q_EMIT entryChanged();
    Q_EMIT fieldCleared();
}

void ParentalPinDialog::cancelParentalPin()
{
    // Cancelling after the prompt has closed must not settle a second result.
    if (!isClosed())
        close(false);
}

} // namespace qorvex
