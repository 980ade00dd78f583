/*
 * Turns a tapped profile row into a home hub. The run method tests the row's flags and type in a
 * fixed order, then pushes the hub, shows an error or hands over to a path that may wait: a key
 * lookup, or the local copy of a playlist URL. The hub's arguments come from argumentsFor in each
 * case. Local copies are tracked in the `local_playlists` preference, a JSON object from profile
 * name to file path, which the opening path reads and writes and forgetLocalPlaylist trims.
 */
#include "screens/profiles/ProfileOpening.h"

#include "platform/AppSettings.h"
#include "l10n/AppLocalizations.h"
#include "models/ProfileRecord.h"
#include "platform/ConsoleLog.h"
#include "platform/HostWindow.h"
#include "platform/NavigationService.h"
#include "platform/Preferences.h"
#include "playlist/PlaylistCleaner.h"
#include "screens/download/DownloadPlaylistPage.h"
#include "screens/home/HomePage.h"
#include "screens/profiles/KeyLookup.h"
#include "screens/profiles/ProfileDialogs.h"
#include "screens/profiles/ProfileTexts.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtConcurrent>

#include <QCoroFuture>

namespace qorvex {

namespace {

// Keeps "absent" apart from "empty": a missing, invalid or null value gives nothing, while a
// stored empty text comes back as an empty string. The credential tests in run depend on this
// difference.
std::optional<QString> textOf(const QVariantMap &row, const char *key)
{
    const auto it = row.constFind(QString::fromLatin1(key));
    if (it == row.constEnd() || !it->isValid() || it->isNull())
        return std::nullopt;
    return it->toString();
}

// Only a real boolean true counts. A missing key, the text "true" or the number 1 all read as
// false.
bool flagOf(const QVariantMap &row, const char *key)
{
    const QVariant v = row.value(QString::fromLatin1(key));
    return v.typeId() == QMetaType::Bool && v.toBool();
}

// An empty text under the first key counts as found, so the second key is read only when the first
// is absent or null.
std::optional<QString> firstOf(const QVariantMap &row, const char *a, const char *b)
{
    if (auto v = textOf(row, a))
        return v;
    return textOf(row, b);
}

QString typeOf(const QVariantMap &row)
{
    return textOf(row, ProfileRecord::kType).value_or(QString());
}

} // namespace

Page *makeHomePage(const ProfileArguments &arguments)
{
    return new HomePage(arguments);
}

// A null page fails the cast just as a page of another class does, so both give nothing.
std::optional<ProfileArguments> homePageArguments(const Page *page)
{
    const auto *hub = qobject_cast<const HomePage *>(page);
    if (!hub)
        return std::nullopt;
    return hub->arguments();
}

// The key names here must match those read by profileArgumentsFromMap, or a field is lost on the
// way back. The four flags are written even when false.
QVariantMap profileArgumentsToMap(const ProfileArguments &a)
{
    QVariantMap map;
    putIfGiven(map, QStringLiteral("username"), a.username);
    putIfGiven(map, QStringLiteral("password"), a.password);
    putIfGiven(map, QStringLiteral("serverUrl"), a.serverUrl);
    putIfGiven(map, QStringLiteral("profileId"), a.profileId);
    map.insert(QStringLiteral("isM3U"), a.isM3U);
    putIfGiven(map, QStringLiteral("m3uFilePath"), a.m3uFilePath);
    map.insert(QStringLiteral("isDemo"), a.isDemo);
    map.insert(QStringLiteral("isGateway"), a.isGateway);
    map.insert(QStringLiteral("isKeyAccess"), a.isKeyAccess);
    return map;
}

// Missing keys are tolerated: a text becomes an absent optional and a flag becomes false, so an
// empty map gives arguments with nothing set.
ProfileArguments profileArgumentsFromMap(const QVariantMap &map)
{
    ProfileArguments a;
    a.username = textOf(map, "username");
    a.password = textOf(map, "password");
    a.serverUrl = textOf(map, "serverUrl");
    a.profileId = textOf(map, "profileId");
    a.isM3U = flagOf(map, "isM3U");
    a.m3uFilePath = textOf(map, "m3uFilePath");
    a.isDemo = flagOf(map, "isDemo");
    a.isGateway = flagOf(map, "isGateway");
    a.isKeyAccess = flagOf(map, "isKeyAccess");
    return a;
}

ProfileOpener::ProfileOpener(NavigationService *navigation, ProfileOpeningSettings s)
    : nav(navigation)
    , settings(s)
{
}

namespace {
Preferences &storeOf(const ProfileOpeningSettings &settings)
{
    return settings.preferences ? *settings.preferences : Preferences::instance();
}
} // namespace

// The demo flag is tested before the type, so a demo row of whatever type gets only an id and the
// demo mark. Missing fields stay absent here without an error; the caller decides whether the row
// can be opened with them.
ProfileArguments ProfileOpener::argumentsFor(const QVariantMap &row, const std::optional<QString> &m3uPath)
{
    ProfileArguments a;
    const QString type = typeOf(row);
    const std::optional<QString> id = textOf(row, ProfileRecord::kProfileId);
    if (flagOf(row, ProfileRecord::kIsDemo)) {
        a.profileId = id.value_or(QString());
        a.isDemo = true;
        return a;
    }
    if (type == QLatin1String(ProfileRecord::kTypeGateway)) {
        // The flag alone is not enough: without a stored key the row is treated as a plain gateway
        // account, with no fallback for its user name or password.
        const bool keyAccess = flagOf(row, ProfileRecord::kIsKeyAccess) && textOf(row, ProfileRecord::kKey);
        if (keyAccess) {
            // The key stands in for a missing user name. A row with key "K1", no user name and no
            // password gets "K1" and the common key-access password.
            a.username = firstOf(row, ProfileRecord::kUsername, ProfileRecord::kKey);
            a.password = textOf(row, ProfileRecord::kPassword).value_or(AppSettings::keyAccessPassword());
        } else {
            a.username = textOf(row, ProfileRecord::kUsername);
            a.password = textOf(row, ProfileRecord::kPassword);
        }
        a.serverUrl = firstOf(row, ProfileRecord::kServerUrl, ProfileRecord::kUrl);
        // For demo, gateway and account rows a missing id becomes an empty text; for the playlist
        // rows below it stays absent.
        a.profileId = id.value_or(QString());
        a.isGateway = true;
        a.isKeyAccess = keyAccess;
        return a;
    }
    if (type == QLatin1String(ProfileRecord::kTypeXtream) || type == QLatin1String(ProfileRecord::kTypeM3uWithCredentials)) {
        a.username = textOf(row, ProfileRecord::kUsername);
        a.password = textOf(row, ProfileRecord::kPassword);
        a.serverUrl = firstOf(row, ProfileRecord::kServerUrl, ProfileRecord::kUrl);
        a.profileId = id.value_or(QString());
        return a;
    }
    if (type == QLatin1String(ProfileRecord::kTypeLocalM3uFile)) {
        a.profileId = id;
        a.isM3U = true;
        // A path given by the caller wins over the one stored in the row.
        a.m3uFilePath = m3uPath ? m3uPath : textOf(row, ProfileRecord::kUrl);
        return a;
    }
    // An M3U URL row: the path of its local copy.
    a.profileId = id;
    a.isM3U = true;
    // Without a path from the caller this stays absent; the row's url is a download address here,
    // so it is not used as a file path.
    a.m3uFilePath = m3uPath;
    return a;
}

void ProfileOpener::pushHub(NavigationService *nav, const ProfileArguments &arguments, bool landscape)
{
    if (!nav)
        return;
    if (landscape)
        HostWindow::shared().requestLandscape();
    nav->push(makeHomePage(arguments));
}

// The tapped pointer clears itself when its page is destroyed, so a page closed during the wait
// stops the hub just as a different current page does.
void ProfileOpener::pushHubOver(NavigationService *nav, const QPointer<Page> &tapped, const ProfileArguments &arguments,
                                bool landscape)
{
    if (!nav || !tapped || nav->currentPage() != tapped.data())
        return;
    pushHub(nav, arguments, landscape);
}

void ProfileOpener::showError(NavigationService *nav, const QString &message)
{
    if (!nav)
        return;
    SnackbarRequest request = SnackbarRequest::error(AppLocalizations::current().errorTitle(), message);
    request.atBottom = true;
    nav->showSnackbar(request);
}

// Static, with its parameters taken by value, because they must live in the coroutine across a
// wait during which the caller and the opener may go away.
QCoro::Task<void> ProfileOpener::run(QPointer<NavigationService> nav, ProfileOpeningSettings settings, QVariantMap row)
{
    const QString type = typeOf(row);
    const auto &texts = AppLocalizations::current();
    // Read before the first co_await; later on it would name whatever page the user has moved to,
    // and the check in pushHubOver would prove nothing.
    const QPointer<Page> tapped = nav ? nav->currentPage() : nullptr;

    // 1. The demo profile opens without any test.
    if (flagOf(row, ProfileRecord::kIsDemo)) {
        pushHub(nav, argumentsFor(row), false);
        co_return;
    }
    // 2. A key-access row: its key is looked up again.
    if (flagOf(row, ProfileRecord::kIsKeyAccess) && textOf(row, ProfileRecord::kKey)) {
        // This rule stands before the gateway rule because a key-access row can have the gateway
        // type too and would otherwise open without its key being checked.
        co_await openKeyAccess(nav, settings, row, tapped);
        co_return;
    }
    // 3. A gateway row without key access needs its account and address.
    if (type == QLatin1String(ProfileRecord::kTypeGateway)) {
        const ProfileArguments a = argumentsFor(row);
        if (!a.username || !a.password || !a.serverUrl) {
            showError(nav, texts.missingRequiredCredentials());
            co_return;
        }
        pushHub(nav, a, true);
        co_return;
    }
    // 4. An account: user name, password and address must be present (an empty text counts).
    if (type == QLatin1String(ProfileRecord::kTypeXtream) || type == QLatin1String(ProfileRecord::kTypeM3uWithCredentials)) {
        const ProfileArguments a = argumentsFor(row);
        if (!a.username || !a.password || !a.serverUrl) {
            showError(nav, texts.missingRequiredCredentials());
            co_return;
        }
        pushHub(nav, a, true);
        co_return;
    }
    // 5. A playlist file on disk.
    if (type == QLatin1String(ProfileRecord::kTypeLocalM3uFile)) {
        const std::optional<QString> path = textOf(row, ProfileRecord::kUrl);
        // The file is looked for on each tap, since it may have been moved or deleted after the
        // profile was saved.
        if (!path || path->isEmpty() || !QFile::exists(*path)) {
            showError(nav, texts.m3uFileNotFound());
            co_return;
        }
        pushHub(nav, argumentsFor(row), false);
        co_return;
    }
    // 6. An M3U URL: the cleaned copy of its last download, else a download.
    if (type == QLatin1String(ProfileRecord::kTypeM3uWithoutCredentials)) {
        co_await openM3uUrl(nav, settings, std::move(row), tapped);
        co_return;
    }
    // 7. Anything else does nothing.
}

namespace {

// Has three outcomes that callers tell apart: nothing stored gives an empty object, valid JSON
// gives its object, and any other text gives nothing. The last lets forgetLocalPlaylist leave
// unreadable text alone while writePlaylistEntry starts afresh.
std::optional<QJsonObject> readPlaylists(Preferences &store)
{
    const std::optional<QString> text = store.getString(QString::fromLatin1(DownloadPlaylistPage::kLocalPlaylistsKey));
    if (!text || text->isEmpty())
        return QJsonObject();
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8());
    if (!doc.isObject())
        return std::nullopt;
    return doc.object();
}

// Sets the entry of a profile name in `local_playlists`, keeping the others (a stored text that is not a
// JSON object is replaced).
void writePlaylistEntry(Preferences &store, const QString &name, const QString &path)
{
    QJsonObject object = readPlaylists(store).value_or(QJsonObject());
    object.insert(name, path);
    if (!store.setString(QString::fromLatin1(DownloadPlaylistPage::kLocalPlaylistsKey),
                         QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact))))
        logLine(lcProfiles(), QStringLiteral("❌ Error saving local_playlists: the preferences store could not be written"));
}

} // namespace

