/*
 * Carries one playlist from page attachment to the completion callback: a worker thread downloads
 * it, the in-process HTTP client takes over if that yields no path, a pool thread cleans the file,
 * and the cleaned path is recorded and handed on. The steps are coroutines that may outlive the
 * page, so after every co_await they check a QPointer and m_disposed before touching members.
 * Disposal sets that flag first, then unblocks or stops whatever is still running.
 */
#include "screens/download/DownloadPlaylistPage.h"

#include "l10n/AppLocalizations.h"
#include "platform/AppPaths.h"
#include "platform/ConfigurableHttpClient.h"
#include "platform/ConsoleLog.h"
#include "platform/NavigationService.h"
#include "platform/Preferences.h"
#include "playlist/PlaylistCleaner.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtConcurrent>

namespace qorvex {

namespace {

// Reads a JSON object stored as text under key: an absent key gives an empty object, a text that is not
// a JSON object gives nothing (and the reason).
std::optional<QJsonObject> readObject(const Preferences &prefs, const QString &key, QString *errorText)
{
    const std::optional<QString> stored = prefs.getString(key);
    if (!stored)
        return QJsonObject();
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(stored->toUtf8(), &parseError);
    // Returning nothing instead of an empty object makes the callers stop before they write. With
    // an empty object, their next setString would replace the whole stored text with a single
    // record.
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        *errorText = QStringLiteral("the text stored under %1 is not a JSON object; it is left unchanged").arg(key);
        return std::nullopt;
    }
    return doc.object();
}

QString compactText(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

DownloadPlaylistPage::DownloadPlaylistPage(QString url, DownloadProfile profile, Completion onComplete,
                                           DownloadPlaylistSettings settings, QObject *parent)
    : Page(parent)
    , m_url(std::move(url))
    , m_profile(std::move(profile))
    , m_onComplete(std::move(onComplete))
    , m_settings(settings)
    , m_client(std::make_shared<ConfigurableHttpClient>())
{
    // Leaving and destruction both lead to dispose(), and whichever comes second returns at once
    // on m_disposed.
    connect(this, &Page::leaving, this, &DownloadPlaylistPage::dispose);
}

DownloadPlaylistPage::~DownloadPlaylistPage()
{
    dispose();
}

QUrl DownloadPlaylistPage::viewSource() const
{
    return QUrl(QStringLiteral("qrc:/qorvex/screens/download/DownloadPlaylistView.qml"));
}

Preferences &DownloadPlaylistPage::prefs() const
{
    return m_settings.preferences ? *m_settings.preferences : Preferences::instance();
}

QString DownloadPlaylistPage::profileFileName(const QString &profileName)
{
    static const QRegularExpression kDropped(QStringLiteral("[^A-Za-z0-9_\\s]+"));
    QString name = profileName;
    // Removal comes before the spaces are replaced, so spaces on both sides of a dropped character
    // each become "_": "A & B" turns into "A  B" and then "a__b". A name made only of dropped
    // characters gives an empty string.
    name.remove(kDropped);
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    return name.toLower();
}

QString DownloadPlaylistPage::fileStem(const DownloadProfile &profile)
{
    QStringList parts;
    // Empty parts are skipped so that no stray "_" appears: name "My List" with id "42" gives
    // "my_list_42", and an empty name with the same id gives just "42".
    for (const QString &part : {profileFileName(profile.name), profileFileName(profile.profileId)}) {
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(QLatin1Char('_'));
}

QString DownloadPlaylistPage::downloadPathFor(const DownloadProfile &profile)
{
    const QString stem = fileStem(profile);
    const QString base = AppPaths::documentsDir() + QStringLiteral("/playlist");
    return stem.isEmpty() ? base + QStringLiteral(".m3u") : base + QLatin1Char('_') + stem + QStringLiteral(".m3u");
}

QString DownloadPlaylistPage::profileCopyPathFor(const DownloadProfile &profile)
{
    return AppPaths::documentsDir() + QStringLiteral("/playlists/") + fileStem(profile)
        + QStringLiteral("_playlist.m3u");
}

void DownloadPlaylistPage::onAttached()
{
    // Being attached again must not start a second download to the same target file.
    if (m_started)
        return;
    m_started = true;
    _optimizeNetworkSettings();
    // The returned task is dropped. A QCoro task starts at once and runs on without an owner, so
    // every outcome has to be handled inside the coroutine.
    _startDownload();
}

void DownloadPlaylistPage::_optimizeNetworkSettings()
{
    HttpClientOptions options;
    options.connectTimeout = m_settings.connectTimeout;
    options.receiveTimeout = m_settings.receiveTimeout;
    options.followRedirects = true;
    // The in-process client takes its redirect limit from the worker's settings instead of having
    // one of its own.
    options.maxRedirects = m_settings.worker.maxRedirects;
    // Accept-Encoding is left to the network manager, which then also decodes the body.
    options.defaultHeaders = HttpHeaders{{QByteArrayLiteral("connection"), QByteArrayLiteral("keep-alive")}};
    m_client->setOptions(std::move(options));
}

void DownloadPlaylistPage::setProgress(double value)
{
    // qFuzzyCompare does not work when one side is 0, which is the starting progress, so both
    // sides are shifted by 1. Unchanged values emit no signal.
    if (qFuzzyCompare(m_progress + 1.0, value + 1.0))
        return;
    m_progress = value;
    Q_EMIT progressChanged();
}

void DownloadPlaylistPage::fail(const QString &text)
{
    logLine(lcPlaylist(), QStringLiteral("❌ Error in download process: ") + text);
    m_failed = true;
    m_failureText = text;
    // One signal covers both failed and failureText, so both members must be set before it is
    // emitted.
    Q_EMIT failedChanged();
}

void DownloadPlaylistPage::_onFailedTap()
{
    // The check on m_failed makes a tap during a running download do nothing.
    if (m_failed && navigation())
        navigation()->goBack();
}

QCoro::Task<void> DownloadPlaylistPage::_startDownload()
{
    // This guard lives in the coroutine frame, not in the page, so it can still be read after the
    // page is destroyed.
    QPointer<DownloadPlaylistPage> self(this);

    auto workerAttempt = _downloadWithIsolate();
    std::optional<QString> downloaded = co_await workerAttempt;
    // An attempt returns nothing both when it fails and when the page is disposed of. This check
    // separates the two, so a page that has been left does not begin the in-process download.
    if (!self || self->m_disposed)
        co_return;

    if (!downloaded) {
        auto inProcess = _efficientDownload();
        downloaded = co_await inProcess;
        if (!self || self->m_disposed)
            co_return;
    }
    if (!downloaded) {
        fail(AppLocalizations::current().failedToDownloadPlaylist());
        co_return;
    }

    // The cleaner reads and writes line by line; a big playlist is cleaned off the UI thread.
    const QString path = *downloaded;
    // The lambda holds its own copy of the path and nothing of the page. If the page goes away
    // meanwhile, the cleaning still runs to its end and its result is dropped.
    auto cleaning = QtConcurrent::run([path] { return PlaylistCleaner::processAndOptimizePlaylist(path); });
    const QString cleaned = co_await cleaning;
    if (!self || self->m_disposed)
        co_return;
    // Recording uses the page's members, so it has to come before the callback, which may destroy
    // the page.
    _recordCleanedPlaylist(cleaned);

    // The completion usually replaces this page: nothing of it is touched afterwards.
    const Completion complete = m_onComplete;
    // The call goes through a local copy, so the function object stays alive even if m_onComplete
    // is destroyed with the page during the call.
    if (complete)
        complete(cleaned);
}

QCoro::Task<std::optional<QString>> DownloadPlaylistPage::_downloadWithIsolate()
{
    QPointer<DownloadPlaylistPage> self(this);
    const QString target = downloadPathFor(m_profile);

    m_port = std::make_unique<PlaylistReplyPort>();
    PlaylistReplyPort *port = m_port.get();
    // The worker gets no parent: a page that owned it would delete it on destruction, even while
    // its thread was still running.
    auto *worker = new PlaylistDownloadWorker(m_url, target, m_settings.worker);
    m_worker = worker;
    // Both signals are queued to the same port, so messages sent from the worker thread arrive
    // before the close that its end triggers. That close also wakes the loop below if the worker
    // ends without reporting a result.
    connect(worker, &PlaylistDownloadWorker::message, port, &PlaylistReplyPort::post, Qt::QueuedConnection);
    connect(worker, &QThread::finished, port, &PlaylistReplyPort::close, Qt::QueuedConnection);
    // A worker that outlives its page (it did not end in time) deletes itself once it ends.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    // The thread starts only after all connections are made, so no early message or finish is
    // missed.
    worker->start();

    while (true) {
        auto pending = port->next();
        const std::optional<QVariantMap> message = co_await pending;
        if (!self || self->m_disposed)
            co_return std::nullopt;
        // No message means that no more will come. The attempt ends without a path, and
        // _startDownload moves on to the in-process download.
        if (!message) {
            closePort();
            co_return std::nullopt;
        }
        // Only maps with exactly one entry are messages. This also keeps firstKey() from being
        // called on an empty map; a single unknown key matches no branch and is ignored too.
        if (message->size() != 1)
            continue;
        const QString key = message->firstKey();
        const QVariant value = message->first();
        if (key == QLatin1String(PlaylistDownloadWorker::kProgress)) {
            setProgress(value.toDouble());
        } else if (key == QLatin1String(PlaylistDownloadWorker::kDone)) {
            const QString path = value.toString();
            _savePlaylistToCache(path);
            _saveLocalPlaylist(path);
            closePort();
            co_return path;
        } else if (key == QLatin1String(PlaylistDownloadWorker::kError)) {
            logLine(lcPlaylist(), QStringLiteral("خطأ في التحميل بواسطة Isolate: ") + value.toString());
            closePort();
            co_return std::nullopt;
        }
    }
}

QCoro::Task<std::optional<QString>> DownloadPlaylistPage::_efficientDownload()
{
    QPointer<DownloadPlaylistPage> self(this);
    const QString target = downloadPathFor(m_profile);
    const std::shared_ptr<ConfigurableHttpClient> client = m_client;

    if (m_cancelToken)
        m_cancelToken->deleteLater();
    m_cancelToken = new CancelToken(this);

    HttpRequestOptions request;
    request.headers = HttpHeaders{
        {QByteArrayLiteral("User-Agent"), QByteArrayLiteral("Mozilla/5.0")},
        {QByteArrayLiteral("Accept"), QByteArrayLiteral("*/*")},
    };
    request.cancelToken = m_cancelToken;
    // The callback captures the QPointer because the client, kept alive by this coroutine, can
    // report progress after the page is gone. An unknown or zero total shows 0 and avoids a
    // division by zero; 512 of 2048 bytes gives 0.25.
    request.onProgress = [self](qint64 received, qint64 total) {
        if (self)
            self->setProgress(total < 1 ? 0.0 : qBound(0.0, double(received) / double(total), 1.0));
    };

    auto pending = client->download(QUrl(m_url), target, request, DownloadMode::Atomic);
    const HttpResult result = co_await pending;
    if (!self || self->m_disposed)
        co_return std::nullopt;

    if (!result.ok()) {
        const QString why = result.error == HttpErrorKind::BadStatus
            ? QStringLiteral("Failed to download playlist: %1").arg(result.statusCode)
            : result.errorText;
        logLine(lcPlaylist(), QStringLiteral("Error in efficient download: ") + why);
        co_return std::nullopt;
    }
    // These are the same two saves as on the worker's route, so the later steps need not know
    // which attempt succeeded.
    _savePlaylistToCache(target);
    _saveLocalPlaylist(target);
    co_return target;
}

void DownloadPlaylistPage::_savePlaylistToCache(const QString &path)
{
    // The profile name is the record's key, so without one there is nothing to file the entry
    // under.
    if (m_profile.name.isEmpty())
        return;
    Preferences &store = prefs();
    const QString key = QString::fromLatin1(kCachedPlaylistsKey);
    QString why;
    std::optional<QJsonObject> cache = readObject(store, key, &why);
    if (!cache) {
        logLine(lcPlaylist(), QStringLiteral("❌ Error in saving playlist to cache: ") + why);
        return;
    }
    // QJsonObject sorts keys: "path" before "time" is also the order of the record.
    QJsonObject entry;
    entry.insert(QStringLiteral("path"), path);
    entry.insert(QStringLiteral("time"), QJsonValue(QDateTime::currentMSecsSinceEpoch()));
    // Inserting replaces an earlier entry of the same profile and keeps those of other profiles.
    // If the write then fails, that is only logged and the download still counts as successful.
    cache->insert(m_profile.name, entry);
    if (!store.setString(key, compactText(*cache)))
        logLine(lcPlaylist(), QStringLiteral("❌ Error in saving playlist to cache: the preferences store could not be written"));
}

void DownloadPlaylistPage::_saveLocalPlaylist(const QString &path)
{
    if (m_profile.name.isEmpty())
        return;
    auto failWith = [](const QString &why) { logLine(lcPlaylist(), QStringLiteral("❌ Error in saving local playlist: ") + why); };

    const QString folder = AppPaths::documentsDir() + QStringLiteral("/playlists");
    // mkpath also succeeds when the folder already exists, so only a real failure ends here.
    if (!QDir().mkpath(folder)) {
        failWith(QStringLiteral("cannot create ") + folder);
        return;
    }
    const QString target = profileCopyPathFor(m_profile);
    if (QFile::exists(path)) {
        // QFile::copy refuses to overwrite an existing file, so the copy from an earlier download
        // has to be removed first.
        QFile::remove(target);
        QFile source(path);
        if (!source.copy(target)) {
            failWith(QStringLiteral("cannot copy to %1: %2").arg(target, source.errorString()));
            return;
        }
    }

    // A failed copy returns before this point, so it leaves the recorded path as it was.
    if (!prefs().setString(QString::fromLatin1(kCurrentProfilePathKey), target)) {
        failWith(QStringLiteral("the preferences store could not be written"));
        return;
    }
    logLine(lcPlaylist(), QStringLiteral("✅ Playlist saved to dedicated directory: ") + target);
}

void DownloadPlaylistPage::_recordCleanedPlaylist(const QString &cleanedPath)
{
    if (m_profile.name.isEmpty())
        return;
    auto failWith = [](const QString &why) { logLine(lcPlaylist(), QStringLiteral("❌ Error in saving local playlist: ") + why); };
    Preferences &store = prefs();
    const QString key = QString::fromLatin1(kLocalPlaylistsKey);
    QString why;
    std::optional<QJsonObject> playlists = readObject(store, key, &why);
    if (!playlists) {
        failWith(why);
        return;
    }
    // Only this profile's path is replaced. It is written after cleaning, separately from the
    // records of the raw download.
    playlists->insert(m_profile.name, cleanedPath);
    if (!store.setString(key, compactText(*playlists)))
        failWith(QStringLiteral("the preferences store could not be written"));
}

void DownloadPlaylistPage::closePort()
{
    // release() empties m_port before close() runs, so when the resumed attempt calls closePort()
    // itself, that nested call returns here.
    if (!m_port)
        return;
    // Closing resumes an attempt that waits on the port; it sees the page's state and returns. The port
    // may be the object whose slot is running right now (a message resumed the attempt), so it goes later.
    PlaylistReplyPort *port = m_port.release();
    port->close();
    port->deleteLater();
}

void DownloadPlaylistPage::endWorker()
{
    // The QPointer is already null if the worker has ended and deleted itself, and then there is
    // nothing to stop.
    PlaylistDownloadWorker *worker = m_worker.data();
    m_worker.clear();
    if (!worker)
        return;
    disconnect(worker, nullptr, this, nullptr);
    worker->stop();
    // The wait blocks the calling thread for at most kWorkerEndBound. Deleting is allowed only
    // once it succeeds, because destroying a QThread that is still running aborts the program.
    if (worker->wait(QDeadlineTimer(kWorkerEndBound))) {
        delete worker;
        return;
    }
    // It deletes itself when it ends (connected when it was made); nothing it sends arrives anywhere.
    logLine(lcPlaylist(), QStringLiteral("⚠️ The playlist download worker did not end within %1 ms; it ends on its own")
                .arg(kWorkerEndBound.count()));
}

void DownloadPlaylistPage::dispose()
{
    if (m_disposed)
        return;
    // The flag must be set before closePort(), which can resume a waiting attempt. When called
    // from the destructor the QPointer is not yet null, so m_disposed alone tells that attempt to
    // stop.
    m_disposed = true;
    if (m_cancelToken)
        m_cancelToken->cancel();
    closePort();
    endWorker();
}

} // namespace qorvex
