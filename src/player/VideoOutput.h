#pragma once

#include "player/PlaybackEngine.h"

#include <QObject>
#include <QPointer>
#include <QWindow>

namespace qorvex {

// The video output bound to one player: what a video item shows and the duties of the view that are
// decisions rather than drawing. It follows the player's subtitle text (the view draws it), says when the
// display must stay awake (while the player plays a file: not when paused, stopped or at the file's end),
// pauses the player when the window is minimised or hidden (and does not resume it on return), and
// carries the picture's fill mode to the player.
class VideoOutput : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qorvex::PlaybackEngine *player READ player CONSTANT)
    Q_PROPERTY(QString subtitleText READ subtitleText NOTIFY subtitleTextChanged)
    Q_PROPERTY(bool keepAwake READ keepAwake NOTIFY keepAwakeChanged)
    Q_PROPERTY(FillMode fillMode READ fillMode WRITE setFillMode NOTIFY fillModeChanged)

public:
    enum FillMode {
        Stretch, // the whole area, the aspect ratio not kept
        Fit,     // the whole picture, bars where the shapes differ
        Cover,   // the whole area, the picture cut where the shapes differ
    };
    Q_ENUM(FillMode)

    explicit VideoOutput(PlaybackEngine *player, QObject *parent = nullptr);

    PlaybackEngine *player() const { return engine; }
    QString subtitleText() const;
    bool keepAwake() const { return awake; }
    FillMode fillMode() const { return mode; }
    void setFillMode(FillMode fillMode);

    // The window that shows the video changed its visibility.
    Q_INVOKABLE void windowVisibilityChanged(QWindow::Visibility visibility);
    // True for the visibilities that send the application to the background.
    static bool isBackground(QWindow::Visibility visibility);

Q_SIGNALS:
    void subtitleTextChanged();
    void keepAwakeChanged();
    void fillModeChanged();

private:
    void applyFillMode();
    void followPlayback();
    void setAwake(bool on);

    QPointer<PlaybackEngine> engine;
    bool awake = false;
    FillMode mode = Stretch;
};

} // namespace qorvex
