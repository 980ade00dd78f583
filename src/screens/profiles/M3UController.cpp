/*
 * Takes the texts of a source form, works out what kind of source they describe, stores it as a
 * profile and opens the next page. submit picks the flow: account fields go to
 * createXtreamProfile, other input to checkM3UAndProceed, which hands text that is not a URL to
 * the key lookup. Each flow gets its name and id from nameAndId and writes through save, both of
 * which look the edited record up again in the store. The loading flag is raised before the first
 * wait and blocks a second submit, so each way out that leaves the form usable has to lower it.
 */
#include "screens/profiles/M3UController.h"

#include "platform/AppSettings.h"
#include "l10n/AppLocalizations.h"
#include "models/ProfileRecord.h"
#include "platform/ConsoleLog.h"
#include "platform/NavigationService.h"
#include "platform/Page.h"
#include "platform/Preferences.h"
#include "screens/download/DownloadPlaylistPage.h"
#include "screens/profiles/KeyLookup.h"
#include "screens/profiles/ProfileDialogs.h"
#include "screens/profiles/ProfileOpening.h"
#include "screens/profiles/ProfileTexts.h"
#include "services/ProfileStore.h"

#include <QCoroSignal>
#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

namespace qorvex {

namespace {

// Watches one request until its final status line and headers arrive, it fails, or the bound passes;
// then aborts it, so that a body (however long) is never read.
class HeaderWatch : public QObject
{
    Q_OBJECT
public:
    // Both the headers and the end of the request can settle the watch, as can the timer;
    // whichever comes first wins and the rest are ignored.
    HeaderWatch(QNetworkReply *reply, std::chrono::milliseconds bound)
        : reply(reply)
    {
        connect(reply, &QNetworkReply::metaDataChanged, this, &HeaderWatch::onHeaders);
        connect(reply, &QNetworkReply::finished, this, &HeaderWatch::onFinished);
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, this, [this] { settle(0, QStringLiteral("no status line and headers in time")); });
        timer.start(bound);
    }

    int status = 0;
    QString errorText;
    bool settled = false;

Q_SIGNALS:
    void done();

private:
    // Code 0 means that no status line is known yet, so the watch goes on waiting, as it does for
    // a 3xx code.
    void onHeaders()
    {
        const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (code >= 300 && code < 400)
            return; // a redirect being followed
        if (code > 0)
            settle(code, {});
    }
    // Reached when no final status came through onHeaders. A redirect that was not followed ends
    // here with its own code, say 302 and no error text, and the caller then rejects it by its
    // status. Only an end with code 0 is reported by the reply's error string.
    void onFinished()
    {
        if (settled)
            return;
        const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError && code == 0)
            settle(0, reply->errorString());
        else
            settle(code, code > 0 ? QString() : reply->errorString());
    }
    void settle(int code, const QString &why)
    {
        if (settled)
            return;
        // The flag is set and the reply disconnected before the abort, because abort makes the
        // reply emit finished, which would otherwise come back into onFinished. The results are
        // stored before done is emitted, since the waiting coroutine reads them as soon as it
        // resumes.
        settled = true;
        status = code;
        errorText = why;
        timer.stop();
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        Q_EMIT done();
    }

    QNetworkReply *reply;
    QTimer timer;
};

SnackbarRequest errorSnackbar(const QString &title, const QString &message)
{
    return SnackbarRequest::error(title, message);
}

} // namespace

// The owner may be null and is held through a QPointer, so each use of page has to test it first.
M3UController::M3UController(Page *owner, M3UControllerSettings s, QObject *parent)
    : QObject(parent)
    , page(owner)
    , settings(s)
{
}

// An unchanged text emits nothing, which keeps a two-way binding with the view from looping. The
// four text setters share textsChanged, so a change to one makes bindings on the others read
// again.
void M3UController::setM3uUrl(const QString &text)
{
    if (m3uText == text)
        return;
    m3uText = text;
    Q_EMIT textsChanged();
}

void M3UController::setServerUrl(const QString &text)
{
    if (serverText == text)
        return;
    serverText = text;
    Q_EMIT textsChanged();
}

void M3UController::setUsername(const QString &text)
{
    if (userText == text)
        return;
    userText = text;
    Q_EMIT textsChanged();
}

