/*
 * Runs one player for one multi-view slot, from construction to dispose. The constructor connects
 * the player's reports before it starts the first open, and later address changes and returns to
 * live reuse the same player. Playing and buffering follow the player's reports, while the live
 * flag is kept here by pause and _goLive. Once `ended` is set, reports and calls change nothing
 * more.
 */
#include "screens/multiscreen/StreamPlayerSlot.h"

#include "platform/ConsoleLog.h"
#include "player/PlayerCore.h"

namespace qorvex {

QVariantMap StreamPlayerSlot::fileOptions()
{
    return {{QStringLiteral("user-agent"), QString::fromLatin1(kUserAgent)}};
}

StreamPlayerSlot::StreamPlayerSlot(const QString &identityKey, const QString &streamUrl, bool isMuted, multiview::Fit fit,
                                   const PlayerFactory &makePlayer, QObject *parent)
    : QObject(parent)
    , key(identityKey)
    , url(streamUrl)
    , muted(isMuted)
    , fitMode(fit)
{
    engine = makePlayer ? makePlayer(this) : new PlayerCore(PlayerConfig{}, this);
    output = new VideoOutput(engine, this);
    output->setFillMode(fit == multiview::Fit::Contain ? VideoOutput::Fit : VideoOutput::Cover);
    // The reports end with the player.
    connect(engine, &PlaybackEngine::playingChanged, this, [this](bool on) {
        // Both flags start as true, so a first report of true emits nothing; a change does.
        if (ended || _isPlaying == on)
            return;
        _isPlaying = on;
        Q_EMIT stateChanged();
    });
    connect(engine, &PlaybackEngine::bufferingChanged, this, [this](bool on) {
        if (ended || _isBuffering == on)
            return;
        _isBuffering = on;
        Q_EMIT stateChanged();
    });
    connect(engine, &PlaybackEngine::errorReported, this, &StreamPlayerSlot::onError);
    // The coroutine runs up to its first wait and then goes on by itself; dropping the task does
    // not cancel it.
    auto starting = _initPlayer();
    Q_UNUSED(starting);
}

StreamPlayerSlot::~StreamPlayerSlot()
{
    dispose();
}

QCoro::Task<void> StreamPlayerSlot::_initPlayer()
{
    // The slot can be destroyed while the open is pending, so this weak pointer is tested before a
    // member is touched again.
    QPointer<StreamPlayerSlot> self(this);
    // The volume is set before the first open as well, so a muted slot never sounds.
    applyVolume();
    OpenCompletion opening = engine->open(url, fileOptions());
    const OpenOutcome outcome = co_await opening;
    if (!self || self->ended)
        co_return;
    if (outcome.failed())
        logLine(lcPlayer(), QStringLiteral("StreamPlayer Error: ") + outcome.error);
    // Reads the flag anew, so a sound change made while the address was opening is the one
    // applied.
    applyVolume();
}

void StreamPlayerSlot::applyVolume()
{
    if (engine && !ended)
        engine->setVolume(muted ? 0 : 100);
}

void StreamPlayerSlot::onError(const QString &text)
{
    logLine(lcPlayer(), QStringLiteral("StreamPlayer Error Event: ") + text);
}

void StreamPlayerSlot::update(const QString &streamUrl, bool isMuted)
{
    if (ended)
        return;
    if (streamUrl != url) {
        // Stored before the open, so a later _goLive opens the new address too.
        url = streamUrl;
        OpenCompletion reopening = engine->open(url, fileOptions());
        Q_UNUSED(reopening);
        Q_EMIT streamUrlChanged();
    }
    if (isMuted != muted) {
        muted = isMuted;
        applyVolume();
        Q_EMIT isMutedChanged();
    }
}

void StreamPlayerSlot::_togglePlayPause()
{
    if (ended)
        return;
    if (_isPlaying) {
        // _isPlaying is not set here; it changes when the player reports it. The live flag drops
        // at once, and resuming does not bring it back, which is left to _goLive.
        engine->setPaused(true);
        if (_isLive) {
            _isLive = false;
            Q_EMIT stateChanged();
        }
    } else {
        engine->setPaused(false);
    }
}

void StreamPlayerSlot::_goLive()
{
    if (ended)
        return;
    OpenCompletion reopening = engine->open(url, fileOptions());
    Q_UNUSED(reopening);
    // The slot may have been paused before the click, so the pause is lifted explicitly.
    engine->setPaused(false);
    if (!_isLive) {
        _isLive = true;
        Q_EMIT stateChanged();
    }
}

void StreamPlayerSlot::dispose()
{
    if (ended)
        return;
    // Set first, so a nested call returns above. The reports are cut before the player is disposed
    // of, so nothing it emits while ending reaches the slot.
    ended = true;
    if (engine) {
        engine->disconnect(this);
        engine->dispose();
    }
}

} // namespace qorvex
