/*
 * Plays one video address on a full-screen page, with a controls overlay that hides itself and
 * sheets for audio and subtitle tracks. onAttached creates the player, connects its reports and
 * starts openMedia, which may try a second address when the first fails. The player's reports pass
 * through small setters that signal real changes only. User actions go the other way, to the
 * player, and most of them restart the hide countdown. onEnd runs once, on leaving or destruction,
 * and disposes of the player; code that resumes after a wait checks that the page still exists and
 * is open.
 */
#include "screens/player/WatchMoviePage.h"

#include "platform/ConsoleLog.h"
#include "platform/LogCategories.h"
#include "platform/HostWindow.h"
#include "platform/NavigationService.h"
#include "player/PlayerCore.h"
#include "player/PlayerLog.h"
#include "player/VideoOutput.h"
#include "services/ApiService.h"

#include <QGuiApplication>

namespace qorvex {

namespace {

using namespace std::chrono_literals;

// Waiting times of the page: how long after a successful first open the buffering state is
// cleared, and how long the controls stay without activity.
struct Delays
{
    std::chrono::milliseconds bufferingClear = 3s;
    std::chrono::milliseconds hide = 5s;
};

// One set shared by all pages. A change affects timers started afterwards, not one already
// running.
Delays &delays()
{
    static Delays d;
    return d;
}

const QColor kAccent(0xFF, 0x33, 0x33);

} // namespace

// ---- Track sheet ----

TrackSheet::TrackSheet(const QList<MediaTrack> &tracks, const MediaTrack &selected, Choose choose, QObject *parent)
    : Overlay(QUrl(QStringLiteral("qrc:/qorvex/screens/player/TrackSheetView.qml")), Kind::BottomSheet, true, parent)
    , list(tracks)
    , current(selected)
    , onChoose(std::move(choose))
{
}

// Takes the title, else the language, else "Unknown", and adds the id, so tracks with equal names
// can still be told apart: no title, language "eng" and id "2" give "eng (2)".
QString TrackSheet::rowLabel(const MediaTrack &track)
{
    QString name = track.title;
    if (name.isEmpty())
        name = track.language;
    if (name.isEmpty())
        name = QStringLiteral("Unknown");
    return name + QStringLiteral(" (") + track.id + QLatin1Char(')');
}

// Marks a row by comparing the whole track with the current one; if the current track equals none
// in the list, no row is marked.
QVariantList TrackSheet::rows() const
{
    QVariantList out;
    for (const MediaTrack &track : list) {
        out.append(QVariantMap{{QStringLiteral("label"), rowLabel(track)},
                               {QStringLiteral("trackId"), track.id},
                               {QStringLiteral("selected"), track == current}});
    }
    return out;
}

void TrackSheet::chooseRow(int index)
{
    // A second click after the sheet has closed must not choose again, and the index comes from
    // the view, so both are checked.
    if (isClosed() || index < 0 || index >= list.size())
        return;
    // The choice is applied before the sheet closes; `chosen` comes last and makes the page
    // restart its hide countdown.
    if (onChoose)
        onChoose(list.at(index));
    close();
    Q_EMIT chosen();
}

// ---- Page ----

WatchMoviePage::WatchMoviePage(const QString &videoUrl, const QString &title, const std::optional<QString> &episodeTitle,
                               std::optional<bool> isLiveStream, bool useGatewayProxy, PlayerFactory factory,
                               QObject *parent)
    : Page(parent)
    , argVideoUrl(videoUrl)
    , argTitle(title)
    , argEpisodeTitle(episodeTitle)
    , argIsLiveStream(isLiveStream)
    , argUseGatewayProxy(useGatewayProxy)
    , makePlayer(std::move(factory))
{
    connect(this, &Page::leaving, this, &WatchMoviePage::onEnd);
}

WatchMoviePage::~WatchMoviePage()
{
    // Covers a page destroyed without having left; after a normal leave this call returns at once.
    onEnd();
}

QUrl WatchMoviePage::viewSource() const
{
    return QUrl(QStringLiteral("qrc:/qorvex/screens/player/WatchMovieView.qml"));
}

void WatchMoviePage::setDelays(std::chrono::milliseconds bufferingClear, std::chrono::milliseconds hide)
{
    delays() = {bufferingClear, hide};
}

void WatchMoviePage::resetDelays()
{
    // Empty braces build a Delays from its member defaults, so this restores 3 s and 5 s, not
    // zeros.
    delays() = {};
}

// ---- Address rules ----

namespace {

// The stream-proxy rewrite's own test (scheme, host and port, then a "/" boundary), so that the page
// never opens as it is what the rewrite would send through the proxy. An empty gateway host matches
// every address: such a build has no proxy to send it through.
bool isOnGateway(const QString &address)
{
    const QString gateway = ApiService::gatewayHost();
    return gateway.isEmpty() || ApiService::isOnGatewayHost(address, gateway);
}

} // namespace

// Picks the first address to open. The order of the tests matters: a "/stream/" address goes to
// the proxy rewrite whatever the profile flag says, and the gateway test counts only when the flag
// is set.
QString WatchMoviePage::_resolveMediaUrl(const QString &address) const
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty())
        return trimmed;
    if (trimmed.contains(QLatin1String("/stream/")))
        return ApiService::proxyStreamUrl(trimmed);
    if (!argUseGatewayProxy)
        return trimmed;
    if (isOnGateway(trimmed))
        return trimmed;
    return ApiService::proxyStreamUrl(trimmed);
}

