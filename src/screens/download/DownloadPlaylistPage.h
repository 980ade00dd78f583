#pragma once

#include "platform/Page.h"
#include "playlist/PlaylistDownloadWorker.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace qorvex {

class ConfigurableHttpClient;
class Preferences;

// The profile a download is for. Its name keys the records (`cached_playlists`, `local_playlists`);
// name and id together name its files, so that downloads for different profiles never share a file.
struct DownloadProfile
{
    QString name;
    QString profileId;
};

struct DownloadPlaylistSettings
{
    PlaylistWorkerSettings worker;                                         // the worker's client
    std::chrono::milliseconds connectTimeout{std::chrono::seconds(30)};    // the page's own client
    std::chrono::milliseconds receiveTimeout{std::chrono::seconds(30)};
    Preferences *preferences = nullptr;                                    // the process-wide store when null
};

// Fetches the M3U playlist of a URL into the documents folder, cleans it of duplicate entries and hands
// the path of the cleaned file to onComplete (once, on success only). The download runs in a worker
// thread; when that gives no file, the page downloads in process with its own client. A black page with
// a white circular progress indicator; after a failure it shows the catalogue text
// `failedToDownloadPlaylist` and a click (or the window's back action) leaves it.
//
// Files, with <stem> made from the profile (profileFileName of the name, then of the id, joined by "_"):
//   <documents>/playlist_<stem>.m3u               the playlist as downloaded (".tmp" while downloading)
//   <documents>/playlist_<stem>_optimized.m3u     the cleaned copy handed to onComplete
//   <documents>/playlists/<stem>_playlist.m3u     the per-profile copy of the download
// (without a profile: playlist.m3u, playlist_optimized.m3u, and no per-profile copy or records).
// Records, under the profile's name: `cached_playlists` and `current_profile_path` name the playlist as
// downloaded and its per-profile copy; `local_playlists`, what opening the profile opens, names the
// cleaned copy once cleaning has ended (the file handed to onComplete).
//
// Leaving the history (or destruction) disposes of it: the in-process download is cancelled, the reply
// port closed and the worker stopped and ended within a second; no callback runs afterwards.
class DownloadPlaylistPage : public Page
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("pages are made in C++")
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY failedChanged)
    Q_PROPERTY(QString failureText READ failureText NOTIFY failedChanged)

public:
    using Completion = std::function<void(const QString &cleanedPath)>;

    static constexpr const char *kCachedPlaylistsKey = "cached_playlists";
    static constexpr const char *kLocalPlaylistsKey = "local_playlists";
    static constexpr const char *kCurrentProfilePathKey = "current_profile_path";
    static constexpr std::chrono::milliseconds kWorkerEndBound{1000};

    DownloadPlaylistPage(QString url, DownloadProfile profile, Completion onComplete,
                         DownloadPlaylistSettings settings = {}, QObject *parent = nullptr);
    ~DownloadPlaylistPage() override;

    QUrl viewSource() const override;

    QString url() const { return m_url; }
    DownloadProfile profile() const { return m_profile; }
    double progress() const { return m_progress; }
    bool failed() const { return m_failed; }
    QString failureText() const { return m_failureText; }

    // A profile name as a file name: runs of characters other than ASCII letters, digits, "_" and white
    // space removed, each " " turned into "_", lower-cased ("My List #1" -> "my_list_1").
    static QString profileFileName(const QString &profileName);
    // The file names of a profile (see above).
    static QString fileStem(const DownloadProfile &profile);
    static QString downloadPathFor(const DownloadProfile &profile);
    static QString profileCopyPathFor(const DownloadProfile &profile);

    // After a failure: leave the page.
    Q_INVOKABLE void _onFailedTap();

Q_SIGNALS:
    void progressChanged();
    void failedChanged();

protected:
    void onAttached() override;

private:
    void _optimizeNetworkSettings();
    QCoro::Task<void> _startDownload();
    QCoro::Task<std::optional<QString>> _downloadWithIsolate();
    QCoro::Task<std::optional<QString>> _efficientDownload();
    void _savePlaylistToCache(const QString &path);
    void _saveLocalPlaylist(const QString &path);
    void _recordCleanedPlaylist(const QString &cleanedPath);
    void setProgress(double value);
    void fail(const QString &text);
    void closePort();
    void endWorker();
    void dispose();
    Preferences &prefs() const;

    const QString m_url;
    const DownloadProfile m_profile;
    Completion m_onComplete;
    const DownloadPlaylistSettings m_settings;

    // Shared with the running in-process download, which keeps it alive until its call has ended.
    std::shared_ptr<ConfigurableHttpClient> m_client;
    QPointer<CancelToken> m_cancelToken;
    std::unique_ptr<PlaylistReplyPort> m_port;
    QPointer<PlaylistDownloadWorker> m_worker; // deletes itself once it has ended

    bool m_started = false;
    bool m_disposed = false;
    bool m_failed = false;
    double m_progress = 0;
    QString m_failureText;
};

} // namespace qorvex
