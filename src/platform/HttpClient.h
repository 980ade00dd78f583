#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace qorvex {

// Request or response headers in the order given; names compare case-insensitively.
using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// The value of the first header called name (any case), or a null array.
QByteArray headerValue(const HttpHeaders &headers, QByteArrayView name);

// Sets the headers on a request. An explicit Accept-Encoding header is dropped: when a caller sets one,
// QNetworkAccessManager stops decompressing the body, so the manager is left to negotiate gzip/deflate
// itself and hand back the decoded body.
void applyRequestHeaders(QNetworkRequest &request, const HttpHeaders &headers);

// True when the reply carries an HTTP status and its error only reports that status (404, 500, ...),
// as opposed to a failure of the exchange itself (refused, reset, truncated, ...).
bool isStatusOnlyError(const QNetworkReply &reply);

struct HttpResponse
{
    int statusCode = 0;   // 0 unless a complete response arrived (always 0 when error is set)
    QByteArray body;      // the raw body bytes
    QString text;         // body decoded by the charset of its Content-Type (see decodeBody)
    HttpHeaders headers;  // response headers as received
    QString error;        // empty when a complete response arrived; else the failure (refused, time-out, ...)

    bool ok() const { return error.isEmpty(); }
    QByteArray header(QByteArrayView name) const { return headerValue(headers, name); }
};

// The one-shot client: GET and JSON POST with a bound on the whole exchange. Redirects are followed
// (at most 5, never from https to http). Calls never throw; every failure ends up in HttpResponse::error.
// Use it from the thread that created it, and keep it alive until its calls have ended.
class HttpClient
{
public:
    // Owns a manager of its own, living in the calling thread.
    HttpClient();
    // Uses the given manager (not owned).
    explicit HttpClient(QNetworkAccessManager *manager);
    ~HttpClient();
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    // The largest body the client holds (QORVEX_MEMORY_BODY_LIMIT unless set here); a longer one ends the
    // exchange with the error "Response body exceeds the limit of N bytes".
    qint64 maxBodyBytes() const { return m_maxBodyBytes; }
    void setMaxBodyBytes(qint64 bytes) { m_maxBodyBytes = bytes; }

    // The process-wide client of the UI thread, made on first use. Call it from the UI thread only.
    static HttpClient &shared();

    static constexpr int maxRedirects = 5;

    // timeout bounds everything from sending the request to the last byte of the body (0 = no bound).
    QCoro::Task<HttpResponse> get(QUrl url, HttpHeaders headers = {},
                                  std::chrono::milliseconds timeout = std::chrono::milliseconds{0});
    // Sends body with Content-Type "application/json" unless headers name a Content-Type of their own.
    QCoro::Task<HttpResponse> postJson(QUrl url, QByteArray body, HttpHeaders headers = {},
                                       std::chrono::milliseconds timeout = std::chrono::milliseconds{0});

    // Decodes a body by the charset parameter of contentType. Without a charset (or with one that is
    // not known), whatever the type, a body that is valid UTF-8 is read as UTF-8 and any other as
    // ISO-8859-1: panels send UTF-8 and ISO-8859-1 text alike as text/html or JSON without naming it.
    static QString decodeBody(const QByteArray &body, const QByteArray &contentType);
    // The body as UTF-8 bytes read by decodeBody's rule, for a JSON parser; the body itself when that
    // rule reads it as UTF-8.
    static QByteArray utf8Body(const QByteArray &body, const QByteArray &contentType);

private:
    QCoro::Task<HttpResponse> exchange(QNetworkReply *reply, std::chrono::milliseconds timeout);
    QNetworkRequest makeRequest(const QUrl &url, const HttpHeaders &headers) const;

    std::unique_ptr<QNetworkAccessManager> m_ownManager;
    QNetworkAccessManager *m_manager = nullptr;
    qint64 m_maxBodyBytes;
};

// The error text of a body longer than limit bytes.
QString bodyTooLargeText(qint64 limit);

} // namespace qorvex
