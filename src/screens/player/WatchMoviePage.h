#pragma once

#include "platform/Overlay.h"
#include "platform/Page.h"
#include "player/PlaybackEngine.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QPointF>
#include <QPointer>
#include <QTimer>
#include <QVariantList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace qorvex {

class VideoOutput;

// The bottom sheet of one track kind: a row per track, the chosen one marked; a press on a row chooses
// its track and closes the sheet.
class TrackSheet : public Overlay
{
    Q_OBJECT
    Q_PROPERTY(QVariantList rows READ rows CONSTANT)

public:
    using Choose = std::function<void(const MediaTrack &)>;

    TrackSheet(const QList<MediaTrack> &tracks, const MediaTrack &selected, Choose choose, QObject *parent = nullptr);

    // {label, trackId, selected} per row, in list order.
    QVariantList rows() const;
    const QList<MediaTrack> &tracks() const { return list; }
    Q_INVOKABLE void chooseRow(int index);

    // "English (2)", "fra (3)", "Unknown (auto)".
    static QString rowLabel(const MediaTrack &track);

Q_SIGNALS:
    void chosen();

private:
    QList<MediaTrack> list;
    MediaTrack current;
    Choose onChoose;
};

// The full-screen player page for films, episodes and channels: decides which address to open (as given
// or through the gateway's stream proxy), opens it at once in a player of its own (the stream is read
// while the view and its render context are made), makes one fallback attempt when opening fails, and
// runs the controls overlay and the track sheets. It stores nothing. Going back leaves once; the end of
// the page disposes of the player.
class WatchMoviePage : public Page
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("pages are made in C++")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool showsTitle READ showsTitle CONSTANT)
    Q_PROPERTY(bool isLiveStream READ isLiveStream CONSTANT)
    Q_PROPERTY(qorvex::VideoOutput *controller READ videoController CONSTANT)
    Q_PROPERTY(bool controlsVisible READ controlsVisible NOTIFY controlsVisibleChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(bool isBuffering READ isBuffering NOTIFY isBufferingChanged)
    Q_PROPERTY(double volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(bool volumeExpanded READ volumeExpanded NOTIFY volumeExpandedChanged)
    Q_PROPERTY(qint64 positionMs READ positionMs NOTIFY positionChanged)
    Q_PROPERTY(qint64 durationMs READ durationMs NOTIFY durationChanged)
    Q_PROPERTY(double sliderMaximum READ sliderMaximum NOTIFY durationChanged)
    Q_PROPERTY(double sliderValue READ sliderValue NOTIFY positionChanged)
    Q_PROPERTY(QString positionText READ positionText NOTIFY positionChanged)
    Q_PROPERTY(QString durationText READ durationText NOTIFY durationChanged)

public:
    using PlayerFactory = std::function<PlaybackEngine *(QObject *parent)>;

    WatchMoviePage(const QString &videoUrl, const QString &title, const std::optional<QString> &episodeTitle = std::nullopt,
                   std::optional<bool> isLiveStream = std::nullopt, bool useGatewayProxy = false,
                   PlayerFactory makePlayer = {}, QObject *parent = nullptr);
    ~WatchMoviePage() override;

    QString pageKind() const override { return QStringLiteral("WatchMoviePage"); }
    QUrl viewSource() const override;
    // Every back request runs _handleBack instead of closing the page.
    bool allowsWindowBack() const override { return false; }
    void onBackRefused() override { _handleBack(); }

    // The address rules.
    QString _resolveMediaUrl(const QString &address) const;
    QString _buildFallbackUrl(const QString &address) const;

    QCoro::Task<void> openMedia();
    void _showFriendlyErrorSnackbar();
    Q_INVOKABLE void _handleBack();
    void _applyImmersiveFullscreen();
    void _lockLandscape();
    void _restoreSystemUi();

    // Controls overlay.
    Q_INVOKABLE void _onHover();
    // The pointer reported at this place of the page (scene coordinates): a new place is a movement and
    // runs _onHover; the same place again (the window re-checking what lies under a resting pointer while
    // the picture changes) is none.
    Q_INVOKABLE void pointerMoved(QPointF position);
    Q_INVOKABLE void _toggleControls(); // a tap that no control takes
    void _startHideTimer();
    void _showControlsTemporarily();
    bool _wakeControlsIfHidden();
    // A glass button: reveals the controls, then runs its action ("rewind10", "rewind5", "playPause",
    // "forward5", "forward10", "subtitles", "audio").
    Q_INVOKABLE void pressGlassButton(const QString &action);
    Q_INVOKABLE void _rewind10Seconds();
    Q_INVOKABLE void _rewind5Seconds();
    Q_INVOKABLE void _forward5Seconds();
    Q_INVOKABLE void _forward10Seconds();
    Q_INVOKABLE void _togglePlayPause();
    QCoro::Task<void> _jumpToLive();
    Q_INVOKABLE void jumpToLive(); // the LIVE badge's press
    Q_INVOKABLE void pressVolume(); // a press on the volume pill outside its slider
    Q_INVOKABLE void setVolumeFromSlider(double value);
    Q_INVOKABLE void setVolumeHovered(bool hovered);
    Q_INVOKABLE void seekBarDragStarted();
    Q_INVOKABLE void seekBarMoved(double valueMs);
    Q_INVOKABLE void seekBarDragEnded();
    Q_INVOKABLE static QString _formatDuration(qint64 ms);

    // Track sheets.
    Q_INVOKABLE void _showAudioTrackSelection();
    Q_INVOKABLE void _showSubtitleSelection();
    TrackSheet *_buildTrackSheet(const QList<MediaTrack> &tracks, const MediaTrack &selected, TrackSheet::Choose choose);

    // State.
    QString videoUrl() const { return argVideoUrl; }
    QString title() const { return argTitle; }
    std::optional<QString> episodeTitle() const { return argEpisodeTitle; }
    bool isLiveStream() const { return argIsLiveStream.value_or(false); }
    bool useGatewayProxy() const { return argUseGatewayProxy; }
    bool showsTitle() const { return !argTitle.isEmpty() || !argEpisodeTitle.value_or(QString()).isEmpty(); }
    PlaybackEngine *playerEngine() const { return player; }
    VideoOutput *videoController() const { return controller; }
    bool controlsVisible() const { return _controlsVisible; }
    bool isPlaying() const { return _isPlaying; }
    bool isBuffering() const { return _isBuffering; }
    bool fallbackTried() const { return _fallbackTried; }
    QString resolvedMediaUrl() const { return _resolvedMediaUrl.value_or(QString()); }
    bool hideTimerActive() const { return _hideTimer && _hideTimer->isActive(); }
    MediaTrack selectedAudioTrack() const { return _selectedAudioTrack; }
    MediaTrack selectedSubtitleTrack() const { return _selectedSubtitleTrack; }
    double volume() const { return _volume; }
    bool isVolumeHovered() const { return _isVolumeHovered; }
    bool volumeExpanded() const { return _isVolumeHovered || !_isPlaying; }
    bool isLeaving() const { return _isLeaving; }
    bool isOpen() const { return attached && !ended; }
    qint64 positionMs() const { return lastPosition; }
    qint64 durationMs() const;
    double sliderMaximum() const;
    double sliderValue() const;
    QString positionText() const { return _formatDuration(lastPosition); }
    QString durationText() const { return _formatDuration(durationMs()); }

    // The buffering indicator's clear after a first open (3 s) and the controls' hide time (5 s);
    // tests shorten them.
    static void setDelays(std::chrono::milliseconds bufferingClear, std::chrono::milliseconds hide);
    static void resetDelays();
    static constexpr auto kErrorPrefix = "error: ";

Q_SIGNALS:
    void controlsVisibleChanged();
    void isPlayingChanged();
    void isBufferingChanged();
    void volumeChanged();
    void volumeExpandedChanged();
    void positionChanged();
    void durationChanged();

protected:
    void onAttached() override;

private:
    void onEnd();
    void onError(const QString &text);
    void setControlsVisible(bool on);
    void setBuffering(bool on);
    void setPlaying(bool on);
    void setVolumeState(double v);
    void cancelHideTimer();
    void onHideTimer();
    void skipBy(qint64 deltaMs);

    // Arguments.
    QString argVideoUrl;
    QString argTitle;
    std::optional<QString> argEpisodeTitle;
    std::optional<bool> argIsLiveStream;
    bool argUseGatewayProxy = false;
    PlayerFactory makePlayer;

    // State.
    PlaybackEngine *player = nullptr;
    VideoOutput *controller = nullptr;
    bool _controlsVisible = false;
    bool _isPlaying = true;
    bool _isBuffering = true;
    bool _fallbackTried = false;
    std::optional<QString> _resolvedMediaUrl;
    std::unique_ptr<QTimer> _hideTimer;
    MediaTrack _selectedAudioTrack = MediaTrack::automatic();
    MediaTrack _selectedSubtitleTrack = MediaTrack::automatic();
    double _volume = 100;
    bool _isVolumeHovered = false;
    bool _isLeaving = false;
    std::optional<QPointF> lastPointer;

    // The address that played last (the fallback once it played): what the jump to live reopens.
    QString playedUrl;
    qint64 lastPosition = 0;
    bool attached = false;
    bool ended = false;
    QMetaObject::Connection lifecycleObserver;
};

} // namespace qorvex
