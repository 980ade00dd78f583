/*
 * Turns the engine's signals into view state and carries view choices back to it. Playing, load
 * and end signals meet in one recomputation of the awake flag, which notifies only on a change.
 * The engine is held weakly, so its destruction leaves an output that answers with defaults.
 */
#include "player/VideoOutput.h"

#include "player/MpvNames.h"
#include "player/PlayerCore.h"

namespace qorvex {

VideoOutput::VideoOutput(PlaybackEngine *player, QObject *parent)
    : QObject(parent)
    , engine(player)
{
    if (!engine)
        return;
    connect(engine, &PlaybackEngine::subtitleTextChanged, this, &VideoOutput::subtitleTextChanged);
    connect(engine, &PlaybackEngine::playingChanged, this, &VideoOutput::followPlayback);
    connect(engine, &PlaybackEngine::disposed, this, [this] { setAwake(false); });
    // Only a PlayerCore reports loads and ends; for other engines the playing state alone decides.
    if (auto *core = qobject_cast<PlayerCore *>(engine.data())) {
        connect(core, &PlayerCore::fileLoaded, this, &VideoOutput::followPlayback);
        connect(core, &PlayerCore::fileEnded, this, &VideoOutput::followPlayback);
    }
}

void VideoOutput::followPlayback()
{
    // A libmpv player plays only while a file is loaded: not after the end of its file or a stop.
    auto *core = qobject_cast<PlayerCore *>(engine.data());
    // An idle core that is not paused still counts as playing, hence the test for a loaded file.
    setAwake(engine && engine->isPlaying() && (!core || core->isFileLoaded()));
}

QString VideoOutput::subtitleText() const
{
    return engine ? engine->subtitleText() : QString();
}

void VideoOutput::setAwake(bool on)
{
    if (awake == on)
        return;
    awake = on;
    Q_EMIT keepAwakeChanged();
}

void VideoOutput::setFillMode(FillMode fillMode)
{
    if (mode == fillMode)
        return;
    mode = fillMode;
    applyFillMode();
    Q_EMIT fillModeChanged();
}

void VideoOutput::applyFillMode()
{
    auto *core = qobject_cast<PlayerCore *>(engine.data());
    if (!core)
        return;
    // Stretch sends "no" and "0.0", Fit "yes" and "0.0", Cover "yes" and "1.0": panscan crops only
    // while the aspect ratio is kept.
    core->setProperty(mpvname::kKeepAspect, mode == Stretch ? QStringLiteral("no") : QStringLiteral("yes"));
    core->setProperty(mpvname::kPanScan, mode == Cover ? QStringLiteral("1.0") : QStringLiteral("0.0"));
}

bool VideoOutput::isBackground(QWindow::Visibility visibility)
{
    return visibility == QWindow::Hidden || visibility == QWindow::Minimized;
}

void VideoOutput::windowVisibilityChanged(QWindow::Visibility visibility)
{
    // Only the background pauses; coming back resumes nothing.
    if (engine && isBackground(visibility))
        engine->setPaused(true);
}

} // namespace qorvex
