/*
 * Takes a playlist file from choice to playback: it checks the chosen file, writes a cleaned copy,
 * stores the profile and replaces the page with the home page. The profile id ties these steps
 * together, since it names the copy and finds the record to update; it comes from the edited
 * record or is made during the first save. Problems found while picking a file or tapping save
 * appear as snackbars, those found during the save itself in the error box. The busy flag and the
 * progress overlay span the save, so each way out of it has to clear what was set.
 */
#include "screens/profiles/LocalPlaylistController.h"

#include "l10n/AppLocalizations.h"
#include "models/ProfileRecord.h"
#include "platform/AppPaths.h"
#include "platform/ConsoleLog.h"
#include "platform/NavigationService.h"
#include "platform/Page.h"
#include "platform/Preferences.h"
#include "playlist/PlaylistCleaner.h"
#include "screens/profiles/ProfileDialogs.h"
#include "screens/profiles/ProfileOpening.h"
#include "services/ProfileStore.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QUrl>

namespace qorvex {

namespace {

QString lastComponent(const QString &path)
{
    // Both separators are cut in turn, so "C:\lists\a.m3u" and "/lists/a.m3u" each give "a.m3u".
    // With no separator lastIndexOf returns -1, and mid(0) keeps the whole text.
    QString base = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    return base.mid(base.lastIndexOf(QLatin1Char('\\')) + 1);
}

// A local path from what the file dialog hands over (a file: URL or a path).
QString localPathOf(const QString &chosen)
{
    if (chosen.startsWith(QLatin1String("file:")))
        return QUrl(chosen).toLocalFile();
    return chosen;
}

} // namespace

// The focus table asks for the error state through this callback instead of keeping a copy, so it
// sees the current text whenever it calls.
LocalPlaylistController::LocalPlaylistController(Page *owner, QObject *parent)
    : QObject(parent)
    , page(owner)
    , formFocus(new LocalPlaylistFocus([this] { return !error.isEmpty(); }, this))
{
}

void LocalPlaylistController::setName(const QString &text)
{
    // Setting the same text again returns here and leaves the error box as it is; only a real
    // change clears it.
    if (nameText == text)
        return;
    nameText = text;
    Q_EMIT nameChanged();
    setError(QString());
}

QString LocalPlaylistController::selectedFileName() const
{
    return lastComponent(filePath);
}

void LocalPlaylistController::setProcessing(bool on)
{
    if (processing == on)
        return;
    processing = on;
    Q_EMIT isProcessingChanged();
}

void LocalPlaylistController::setError(const QString &text)
{
    if (error == text)
        return;
    // Stored before formFocus is told, because its callback reads this member.
    error = text;
    Q_EMIT errorMessageChanged();
    formFocus->errorMessageChanged();
}

void LocalPlaylistController::showError(const QString &message)
{
    if (!page || !page->navigation())
        return;
    SnackbarRequest request = SnackbarRequest::error(AppLocalizations::current().errorTitle(), message);
    request.atBottom = true;
    page->navigation()->showSnackbar(request);
}

void LocalPlaylistController::closeProgress()
{
    // The pointer is guarded, so an overlay that was already destroyed is skipped, as is a save
    // started without one.
    if (progress && page && page->navigation())
        page->navigation()->closeOverlay(progress);
}

void LocalPlaylistController::setEditingMode(int position, const QVariantMap &record)
{
    editing = true;
    editIndex = position;
    // Keeping the record's id makes the save overwrite that profile's copy and record. A record
    // without one leaves this empty, and the save then makes a new id.
    editedId = record.value(QString::fromLatin1(ProfileRecord::kProfileId)).toString();
    Q_EMIT editStateChanged();
    setName(record.value(QString::fromLatin1(ProfileRecord::kName)).toString());
    // This can be the cleaned copy from an earlier save, so a later save may read and write the
    // same path.
    filePath = record.value(QString::fromLatin1(ProfileRecord::kUrl)).toString();
    Q_EMIT selectedFilePathChanged();
}

QString LocalPlaylistController::_generateUniqueProfileId()
{
    return ProfileStore::generateProfileId(QString::fromLatin1(ProfileStore::kLocalPrefix));
}

QString LocalPlaylistController::copyFileStem(const QString &profileId)
{
    // Ids the pages make are letters, digits and "_" already and stay as they are. A hand-edited id
    // could name another folder ("/", "\\", ".."): what is left of it after dropping every other
    // character, and a digest of the whole id so that two such ids never share one copy.
    QString stem;
    stem.reserve(profileId.size());
    for (const QChar c : profileId) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') || c == QLatin1Char('-'))
            stem.append(c);
    }
    if (stem == profileId && !stem.isEmpty())
        return stem;
    // Hashing the whole id keeps apart ids that lose different characters: "a/b" and "a.b" both
    // strip to "ab" but get different digests. The result is at most 64 + 1 + 12 = 77 characters.
    const QByteArray digest = QCryptographicHash::hash(profileId.toUtf8(), QCryptographicHash::Sha256).toHex().left(12);
    return (stem.isEmpty() ? QStringLiteral("profile") : stem.left(64)) + QLatin1Char('_') + QString::fromLatin1(digest);
}