// The same rules without the profile flag. The result can therefore differ from the first address
// only when the flag is off, the address has no "/stream/" and it is not on the gateway: then the
// first try was direct and this one goes through the proxy.
QString WatchMoviePage::_buildFallbackUrl(const QString &address) const
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty())
        return trimmed;
    if (trimmed.contains(QLatin1String("/stream/")))
        return ApiService::proxyStreamUrl(trimmed);
    if (isOnGateway(trimmed))
        return trimmed;
    return ApiService::proxyStreamUrl(trimmed);
}

// ---- Life cycle ----

void WatchMoviePage::onAttached()
{
    // A second attach must not make a second player or connect the reports twice.
    if (attached)
        return;
    attached = true;
    // 1. the application life-cycle observer
    lifecycleObserver = connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        // Asks for full screen again whenever the application becomes active; other states are
        // ignored.
        if (s == Qt::ApplicationActive)
            _applyImmersiveFullscreen();
    });
    setControlsVisible(true);
    _applyImmersiveFullscreen();
    _lockLandscape();
    // 5. the player, then the video output bound to it
    Q_ASSERT(!player && !controller);
    // The page is the parent of the output and is given to the factory as parent. Both are made
    // before the connections and the open below, which need the player.
    player = makePlayer ? makePlayer(this) : new PlayerCore(PlayerConfig{}, this);
    controller = new VideoOutput(player, this);
    // 6. listeners, never cancelled: disposing of the player ends them
    connect(player, &PlaybackEngine::volumeChanged, this, [this](double v) {
        if (isOpen())
            setVolumeState(v);
    });
    connect(player, &PlaybackEngine::bufferingChanged, this, [this](bool on) {
        if (isOpen())
            setBuffering(on);
    });
    connect(player, &PlaybackEngine::playingChanged, this, [this](bool on) {
        if (isOpen())
            setPlaying(on);
    });
    connect(player, &PlaybackEngine::errorReported, this, &WatchMoviePage::onError);
    connect(player, &PlaybackEngine::positionChanged, this, [this](qint64 ms) {
        // Repeated positions are dropped, so the seek bar is not told to redraw for nothing;
        // sliderValue reads the stored value.
        if (!isOpen() || ms == lastPosition)
            return;
        lastPosition = ms;
        Q_EMIT positionChanged();
    });
    connect(player, &PlaybackEngine::durationChanged, this, [this] {
        if (isOpen())
            Q_EMIT durationChanged();
    });
    connect(player, &PlaybackEngine::disposed, this, [this] { player->disconnect(this); });
    // 7. open without waiting
    auto opening = openMedia();
    // The task object can be dropped, as the coroutine goes on without it and guards itself after
    // each wait.
    Q_UNUSED(opening);
    // 8.
    _startHideTimer();
}

