/*
 * Runs a playlist download in its own thread and carries its reports to a coroutine elsewhere. The
 * thread drives a coroutine with a local event loop; the body goes to a partial file that is
 * renamed over the target on success, and progress, result or error leave through send(), which
 * falls silent after stop(). PlaylistReplyPort is the other end: it either hands a message
 * straight to the suspended reader or queues it until one asks.
 */
#include "playlist/PlaylistDownloadWorker.h"

#include "platform/ConsoleLog.h"

#include <QEventLoop>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace qorvex {

namespace {

std::atomic_int liveWorkers{0};

// Goes through char8_t so that the bytes are taken as UTF-8 on every platform; a plain char string
// would be read in the local code page on Windows.
std::filesystem::path nativePath(const QString &path)
{
    const QByteArray utf8 = path.toUtf8();
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t *>(utf8.constData()), utf8.size()));
}

// Moves from over to, replacing to (in one step where the file system allows it).
bool replaceFile(const QString &from, const QString &to, QString *errorText)
{
    std::error_code error;
    std::filesystem::rename(nativePath(from), nativePath(to), error);
    if (error) {
        *errorText = QStringLiteral("Cannot move %1 to %2: %3")
                         .arg(from, to, QString::fromLocal8Bit(error.message().c_str()));
        return false;
    }
    return true;
}

} // namespace

PlaylistDownloadWorker::PlaylistDownloadWorker(QString url, QString filePath, PlaylistWorkerSettings settings,
                                               QObject *parent)
    : QThread(parent)
    , m_url(std::move(url))
    , m_filePath(std::move(filePath))
    , m_settings(settings)
{
    ++liveWorkers;
}

// The wait must come before the members are destroyed, because run() uses them until it returns.
// It returns at once if the thread was never started.
PlaylistDownloadWorker::~PlaylistDownloadWorker()
{
    stop();
    wait();
    --liveWorkers;
}

int PlaylistDownloadWorker::liveCount()
{
    return liveWorkers.load();
}

void PlaylistDownloadWorker::stop()
{
    // The flag is set before cancelling, so the error that the cancellation produces already finds
    // it set and is not sent.
    m_stopped = true;
    m_cancel.cancel();
}

void PlaylistDownloadWorker::send(const char *key, const QVariant &value)
{
    if (m_stopped.load())
        return;
    QVariantMap entry;
    entry.insert(QString::fromLatin1(key), value);
    Q_EMIT message(entry);
}

void PlaylistDownloadWorker::reportProgress(qint64 received, qint64 total)
{
    // An unknown total gives 0. With a total of 1,000,000, after a report of 0, 500 bytes (0.0005)
    // are held back and 2000 bytes (0.002) are sent. The initial -1 lets the first report through,
    // and the last clause lets 1.0 through even after 0.9995. A value lower than the last one is
    // not sent.
    const double progress = total < 1 ? 0.0 : qBound(0.0, double(received) / double(total), 1.0);
    // Reports arrive per network read; only changes are worth a message.
    if (m_lastProgress >= 0 && progress - m_lastProgress < 0.001 && !(progress == 1.0 && m_lastProgress < 1.0))
        return;
    m_lastProgress = progress;
    send(kProgress, progress);
}

void PlaylistDownloadWorker::run()
{
    HttpClientOptions options;
    options.connectTimeout = m_settings.connectTimeout;
    options.receiveTimeout = m_settings.receiveTimeout;
    options.maxRedirects = m_settings.maxRedirects;
    options.followRedirects = true;
    // Accept-Encoding is left to the network manager, which then also decodes the body.
    options.defaultHeaders = HttpHeaders{
        {QByteArrayLiteral("connection"), QByteArrayLiteral("keep-alive")},
        {QByteArrayLiteral("user-agent"), QByteArray(kUserAgent)},
    };
    // Created here rather than in the constructor, so that it belongs to the worker thread.
    ConfigurableHttpClient client(options);

    QEventLoop loop;
    m_loop = &loop;
    QCoro::Task<void> task = download(client);
    // A download that finishes without suspending has already called quit(), which has no effect
    // on a loop not yet running; exec() would then never return.
    if (!task.isReady())
        loop.exec();
    m_loop = nullptr;
}

QCoro::Task<void> PlaylistDownloadWorker::download(ConfigurableHttpClient &client)
{
    const QString partial = m_filePath + QLatin1String(kPartialSuffix);
    HttpRequestOptions request;
    request.cancelToken = &m_cancel;
    request.onProgress = [this](qint64 received, qint64 total) { reportProgress(received, total); };

    auto pending = client.download(QUrl(m_url), partial, request, DownloadMode::InPlace);
    const HttpResult result = co_await pending;

    if (!result.ok()) {
        if (result.error == HttpErrorKind::BadStatus)
            send(kError, QStringLiteral("Failed to download playlist: %1").arg(result.statusCode));
        else
            send(kError, result.errorText);
    } else if (m_stopped.load()) {
        // Stopped after the last byte: leave the finished file where it is, report nothing.
    } else {
        QString moveError;
        if (!replaceFile(partial, m_filePath, &moveError)) {
            send(kError, moveError);
        } else {
            const qint64 bytes = QFileInfo(m_filePath).size();
            logLine(lcPlaylist(), QStringLiteral("تم تنزيل الملف بحجم: ") + QString::number(double(bytes) / 1024.0 / 1024.0, 'f', 2)
                    + QStringLiteral(" ميغابايت"));
            // The size precedes the done message, so a receiver that stops at done already has it.
            send(kFileSize, bytes);
            send(kDone, m_filePath);
        }
    }
    if (m_loop)
        m_loop->quit();
}

PlaylistReplyPort::PlaylistReplyPort(QObject *parent)
    : QObject(parent)
{
}

PlaylistReplyPort::~PlaylistReplyPort()
{
    // A waiter left behind would never run again: let it see the end of the stream.
    close();
}

bool PlaylistReplyPort::NextMessage::await_ready()
{
    // Queued messages are delivered even after close(). Once the queue is empty, a closed port
    // returns true with result unset, which the reader sees as the end.
    if (!port->queue.isEmpty()) {
        result = port->queue.dequeue();
        return true;
    }
    return port->closed;
}

void PlaylistReplyPort::NextMessage::await_suspend(std::coroutine_handle<> handle)
{
    Q_ASSERT(!port->waiter);
    // The awaiter lives in the suspended coroutine's frame, so the pointer stays valid until the
    // coroutine is resumed.
    port->waiter = this;
    port->waiterHandle = handle;
}

void PlaylistReplyPort::resumeWaiter(std::optional<QVariantMap> message)
{
    // Both fields are cleared before resuming, because the coroutine may call next() again and
    // register itself as the new waiter before resume() returns.
    NextMessage *current = std::exchange(waiter, nullptr);
    const std::coroutine_handle<> handle = std::exchange(waiterHandle, nullptr);
    current->result = std::move(message);
    handle.resume();
}

void PlaylistReplyPort::post(const QVariantMap &message)
{
    if (closed)
        return;
    // A reader suspends only when the queue is empty, so handing the message over directly cannot
    // overtake an older one.
    if (waiter)
        resumeWaiter(message);
    else
        queue.enqueue(message);
}

void PlaylistReplyPort::close()
{
    if (closed)
        return;
    // Set before the waiter is resumed, so that another next() from inside it ends immediately
    // instead of suspending.
    closed = true;
    if (waiter && queue.isEmpty())
        resumeWaiter(std::nullopt);
}

} // namespace qorvex