QString LocalPlaylistController::copyPathFor(const QString &profileId)
{
    return AppPaths::documentsDir() + QStringLiteral("/playlists/") + copyFileStem(profileId)
        + QStringLiteral("_optimized.m3u");
}

// Every check comes before the first change of state, so a rejected file leaves the earlier choice
// and name in place.
void LocalPlaylistController::pickM3UFile(const QString &chosen)
{
    if (chosen.isEmpty())
        return;
    const QString path = localPathOf(chosen);
    const auto &texts = AppLocalizations::current();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        logLine(lcProfiles(), QStringLiteral("❌ Error picking file: ") + file.errorString());
        showError(texts.failedToPickFile());
        return;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The QString type matters: decode returns a lazy object, and converting it here does the
    // decoding that hasError reports on, while the bytes still exist.
    const QString text = decoder.decode(file.readAll());
    if (decoder.hasError()) {
        logLine(lcProfiles(), QStringLiteral("❌ Error picking file: the file is not UTF-8 text"));
        showError(texts.failedToPickFile());
        return;
    }
    // Either marker is enough, anywhere in the text, so a list without the #EXTM3U header passes
    // if it has #EXTINF entries.
    if (!text.contains(QLatin1String("#EXTM3U")) && !text.contains(QLatin1String("#EXTINF"))) {
        showError(texts.invalidM3uFileFormat());
        return;
    }
    filePath = path;
    Q_EMIT selectedFilePathChanged();
    // A name already typed is kept. Otherwise the file name up to its first dot is used:
    // "my.list.m3u" gives "my".
    if (nameText.isEmpty()) {
        const QString base = lastComponent(path);
        setName(base.left(base.indexOf(QLatin1Char('.')) < 0 ? base.size() : base.indexOf(QLatin1Char('.'))));
    }
}

void LocalPlaylistController::_onSaveTap()
{
    if (processing)
        return;
    // The name is not trimmed here, so one made only of spaces passes and is turned down in
    // processAndNavigate, which also closes the overlay.
    if (nameText.isEmpty() || filePath.isEmpty()) {
        showError(AppLocalizations::current().pleaseFillAllFields());
        return;
    }
    if (page && page->navigation()) {
        progress = new ProgressDialog();
        page->navigation()->openOverlay(progress);
    }
    processAndNavigate();
}

// There are three outcomes: the path of the new copy, the given path when the copy could not be
// stored, or nothing when the source is missing or cannot be opened. Callers therefore must not
// assume that the result lies in the playlists folder.
std::optional<QString> LocalPlaylistController::_processAndOptimizePlaylist(const QString &path)
{
    const auto fail = [](const QString &why) -> std::optional<QString> {
        logLine(lcProfiles(), QStringLiteral("❌ Error optimizing playlist: ") + why);
        return std::nullopt;
    };
    if (!QFile::exists(path))
        return fail(AppLocalizations::current().fileDoesNotExist());
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly))
        return fail(input.errorString());
    const QString id = editedId.isEmpty() ? _generateUniqueProfileId() : editedId;
    // Remembered even if a later step fails, so another try reuses the id and its copy instead of
    // leaving a second one behind.
    if (editedId.isEmpty())
        editedId = id;
    const QString target = copyPathFor(id);
    // QSaveFile does not create missing folders.
    QDir().mkpath(QFileInfo(target).absolutePath());
    // Writes go to a temporary file that replaces the target only on commit. The source stays
    // readable even when it is the target itself, and a failed save keeps the previous copy.
    QSaveFile output(target);
    if (!output.open(QIODevice::WriteOnly)) {
        logLine(lcProfiles(), QStringLiteral("❌ Error saving to app directory: ") + output.errorString());
        return path;
    }
    QString why;
    if (!PlaylistCleaner::clean(input, output, &why)) {
        output.cancelWriting();
        // A file that cannot be read as UTF-8 text has no usable copy; a write failure plays the file itself.
        if (input.error() != QFileDevice::NoError || output.error() == QFileDevice::NoError)
            return fail(why);
        logLine(lcProfiles(), QStringLiteral("❌ Error saving to app directory: ") + why);
        return path;
    }
    if (!output.commit()) {
        logLine(lcProfiles(), QStringLiteral("❌ Error saving to app directory: ") + output.errorString());
        return path;
    }
    return target;
}

