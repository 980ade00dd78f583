#include "platform/HttpClient.h"

#include "platform/AppSettings.h"
#include "platform/BodyPump.h"
#include "platform/ConfigurableHttpClient.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>

#include <functional>

#include <QCoroSignal>

namespace qorvex {

QByteArray headerValue(const HttpHeaders &headers, QByteArrayView name)
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

void applyRequestHeaders(QNetworkRequest &request, const HttpHeaders &headers)
{
    for (const auto &[name, value] : headers) {
        // Setting Accept-Encoding by hand turns off Qt's own decompression; Qt asks for gzip and
        // deflate by itself and decodes them.
        if (name.compare("accept-encoding", Qt::CaseInsensitive) == 0)
            continue;
        request.setRawHeader(name, value);
    }
}

bool isStatusOnlyError(const QNetworkReply &reply)
{
    if (reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() <= 0)
        return false;
    const int code = reply.error();
    // 201-299: content errors (403, 404, 409, 410, ...), 302: status 400, 401-499: server errors (5xx).
    return code == QNetworkReply::NoError || (code >= 201 && code <= 299)
        || code == QNetworkReply::ProtocolInvalidOperationError || (code >= 401 && code <= 499);
}

QString bodyTooLargeText(qint64 limit)
{
    return QStringLiteral("Response body exceeds the limit of %1 bytes").arg(limit);
}

HttpClient::HttpClient()
    : m_ownManager(std::make_unique<QNetworkAccessManager>())
    , m_manager(m_ownManager.get())
    , m_maxBodyBytes(AppSettings::memoryBodyLimit())
{
}

HttpClient::HttpClient(QNetworkAccessManager *manager)
    : m_manager(manager)
    , m_maxBodyBytes(AppSettings::memoryBodyLimit())
{
}

HttpClient::~HttpClient() = default;

HttpClient &HttpClient::shared()
{
    // The manager goes with the application object (not after it, at static destruction time).
    static auto *client = new HttpClient(new QNetworkAccessManager(QCoreApplication::instance()));
    return *client;
}

QNetworkRequest HttpClient::makeRequest(const QUrl &url, const HttpHeaders &headers) const
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(maxRedirects);
    applyRequestHeaders(request, headers);
    return request;
}

QCoro::Task<HttpResponse> HttpClient::get(QUrl url, HttpHeaders headers, std::chrono::milliseconds timeout)
{
    QNetworkReply *reply = m_manager->get(makeRequest(url, headers));
    co_return co_await exchange(reply, timeout);
}

QCoro::Task<HttpResponse> HttpClient::postJson(QUrl url, QByteArray body, HttpHeaders headers,
                                               std::chrono::milliseconds timeout)
{
    QNetworkRequest request = makeRequest(url, headers);
    if (headerValue(headers, "content-type").isNull())
        request.setRawHeader("Content-Type", "application/json");
    QNetworkReply *reply = m_manager->post(request, body);
    co_return co_await exchange(reply, timeout);
}

QCoro::Task<HttpResponse> HttpClient::exchange(QNetworkReply *rawReply, std::chrono::milliseconds timeout)
{
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(rawReply, [](QNetworkReply *r) {
        r->deleteLater();
    });

    // A bound on the whole exchange, not on inactivity: a body that keeps trickling in still ends here.
    bool timedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    if (timeout.count() > 0) {
        QObject::connect(&timer, &QTimer::timeout, reply.get(), [&timedOut, r = reply.get()] {
            timedOut = true;
            r->abort();
        });
        timer.start(timeout);
    }

    // The body is taken as it arrives, so that one past the ceiling ends the exchange at once, in pieces
    // of at most ConfigurableHttpClient::kReadPiece bytes, one per turn of the event loop.
    // Ends the wait below: the reply finished and its body read, or an abort for size (a reply that
    // already reported an error status does not always finish again when it is aborted).
    CancelToken ended;
    const qint64 limit = m_maxBodyBytes;
    bool tooLarge = false;
    QByteArray body;
    QObject context; // the connections below end with this frame
    // Reads one piece; true when more is waiting.
    auto takePiece = [&, r = reply.get()]() -> bool {
        if (tooLarge)
            return false;
        const QVariant announced = r->header(QNetworkRequest::ContentLengthHeader);
        const QByteArray encoding = r->rawHeader("Content-Encoding").trimmed().toLower();
        const bool plain = encoding.isEmpty() || encoding == "identity";
        if ((plain && announced.isValid() && announced.toLongLong() > limit)
            || body.size() + r->bytesAvailable() > limit) {
            tooLarge = true;
            r->abort();
            ended.cancel();
            return false;
        }
        body.append(r->read(std::min(r->bytesAvailable(), ConfigurableHttpClient::kReadPiece)));
        return r->bytesAvailable() > 0;
    };
    BodyPump pump(&context, takePiece, [&, r = reply.get()] {
        if (r->isFinished())
            ended.cancel();
    });
    auto onData = [&] { pump.poke(); };
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &context, onData);
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &context, onData);
    QObject::connect(reply.get(), &QNetworkReply::finished, &context, onData);

    // Resumed through a queued connection, so the caller never runs inside the reply's own signal.
    if (reply->isFinished())
        pump.poke();
    if (!ended.isCancelled())
        co_await qCoro(&ended, &CancelToken::cancelled);
    timer.stop();

    HttpResponse response;
    response.statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.headers = reply->rawHeaderPairs();
    if (tooLarge) {
        response.error = bodyTooLargeText(limit);
    } else if (timedOut) {
        response.error = QStringLiteral("Request timed out after %1 ms").arg(timeout.count());
    } else if (reply->error() != QNetworkReply::NoError && !isStatusOnlyError(*reply)) {
        response.error = reply->errorString();
        if (response.error.isEmpty())
            response.error = QStringLiteral("Network error %1").arg(int(reply->error()));
    }
    if (!response.ok()) {
        response.statusCode = 0;
        co_return response;
    }
    response.body = std::move(body);
    response.text = decodeBody(response.body, reply->rawHeader("Content-Type"));
    co_return response;
}

namespace {

QByteArray charsetOf(const QByteArray &contentType)
{
    const QList<QByteArray> parts = contentType.split(';');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray param = parts.at(i).trimmed();
        const qsizetype eq = param.indexOf('=');
        if (eq < 0 || param.left(eq).trimmed().toLower() != "charset")
            continue;
        QByteArray value = param.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return {};
}

// True when charset names no charset that is known.
bool noKnownCharset(const QByteArray &charset)
{
    return charset.isEmpty() || !QStringDecoder(charset.constData()).isValid();
}

} // namespace

QString HttpClient::decodeBody(const QByteArray &body, const QByteArray &contentType)
{
    const QByteArray charset = charsetOf(contentType);
    if (!noKnownCharset(charset))
        return QStringDecoder(charset.constData()).decode(body);
    return body.isValidUtf8() ? QString::fromUtf8(body) : QString::fromLatin1(body);
}

QByteArray HttpClient::utf8Body(const QByteArray &body, const QByteArray &contentType)
{
    const QByteArray charset = charsetOf(contentType);
    const bool readAsUtf8 = noKnownCharset(charset)
        || QStringConverter::encodingForName(charset.constData()) == QStringConverter::Utf8;
    if (readAsUtf8 && body.isValidUtf8())
        return body;
    return decodeBody(body, contentType).toUtf8();
}

} // namespace qorvex