void WatchMoviePage::onEnd()
{
    // A page that was never attached has no player or observer to end, and the flag makes the
    // leaving signal and the destructor share one run.
    if (ended || !attached)
        return;
    ended = true;
    disconnect(lifecycleObserver);
    cancelHideTimer();
    _restoreSystemUi();
    if (player)
        player->dispose();
}

QCoro::Task<void> WatchMoviePage::openMedia()
{
    // The page may be destroyed during a wait, so this is tested before any member is used again.
    QPointer<WatchMoviePage> self(this);
    QString error;
    _resolvedMediaUrl = _resolveMediaUrl(argVideoUrl);
    logLine(lcPlayer(), QStringLiteral("WatchMoviePage original URL: ") + argVideoUrl);
    logLine(lcPlayer(), QStringLiteral("WatchMoviePage resolved URL: ") + *_resolvedMediaUrl);
    {
        // The block ends the first completion before the fallback opens; the error text is all
        // that is carried out of it.
        OpenCompletion first = player->open(*_resolvedMediaUrl);
        const OpenOutcome outcome = co_await first;
        if (!self || !self->isOpen())
            co_return;
        // Another open, such as the one in _jumpToLive, has taken over the player, so this result
        // calls for neither a fallback nor a message.
        if (outcome.status == OpenOutcome::Status::Replaced)
            co_return;
        if (outcome.loaded()) {
            playedUrl = *_resolvedMediaUrl;
            // Ends the buffering state 3 s after loading if no report has done so by then. With
            // the page as context, the timer call is dropped if the page is destroyed first.
            QTimer::singleShot(delays().bufferingClear, this, [this] {
                if (isOpen() && _isBuffering)
                    setBuffering(false);
            });
            co_return;
        }
        error = outcome.error;
    }
    logLine(lcPlayer(), QStringLiteral("Error opening media: ") + error);
    if (_fallbackTried) {
        _showFriendlyErrorSnackbar();
        co_return;
    }
    // Allows one fallback per page, so failing addresses cannot alternate endlessly.
    _fallbackTried = true;
    const QString fallback = _buildFallbackUrl(argVideoUrl);
    // Opening the same address again would just repeat the failure, so the message is shown at
    // once.
    if (fallback == *_resolvedMediaUrl) {
        _showFriendlyErrorSnackbar();
        co_return;
    }
    logLine(lcPlayer(), QStringLiteral("WatchMoviePage attempting fallback URL: ") + fallback);
    OpenCompletion second = player->open(fallback);
    const OpenOutcome retried = co_await second;
    if (!self || !self->isOpen() || retried.status == OpenOutcome::Status::Replaced)
        co_return;
    if (retried.loaded()) {
        // Remembered so that _jumpToLive reopens the address that worked, not the one that failed.
        playedUrl = fallback;
        co_return;
    }
    logLine(lcPlayer(), QStringLiteral("Fallback error opening media: ") + retried.error);
    _showFriendlyErrorSnackbar();
}

void WatchMoviePage::onError(const QString &text)
{
    playerLogLine(QLatin1String(kErrorPrefix) + text);
    // libmpv's answers to a seek on a stream that cannot seek are only logged.
    if (text.contains(QLatin1String("Cannot seek in this stream")) || text.contains(QLatin1String("force-seekable=yes")))
        return;
    if (isOpen())
        _showFriendlyErrorSnackbar();
}

// Shows one fixed message; the actual cause goes to the log, which the callers write beforehand.
void WatchMoviePage::_showFriendlyErrorSnackbar()
{
    if (!isOpen() || !navigation())
        return;
    SnackbarRequest request;
    request.title = QStringLiteral("Oops!");
    request.message = QStringLiteral("Something went wrong. Please try again.");
    // Alpha 0xE6 is 230 of 255, black at about 90 percent.
    request.color = QColor(0, 0, 0, 0xE6);
    request.durationMs = 3000;
    request.atBottom = true;
    request.icon = QLatin1String(SnackbarRequest::kErrorOutlineIcon);
    request.iconColor = QColor(0xFFFF3333);
    navigation()->showSnackbar(request);
}