void M3UController::setPassword(const QString &text)
{
    if (passText == text)
        return;
    passText = text;
    Q_EMIT textsChanged();
}

void M3UController::setLoading(bool on)
{
    if (loading == on)
        return;
    loading = on;
    Q_EMIT isLoadingChanged();
}

void M3UController::setError(const QString &text)
{
    if (error == text)
        return;
    error = text;
    Q_EMIT errorMessageChanged();
}

void M3UController::setXtreamMode(bool on)
{
    if (xtreamMode != on) {
        xtreamMode = on;
        Q_EMIT isXtreamModeChanged();
    }
    // Done even when the mode stays the same, so a tap on the segment already chosen still clears
    // the error and the focus.
    setError(QString());
    Q_EMIT clearFocusRequested();
}

qreal M3UController::scrollTargetFor(int position) const
{
    // Position 2 gives 2 * 54 = 108 without an error line and 168 with one.
    return position * 54 + (error.isEmpty() ? 0 : 60);
}

// Only the M3U text is filled from the record; the account fields keep what they hold. An empty
// map changes the edit state but leaves the text alone.
void M3UController::setEditingMode(bool isEditing, int index, const QVariantMap &profileData)
{
    editMode = isEditing;
    editIndex = index;
    Q_EMIT editStateChanged();
    if (isEditing && !profileData.isEmpty())
        setM3uUrl(profileData.value(QStringLiteral("url")).toString());
}

void M3UController::submit()
{
    // The flows set loading before they first suspend, so a second tap during a check or lookup
    // stops here.
    if (loading)
        return;
    if (xtreamMode) {
        // These tests see the raw text. Input of spaces alone passes them and is caught after
        // trimming, inside the flow itself.
        if (serverText.isEmpty() || userText.isEmpty() || passText.isEmpty()) {
            setError(AppLocalizations::current().pleaseFillAllFields());
            return;
        }
        createXtreamProfile();
        return;
    }
    if (m3uText.isEmpty()) {
        setError(AppLocalizations::current().pleaseFillAllFields());
        return;
    }
    // The returned task is dropped on purpose of the call being fire-and-forget: a QCoro task
    // starts at once and runs on without its handle, so it can outlast this controller.
    checkM3UAndProceed();
}

QString M3UController::_generateUniqueProfileId()
{
    return ProfileStore::generateProfileId(QString::fromLatin1(ProfileStore::kM3uPrefix));
}

std::optional<int> M3UController::editedPosition(const QList<ProfileRecord> &records) const
{
    // The remembered record takes precedence over the index, which may point at another record
    // once the list has changed.
    if (editMode && edited) {
        const int position = ProfileStore::positionOf(records, *edited);
        return position >= 0 ? std::optional<int>(position) : std::nullopt;
    }
    if (editMode && editIndex >= 0 && editIndex < records.size())
        return editIndex;
    // Means "save as new" and must stay distinct from nothing, which stops the save. Without a
    // remembered record, index 3 in a list of 3 ends here.
    return -1;
}

// Reads the store on each call, so the answer fits the list as it is now, not as it was when the
// form opened.
std::optional<std::pair<QString, QString>> M3UController::nameAndId() const
{
    ProfileStore store;
    const ProfileListResult stored = store.readAll();
    const std::optional<int> found = editedPosition(stored.records);
    if (!found)
        return std::nullopt;
    const int position = *found;
    if (position >= 0) {
        const ProfileRecord &record = stored.records.at(position);
        // A stored record may lack its name or id; the missing one is generated while the other is
        // kept.
        const QString name = record.contains(QString::fromLatin1(ProfileRecord::kName))
                                 ? record.name()
                                 : ProfileStore::newProfileName(stored.records);
        const QString id = record.contains(QString::fromLatin1(ProfileRecord::kProfileId)) ? record.profileId()
                                                                                             : _generateUniqueProfileId();
        return std::pair{name, id};
    }
    // A name that no stored record uses, so that the store's replace-by-name never overwrites one.
    return std::pair{ProfileStore::newProfileName(stored.records), _generateUniqueProfileId()};
}

std::optional<QString> M3UController::storedAddress() const
{
    const QList<ProfileRecord> records = ProfileStore().readAll().records;
    const std::optional<int> position = editedPosition(records);
    if (!position || *position < 0)
        return std::nullopt;
    return records.at(*position).url();
}

