#pragma once

#include "platform/ConfigurableHttpClient.h"

#include <QCoroTask>
#include <QObject>
#include <QQueue>
#include <QString>
#include <QThread>
#include <QVariantMap>

class QEventLoop;

#include <atomic>
#include <coroutine>
#include <chrono>
#include <optional>

namespace qorvex {

// HTTP settings of the download worker.
struct PlaylistWorkerSettings
{
    std::chrono::milliseconds connectTimeout{std::chrono::seconds(10)};
    std::chrono::milliseconds receiveTimeout{std::chrono::seconds(30)};
    int maxRedirects = 5;
};

// Downloads one playlist in a thread of its own, with its own HTTP client (and network manager), and
// reports through message(): one-entry maps, any number of {"progress": 0..1} (0 while the total size
// is unknown; a value is not repeated), then either {"fileSize": bytes} and {"done": filePath}, or
// {"error": text}. The body is streamed into filePath + ".tmp", which replaces filePath once the whole
// body arrived with a final 2xx status; any other final status is an error.
//
// message() is emitted from the worker's thread: connect it with a queued connection. stop() may be
// called from any thread; the download is then aborted, nothing more is sent, and the thread ends soon
// after (the partial ".tmp" file stays).
class PlaylistDownloadWorker : public QThread
{
    Q_OBJECT

public:
    static constexpr const char *kProgress = "progress";
    static constexpr const char *kFileSize = "fileSize";
    static constexpr const char *kDone = "done";
    static constexpr const char *kError = "error";
    static constexpr const char *kUserAgent = "IPTV Client/2.0";
    static constexpr const char *kPartialSuffix = ".tmp";

    PlaylistDownloadWorker(QString url, QString filePath, PlaylistWorkerSettings settings = {},
                           QObject *parent = nullptr);
    // Stops the download and waits for the thread.
    ~PlaylistDownloadWorker() override;

    QString url() const { return m_url; }
    QString filePath() const { return m_filePath; }

    void stop();
    bool isStopped() const { return m_stopped.load(); }

    // Workers that exist right now (tests check that closing a page ends its worker).
    static int liveCount();

Q_SIGNALS:
    void message(const QVariantMap &message);

protected:
    void run() override;

private:
    QCoro::Task<void> download(ConfigurableHttpClient &client);
    void send(const char *key, const QVariant &value);
    void reportProgress(qint64 received, qint64 total);

    const QString m_url;
    const QString m_filePath;
    const PlaylistWorkerSettings m_settings;
    CancelToken m_cancel;          // lives in the creating thread; cancel() is thread-safe
    std::atomic_bool m_stopped{false};
    double m_lastProgress = -1;    // worker thread only
    QEventLoop *m_loop = nullptr;  // worker thread only: the loop that runs the download
};

// The receiving end of a worker's messages, on the page's thread: messages are kept in order until they
// are taken with next(); close() ends the stream (after the messages already queued). A coroutine waiting
// in next() is resumed right inside post() or close(), so the port must not be deleted from there
// (use deleteLater()).
class PlaylistReplyPort : public QObject
{
    Q_OBJECT

public:
    // What `co_await port.next()` waits on: the next message, or nothing once the port is closed and
    // drained. One waiter at a time.
    class NextMessage
    {
    public:
        explicit NextMessage(PlaylistReplyPort *port) : port(port) {}
        bool await_ready();
        void await_suspend(std::coroutine_handle<> handle);
        std::optional<QVariantMap> await_resume() { return std::move(result); }

    private:
        friend class PlaylistReplyPort;
        PlaylistReplyPort *port;
        std::optional<QVariantMap> result;
    };

    explicit PlaylistReplyPort(QObject *parent = nullptr);
    ~PlaylistReplyPort() override;

    bool isClosed() const { return closed; }
    NextMessage next() { return NextMessage(this); }

public Q_SLOTS:
    void post(const QVariantMap &message);
    void close();

private:
    void resumeWaiter(std::optional<QVariantMap> message);

    QQueue<QVariantMap> queue;
    bool closed = false;
    NextMessage *waiter = nullptr;
    std::coroutine_handle<> waiterHandle;
};

} // namespace qorvex