// Writes to two lists in turn. The page's own list comes first and is not rolled back if the
// second fails; repeating the save is harmless there, as it replaces the record with the same id.
QString LocalPlaylistController::_saveProfile(const QString &profileName, const QString &url, const QString &id)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    ProfileStore own(nullptr, nullptr, QString::fromLatin1(ProfileStore::kPlaylistFileProfilesKey));
    const ProfileWriteResult written = own.upsertByProfileId(ProfileRecord::forPlaylistFile(id, profileName, url, now));
    if (!written.ok()) {
        logLine(lcProfiles(), QStringLiteral("❌ Error saving profile: ") + written.error);
        return written.error;
    }
    // The record the profiles screen opened: same place, same id, the new name and copy.
    ProfileStore shown;
    const ProfileListResult stored = shown.readAll();
    if (!stored.ok()) {
        logLine(lcProfiles(), QStringLiteral("❌ Error saving profile: ") + stored.error);
        return stored.error;
    }
    // Positions come from the list just read, since putAt addresses a record by its place. Id and
    // type must both match, and finding no match is not an error.
    for (int i = 0; i < stored.records.size(); ++i) {
        ProfileRecord record = stored.records.at(i);
        if (record.profileId() != id || record.type() != QLatin1String(ProfileRecord::kTypeLocalM3uFile))
            continue;
        record.set(QString::fromLatin1(ProfileRecord::kName), profileName);
        record.set(QString::fromLatin1(ProfileRecord::kUrl), url);
        // Milliseconds since the epoch stay far below 2^53, so the double holds them exactly.
        record.set(QString::fromLatin1(ProfileRecord::kUpdatedAt), double(now));
        const ProfileWriteResult updated = shown.putAt(i, record);
        if (!updated.ok()) {
            logLine(lcProfiles(), QStringLiteral("❌ Error saving profile: ") + updated.error);
            return updated.error;
        }
        break;
    }
    return {};
}

QCoro::Task<void> LocalPlaylistController::processAndNavigate()
{
    const auto &texts = AppLocalizations::current();
    const QString profileName = nameText.trimmed();
    if (profileName.isEmpty()) {
        setError(texts.pleaseEnterProfileName());
        closeProgress();
        co_return;
    }
    if (filePath.isEmpty()) {
        setError(texts.pleaseSelectPlaylistFile());
        closeProgress();
        co_return;
    }
    // Set only after the input checks, so the early exits above have just the overlay to close.
    setProcessing(true);
    setError(QString());

    QString failure;
    const std::optional<QString> copy = _processAndOptimizePlaylist(filePath);
    if (!copy)
        failure = QStringLiteral("Exception: ") + texts.failedToOptimizePlaylist();
    // Read after the copy step, which fills in editedId for a new profile.
    const QString id = editedId;
    if (failure.isEmpty())
        failure = _saveProfile(profileName, *copy, id);
    // Each step runs only while failure is empty, so the first problem is the one shown and *copy
    // is never read without a value. The current profile name changes only once the record is
    // stored.
    if (failure.isEmpty()
        && !Preferences::instance().setString(QString::fromLatin1(kCurrentProfileNameKey), profileName))
        failure = QStringLiteral("current_profile_name could not be written");
    if (!failure.isEmpty()) {
        logLine(lcProfiles(), QStringLiteral("❌ Error processing file: ") + failure);
        setError(QStringLiteral("Error: ") + failure);
        closeProgress();
        setProcessing(false);
        co_return;
    }
    // Overlay and busy flag are cleared while this page is still in place; replace then puts the
    // home page there.
    closeProgress();
    setProcessing(false);
    ProfileArguments args;
    args.profileId = id;
    args.isM3U = true;
    // The original file's path if the copy could not be stored, the same value that was saved in
    // the record.
    args.m3uFilePath = *copy;
    if (page && page->navigation())
        page->navigation()->replace(makeHomePage(args));
}

} // namespace qorvex
