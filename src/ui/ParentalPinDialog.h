#pragma once

#include "platform/Overlay.h"

#include <QCoroTask>
#include <QString>

namespace qorvex {

class NavigationService;
class Preferences;

// The parental PIN prompt of the browsers: modal, not closed by a click outside, names the locked item and
// takes an obscured entry of exactly four characters. Confirm compares the entry with the stored
// `parental_pin` (read anew at every Confirm; the default PIN of the settings when none is stored); a
// wrong length or a wrong PIN is told by a snackbar and keeps the prompt open. The prompt closes itself and
// settles its result once: true after the right PIN, false on Cancel or Escape.
class ParentalPinDialog : public Overlay
{
    Q_OBJECT
    Q_PROPERTY(QString itemName READ itemName CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString cancelText READ cancelText CONSTANT)
    Q_PROPERTY(QString confirmText READ confirmText CONSTANT)
    Q_PROPERTY(QString entry READ entry NOTIFY entryChanged)

public:
    static constexpr int kPinLength = 4;

    ParentalPinDialog(QString itemName, NavigationService &navigation, Preferences &store, QObject *parent = nullptr);

    // Shows one prompt for the named item and resolves when it settles.
    static QCoro::Task<bool> checkParentalPin(QString itemName, NavigationService &navigation, Preferences &store);

    QString itemName() const { return name; }
    QString title() const;
    QString message() const;
    QString cancelText() const;
    QString confirmText() const;
    QString entry() const { return currentEntry; }

    // The field's change handler, Confirm and Cancel.
    Q_INVOKABLE void onParentalPinChanged(const QString &text);
    Q_INVOKABLE void confirmParentalPin();
    Q_INVOKABLE void cancelParentalPin();

    // The PIN an entry must match now.
    static QString expectedPin(const Preferences &store);

Q_SIGNALS:
    void entryChanged();
    // The view empties its field (after a wrong PIN).
    void fieldCleared();

private:
    QString name;
    NavigationService &nav;
    Preferences &prefs;
    QString currentEntry;
};

} // namespace qorvex