void WatchMoviePage::_handleBack()
{
    // A second back press while the page is on its way out would otherwise take away the page
    // beneath as well.
    if (_isLeaving || !isOpen())
        return;
    _isLeaving = true;
    cancelHideTimer();
    _restoreSystemUi();
    NavigationService *nav = navigation();
    if (!nav)
        return;
    // pop removes the top page, so it is used only when that is this page and another lies under
    // it (depth 2 or more). In other cases the navigation service decides what going back means.
    if (nav->depth() > 1 && nav->currentPage() == this)
        nav->pop();
    else
        nav->goBack();
}

void WatchMoviePage::_applyImmersiveFullscreen()
{
    if (isOpen())
        HostWindow::shared().requestFullScreen();
}

void WatchMoviePage::_lockLandscape()
{
    HostWindow::shared().requestLandscape();
}

// Requests full screen and landscape once more rather than releasing them. There is no isOpen test
// here, because onEnd calls this after `ended` is set.
void WatchMoviePage::_restoreSystemUi()
{
    HostWindow::shared().requestFullScreen();
    HostWindow::shared().requestLandscape();
}

// ---- State changes ----

void WatchMoviePage::setControlsVisible(bool on)
{
    if (_controlsVisible == on)
        return;
    _controlsVisible = on;
    Q_EMIT controlsVisibleChanged();
}

void WatchMoviePage::setBuffering(bool on)
{
    if (_isBuffering == on)
        return;
    _isBuffering = on;
    Q_EMIT isBufferingChanged();
}

void WatchMoviePage::setPlaying(bool on)
{
    if (_isPlaying == on)
        return;
    _isPlaying = on;
    Q_EMIT isPlayingChanged();
    Q_EMIT volumeExpandedChanged();
}

void WatchMoviePage::setVolumeState(double v)
{
    // Also swallows the echo of a change made here: pressVolume stores the value itself, so a
    // player report of the same value emits nothing.
    if (_volume == v)
        return;
    _volume = v;
    Q_EMIT volumeChanged();
}

// ---- Controls overlay ----

void WatchMoviePage::_startHideTimer()
{
    // Each start replaces the timer, so a single countdown exists and it runs from the latest
    // activity.
    cancelHideTimer();
    _hideTimer = std::make_unique<QTimer>();
    _hideTimer->setSingleShot(true);
    connect(_hideTimer.get(), &QTimer::timeout, this, &WatchMoviePage::onHideTimer);
    _hideTimer->start(delays().hide);
}

void WatchMoviePage::cancelHideTimer()
{
    if (_hideTimer)
        _hideTimer->stop();
}

void WatchMoviePage::onHideTimer()
{
    // Controls stay up while playback is paused. The timer is single-shot, so after such a timeout
    // it takes new activity to start another countdown.
    if (isOpen() && _controlsVisible && _isPlaying)
        setControlsVisible(false);
}

void WatchMoviePage::_showControlsTemporarily()
{
    if (!isOpen())
        return;
    setControlsVisible(true);
    _startHideTimer();
}

// Lets the first press on hidden controls do nothing but show them. True means the press is used
// up and the caller must stop.
bool WatchMoviePage::_wakeControlsIfHidden()
{
    if (_controlsVisible)
        return false;
    _showControlsTemporarily();
    return true;
}

void WatchMoviePage::_onHover()
{
    if (!_controlsVisible)
        setControlsVisible(true);
    _startHideTimer();
}

void WatchMoviePage::pointerMoved(QPointF position)
{
    // A repeated position is no movement; without this test a resting pointer could bring back
    // hidden controls or keep them from hiding.
    if (lastPointer == position)
        return;
    lastPointer = position;
    _onHover();
}

void WatchMoviePage::_toggleControls()
{
    if (_controlsVisible) {
        setControlsVisible(false);
        // Hidden controls need no countdown; showing them again starts a new one.
        cancelHideTimer();
    } else {
        _showControlsTemporarily();
    }
}

