/*
 * Drives the account form from typed text to a stored profile and the home page. The controller's
 * start hook brings back remembered values, and record loading and typing go through one setter
 * that also clears the error. A save runs as a chain of coroutines: the tap handler checks the
 * fields and opens the progress dialog, the probe asks the panel whether the account is accepted,
 * and only then are preferences and the profile list written. The checking flag spans the probe
 * and keeps a second save from starting. The page can be gone after a wait, so weak pointers are
 * tested before use.
 */
#include "screens/profiles/XtreamController.h"

#include "l10n/AppLocalizations.h"
#include "models/ProfileRecord.h"
#include "platform/ConsoleLog.h"
#include "platform/DataProtection.h"
#include "platform/NavigationService.h"
#include "platform/Page.h"
#include "platform/Preferences.h"
#include "platform/SecretMasker.h"
#include "screens/profiles/ProfileDialogs.h"
#include "screens/profiles/ProfileOpening.h"
#include "services/ProfileStore.h"
#include "services/XtreamClient.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

namespace qorvex {

namespace {

SnackbarRequest atBottom(SnackbarRequest request)
{
    request.atBottom = true;
    return request;
}

} // namespace

// The owner is kept in a QPointer apart from the QObject parent, so it may be null from the start
// or become null later; each use tests it first.
XtreamController::XtreamController(Page *owner, XtreamControllerSettings s, QObject *parent)
    : QObject(parent)
    , page(owner)
    , settings(s)
{
}

void XtreamController::onInit()
{
    // The returned task can be dropped: QCoro starts a task at once and this one awaits nothing,
    // so the fields are filled before this call returns.
    _loadSavedCredentials();
}

void XtreamController::setText(QString &field, const QString &text)
{
    // Setting the same text again sends no signal and leaves the error standing, so a view writing
    // back the value it was just given neither loops nor wipes the message.
    if (field == text)
        return;
    field = text;
    Q_EMIT textsChanged();
    setError(QString());
}

void XtreamController::setUsername(const QString &text) { setText(userText, text); }
void XtreamController::setPassword(const QString &text) { setText(passText, text); }
void XtreamController::setServerUrl(const QString &text) { setText(serverText, text); }

void XtreamController::setChecking(bool on)
{
    if (checking == on)
        return;
    checking = on;
    Q_EMIT isCheckingChanged();
}

void XtreamController::setError(const QString &text)
{
    if (error == text)
        return;
    error = text;
    Q_EMIT errorTextChanged();
}

qreal XtreamController::scrollTargetFor(int index) const
{
    // The error text pushes the fields down by 60, so the target moves with it: index 2 gives 108
    // without an error and 168 with one.
    return index * 54 + (error.isEmpty() ? 0 : 60);
}

void XtreamController::setEditingMode(int position, const QVariantMap &record)
{
    // Once set, this stops _loadSavedCredentials from putting the remembered account over the
    // record's values, so it has to be set before the start hook runs.
    editMode = true;
    editPosition = position;
    Q_EMIT editStateChanged();
    setUsername(record.value(QStringLiteral("username")).toString());
    setPassword(record.value(QStringLiteral("password")).toString());
    // The choice depends on the key being present, not on its value: a record with an empty
    // serverUrl shows an empty field even if it also has a url.
    const QString server = record.contains(QStringLiteral("serverUrl")) ? record.value(QStringLiteral("serverUrl")).toString()
                                                                        : record.value(QStringLiteral("url")).toString();
    setServerUrl(server);
}

QString XtreamController::savedPassword() const
{
    const QString stored = Preferences::instance().stringOr(QString::fromLatin1(kPasswordKey));
    const UnprotectResult opened = DataProtection::instance().unprotect(stored);
    // A failed unprotect gives an empty password, so the user name and server are still filled in
    // and only the password must be typed again.
    if (!opened.ok) {
        logLine(lcProfiles(), QStringLiteral("Error loading credentials: ") + opened.error);
        return QString();
    }
    return opened.value;
}

QCoro::Task<void> XtreamController::_loadSavedCredentials()
{
    Preferences &store = Preferences::instance();
    // A missing key counts as not remembered, and then neither the fields nor the flag change.
    if (store.getBool(QString::fromLatin1(kRememberMeKey)).value_or(false) != true)
        co_return;
    if (!editMode) {
        setUsername(store.stringOr(QString::fromLatin1(kUsernameKey)));
        setPassword(savedPassword());
        setServerUrl(store.stringOr(QString::fromLatin1(kServerUrlKey)));
    }
    // Raised in edit mode too, although the fields were left alone: saveProfile then writes the
    // edited account over the remembered one.
    remember = true;
    Q_EMIT rememberMeChanged();
}

QString XtreamController::_generateUniqueProfileId()
{
    return ProfileStore::generateProfileId(QString::fromLatin1(ProfileStore::kXtreamPrefix));
}

std::optional<QUrl> XtreamController::probeAddress(const QString &serverUrl, const QString &username,
                                                   const QString &password)
{
    return XtreamClient::accountCheckUrl(serverUrl, username, password);
}

void XtreamController::_showServerErrorDialog()
{
    if (!page || !page->navigation())
        return;
    const auto &texts = AppLocalizations::current();
    page->navigation()->openOverlay(new MessageDialog(texts.wrongTitle(), texts.linkInvalid(), texts.okButton()));
}

QCoro::Task<bool> XtreamController::verifyXtreamConnection()
{
    QPointer<XtreamController> self(this);
    setChecking(true);
    const QString user = userText.trimmed();
    const QString pass = passText.trimmed();
    const std::optional<QUrl> address = probeAddress(serverText, user, pass);
    if (!address) {
        logLine(lcProfiles(), QStringLiteral("General Error: the server URL names no host"));
        _showServerErrorDialog();
        // Every way out has to lower the flag again, because _onSaveTap ignores taps while it is
        // up.
        setChecking(false);
        co_return false;
    }
    // Registered before the next line logs the address, which carries the password.
    SecretMasker::addSecret(pass);
    logLine(lcProfiles(), QStringLiteral("Attempting to connect to: ") + XtreamClient::shownAccountCheckUrl(*address));

    auto checking = XtreamClient::checkAccount(*address, settings.probeTimeout);
    const XtreamClient::AccountCheck check = co_await std::move(checking);
    // The wait can outlast the page and this controller with it; from here on no member may be
    // touched unless the pointer still holds.
    if (!self)
        co_return false;

    if (!check.failure.isEmpty()) {
        logLine(lcProfiles(), check.failure);
        logLine(lcProfiles(), QStringLiteral("Error details: ")
                + (check.status > 0 ? QString::number(check.status) : QStringLiteral("null")));
        logLine(lcProfiles(), QStringLiteral("Stack trace: (not available)"));
    }
    // The accepted flag alone decides the result; the failure text above only goes to the log.
    const bool confirmed = check.accepted;
    setChecking(false);
    co_return confirmed;
}

void XtreamController::_onSaveTap()
{
    // saveProfile raises this flag before its first wait, so a second tap during the probe ends
    // here and opens no second dialog.
    if (checking)
        return;
    NavigationService *nav = page ? page->navigation() : nullptr;
    if (userText.isEmpty() || passText.isEmpty() || serverText.isEmpty()) {
        if (nav) {
            const auto &texts = AppLocalizations::current();
            nav->showSnackbar(atBottom(SnackbarRequest::error(texts.errorTitle(), texts.pleaseFillAllFields())));
        }
        return;
    }
    if (nav) {
        // Held by a QPointer, so saveProfile skips closing it if it has already been destroyed.
        // Without navigation the save still runs, just with no dialog.
        progress = new ProgressDialog();
        nav->openOverlay(progress);
    }
    saveProfile();
}

QCoro::Task<void> XtreamController::saveProfile()
{
    QPointer<XtreamController> self(this);
    setChecking(true);
    setError(QString());
    auto probe = verifyXtreamConnection();
    const bool confirmed = co_await std::move(probe);
    if (!self)
        co_return;
    QPointer<NavigationService> nav = page ? page->navigation() : nullptr;
    // Closes the progress dialog by its pointer rather than whatever is on top, since the probe
    // may have opened the server error dialog over it.
    if (nav && progress)
        nav->closeOverlay(progress);
    const auto &texts = AppLocalizations::current();
    if (!confirmed) {
        setError(texts.linkInvalid());
        setChecking(false);
        co_return;
    }

    // Holds the first failure. Each later stage runs only while this is empty, in the order
    // remembered values, list read, record write, current name. Stages already written are not
    // undone.
    QString failure;
    Preferences &store = Preferences::instance();
    if (remember) {
        // The remembered password is kept only in protected form.
        const QString sealed = DataProtection::instance().protect(passText);
        // An empty result for a non-empty password means protection failed, and none of the four
        // keys is written. Otherwise the writes stop at the first that fails; the remember flag
        // comes last, so it is set only after the values it vouches for.
        if (!passText.isEmpty() && sealed.isEmpty())
            failure = QStringLiteral("the remembered password could not be protected");
        else if (!store.setString(QString::fromLatin1(kUsernameKey), userText)
                 || !store.setString(QString::fromLatin1(kPasswordKey), sealed)
                 || !store.setString(QString::fromLatin1(kServerUrlKey), serverText)
                 || !store.setBool(QString::fromLatin1(kRememberMeKey), true))
            failure = QStringLiteral("the remembered values could not be written");
    }

    ProfileStore profiles;
    const ProfileListResult stored = failure.isEmpty() ? profiles.readAll() : ProfileListResult{};
    if (failure.isEmpty() && !stored.ok())
        failure = stored.error;

    bool replaced = false;
    QString id;
    QString name;
    if (failure.isEmpty()) {
        const int count = int(stored.records.size());
        // The edited record where it is now (the list may have changed since the profiles screen read it).
        int position = -1;
        // A known record is looked up by itself, otherwise the edit position is used if it lies in
        // the list. With 3 records and position 5 the result stays -1, and the account is saved as
        // a new profile.
        if (editMode && edited)
            position = ProfileStore::positionOf(stored.records, *edited);
        else if (editMode && editPosition >= 0 && editPosition < count)
            position = editPosition;
        // A known record that has vanished from the list ends the save, so a profile deleted
        // meanwhile is not brought back.
        if (editMode && edited && position < 0) {
            failure = QStringLiteral("the profile is no longer stored");
        } else if (position >= 0) {
            const ProfileRecord &record = stored.records.at(position);
            // An edit keeps the stored id and name. A record lacking either gets one now; the name
            // helper receives the place counted from 1, so position 2 passes 3.
            id = record.contains(QString::fromLatin1(ProfileRecord::kProfileId)) ? record.profileId()
                                                                                 : _generateUniqueProfileId();
            name = record.contains(QString::fromLatin1(ProfileRecord::kName))
                       ? record.name()
                       : ProfileStore::freeProfileName(stored.records, position + 1);
        } else {
            id = _generateUniqueProfileId();
            name = ProfileStore::newProfileName(stored.records);
        }
        if (failure.isEmpty()) {
            const ProfileRecord record = ProfileRecord::forXtreamAccount(name, userText.trimmed(), passText.trimmed(),
                                                                         serverText.trimmed(), id,
                                                                         QDateTime::currentMSecsSinceEpoch());
            // With a known record the store is given the old record instead of the position found
            // above; the position is used only when no such record was set.
            const ProfileWriteResult written = position < 0         ? profiles.putAt(-1, record)
                                               : editMode && edited ? profiles.replaceRecord(*edited, record)
                                                                    : profiles.putAt(position, record);
            if (!written.ok()) {
                failure = written.error;
            } else {
                replaced = written.replaced;
                // A later save (after a failure below) finds the record as it is now.
                if (editMode && edited)
                    edited = record;
            }
        }
    }
    // Written only after the record is stored, so the current name does not point at a profile
    // that failed to save.
    if (failure.isEmpty() && !store.setString(QString::fromLatin1(kCurrentProfileNameKey), name))
        failure = QStringLiteral("current_profile_name could not be written");

    if (!failure.isEmpty()) {
        if (nav)
            nav->showSnackbar(atBottom(SnackbarRequest::error(QStringLiteral("Error"),
                                                              QStringLiteral("Failed to save profile: ") + failure)));
        setChecking(false);
        co_return;
    }
    // Trimmed like the probed and stored values, so the home page opens with the very account that
    // was checked.
    ProfileArguments args;
    args.username = userText.trimmed();
    args.password = passText.trimmed();
    args.serverUrl = serverText.trimmed();
    args.profileId = id;
    setChecking(false);
    if (nav) {
        nav->showSnackbar(atBottom(SnackbarRequest::success(
            QStringLiteral("Success"),
            replaced ? QStringLiteral("Profile updated successfully") : QStringLiteral("Profile created successfully"))));
        // Comes last because it takes this controller's page away; nothing after it uses the
        // controller.
        nav->replace(makeHomePage(args));
    }
}

} // namespace qorvex