void forgetLocalPlaylist(Preferences &store, const QString &name)
{
    const std::optional<QJsonObject> playlists = readPlaylists(store);
    if (!playlists || !playlists->contains(name))
        return;
    QJsonObject kept = *playlists;
    kept.remove(name);
    if (!store.setString(QString::fromLatin1(DownloadPlaylistPage::kLocalPlaylistsKey),
                         QString::fromUtf8(QJsonDocument(kept).toJson(QJsonDocument::Compact))))
        logLine(lcProfiles(), QStringLiteral("❌ Error saving local_playlists: the preferences store could not be written"));
}

// Tries the recorded local copy first and falls through to a download when the entry is missing,
// is not a text, is empty or names a file that no longer exists.
QCoro::Task<void> ProfileOpener::openM3uUrl(QPointer<NavigationService> nav, ProfileOpeningSettings settings,
                                            QVariantMap row, QPointer<Page> tapped)
{
    Preferences &prefs = storeOf(settings);
    const QString name = textOf(row, ProfileRecord::kName).value_or(QString());
    const std::optional<QJsonObject> playlists = readPlaylists(prefs);
    if (!playlists)
        logLine(lcProfiles(), QStringLiteral("⚠️ local_playlists is not a JSON object; downloading the playlist again"));
    if (playlists && playlists->contains(name)) {
        const QString path = playlists->value(name).toString();
        if (!path.isEmpty() && QFile::exists(path)) {
            if (!PlaylistCleaner::isOptimizedPath(path)) {
                // An entry stored before it named the cleaned copy: the playlist as downloaded. It is
                // cleaned once, beside itself (which stays), and the entry then names the cleaned copy.
                auto cleaning = QtConcurrent::run([path] { return PlaylistCleaner::processAndOptimizePlaylist(path); });
                // Cleaning runs on a Qt Concurrent thread so that the interface stays responsive.
                // The user can navigate meanwhile, which is why this branch ends in pushHubOver
                // and the one below, with nothing awaited, in pushHub.
                const QString cleaned = co_await cleaning;
                // Getting the same path back means no separate cleaned copy was made. The entry
                // then stays as it is, and the next open tries the cleaning again.
                if (cleaned != path)
                    writePlaylistEntry(prefs, name, cleaned);
                pushHubOver(nav, tapped, argumentsFor(row, cleaned), false);
                co_return;
            }
            pushHub(nav, argumentsFor(row, path), false);
            co_return;
        }
    }
    const QString url = textOf(row, ProfileRecord::kUrl).value_or(QString());
    if (url.isEmpty() || !nav)
        co_return;

    // The callback runs after this coroutine has ended, so it holds its own copies of the row and
    // name and a guarded navigation pointer. The preferences are held as a bare pointer and must
    // outlive the download.
    QPointer<NavigationService> navigation = nav;
    Preferences *store = &prefs;
    const QVariantMap kept = row;
    // The callback needs the download page, but the page takes the callback in its constructor.
    // This shared holder is captured empty and filled once the page exists.
    auto page = std::make_shared<QPointer<Page>>();
    auto onComplete = [navigation, store, kept, name, page](const QString &cleanedPath) {
        // The path is recorded before navigation is checked, so a finished download is reused next
        // time even if no hub can be shown now.
        writePlaylistEntry(*store, name, cleanedPath);
        if (!navigation)
            return;
        Page *hub = makeHomePage(ProfileOpener::argumentsFor(kept, cleanedPath));
        // Replacing the download page means that going back from the hub does not land on a
        // finished download. If another page is on top by then, the hub is pushed above it so that
        // page is not lost.
        if (*page && navigation->currentPage() == page->data())
            navigation->replace(hub);
        else
            navigation->push(hub);
    };
    const DownloadProfile profile{name, textOf(row, ProfileRecord::kProfileId).value_or(QString())};
    auto *download = new DownloadPlaylistPage(url, profile, onComplete);
    *page = download;
    nav->push(download);
}