// False has a single meaning, that the edited record has gone, and the error has then been shown
// already, so callers just return. True does not report a successful write: a failed replacement
// is logged and the flow goes on.
bool M3UController::save(const QString &name, const QString &url, const QString &username, const QString &password,
                         const QString &id, const QString &type, const std::optional<QString> &key, bool isKeyAccess,
                         bool isHiddenKey)
{
    ProfileStore store;
    if (!editMode || !edited) {
        store.saveProfileLocally(name, url, username, password, id, type, key, isKeyAccess, isHiddenKey);
        return true;
    }
    // Over the edited record itself: another record of the same name stays as it is.
    const ProfileRecord record = ProfileRecord::forUpsert(name, url, username, password, id, type,
                                                          QDateTime::currentMSecsSinceEpoch(), key, isKeyAccess,
                                                          isHiddenKey);
    const ProfileWriteResult written = store.replaceRecord(*edited, record);
    if (written.gone) {
        reportEditedRecordGone();
        return false;
    }
    if (!written.ok())
        logLine(lcProfiles(), QStringLiteral("❌ Error saving profile locally: ") + written.error);
    return true;
}

// Lowers the loading flag as well, so that the form can be submitted again; callers must return
// straight after it.
void M3UController::reportEditedRecordGone()
{
    logLine(lcProfiles(), QStringLiteral("❌ Error saving profile locally: the edited profile is no longer stored"));
    setError(ProfileTexts::profileNoLongerStored());
    setLoading(false);
}

// Takes over hub in either case, by handing it to the navigation or deleting it, so the caller
// must not use the pointer afterwards.
void M3UController::openHubAlone(Page *hub)
{
    // Only from the page the user is on: a lookup that ends after the page was left or covered opens
    // nothing over where the user went.
    NavigationService *nav = page ? page->navigation() : nullptr;
    if (nav && nav->currentPage() == page)
        nav->clearAndPush(hub);
    else
        delete hub;
}

// Has three outcomes: nothing for an address that strict parsing refuses, the whole text typed as
// without credentials, or a server address with its account. An https address is kept whole even
// if its query names an account.
std::optional<QVariantMap> M3UController::parseM3UToXtream(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) {
        logLine(lcProfiles(), QStringLiteral("❌ Error parsing M3U URL: ") + url.errorString());
        return std::nullopt;
    }
    const QVariantMap whole{{QStringLiteral("url"), text}, {QStringLiteral("type"), QString::fromLatin1(kWithoutCredentials)}};
    if (url.scheme().toLower() == QLatin1String("https"))
        return whole;
    const QUrlQuery query(url);
    // Only the presence of both items counts, so an empty value still makes this an account.
    if (!query.hasQueryItem(QStringLiteral("username")) || !query.hasQueryItem(QStringLiteral("password")))
        return whole;
    // Path and query are dropped and the port is always written out: an address without one gets
    // :80. Values are percent-decoded, so a%2Bb becomes a+b.
    return QVariantMap{
        {QStringLiteral("url"), QStringLiteral("http://") + url.host() + QLatin1Char(':') + QString::number(url.port(80))},
        {QStringLiteral("username"), query.queryItemValue(QStringLiteral("username"), QUrl::FullyDecoded)},
        {QStringLiteral("password"), query.queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded)},
        {QStringLiteral("type"), QString::fromLatin1(kWithCredentials)},
    };
}

// The url is taken by value because the coroutine may suspend, and a reference could outlive the
// caller's string. The request, its manager and the watch live in the coroutine's frame until the
// answer is known.
QCoro::Task<bool> M3UController::isM3UValid(QString url, std::chrono::milliseconds bound)
{
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    // Follows redirects but refuses one that leads from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    QNetworkReply *reply = manager.get(request);
    HeaderWatch watch(reply, bound);
    // If the watch had settled already, done would have been emitted before anyone listened, and
    // waiting for it would never end.
    if (!watch.settled) {
        auto waiting = qCoro(&watch, &HeaderWatch::done);
        co_await std::move(waiting);
    }
    reply->deleteLater();
    if (!watch.errorText.isEmpty()) {
        logLine(lcProfiles(), QStringLiteral("❌ Error checking M3U: ") + watch.errorText);
        co_return false;
    }
    // Exactly 200 is accepted; other success codes such as 204 or 206 count as a failed check too.
    if (watch.status != 200) {
        logLine(lcProfiles(), QStringLiteral("❌ Error checking M3U: HTTP status ") + QString::number(watch.status));
        co_return false;
    }
    co_return true;
}

