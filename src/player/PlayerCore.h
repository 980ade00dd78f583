#pragma once

#include "player/MpvHandle.h"
#include "player/PlaybackEngine.h"

#include <QElapsedTimer>
#include <QSize>
#include <QTimer>

#include <functional>
#include <optional>

struct mpv_event;
struct mpv_node;

namespace qorvex {

// One libmpv player: made with the default configuration, it observes pause, paused-for-cache,
// core-idle, time-pos, duration, volume, track-list, sub-text and the picture's size, reads libmpv's log messages and the
// end-file errors, and turns them into the engine's streams through one dispatch table. libmpv's
// callbacks only queue a drain of its events on the thread of this object; nothing is called on libmpv
// from inside them. Several players live side by side, each with its own core.
//
// With the render API (VideoTarget::RenderApi) a video output made before the render context exists
// fails for its file. An open starts reading the stream at once; should the renderer not have reported
// its context yet (renderContextReady), libmpv waits in its preloaded hook, after the demuxer opened and
// before tracks are selected and decoders made, until the context exists. Without a context within the
// configured bound the open fails and the file stops. A held file that is stopped or replaced ends in the
// hook: it makes no outputs and reports no load.
class PlayerCore : public PlaybackEngine
{
    Q_OBJECT

public:
    explicit PlayerCore(const PlayerConfig &config = {}, QObject *parent = nullptr);
    ~PlayerCore() override;

    // False when libmpv could not be started: every open then fails.
    bool isValid() const { return bool(core); }
    // The owning handle (null once disposed); the renderer keeps a copy while its context lives.
    MpvHandle handle() const { return core; }
    const PlayerConfig &config() const { return cfg; }
    bool waitsForRenderContext() const { return cfg.video == VideoTarget::RenderApi && !renderReady; }
    // A file's stream is open and libmpv waits in the preloaded hook for the render context.
    bool holdsFileForRenderContext() const { return heldHook != 0; }

    OpenCompletion open(const QString &address, const QVariantMap &fileOptions = {}) override;
    void playOrPause() override;
    void setPaused(bool paused) override;
    void seek(qint64 positionMs) override;
    void setVolume(double volume) override;
    void setAudioTrack(const MediaTrack &track) override;
    void setSubtitleTrack(const MediaTrack &track) override;
    void dispose() override;

    qint64 positionMs() const override { return position; }
    qint64 durationMs() const override { return duration; }
    QList<MediaTrack> audioTracks() const override;
    QList<MediaTrack> subtitleTracks() const override;
    bool isPlaying() const override { return !paused; }
    QString subtitleText() const override { return subText; }
    double volume() const { return currentVolume; }
    // The size the video's picture is shown at (its display size); empty while no video is shown.
    QSize pictureSize() const { return picture; }
    bool isFileLoaded() const { return loaded; }

    // Sets a libmpv property now (the view's fill mode, for instance). False when refused.
    bool setProperty(const char *name, const QString &value);

    // The shortest time between two position reports (the seek bar needs no more).
    static constexpr int kPositionIntervalMs = 200;

public Q_SLOTS:
    // Called (queued) by the renderer once its render context exists on this player's core.
    void renderContextReady();

Q_SIGNALS:
    // The file of the current open is loaded (also for opens nobody awaits).
    void fileLoaded();
    // The loaded file ended: played to its end, stopped, replaced or broken off by an error.
    void fileEnded();

private:
    struct PendingOpen
    {
        quint64 token = 0;
        qint64 entryId = -1;
        bool replied = false;
        QByteArray address;
        QVariantMap fileOptions;
        std::shared_ptr<OpenCompletion::Slot> slot;
    };
    struct Deferred
    {
        bool isSeek = false;
        std::function<void()> run;
    };

    static void onWakeup(void *context);
    void drainEvents();
    void dispatch(const mpv_event &event);

    // The dispatch table's handlers.
    void onCommandReply(const mpv_event &event);
    void onStartFile(const mpv_event &event);
    void onFileLoaded(const mpv_event &event);
    void onEndFile(const mpv_event &event);
    void onLogMessage(const mpv_event &event);
    void onPropertyChange(const mpv_event &event);
    void onShutdown(const mpv_event &event);
    void onHook(const mpv_event &event);
    void continueHeldFile();
    // Stops a held file in the hook; false when no file was held.
    bool endHeldFile();

    void onPause(const mpv_node &value);
    void onPausedForCache(const mpv_node &value);
    void onCoreIdle(const mpv_node &value);
    void onTimePos(const mpv_node &value);
    void onDuration(const mpv_node &value);
    void onVolume(const mpv_node &value);
    void onTrackList(const mpv_node &value);
    void onSubText(const mpv_node &value);
    void onPictureWidth(const mpv_node &value);
    void onPictureHeight(const mpv_node &value);

    void issue(PendingOpen &open);
    void onRenderContextBound();
    void finishPending(OpenOutcome outcome);
    void runOrDefer(bool isSeek, std::function<void()> run);
    void flushDeferred(bool withSeeks);
    void updateBuffering();
    void reportPosition();
    void setPropertyAsync(const char *name, const QByteArray &value);
    void command(std::initializer_list<const char *> args);

    PlayerConfig cfg;
    MpvHandle core;
    bool renderReady = false;
    QTimer renderWait;
    // The preloaded hook libmpv waits in until the render context exists (0: none).
    quint64 heldHook = 0;
    // The entry of a held file that was stopped (-1: none); its load is no load of ours.
    qint64 abandonedEntry = -1;
    quint64 nextToken = 1;
    std::optional<PendingOpen> pending;
    QList<Deferred> deferred;
    qint64 currentEntry = -1;
    bool loaded = false;

    bool paused = false;
    bool pausedForCache = false;
    bool coreIdle = true;
    bool buffering = false;
    qint64 position = 0;
    qint64 duration = 0;
    double currentVolume = 100;
    QList<MediaTrack> audio;
    QList<MediaTrack> subtitles;
    QString subText;
    QSize picture;

    QElapsedTimer sincePositionReport;
    QTimer positionTimer;
    bool positionPending = false;

    friend struct PlayerCoreTables;
};

} // namespace qorvex