// Checks the key again before the hub opens, and tells three failures apart: no answer, a key that
// was refused, and a reply whose gateway host cannot be used.
QCoro::Task<void> ProfileOpener::openKeyAccess(QPointer<NavigationService> navigation, ProfileOpeningSettings settings,
                                               QVariantMap row, QPointer<Page> tapped)
{
    const auto &texts = AppLocalizations::current();
    if (!navigation)
        co_return;
    const QString verifying = texts.verifyingLabel().isEmpty() ? QStringLiteral("Verifying...") : texts.verifyingLabel();
    const QString wait = texts.pleaseWait().isEmpty() ? QStringLiteral("Please wait...") : texts.pleaseWait();
    // The lookup's dialog stands over the profiles screen blurred.
    constexpr double kBackdropBlurSigma = 5;
    // Guarded because the dialog may be destroyed during the lookup; closing it through a bare
    // pointer could then touch freed memory.
    QPointer<ProgressDialog> dialog = new ProgressDialog(verifying, wait, kBackdropBlurSigma);
    navigation->openOverlay(dialog);

    const QString key = textOf(row, ProfileRecord::kKey).value_or(QString());
    auto lookup = KeyLookup::verify(key, settings.keyLookupBound);
    const std::optional<QJsonObject> reply = co_await std::move(lookup);
    // Closed before the reply is examined, so no early return below can leave the dialog up. It
    // offers the user no way to close it.
    if (navigation && dialog)
        navigation->closeOverlay(dialog);
    if (!navigation)
        co_return;

    if (!reply) {
        logLine(lcProfiles(), QStringLiteral("Verification Error: the key lookup gave no answer in time"));
        showError(navigation, ProfileTexts::keyVerificationFailed());
        co_return;
    }
    if (!KeyLookup::isSuccess(*reply)) {
        showError(navigation, texts.keyNoLongerValid());
        co_return;
    }
    // Both reading the host from the reply and applying it are inside the try, so an exception
    // from either becomes an error message and no hub opens.
    try {
        KeyLookup::applyGatewayHost(KeyLookup::gatewayHostOf(*reply));
    } catch (const std::exception &e) {
        logLine(lcProfiles(), QStringLiteral("Verification Error: ") + QString::fromUtf8(e.what()));
        showError(navigation, ProfileTexts::keyVerificationFailed());
        co_return;
    }
    // A key-access row of another type ends here without a hub, as argumentsFor fills in
    // key-access arguments for gateway rows only.
    if (typeOf(row) == QLatin1String(ProfileRecord::kTypeGateway))
        pushHubOver(navigation, tapped, argumentsFor(row), true);
}

} // namespace qorvex