QCoro::Task<void> M3UController::checkM3UAndProceed()
{
    // Becomes null if the controller is destroyed during a wait; members must not be touched after
    // a co_await until it has been tested.
    QPointer<M3UController> self(this);
    const auto &texts = AppLocalizations::current();
    const QString input = m3uText.trimmed();
    if (input.isEmpty()) {
        setError(texts.pleaseFillAllFields());
        co_return;
    }
    setLoading(true);
    setError(QString());

    // The prefix covers https as well. Other text is taken for an access key, and the lookup
    // lowers the loading flag at its own ends, so nothing is left to do here after it.
    if (!input.startsWith(QLatin1String("http"))) {
        logLine(lcProfiles(), QStringLiteral("🔑 Checking if URL is a key..."));
        auto lookup = _loadServerFromFirestoreByKey(input);
        co_await std::move(lookup);
        co_return;
    }

    const std::optional<QVariantMap> parsed = parseM3UToXtream(input);
    // An address that could not be parsed and one without an account both skip this branch and go
    // on to the network check. An account is saved without that check.
    if (parsed && parsed->value(QStringLiteral("type")).toString() == QLatin1String(kWithCredentials)) {
        const auto target = nameAndId();
        if (!target) {
            reportEditedRecordGone();
            co_return;
        }
        const auto &[name, id] = *target;
        const QString url = parsed->value(QStringLiteral("url")).toString();
        const QString user = parsed->value(QStringLiteral("username")).toString();
        const QString pass = parsed->value(QStringLiteral("password")).toString();
        if (!save(name, url, user, pass, id, QString::fromLatin1(kWithCredentials)))
            co_return;
        setLoading(false);
        ProfileArguments args;
        args.username = user;
        args.password = pass;
        args.serverUrl = url;
        args.profileId = id;
        openHubAlone(makeHomePage(args));
        co_return;
    }

    // Both are weak pointers because the navigation and the dialog can each go away while the
    // check is running.
    QPointer<NavigationService> nav = page ? page->navigation() : nullptr;
    QPointer<ProgressDialog> dialog;
    if (nav) {
        dialog = new ProgressDialog();
        nav->openOverlay(dialog);
    }
    auto check = isM3UValid(input, settings.checkBound);
    const bool valid = co_await std::move(check);
    // Closed before self is tested: these pointers belong to the coroutine, so the dialog goes
    // away even when the controller has not survived the wait.
    if (nav && dialog)
        nav->closeOverlay(dialog);
    if (!self)
        co_return;
    setLoading(false);
    if (!valid) {
        setError(AppLocalizations::current().m3uServerError());
        co_return;
    }
    // Looked up only after the wait, since the edited record may have been removed or moved in the
    // meantime.
    const auto target = nameAndId();
    if (!target) {
        reportEditedRecordGone();
        co_return;
    }
    const auto [name, id] = *target;
    // Has to be read before save, which overwrites the stored address; afterwards the comparison
    // below would find no change.
    const std::optional<QString> previous = storedAddress();
    if (!save(name, input, QString(), QString(), id, QString::fromLatin1(kWithoutCredentials)))
        co_return;
    // The copy recorded under the profile's name is of the address it had: a download left or failed
    // now must not leave the profile opening that playlist.
    if (previous && *previous != input)
        forgetLocalPlaylist(Preferences::instance(), name);
    // The profile is stored by now and stays so; without a page on a navigation there is just no
    // download to start.
    if (!page || !page->navigation())
        co_return;
    QPointer<NavigationService> navigation = page->navigation();
    const QString profileId = id;
    // Captures copies and a weak pointer but not this, because the download may finish after the
    // controller has gone.
    auto onComplete = [navigation, profileId](const QString &path) {
        if (!navigation)
            return;
        ProfileArguments args;
        args.profileId = profileId;
        args.isM3U = true;
        args.m3uFilePath = path;
        navigation->clearAndPush(makeHomePage(args));
    };
    navigation->push(new DownloadPlaylistPage(input, DownloadProfile{name, id}, onComplete));
}