void WatchMoviePage::pressGlassButton(const QString &action)
{
    // Maps the view's action names to methods. An unknown name yields a null member pointer, which
    // the test below turns into no action.
    static const QHash<QString, void (WatchMoviePage::*)()> actions{
        {QStringLiteral("rewind10"), &WatchMoviePage::_rewind10Seconds},
        {QStringLiteral("rewind5"), &WatchMoviePage::_rewind5Seconds},
        {QStringLiteral("playPause"), &WatchMoviePage::_togglePlayPause},
        {QStringLiteral("forward5"), &WatchMoviePage::_forward5Seconds},
        {QStringLiteral("forward10"), &WatchMoviePage::_forward10Seconds},
        {QStringLiteral("subtitles"), &WatchMoviePage::_showSubtitleSelection},
        {QStringLiteral("audio"), &WatchMoviePage::_showAudioTrackSelection},
    };
    const auto run = actions.value(action);
    if (!run)
        return;
    // Must come before the action: on an open page it makes the controls visible, so the action's
    // own wake check lets it run on this very press instead of spending the press on waking.
    _showControlsTemporarily();
    (this->*run)();
}

void WatchMoviePage::skipBy(qint64 deltaMs)
{
    if (_wakeControlsIfHidden() || !player)
        return;
    // Limited at the start only: from 4000 ms, a step of -10000 gives 0. Nothing here limits a
    // step past the end.
    const qint64 target = qMax<qint64>(0, player->positionMs() + deltaMs);
    player->seek(target);
    _showControlsTemporarily();
}

void WatchMoviePage::_rewind10Seconds()
{
    skipBy(-10000);
}

void WatchMoviePage::_rewind5Seconds()
{
    skipBy(-5000);
}

void WatchMoviePage::_forward5Seconds()
{
    skipBy(5000);
}

void WatchMoviePage::_forward10Seconds()
{
    skipBy(10000);
}

void WatchMoviePage::_togglePlayPause()
{
    if (_wakeControlsIfHidden() || !player)
        return;
    // The playing state is not touched here; it follows the player's playingChanged report.
    player->playOrPause();
    _showControlsTemporarily();
}

// Plain entry point that starts the coroutine and returns without waiting for the reopening.
void WatchMoviePage::jumpToLive()
{
    auto jumping = _jumpToLive();
    Q_UNUSED(jumping);
}

QCoro::Task<void> WatchMoviePage::_jumpToLive()
{
    // Comes before the live test, so with hidden controls a press wakes them for a recorded video
    // too.
    if (_wakeControlsIfHidden())
        co_return;
    if (!isLiveStream() || _isLeaving || !player)
        co_return;
    _showControlsTemporarily();
    // Shown at once, before the player has reported anything about the new open.
    setBuffering(true);
    QPointer<WatchMoviePage> self(this);
    // The address that played: after a fallback, the first address is the one that failed.
    const QString address = playedUrl.isEmpty() ? _resolvedMediaUrl.value_or(QString()) : playedUrl;
    OpenCompletion reopening = player->open(address);
    const OpenOutcome outcome = co_await reopening;
    if (!self || !self->isOpen() || !outcome.failed())
        co_return;
    logLine(lcPlayer(), QStringLiteral("Jump to live failed: ") + outcome.error);
    _showFriendlyErrorSnackbar();
}

void WatchMoviePage::pressVolume()
{
    if (_wakeControlsIfHidden() || !player)
        return;
    // A toggle without memory of the old level: 35 goes to 0, and the next press goes to 100.
    const double next = _volume != 0 ? 0 : 100;
    player->setVolume(next);
    setVolumeState(next);
}

void WatchMoviePage::setVolumeFromSlider(double value)
{
    if (!player)
        return;
    // The same limited value goes to the player and to the page, so the two agree: 130 becomes 100
    // and -5 becomes 0.
    const double v = qBound(0.0, value, 100.0);
    player->setVolume(v);
    setVolumeState(v);
}

void WatchMoviePage::setVolumeHovered(bool hovered)
{
    if (_isVolumeHovered == hovered)
        return;
    _isVolumeHovered = hovered;
    Q_EMIT volumeExpandedChanged();
}

void WatchMoviePage::seekBarDragStarted()
{
    // Stops the countdown so that the controls do not vanish under a drag; seekBarDragEnded starts
    // it again.
    cancelHideTimer();
}

