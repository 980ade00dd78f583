#pragma once

#include <QObject>
#include <QString>

#include <memory>

struct mpv_handle;
class QTemporaryFile;

namespace qorvex {

// Plays one short sound, audio only, through its own small libmpv core (no video output, no scripts,
// no configuration, no terminal). Fire and forget: a missing sound, a missing libmpv or a machine
// without an audio device give silence, never an error. Destroying the player stops the sound.
//
// libmpv cannot read Qt resources, so a sound given as a resource (":/..." or "qrc:/...") is copied to
// a temporary file that lives as long as the player.
class ShortSoundPlayer : public QObject
{
    Q_OBJECT

public:
    explicit ShortSoundPlayer(QObject *parent = nullptr);
    ~ShortSoundPlayer() override;

    // Readies the sound. False when the file or resource does not exist or libmpv cannot be started.
    bool load(const QString &source);
    // 0.0 (silent) to 1.0 (full).
    void setVolume(double volume);
    // Starts the loaded sound; does nothing when nothing was loaded.
    void play();
    // Stops the sound and frees the libmpv core (also done by the destructor).
    void dispose();

    // The libmpv `ao` of the players made from now on; empty (the default) leaves libmpv's own choice.
    // Tests use "null" so that no audio device is opened.
    static void setAudioOutput(const QString &audioOutput);

    bool isLoaded() const { return !localPath.isEmpty(); }
    QString localFile() const { return localPath; }

Q_SIGNALS:
    // libmpv opened the sound and plays it.
    void started();
    // The sound ended; `failed` when libmpv could not play it.
    void finished(bool failed);

private:
    bool ensureCore();
    void drainEvents();
    static void onWakeup(void *context);

    mpv_handle *core = nullptr;
    std::unique_ptr<QTemporaryFile> extracted;
    QString localPath;
    double volume = 1.0;
};

} // namespace qorvex