// Contains no wait, so it runs to its end within the call to submit, and members need no lifetime
// test.
QCoro::Task<void> M3UController::createXtreamProfile()
{
    const QString server = serverText.trimmed();
    const QString user = userText.trimmed();
    const QString pass = passText.trimmed();
    if (server.isEmpty() || user.isEmpty() || pass.isEmpty()) {
        setError(AppLocalizations::current().pleaseFillAllFields());
        co_return;
    }
    setLoading(true);
    const auto target = nameAndId();
    if (!target) {
        reportEditedRecordGone();
        co_return;
    }
    const auto &[name, id] = *target;
    if (!save(name, server, user, pass, id, QString::fromLatin1(ProfileRecord::kTypeXtream)))
        co_return;
    // Tested after saving, so the profile remains stored even when the hub cannot be opened.
    if (!page || !page->navigation()) {
        logLine(lcProfiles(), QStringLiteral("❌ Error creating Xtream profile: the page is not shown"));
        setLoading(false);
        co_return;
    }
    NavigationService *nav = page->navigation();
    ProfileArguments args;
    args.username = user;
    args.password = pass;
    args.serverUrl = server;
    args.profileId = id;
    // Comes before clearAndPush, which clears the pages and may take this controller with them; no
    // member is used after that call.
    setLoading(false);
    nav->clearAndPush(makeHomePage(args));
}

// Works in a fixed order: the reply is judged first, then the record to write is found and the
// host read, and only then is anything saved.
QCoro::Task<void> M3UController::_loadServerFromFirestoreByKey(QString rawKey)
{
    QPointer<M3UController> self(this);
    const QString key = rawKey.trimmed();
    auto lookup = KeyLookup::verify(key, settings.keyLookupBound);
    const std::optional<QJsonObject> reply = co_await std::move(lookup);
    if (!self)
        co_return;
    // Fetched after the wait, so it is the page's present navigation. The raw pointer will do
    // because nothing below suspends.
    NavigationService *nav = page ? page->navigation() : nullptr;
    // Shared by a missing answer and a malformed one: the reason goes to the log, while the user
    // sees a general message.
    const auto failWithError = [this, nav](const QString &why) {
        logLine(lcProfiles(), QStringLiteral("Firestore Key Error: ") + why);
        setError(QStringLiteral("Error validating key"));
        if (nav)
            nav->showSnackbar(errorSnackbar(QStringLiteral("Error"), QStringLiteral("Connection Error")));
        setLoading(false);
    };
    if (!reply) {
        failWithError(QStringLiteral("the key lookup gave no answer in time"));
        co_return;
    }
    if (!KeyLookup::isSuccess(*reply)) {
        const QString text = ProfileTexts::keyNotAccepted();
        setError(text);
        if (nav)
            nav->showSnackbar(errorSnackbar(AppLocalizations::current().warningTitle(), text));
        setLoading(false);
        co_return;
    }
    std::optional<QString> host;
    const auto target = nameAndId();
    if (!target) {
        reportEditedRecordGone();
        co_return;
    }
    const auto [name, id] = *target;
    const QString scriptUrl = AppSettings::apiEndpoint();
    const QString password = AppSettings::keyAccessPassword();
    try {
        // Throws on a reply it cannot use. The host is only kept here and takes effect after the
        // save.
        host = KeyLookup::gatewayHostOf(*reply);
    } catch (const std::exception &e) {
        // Checked before saving, so that a malformed reply stores nothing.
        failWithError(QString::fromUtf8(e.what()));
        co_return;
    }
    // The record has the gateway endpoint as its address, the key as its user name and the app's
    // key access password; the key is stored once more in its own field.
    if (!save(name, scriptUrl, key, password, id, QString::fromLatin1(ProfileRecord::kTypeGateway), key, true, true))
        co_return;
    // Applied after save has returned true, so an edited record that has gone leaves the gateway
    // host unchanged.
    KeyLookup::applyGatewayHost(host);
    setLoading(false);
    ProfileArguments args;
    args.username = key;
    args.password = password;
    args.serverUrl = scriptUrl;
    args.profileId = id;
    args.isGateway = true;
    args.isKeyAccess = true;
    openHubAlone(makeHomePage(args));
}

} // namespace qorvex

#include "M3UController.moc"
