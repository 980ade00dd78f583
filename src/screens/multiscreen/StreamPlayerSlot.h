#pragma once

#include "player/PlaybackEngine.h"
#include "player/VideoOutput.h"
#include "screens/multiscreen/MultiViewRules.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>

namespace qorvex {

// The player of one filled multi-view slot: a player of its own, made when the slot starts and disposed
// of when it ends, the video output bound to it, and the slot's playing, buffering and live state. Every
// open sends the User-Agent below as a per-file option. A slot is known by its identity key (the channel's
// `stream_id` as text): the screen keeps a slot, and so its player, while the key stays the same.
class StreamPlayerSlot : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString identityKey READ identityKey CONSTANT)
    Q_PROPERTY(QString streamUrl READ streamUrl NOTIFY streamUrlChanged)
    Q_PROPERTY(bool isMuted READ isMuted NOTIFY isMutedChanged)
    Q_PROPERTY(bool fitsWholePicture READ fitsWholePicture CONSTANT)
    Q_PROPERTY(qorvex::VideoOutput *controller READ controller CONSTANT)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY stateChanged)
    Q_PROPERTY(bool isBuffering READ isBuffering NOTIFY stateChanged)
    Q_PROPERTY(bool isLive READ isLive NOTIFY stateChanged)
    Q_PROPERTY(bool showsPlaySymbol READ showsPlaySymbol NOTIFY stateChanged)

public:
    using PlayerFactory = std::function<PlaybackEngine *(QObject *parent)>;

    static constexpr auto kUserAgent = "VLC/3.0.18 LibVLC/3.0.18";
    // The per-file options of every open: {"user-agent": kUserAgent}.
    static QVariantMap fileOptions();

    // Starts the slot: makes the player (makePlayer, else a libmpv player with the default settings) and
    // its output, then opens streamUrl without waiting.
    StreamPlayerSlot(const QString &identityKey, const QString &streamUrl, bool isMuted, multiview::Fit fit,
                     const PlayerFactory &makePlayer = {}, QObject *parent = nullptr);
    ~StreamPlayerSlot() override;

    QString identityKey() const { return key; }
    QString streamUrl() const { return url; }
    bool isMuted() const { return muted; }
    multiview::Fit fit() const { return fitMode; }
    bool fitsWholePicture() const { return fitMode == multiview::Fit::Contain; }
    VideoOutput *controller() const { return output; }
    PlaybackEngine *player() const { return engine; }
    bool isPlaying() const { return _isPlaying; }
    bool isBuffering() const { return _isBuffering; }
    bool isLive() const { return _isLive; }
    bool showsPlaySymbol() const { return !_isPlaying && !_isBuffering; }
    bool isDisposed() const { return ended; }

    // The screen's update of a kept slot: a new address opens in the same player, a new sound flag sets
    // the volume to 0 or 100. Equal values change nothing.
    void update(const QString &streamUrl, bool isMuted);

    // A click on the video: pauses (and leaves the live edge) while playing, resumes otherwise.
    Q_INVOKABLE void _togglePlayPause();
    // The time-shift badge: opens the address anew (live edge), unpaused, and shows "LIVE".
    Q_INVOKABLE void _goLive();

    // Ends the slot: disposes of the player. Later calls do nothing.
    void dispose();

Q_SIGNALS:
    void streamUrlChanged();
    void isMutedChanged();
    void stateChanged();

private:
    QCoro::Task<void> _initPlayer();
    void applyVolume();
    void onError(const QString &text);

    QString key;
    QString url;
    bool muted = false;
    multiview::Fit fitMode = multiview::Fit::Cover;
    QPointer<PlaybackEngine> engine;
    VideoOutput *output = nullptr;
    bool _isPlaying = true;
    bool _isBuffering = true;
    bool _isLive = true;
    bool ended = false;
};

} // namespace qorvex