void WatchMoviePage::seekBarMoved(double valueMs)
{
    // Seeks on every move, not just at release; the fraction of a millisecond is cut off, so
    // 1500.9 becomes 1500.
    if (player)
        player->seek(qint64(valueMs));
}

void WatchMoviePage::seekBarDragEnded()
{
    _startHideTimer();
}

qint64 WatchMoviePage::durationMs() const
{
    return player ? player->durationMs() : 0;
}

double WatchMoviePage::sliderMaximum() const
{
    const qint64 d = durationMs();
    // With no known duration the maximum is 1, which keeps the slider's range from being empty
    // while its value stays 0.
    return d > 0 ? double(d) : 1.0;
}

double WatchMoviePage::sliderValue() const
{
    // Keeps the value inside the range: position 61000 with duration 60000 gives 60000, and an
    // unknown duration gives 0.
    return double(qBound<qint64>(0, lastPosition, qMax<qint64>(0, durationMs())));
}

QString WatchMoviePage::_formatDuration(qint64 ms)
{
    // Negative times count as 0 and parts of a second are cut. 3725000 ms is 3725 s and 62 full
    // minutes, so h = 1, m = 62 - 60 = 2, s = 3725 - 3720 = 5, giving "01:02:05". 65000 ms has no
    // hour and gives "01:05".
    const qint64 totalSeconds = qMax<qint64>(0, ms) / 1000;
    const qint64 totalMinutes = totalSeconds / 60;
    const qint64 h = totalSeconds / 3600;
    const qint64 m = totalMinutes - 60 * h;
    const qint64 s = totalSeconds - 60 * totalMinutes;
    const QString tail = QStringLiteral("%1:%2").arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    if (h >= 1)
        return QStringLiteral("%1:").arg(h, 2, 10, QLatin1Char('0')) + tail;
    return tail;
}

// ---- Track sheets ----

TrackSheet *WatchMoviePage::_buildTrackSheet(const QList<MediaTrack> &tracks, const MediaTrack &selected,
                                             TrackSheet::Choose choose)
{
    auto *sheet = new TrackSheet(tracks, selected, std::move(choose));
    QPointer<WatchMoviePage> self(this);
    // A choice counts as activity, so the hide countdown starts anew after it.
    connect(sheet, &TrackSheet::chosen, this, [self] {
        if (self)
            self->_startHideTimer();
    });
    return sheet;
}

void WatchMoviePage::_showAudioTrackSelection()
{
    if (_wakeControlsIfHidden() || !player || !navigation())
        return;
    const QList<MediaTrack> tracks = player->audioTracks();
    if (tracks.isEmpty()) {
        navigation()->showSnackbar({QStringLiteral("Audio"), QStringLiteral("No audio tracks found")});
        return;
    }
    // The sheet keeps the callback and may outlast the page, so it holds a weak pointer and checks
    // the player as well.
    QPointer<WatchMoviePage> self(this);
    navigation()->openOverlay(_buildTrackSheet(tracks, _selectedAudioTrack, [self](const MediaTrack &track) {
        if (!self || !self->player)
            return;
        self->player->setAudioTrack(track);
        // Remembered on the page, since the sheet is made anew each time and needs this to mark
        // the current row.
        self->_selectedAudioTrack = track;
    }));
}

void WatchMoviePage::_showSubtitleSelection()
{
    if (_wakeControlsIfHidden() || !player || !navigation())
        return;
    const QList<MediaTrack> tracks = player->subtitleTracks();
    // An empty list gets a short notice instead of an empty sheet.
    if (tracks.isEmpty()) {
        navigation()->showSnackbar({QStringLiteral("Subtitles"), QStringLiteral("No subtitles found")});
        return;
    }
    QPointer<WatchMoviePage> self(this);
    navigation()->openOverlay(_buildTrackSheet(tracks, _selectedSubtitleTrack, [self](const MediaTrack &track) {
        if (!self || !self->player)
            return;
        // Works as for audio but keeps its own selection, so choosing subtitles leaves the marked
        // audio track alone.
        self->player->setSubtitleTrack(track);
        self->_selectedSubtitleTrack = track;
    }));
}

} // namespace qorvex
