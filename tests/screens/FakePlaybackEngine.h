/*
 * Stands in for a real player in the screen tests. Commands are appended in order to `calls`,
 * except seek and the track choices, which leave no trace; addresses and volumes are also kept in
 * lists of their own. The two counters are function statics, so they run on from one test to the
 * next in the same process: a test compares with a value it read earlier, or sets a new one
 * through the returned reference.
 */
#pragma once

#include "player/PlaybackEngine.h"

#include <QList>
#include <QPair>

namespace qorvex::test {

// A player that plays nothing: it records what it is asked, answers every open as loaded, and counts
// how many of its kind are alive, so tests can see which players a screen keeps, makes and ends.
class FakePlaybackEngine : public PlaybackEngine
{
    Q_OBJECT

public:
    explicit FakePlaybackEngine(QObject *parent = nullptr) : PlaybackEngine(parent)
    {
        ++alive();
        ++made();
    }
    ~FakePlaybackEngine() override { --alive(); }

    static int &alive()
    {
        static int n = 0;
        return n;
    }
    static int &made()
    {
        static int n = 0;
        return n;
    }

    OpenCompletion open(const QString &address, const QVariantMap &fileOptions = {}) override
    {
        opens.append({address, fileOptions});
        calls.append(QStringLiteral("open"));
        OpenCompletion c;
        // The completion is resolved before it is returned, so failOpens has to be set ahead of
        // the call.
        OpenCompletion::resolve(c.state(), failOpens ? OpenOutcome{OpenOutcome::Status::Failed, QStringLiteral("refused")}
                                                     : OpenOutcome{OpenOutcome::Status::Loaded, {}});
        return c;
    }
    void playOrPause() override { calls.append(QStringLiteral("playOrPause")); }
    void setPaused(bool on) override
    {
        paused = on;
        calls.append(on ? QStringLiteral("pause") : QStringLiteral("resume"));
    }
    void seek(qint64) override {}
    void setVolume(double v) override
    {
        volumes.append(v);
        calls.append(QStringLiteral("volume %1").arg(v));
    }
    void setAudioTrack(const MediaTrack &) override {}
    void setSubtitleTrack(const MediaTrack &) override {}
    void dispose() override
    {
        // A second call neither records nor signals, so disposed() comes at most once. alive()
        // does not fall here but in the destructor.
        if (disposedOnce)
            return;
        disposedOnce = true;
        calls.append(QStringLiteral("dispose"));
        Q_EMIT disposed();
    }
    qint64 positionMs() const override { return 0; }
    qint64 durationMs() const override { return 0; }
    QList<MediaTrack> audioTracks() const override { return {}; }
    QList<MediaTrack> subtitleTracks() const override { return {}; }
    // True from construction on, before any open(); playOrPause() is recorded but does not change
    // it, setPaused() does.
    bool isPlaying() const override { return !paused; }
    QString subtitleText() const override { return {}; }

    QList<QPair<QString, QVariantMap>> opens;
    QList<double> volumes;
    QStringList calls;
    bool paused = false;
    bool disposedOnce = false;
    bool failOpens = false;
};

} // namespace qorvex::test
