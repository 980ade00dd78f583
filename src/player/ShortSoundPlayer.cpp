/*
 * Plays one local sound at a time through a private libmpv core that is made on the first
 * successful load. A load settles the path, play queues it to the core, and libmpv's wakeups lead
 * back to this object's thread, where events become the started and finished signals. Path, volume
 * and core are kept between plays, so a loaded sound can be started again until dispose.
 */
#include "player/ShortSoundPlayer.h"

#include "player/MpvLibrary.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QTemporaryFile>

namespace qorvex {

namespace {
// One setting for the whole process, read when a core is made; a core that exists keeps its
// output.
QString &audioOutputSetting()
{
    static QString ao;
    return ao;
}
} // namespace

ShortSoundPlayer::ShortSoundPlayer(QObject *parent)
    : QObject(parent)
{
}

void ShortSoundPlayer::setAudioOutput(const QString &audioOutput)
{
    audioOutputSetting() = audioOutput;
}

ShortSoundPlayer::~ShortSoundPlayer()
{
    dispose();
}

bool ShortSoundPlayer::ensureCore()
{
    if (core)
        return true;
    if (!MpvLibrary::load())
        return false;
    MpvLibrary &mpv = MpvLibrary::api();
    core = mpv.create();
    if (!core)
        return false;
    const QByteArray ao = audioOutputSetting().toUtf8();
    // Set before initialize, since libmpv reads options such as config only while it starts.
    const std::pair<const char *, const char *> options[] = {
        {"vo", "null"}, {"vid", "no"}, {"ytdl", "no"}, {"load-scripts", "no"}, {"config", "no"}, {"terminal", "no"},
    };
    for (const auto &[name, value] : options)
        mpv.set_option_string(core, name, value);
    if (!ao.isEmpty())
        mpv.set_option_string(core, "ao", ao.constData());
    if (mpv.initialize(core) < 0) {
        mpv.terminate_destroy(core);
        core = nullptr;
        return false;
    }
    mpv.set_wakeup_callback(core, &ShortSoundPlayer::onWakeup, this);
    return true;
}

void ShortSoundPlayer::onWakeup(void *context)
{
    // Called on a libmpv thread: only hand the work to the player's own thread.
    QMetaObject::invokeMethod(static_cast<ShortSoundPlayer *>(context), &ShortSoundPlayer::drainEvents,
                              Qt::QueuedConnection);
}

void ShortSoundPlayer::drainEvents()
{
    // One wakeup may stand for several events, so the queue is emptied without waiting. The core
    // is tested each round because a slot connected to these signals may dispose the player.
    while (core) {
        const mpv_event *event = MpvLibrary::api().wait_event(core, 0);
        if (!event || event->event_id == MPV_EVENT_NONE)
            break;
        if (event->event_id == MPV_EVENT_FILE_LOADED) {
            Q_EMIT started();
        } else if (event->event_id == MPV_EVENT_END_FILE) {
            const auto *end = static_cast<const mpv_event_end_file *>(event->data);
            Q_EMIT finished(end && end->reason == MPV_END_FILE_REASON_ERROR);
        }
    }
}

bool ShortSoundPlayer::load(const QString &source)
{
    QString path = source;
    // Dropping three characters keeps the colon: "qrc:/a.wav" becomes ":/a.wav", the form QFile
    // reads.
    if (path.startsWith(QStringLiteral("qrc:")))
        path = path.mid(3);
    if (!QFileInfo::exists(path))
        return false;
    if (path.startsWith(QLatin1Char(':'))) {
        std::unique_ptr<QTemporaryFile> copy(QTemporaryFile::createNativeFile(path));
        if (!copy)
            return false;
        extracted = std::move(copy);
        path = extracted->fileName();
    }
    if (!ensureCore())
        return false;
    localPath = path;
    return true;
}

void ShortSoundPlayer::setVolume(double v)
{
    // Kept even without a core, as play applies it again. Out of range values are clamped, and
    // libmpv counts in percent: 0.5 is sent as "50.0".
    volume = qBound(0.0, v, 1.0);
    if (!core)
        return;
    const QByteArray text = QByteArray::number(volume * 100.0, 'f', 1);
    MpvLibrary::api().set_property_string(core, "volume", text.constData());
}

void ShortSoundPlayer::play()
{
    if (!core || localPath.isEmpty())
        return;
    setVolume(volume);
    const QByteArray file = QFile::encodeName(localPath);
    const char *command[] = {"loadfile", file.constData(), nullptr};
    MpvLibrary::api().command_async(core, 0, command);
}

void ShortSoundPlayer::dispose()
{
    if (!core)
        return;
    MpvLibrary &mpv = MpvLibrary::api();
    // The callback goes first, so no new drain is queued during the teardown; one queued earlier
    // finds a null core and does nothing.
    mpv.set_wakeup_callback(core, nullptr, nullptr);
    mpv.terminate_destroy(core);
    core = nullptr;
    localPath.clear();
    // Removes the temporary copy only after the core that may be reading it is gone.
    extracted.reset();
}

} // namespace qorvex
