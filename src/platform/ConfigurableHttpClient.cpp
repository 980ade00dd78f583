#include "platform/ConfigurableHttpClient.h"

#include "platform/AppSettings.h"
#include "platform/BodyPump.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>

#include <functional>

#include <QCoroSignal>

namespace qorvex {

CancelToken::CancelToken(QObject *parent)
    : QObject(parent)
{
}

void CancelToken::cancel()
{
    if (!m_cancelled.exchange(true))
        Q_EMIT cancelled();
}

// Where the accepted body goes: memory for get(), a file for download().
struct detail::HttpBodySink
{
    virtual ~HttpBodySink() = default;
    virtual bool open() = 0;
    virtual bool write(const QByteArray &data) = 0;
    virtual bool commit() = 0;
    virtual void discard() = 0;
    // Discards and leaves nothing of the body behind.
    virtual void remove() { discard(); }
    virtual QString errorString() const = 0;
};

namespace {

// The pieces as they were read, each kept as it came (no growing copy of the whole body).
struct MemorySink final : detail::HttpBodySink
{
    QList<QByteArray> chunks;
    bool open() override { return true; }
    bool write(const QByteArray &chunk) override
    {
        chunks.append(chunk);
        return true;
    }
    bool commit() override { return true; }
    void discard() override { chunks.clear(); }
    QString errorString() const override { return {}; }
};

QByteArray joined(QList<QByteArray> chunks, qint64 size)
{
    if (chunks.size() == 1)
        return chunks.takeFirst();
    QByteArray out;
    out.reserve(size);
    for (const QByteArray &chunk : std::as_const(chunks))
        out.append(chunk);
    return out;
}

// Atomic: QSaveFile writes a temporary file beside the target and renames it over the target on
// commit; without a commit the temporary file is removed.
struct SaveFileSink final : detail::HttpBodySink
{
    explicit SaveFileSink(const QString &path) : file(path) {}
    QSaveFile file;
    bool open() override { return file.open(QIODevice::WriteOnly); }
    bool write(const QByteArray &chunk) override { return file.write(chunk) == chunk.size(); }
    bool commit() override { return file.commit(); }
    void discard() override { file.cancelWriting(); }
    QString errorString() const override { return file.errorString(); }
};

struct PlainFileSink final : detail::HttpBodySink
{
    explicit PlainFileSink(const QString &path) : file(path) {}
    QFile file;
    bool open() override { return file.open(QIODevice::WriteOnly | QIODevice::Truncate); }
    bool write(const QByteArray &chunk) override { return file.write(chunk) == chunk.size(); }
    bool commit() override { return file.flush(); }
    void discard() override { file.close(); }
    void remove() override
    {
        file.close();
        file.remove();
    }
    QString errorString() const override { return file.errorString(); }
};

bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The announced body size, when the bytes we see are the bytes announced (not compressed).
qint64 announcedSize(const QNetworkReply &reply)
{
    const QByteArray encoding = reply.rawHeader("Content-Encoding").trimmed().toLower();
    if (!encoding.isEmpty() && encoding != "identity")
        return -1;
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    return length.isValid() ? length.toLongLong() : -1;
}

bool accepts(const HttpClientOptions &options, int status)
{
    return options.acceptStatus ? options.acceptStatus(status) : status >= 200 && status < 300;
}

qint64 memoryLimit(const HttpClientOptions &options)
{
    return options.maxBodyBytes > 0 ? options.maxBodyBytes : AppSettings::memoryBodyLimit();
}

HttpResult failure(HttpErrorKind kind, const QString &text)
{
    HttpResult result;
    result.error = kind;
    result.errorText = text;
    return result;
}

} // namespace

ConfigurableHttpClient::ConfigurableHttpClient(HttpClientOptions options)
    : m_options(std::move(options))
    , m_manager(std::make_unique<QNetworkAccessManager>())
{
}

ConfigurableHttpClient::~ConfigurableHttpClient() = default;

bool ConfigurableHttpClient::isAcceptable(int status) const
{
    return accepts(m_options, status);
}

QCoro::Task<HttpResult> ConfigurableHttpClient::get(QUrl url, HttpRequestOptions request)
{
    MemorySink sink;
    const qint64 limit = memoryLimit(m_options);
    const bool asChunks = request.bodyAsChunks;
    HttpResult result = co_await send(url, std::move(request), &sink, limit);
    if (result.ok()) {
        if (asChunks)
            result.chunks = std::move(sink.chunks);
        else
            result.body = joined(std::move(sink.chunks), result.bytesReceived);
    }
    co_return result;
}

QCoro::Task<HttpResult> ConfigurableHttpClient::download(QUrl url, QString targetPath, HttpRequestOptions request,
                                                         DownloadMode mode)
{
    std::unique_ptr<detail::HttpBodySink> sink;
    if (mode == DownloadMode::Atomic)
        sink = std::make_unique<SaveFileSink>(targetPath);
    else
        sink = std::make_unique<PlainFileSink>(targetPath);
    if (!sink->open()) {
        co_return failure(HttpErrorKind::File, QStringLiteral("Cannot write %1: %2")
                                                   .arg(QDir::toNativeSeparators(targetPath), sink->errorString()));
    }
    const qint64 limit = m_options.maxDownloadBytes > 0 ? m_options.maxDownloadBytes : AppSettings::downloadLimit();
    co_return co_await send(url, std::move(request), sink.get(), limit);
}

QCoro::Task<HttpResult> ConfigurableHttpClient::send(QUrl url, HttpRequestOptions request, detail::HttpBodySink *sink,
                                                     qint64 sinkLimit)
{
    const HttpClientOptions options = m_options; // a later setOptions() does not change this request
    const qint64 refusedLimit = memoryLimit(options); // the body kept with a refused status
    if (request.cancelToken && request.cancelToken->isCancelled()) {
        sink->discard();
        co_return failure(HttpErrorKind::Cancelled, QStringLiteral("Request cancelled"));
    }

    QNetworkRequest networkRequest(url);
    if (options.followRedirects) {
        networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                    QNetworkRequest::NoLessSafeRedirectPolicy);
        networkRequest.setMaximumRedirectsAllowed(options.maxRedirects);
    } else {
        networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    }
    applyRequestHeaders(networkRequest, options.defaultHeaders);
    applyRequestHeaders(networkRequest, request.headers);

    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(m_manager->get(networkRequest),
                                                                     [](QNetworkReply *r) { r->deleteLater(); });
    QNetworkReply *r = reply.get();
    // The network thread holds at most this much unread body: a big body then arrives in pieces of
    // about this size instead of piling up and being copied out in one long UI-thread read.
    r->setReadBufferSize(1 << 20);
    QObject context; // every connection below ends with this frame

