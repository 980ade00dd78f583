#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <coroutine>
#include <memory>

namespace qorvex {

// One audio or subtitle track as the player lists it. Two tracks of one kind are equal when their ids
// are equal.
struct MediaTrack
{
    QString id;
    QString title; // empty when the stream names none
    QString language;

    bool operator==(const MediaTrack &other) const { return id == other.id; }
    // The pseudo-tracks every list begins with: libmpv chooses, and none.
    static MediaTrack automatic() { return {QStringLiteral("auto"), {}, {}}; }
    static MediaTrack none() { return {QStringLiteral("no"), {}, {}}; }
};

// How one open ended.
struct OpenOutcome
{
    enum class Status {
        Loaded,   // the file is loaded
        Failed,   // it could not be opened (error says why)
        Replaced, // a later open, or the player's end, took its place: neither success nor failure
    };
    Status status = Status::Replaced;
    QString error;

    bool loaded() const { return status == Status::Loaded; }
    bool failed() const { return status == Status::Failed; }
};

// The completion of one open, awaited with co_await. The engine resolves every slot it hands out exactly
// once (at the latest when it goes away); the waiting coroutine resumes from the event loop, never from
// inside the engine.
class OpenCompletion
{
public:
    struct Slot
    {
        bool done = false;
        OpenOutcome outcome;
        std::coroutine_handle<> waiter;
    };

    OpenCompletion() : slot(std::make_shared<Slot>()) {}
    explicit OpenCompletion(std::shared_ptr<Slot> s) : slot(std::move(s)) {}

    bool await_ready() const noexcept { return slot->done; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { slot->waiter = handle; }
    OpenOutcome await_resume() const { return slot->outcome; }

    bool isDone() const { return slot->done; }
    std::shared_ptr<Slot> state() const { return slot; }

    // Resolves the slot once (later calls do nothing) and schedules the waiter's resumption.
    static void resolve(const std::shared_ptr<Slot> &slot, OpenOutcome outcome);

private:
    std::shared_ptr<Slot> slot;
};

// What a screen uses of one player: the operations, the state it reads at any time and the event
// streams. Operations issued to one player are carried out one at a time, in the order issued; a seek,
// pause or volume change asked while an open is under way takes effect once it completes.
class PlaybackEngine : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Loads the address (replacing what plays) and starts playing; completes once the file is loaded or
    // the open failed. fileOptions are libmpv options for this file only (a User-Agent, for instance).
    virtual OpenCompletion open(const QString &address, const QVariantMap &fileOptions = {}) = 0;
    virtual void playOrPause() = 0;
    virtual void setPaused(bool paused) = 0;
    // Absolute, to the millisecond.
    virtual void seek(qint64 positionMs) = 0;
    // 0 to 100.
    virtual void setVolume(double volume) = 0;
    virtual void setAudioTrack(const MediaTrack &track) = 0;
    virtual void setSubtitleTrack(const MediaTrack &track) = 0;
    // Stops and ends the player; its streams end and later operations do nothing.
    virtual void dispose() = 0;

    virtual qint64 positionMs() const = 0;
    virtual qint64 durationMs() const = 0;
    // Each list begins with the pseudo-tracks auto and no.
    virtual QList<MediaTrack> audioTracks() const = 0;
    virtual QList<MediaTrack> subtitleTracks() const = 0;
    virtual bool isPlaying() const = 0;
    virtual QString subtitleText() const = 0;

Q_SIGNALS:
    void playingChanged(bool playing);
    void bufferingChanged(bool buffering);
    void volumeChanged(double volume);
    void positionChanged(qint64 positionMs);
    void durationChanged(qint64 durationMs);
    void errorReported(const QString &text);
    void tracksChanged();
    void subtitleTextChanged(const QString &text);
    void disposed();
};

} // namespace qorvex
