#pragma once

#include "platform/HttpClient.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>

namespace qorvex {

namespace detail {
struct HttpBodySink;
}

// Cancels the requests it was handed to. cancel() may be called from any thread; the request then
// ends with HttpErrorKind::Cancelled. A token stays cancelled: make a new one for the next attempt.
class CancelToken : public QObject
{
    Q_OBJECT
public:
    explicit CancelToken(QObject *parent = nullptr);
    bool isCancelled() const { return m_cancelled.load(); }

public Q_SLOTS:
    void cancel();

Q_SIGNALS:
    void cancelled();

private:
    std::atomic_bool m_cancelled{false};
};

enum class HttpErrorKind {
    None,
    ConnectTimeout,   // no connection (request not sent) within connectTimeout
    ReceiveTimeout,   // no response data for receiveTimeout
    ExchangeTimeout,  // the whole exchange took longer than HttpRequestOptions::exchangeTimeout
    TooLarge,         // a body past its ceiling (maxBodyBytes in memory, maxDownloadBytes on disk)
    Cancelled,        // the CancelToken was cancelled
    BadStatus,        // a response whose status the acceptStatus rule refuses (status and body kept)
    TooManyRedirects, // more than maxRedirects hops
    Transport,        // refused, reset, truncated body, bad gzip, unknown host, ...
    File,             // the target file could not be written
};

struct HttpClientOptions
{
    std::chrono::milliseconds connectTimeout{0}; // from the start until the request is sent; 0 = none
    std::chrono::milliseconds receiveTimeout{0}; // longest silence after sending, headers and body; 0 = none
    HttpHeaders defaultHeaders;                  // sent with every request (per-request headers win)
    std::function<bool(int status)> acceptStatus; // empty: 200-299
    bool followRedirects = true;
    int maxRedirects = 5;
    // Ceilings in bytes; 0 takes the setting. maxBodyBytes bounds every body held in memory: the body of
    // get() and the body kept with a refused status (AppSettings::memoryBodyLimit). maxDownloadBytes
    // bounds what download() writes (AppSettings::downloadLimit). A body past its ceiling ends the
    // request with TooLarge as soon as it is announced or arrives.
    qint64 maxBodyBytes = 0;
    qint64 maxDownloadBytes = 0;
};

struct HttpRequestOptions
{
    HttpHeaders headers;
    QPointer<CancelToken> cancelToken;
    // Called on the client's thread as data arrives: bytes of the (decoded) body so far, and the
    // announced size, or -1 when unknown (chunked or compressed bodies).
    std::function<void(qint64 received, qint64 total)> onProgress;
    // A bound on the whole exchange, from the start to the last byte (0 = none): a body that keeps
    // trickling in still ends here, with ExchangeTimeout. Meant for short answers (an account check);
    // a download keeps only its receive time-out, so that a slow, big body is not cut off.
    std::chrono::milliseconds exchangeTimeout{0};
    // get(): hand the body over as the pieces it was read in (HttpResult::chunks) instead of joined
    // into HttpResult::body, so that a big body is never copied whole on the client's thread; the
    // caller joins it where that costs nothing (a worker that parses it).
    bool bodyAsChunks = false;
};

struct HttpResult
{
    HttpErrorKind error = HttpErrorKind::None;
    QString errorText;    // empty on success; Qt's texts may hold the full URL (log through logLine)
    int statusCode = 0;   // the final response's status, when one arrived
    QByteArray body;      // get(): the body; download(): empty on success, the body of a BadStatus reply
    QList<QByteArray> chunks; // get() with bodyAsChunks: the body in the order it arrived (body stays empty)
    HttpHeaders headers;
    qint64 bytesReceived = 0;

    bool ok() const { return error == HttpErrorKind::None; }
};

// How download() treats its target.
enum class DownloadMode {
    // The body goes to a temporary file beside the target, which replaces the target only once the
    // whole body arrived with an accepted status. On any failure the target is untouched and the
    // temporary file is removed.
    Atomic,
    // The body is written straight into the target (a caller's own partial file, e.g. "x.m3u.tmp"),
    // which is emptied when the download starts. Whatever arrived stays there on failure, except
    // past the size ceiling (TooLarge), which removes the file.
    InPlace,
};

// A configurable client for downloads: time-outs, default headers, a status rule, redirects,
// cancellation and progress. A body is read in pieces of at most kReadPiece bytes, one piece per turn
// of the event loop, so a big body that arrives at once never holds the thread for long. It owns its own QNetworkAccessManager in the thread that constructs it,
// so a worker thread makes its own client. Use it from that thread only, and keep it alive until its
// calls have ended.
class ConfigurableHttpClient
{
public:
    explicit ConfigurableHttpClient(HttpClientOptions options = {});
    ~ConfigurableHttpClient();
    ConfigurableHttpClient(const ConfigurableHttpClient &) = delete;
    ConfigurableHttpClient &operator=(const ConfigurableHttpClient &) = delete;

    const HttpClientOptions &options() const { return m_options; }
    void setOptions(HttpClientOptions options) { m_options = std::move(options); }

    bool isAcceptable(int status) const;

    static constexpr qint64 kReadPiece = 64 * 1024;

    QCoro::Task<HttpResult> get(QUrl url, HttpRequestOptions request = {});
    QCoro::Task<HttpResult> download(QUrl url, QString targetPath, HttpRequestOptions request = {},
                                     DownloadMode mode = DownloadMode::Atomic);

private:
    QCoro::Task<HttpResult> send(QUrl url, HttpRequestOptions request, detail::HttpBodySink *sink, qint64 sinkLimit);

    HttpClientOptions m_options;
    std::unique_ptr<QNetworkAccessManager> m_manager;
};

} // namespace qorvex