    // Ends the wait below: the reply finished and its body read, or an abort (a reply that already
    // reported an error status does not always finish again when it is aborted).
    CancelToken ended;

    HttpResult result;
    HttpErrorKind abortReason = HttpErrorKind::None;
    QString abortText;
    auto abortWith = [&](HttpErrorKind kind, const QString &text) {
        if (abortReason != HttpErrorKind::None)
            return;
        abortReason = kind;
        abortText = text;
        r->abort();
        ended.cancel();
    };

    QTimer connectTimer;
    QTimer receiveTimer;
    QTimer exchangeTimer;
    for (QTimer *timer : {&connectTimer, &receiveTimer, &exchangeTimer}) {
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
    }
    QObject::connect(&connectTimer, &QTimer::timeout, &context, [&] {
        abortWith(HttpErrorKind::ConnectTimeout,
                  QStringLiteral("Connection timed out after %1 ms").arg(options.connectTimeout.count()));
    });
    QObject::connect(&receiveTimer, &QTimer::timeout, &context, [&] {
        abortWith(HttpErrorKind::ReceiveTimeout,
                  QStringLiteral("No data received for %1 ms").arg(options.receiveTimeout.count()));
    });
    QObject::connect(&exchangeTimer, &QTimer::timeout, &context, [&] {
        abortWith(HttpErrorKind::ExchangeTimeout,
                  QStringLiteral("Request timed out after %1 ms").arg(request.exchangeTimeout.count()));
    });
    if (options.connectTimeout.count() > 0)
        connectTimer.start(options.connectTimeout);
    if (request.exchangeTimeout.count() > 0)
        exchangeTimer.start(request.exchangeTimeout);

    // The connect phase ends once the request is on the wire; from then on silence is bounded.
    auto activity = [&] {
        connectTimer.stop();
        if (options.receiveTimeout.count() > 0)
            receiveTimer.start(options.receiveTimeout);
    };
    QObject::connect(r, &QNetworkReply::requestSent, &context, activity);
    QObject::connect(r, &QNetworkReply::redirected, &context, activity);

    auto isHop = [&](int status) {
        return options.followRedirects && isRedirectStatus(status) && r->hasRawHeader("Location");
    };
    // The ceiling of the body of the current response: the sink's, or the one of a refused status.
    auto ceiling = [&](int status) { return accepts(options, status) ? sinkLimit : refusedLimit; };
    QObject::connect(r, &QNetworkReply::metaDataChanged, &context, [&] {
        activity();
        const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (!isHop(status) && announcedSize(*r) > ceiling(status))
            abortWith(HttpErrorKind::TooLarge, bodyTooLargeText(ceiling(status)));
    });

    qint64 total = -1;
    bool reported = false;
    auto report = [&] {
        reported = true;
        if (request.onProgress)
            request.onProgress(result.bytesReceived, total);
    };
    // Reads one piece of the body; true when more is waiting.
    auto takePiece = [&]() -> bool {
        if (abortReason != HttpErrorKind::None)
            return false;
        const QByteArray chunk = r->read(std::min(r->bytesAvailable(), kReadPiece));
        if (chunk.isEmpty() || abortReason != HttpErrorKind::None)
            return false;
        const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (isHop(status))
            return r->bytesAvailable() > 0; // the body of a hop, not of the final response
        if (!accepts(options, status)) {
            if (result.body.size() + chunk.size() > refusedLimit) {
                abortWith(HttpErrorKind::TooLarge, bodyTooLargeText(refusedLimit));
                return false;
            }
            result.body.append(chunk); // kept for the BadStatus result, never written to the target
            return r->bytesAvailable() > 0;
        }
        if (result.bytesReceived + chunk.size() > sinkLimit) {
            abortWith(HttpErrorKind::TooLarge, bodyTooLargeText(sinkLimit));
            return false;
        }
        if (!sink->write(chunk)) {
            abortWith(HttpErrorKind::File, QStringLiteral("Cannot write the download: %1").arg(sink->errorString()));
            return false;
        }
        result.bytesReceived += chunk.size();
        total = announcedSize(*r);
        report();
        return r->bytesAvailable() > 0;
    };
    // One piece per turn of the event loop: what is left is read on the next turn, so other work (a
    // frame, a timer) runs in between. The exchange ends once the reply has finished and nothing is left.
    BodyPump pump(&context, takePiece, [&] {
        if (abortReason == HttpErrorKind::None && r->isFinished())
            ended.cancel();
    });
    QObject::connect(r, &QNetworkReply::readyRead, &context, [&] {
        activity();
        pump.poke();
    });
    QObject::connect(r, &QNetworkReply::finished, &context, [&] { pump.poke(); });

    if (CancelToken *token = request.cancelToken.data()) {
        QObject::connect(token, &CancelToken::cancelled, &context,
                         [&] { abortWith(HttpErrorKind::Cancelled, QStringLiteral("Request cancelled")); });
        if (token->isCancelled())
            abortWith(HttpErrorKind::Cancelled, QStringLiteral("Request cancelled"));
    }

    if (r->isFinished())
        pump.poke();
    if (!ended.isCancelled())
        co_await qCoro(&ended, &CancelToken::cancelled);
    connectTimer.stop();
    receiveTimer.stop();
    exchangeTimer.stop();

    result.statusCode = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.headers = r->rawHeaderPairs();
    if (abortReason != HttpErrorKind::None) {
        result.error = abortReason;
        result.errorText = abortText;
    } else if (r->error() == QNetworkReply::TooManyRedirectsError) {
        result.error = HttpErrorKind::TooManyRedirects;
        result.errorText = r->errorString();
    } else if (r->error() != QNetworkReply::NoError && !isStatusOnlyError(*r)) {
        result.error = HttpErrorKind::Transport;
        result.errorText = r->errorString();
    } else if (!accepts(options, result.statusCode)) {
        result.error = HttpErrorKind::BadStatus;
        result.errorText = QStringLiteral("HTTP status %1 is not accepted").arg(result.statusCode);
    } else if (!sink->commit()) {
        result.error = HttpErrorKind::File;
        result.errorText = QStringLiteral("Cannot write the download: %1").arg(sink->errorString());
    }

    if (!result.ok()) {
        if (result.error == HttpErrorKind::TooLarge)
            sink->remove();
        else
            sink->discard();
        if (result.error != HttpErrorKind::BadStatus)
            result.body.clear();
        co_return result;
    }
    if (!reported) { // an empty body still gets its one report
        total = announcedSize(*r);
        report();
    }
    co_return result;
}

} // namespace qorvex
