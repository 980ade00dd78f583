/*
 * Answers HTTP/1.x requests for tests from a thread of its own, and offers a port whose
 * connections hang. FixtureServer is the face the test uses; it shares Impl with the server
 * thread, where each accepted socket gets a Connection that parses a request, logs it, has
 * dispatch pick a handler and writes the response with its faults. The routes and the request log
 * are shared under one mutex, while the port and the response count are atomics. Listeners,
 * sockets and timers belong to the server thread, so listen and stop run their work there and wait
 * for it.
 */
#include "support/FixtureServer.h"

#include <QHostAddress>
#include <QMutex>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>

namespace qorvex::test {

namespace {

// Limit for a head whose closing blank line has not arrived, 1048576 bytes; takeRequest checks it
// only in that state.
constexpr qsizetype maxHeadSize = 1 << 20;
// Unsent bytes at which an endless response pauses. With the 16384-byte filler, 16 unsent pieces
// reach 262144, and sendPieces then skips writes until the client reads, which bounds the memory
// in use.
constexpr qint64 endlessBacklog = 256 * 1024;

// The first match wins when a header is repeated. The null result for an absent name matters:
// takeRequest uses it to tell a missing Content-Length from one that fails to parse.
QByteArray findHeader(const FixtureHeaders &headers, QByteArrayView name)
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    // Any other status still gets a valid status line: /status/418 answers "HTTP/1.1 418 Status".
    default: return "Status";
    }
}

// For these statuses sendHead announces neither a length nor chunks and sends no body, even if the
// response has one, because a client would take such bytes for the start of the next response.
bool statusHasBody(int status)
{
    return status >= 200 && status != 204 && status != 304;
}

struct Route
{
    QByteArray method;
    QString path;
    bool prefix = false;
    quint16 port = 0; // 0: every port
    FixtureHandler handler;
};

} // namespace

struct FixtureServer::Impl
{
    // Guards routes and log, which the test thread changes while the server thread reads or
    // appends. Mutable so that the const dispatch can lock it.
    mutable QMutex mutex;
    QList<Route> routes;
    QList<FixtureRequest> log;
    QThread thread;
    // Null means stopped: start, addPort and stop all decide by it.
    QObject *core = nullptr; // lives in thread; parent of the listeners and the connections
    std::atomic<quint16> port{0};
    std::atomic<int> responsesSent{0}; // status lines written, since the start

    // A listener on the server thread; its port, 0 on failure. Call it from outside that thread.
    quint16 listen(quint16 wanted);

    // Called before dispatch, so a request that no route matches is in the log too, and a client
    // that has its answer can rely on finding its request there.
    void record(const FixtureRequest &request)
    {
        QMutexLocker lock(&mutex);
        log.append(request);
    }

    FixtureResponse dispatch(const FixtureRequest &request) const
    {
        FixtureHandler handler;
        {
            // The lock covers only the search, and the handler is copied out. A handler may
            // therefore add routes or read the log without deadlocking on this non-recursive
            // mutex.
            QMutexLocker lock(&mutex);
            // The routes of the request's own port first, then those of every port; newest first in each.
            const auto find = [&](quint16 scope) -> FixtureHandler {
                // Walking backwards makes the newest route win. A route for the request's own port
                // beats a newer one for every port, because scope 0 is searched only when the
                // first search finds nothing.
                for (auto it = routes.crbegin(); it != routes.crend(); ++it) {
                    const bool methodOk = it->method == "*" || it->method == request.method;
                    const bool pathOk = it->prefix ? request.path.startsWith(it->path) : request.path == it->path;
                    if (it->port == scope && methodOk && pathOk)
                        return it->handler;
                }
                return {};
            };
            handler = find(request.port);
            if (!handler)
                handler = find(0);
        }
        if (!handler)
            return FixtureResponse::text("no route for " + request.path.toUtf8(), "text/plain", 404);
        // An exception must not escape into the Qt event loop of the server thread, so it becomes
        // a 500 answer.
        try {
            return handler(request);
        } catch (...) {
            return FixtureResponse::text("handler failed", "text/plain", 500);
        }
    }
};

namespace {

// One client connection, on the server thread. Requests are answered one at a time, in order.
class Connection : public QObject
{
public:
    Connection(QTcpSocket *socket, FixtureServer::Impl *impl, QObject *parent)
        : QObject(parent), m_socket(socket), m_impl(impl)
    {
        // The socket came as a child of its QTcpServer. Taking it over ties its life to this
        // object, so both go together on disconnect or in stop.
        m_socket->setParent(this);
        m_pieceTimer.setSingleShot(true);
        connect(&m_pieceTimer, &QTimer::timeout, this, [this] { sendPieces(); });
        connect(m_socket, &QTcpSocket::readyRead, this, [this] { onReadyRead(); });
        connect(m_socket, &QTcpSocket::disconnected, this, [this] {
            m_pieceTimer.stop();
            deleteLater();
        });
    }

private:
    void onReadyRead()
    {
        m_buffer.append(m_socket->readAll());
        // While a response is under way, new bytes are only collected; finishResponse queues the
        // call that parses them.
        if (!m_busy)
            processNext();
    }

    void processNext()
    {
        if (m_busy || m_closing)
            return;
        // A fresh request for each attempt: takeRequest may fill in headers and still return
        // Incomplete, and the next attempt starts again from the first byte.
        FixtureRequest request;
        bool keepAlive = true;
        switch (takeRequest(request, keepAlive)) {
        case Parse::Incomplete:
            return;
        case Parse::Bad:
            m_closing = true;
            m_socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            m_socket->disconnectFromHost();
            return;
        case Parse::Complete:
            break;
        }
        m_impl->record(request);
        m_busy = true;
        FixtureResponse response = m_impl->dispatch(request);
        m_keepAlive = keepAlive && !response.close;
        m_head = request.method == "HEAD";
        // Kept in a member because delays, holds and timed pieces carry on sending after this
        // method has returned.
        m_response = std::move(response);
        if (m_response.delayMs > 0)
            QTimer::singleShot(m_response.delayMs, this, [this] { sendWhenReleased(); });
        else
            sendWhenReleased();
    }

    void sendWhenReleased()
    {
        // Polls every 10 ms by timer instead of waiting, so other connections on this thread go on
        // being served. The timer is bound to this object and does not fire once it is deleted.
        if (m_response.heldUntil && !m_response.heldUntil->load()) {
            QTimer::singleShot(10, this, [this] { sendWhenReleased(); });
            return;
        }
        sendHead();
    }

    enum class Parse { Incomplete, Bad, Complete };

    // Takes one whole request from the front of m_buffer. The buffer is cut only on Complete, so
    // Incomplete leaves every byte for the next try, and bytes after the body stay as the start of
    // a following request.
    Parse takeRequest(FixtureRequest &request, bool &keepAlive)
    {
        const qsizetype headEnd = m_buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return m_buffer.size() > maxHeadSize ? Parse::Bad : Parse::Incomplete;
        // Splitting at the line feed leaves a carriage return at the end of lines; the trimmed
        // calls remove it.
        const QList<QByteArray> lines = m_buffer.left(headEnd).split('\n');
        const QList<QByteArray> requestLine = lines.constFirst().trimmed().split(' ');
        if (requestLine.size() != 3 || !requestLine.at(2).startsWith("HTTP/1."))
            return Parse::Bad;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                return Parse::Bad;
            request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        if (!findHeader(request.headers, "transfer-encoding").isNull())
            return Parse::Bad; // request bodies need a Content-Length
        bool lengthOk = true;
        const QByteArray lengthText = findHeader(request.headers, "content-length");
        // No Content-Length means an empty body. Text that is not a number, or a negative one,
        // makes the request Bad.
        const qint64 length = lengthText.isNull() ? 0 : lengthText.toLongLong(&lengthOk);
        if (!lengthOk || length < 0)
            return Parse::Bad;
        // Skips the four bytes of the blank-line mark: a mark at index 40 puts the body at 44.
        const qsizetype bodyStart = headEnd + 4;
        if (m_buffer.size() - bodyStart < length)
            return Parse::Incomplete;

        request.method = requestLine.at(0);
        request.target = requestLine.at(1);
        const qsizetype question = request.target.indexOf('?');
        // The query is cut off before decoding, so an encoded question mark stays in the path:
        // "/a%3Fb?x=1" gives the path "/a?b" and the query "x=1".
        request.path = QUrl::fromPercentEncoding(request.target.left(question < 0 ? request.target.size() : question));
        if (question >= 0)
            request.query = QUrlQuery(QString::fromUtf8(request.target.mid(question + 1)));
        request.body = m_buffer.mid(bodyStart, length);
        request.port = m_socket->localPort();
        m_buffer.remove(0, bodyStart + length);

        const QByteArray connection = findHeader(request.headers, "connection").toLower();
        // HTTP/1.1 connections stay open unless the client asks to close; other HTTP/1.x versions
        // stay open only when it asks for keep-alive.
        keepAlive = requestLine.at(2) == "HTTP/1.1" ? !connection.contains("close") : connection.contains("keep-alive");
        return Parse::Complete;
    }

    void sendHead()
    {
        // Counted before the write, so a client that has seen the status line never finds the
        // count behind it.
        ++m_impl->responsesSent;
        const FixtureResponse &r = m_response;
        const bool hasBody = statusHasBody(r.status);
        m_chunked = hasBody && (r.chunked || r.endless);
        // Compression comes before the head is built because Content-Length must give the
        // compressed size. It also makes stallAfter and truncateAfter count compressed bytes.
        // Endless bodies are not compressed.
        m_payload = r.gzip && !r.endless ? gzipCompress(r.body) : r.body;

        QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + reasonPhrase(r.status) + "\r\n";
        for (const auto &[name, value] : r.headers) {
            // Framing headers set by a route are dropped, since the lines below write the ones
            // that match what is really sent.
            if (name.compare("content-length", Qt::CaseInsensitive) == 0
                || name.compare("transfer-encoding", Qt::CaseInsensitive) == 0
                || name.compare("connection", Qt::CaseInsensitive) == 0)
                continue;
            head += name + ": " + value + "\r\n";
        }
        if (r.gzip && !r.endless)
            head += "Content-Encoding: gzip\r\n";
        if (m_chunked)
            head += "Transfer-Encoding: chunked\r\n";
        else if (hasBody)
            head += "Content-Length: " + QByteArray::number(m_payload.size()) + "\r\n";
        head += m_keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
        m_socket->write(head);

        m_sent = 0;
        // A HEAD answer keeps the length or chunked header of the full response but sends no body.
        if (!hasBody || m_head) {
            finishResponse();
            return;
        }
        if (r.endless && m_payload.isEmpty())
            m_payload = QByteArray(r.chunkSize > 0 ? r.chunkSize : 16 * 1024, 'x');
        sendPieces();
    }

    void writeBody(const QByteArray &bytes)
    {
        // An empty chunk would be written as size 0, which is the mark that ends a chunked body.
        if (bytes.isEmpty())
            return;
        // The chunk size is in hexadecimal: 100 bytes are announced as "64".
        if (m_chunked)
            m_socket->write(QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n");
        else
            m_socket->write(bytes);
    }

    // Sends the payload from m_sent onwards and is entered again by m_pieceTimer when writes are
    // spaced out. For /chunked, 1300 bytes at 100 a piece go out as 13 chunks in one call, as no
    // interval is set, followed by the zero chunk.
    void sendPieces()
    {
        const FixtureResponse &r = m_response;
        if (r.endless) {
            if (m_socket->bytesToWrite() < endlessBacklog)
                writeBody(m_payload);
            // At least 1 ms between rounds, so the event loop is not kept spinning. An endless
            // response returns here each time and ends only when the connection goes.
            m_pieceTimer.start(std::max(r.chunkIntervalMs, 1));
            return;
        }
        qint64 limit = m_payload.size();
        // stallAfter takes precedence if both limits are set. A limit beyond the payload is cut to
        // its size.
        if (r.stallAfter >= 0)
            limit = std::min(limit, r.stallAfter);
        else if (r.truncateAfter >= 0)
            limit = std::min(limit, r.truncateAfter);
        const qint64 piece = r.chunkSize > 0 ? r.chunkSize : std::max<qint64>(limit, 1);
        while (m_sent < limit) {
            const qint64 n = std::min(piece, limit - m_sent);
            writeBody(m_payload.mid(m_sent, n));
            m_sent += n;
            // No pause after the last piece; the ending below follows at once.
            if (r.chunkIntervalMs > 0 && m_sent < limit) {
                m_pieceTimer.start(r.chunkIntervalMs);
                return;
            }
        }
        if (r.stallAfter >= 0)
            return; // silent until the client goes away
        if (r.truncateAfter >= 0) {
            // The head announced the whole body, so closing here leaves the client short:
            // /truncated promises 1000 bytes and delivers 100. Qt still sends the bytes already
            // written before it closes.
            m_closing = true;
            m_socket->disconnectFromHost();
            return;
        }
        if (m_chunked)
            m_socket->write("0\r\n\r\n");
        finishResponse();
    }

    void finishResponse()
    {
        m_busy = false;
        if (!m_keepAlive) {
            m_closing = true;
            m_socket->disconnectFromHost();
            return;
        }
        // Queued rather than called directly, so that requests already in the buffer are not
        // answered by ever deeper recursion, and m_response is not replaced while sendHead or
        // sendPieces still refers to it.
        QMetaObject::invokeMethod(this, [this] { processNext(); }, Qt::QueuedConnection);
    }

    QTcpSocket *m_socket;
    FixtureServer::Impl *m_impl;
    QByteArray m_buffer;
    QTimer m_pieceTimer;
    bool m_busy = false;
    bool m_closing = false;

    FixtureResponse m_response;
    QByteArray m_payload;
    // Payload bytes handed to the socket so far, without chunk framing.
    qint64 m_sent = 0;
    bool m_chunked = false;
    bool m_keepAlive = true;
    bool m_head = false;
};

// Reads the last path segment: "/redirect/3" gives 3, while "/redirect/" and "/redirect/x" give
// the fallback.
int trailingNumber(const QString &path, int fallback = -1)
{
    bool ok = false;
    const int n = path.section(QLatin1Char('/'), -1).toInt(&ok);
    return ok ? n : fallback;
}

void addFaultRoutes(FixtureServer &server)
{
    server.route("GET", QStringLiteral("/redirect/*"), [](const FixtureRequest &req) {
        const int n = trailingNumber(req.path);
        if (n < 0)
            return FixtureResponse::text("bad redirect count", "text/plain", 400);
        if (n == 0)
            return FixtureResponse::text("redirects done");
        // /redirect/3 leads through 2 and 1 to 0, which makes three redirects and four logged
        // requests.
        return FixtureResponse::redirect("/redirect/" + QByteArray::number(n - 1));
    });
    server.route("GET", QStringLiteral("/status/*"), [](const FixtureRequest &req) {
        const int n = trailingNumber(req.path, 500);
        return FixtureResponse::text("status " + QByteArray::number(n), "text/plain", n);
    });
    server.route("GET", QStringLiteral("/delay/*"), [](const FixtureRequest &req) {
        FixtureResponse r = FixtureResponse::text("delayed");
        r.delayMs = std::max(trailingNumber(req.path, 0), 0);
        return r;
    });
    server.route("GET", QStringLiteral("/stall/*"), [](const FixtureRequest &req) {
        FixtureResponse r = FixtureResponse::text(QByteArray(65536, 's'), "application/octet-stream");
        // Negative numbers are raised to 0, because a negative stallAfter means no stall and would
        // send the whole body.
        r.stallAfter = std::max(trailingNumber(req.path, 0), 0);
        return r;
    });
    FixtureResponse trickle = FixtureResponse::text(QByteArray(16, 't'), "application/octet-stream");
    trickle.endless = true;
    trickle.chunkIntervalMs = 20;
    server.route("GET", QStringLiteral("/trickle"), trickle);
    FixtureResponse endless = FixtureResponse::text({}, "application/octet-stream");
    endless.endless = true;
    server.route("GET", QStringLiteral("/endless"), endless);
    FixtureResponse gzip = FixtureResponse::text(QByteArray("gzip body ").repeated(200));
    gzip.gzip = true;
    server.route("GET", QStringLiteral("/gzip"), gzip);
    FixtureResponse chunked = FixtureResponse::text(QByteArray("chunked body ").repeated(100));
    chunked.chunked = true;
    chunked.chunkSize = 100;
    server.route("GET", QStringLiteral("/chunked"), chunked);
    FixtureResponse truncated = FixtureResponse::text(QByteArray(1000, 'x'));
    truncated.truncateAfter = 100;
    server.route("GET", QStringLiteral("/truncated"), truncated);
    server.route("GET", QStringLiteral("/malformed"), FixtureResponse::json(R"({"status": "success", "data": [)"));
    server.route("*", QStringLiteral("/echo"), [](const FixtureRequest &req) {
        const QByteArray type = req.header("content-type");
        return FixtureResponse::text(req.body, type.isNull() ? QByteArray("application/octet-stream") : type);
    });
}

} // namespace

QByteArray FixtureRequest::header(QByteArrayView name) const
{
    return findHeader(headers, name);
}

QString FixtureRequest::queryValue(const QString &key) const
{
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

// Appends without replacing, so a name that is already there is sent twice. Returns the same
// object for chaining.
FixtureResponse &FixtureResponse::withHeader(const QByteArray &name, const QByteArray &value)
{
    headers.append({name, value});
    return *this;
}

FixtureResponse FixtureResponse::json(const QByteArray &body, int status)
{
    return text(body, "application/json", status);
}

FixtureResponse FixtureResponse::text(const QByteArray &body, const QByteArray &contentType, int status)
{
    FixtureResponse r;
    r.status = status;
    r.body = body;
    if (!contentType.isEmpty())
        r.headers.append({"Content-Type", contentType});
    return r;
}

FixtureResponse FixtureResponse::redirect(const QByteArray &location, int status)
{
    FixtureResponse r = text("redirecting", "text/plain", status);
    r.headers.append({"Location", location});
    return r;
}

QByteArray gzipCompress(const QByteArray &data)
{
    z_stream stream{};
    // The 15 is the largest window and the added 16 makes zlib write a gzip header and trailer
    // instead of its own.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // deflateBound gives an upper limit for the whole output, so a single deflate call with
    // Z_FINISH can complete; the buffer is cut to the real size afterwards.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int rc = deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return rc == Z_STREAM_END ? out : QByteArray();
}

quint16 FixtureServer::Impl::listen(quint16 wanted)
{
    quint16 opened = 0;
    // The listener must be created in the thread of its parent, core. The blocking call makes it
    // valid to capture opened by reference, and would deadlock if made from the server thread
    // itself.
    QMetaObject::invokeMethod(
        core,
        [this, wanted, &opened] {
            auto *server = new QTcpServer(core);
            QObject::connect(server, &QTcpServer::newConnection, server, [server, this] {
                while (QTcpSocket *socket = server->nextPendingConnection())
                    new Connection(socket, this, core);
            });
            if (server->listen(QHostAddress::LocalHost, wanted))
                opened = server->serverPort();
            else
                delete server;
        },
        Qt::BlockingQueuedConnection);
    return opened;
}

FixtureServer::FixtureServer()
    : d(std::make_shared<Impl>())
{
    d->thread.setObjectName(QStringLiteral("fixture-server"));
    // Added first, so that routes registered later by a test win over them.
    addFaultRoutes(*this);
}

FixtureServer::~FixtureServer()
{
    // The thread must have ended before Impl goes, since destroying a running QThread aborts the
    // program.
    stop();
}

quint16 FixtureServer::start(quint16 port)
{
    // A second start returns the port in use and ignores its argument.
    if (d->core)
        return d->port;
    d->core = new QObject;
    d->core->moveToThread(&d->thread);
    d->thread.start();
    d->port = d->listen(port);
    // A failed listen takes the thread down again, so a later start can try afresh.
    if (d->port == 0)
        stop();
    return d->port;
}

quint16 FixtureServer::addPort()
{
    return d->core ? d->listen(0) : 0;
}

// Ends the connections and listeners but keeps the routes, the log and the response count, so a
// restarted server answers as before.
void FixtureServer::stop()
{
    if (!d->core)
        return;
    Impl *impl = d.get();
    QMetaObject::invokeMethod(
        d->core,
        [impl] {
            // A copy of the list, because each deleted child removes itself from the list of its
            // parent.
            const QObjectList children = impl->core->children();
            qDeleteAll(children);
        },
        Qt::BlockingQueuedConnection);
    d->thread.quit();
    d->thread.wait();
    // Deleting core from this thread is allowed only because wait has returned and its own thread
    // no longer runs.
    delete d->core;
    d->core = nullptr;
    d->port = 0;
}

quint16 FixtureServer::port() const
{
    return d->port;
}

QString FixtureServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(d->port.load());
}

QUrl FixtureServer::url(const QString &pathAndQuery) const
{
    // Adds a missing leading slash: "x?a=1" becomes "/x?a=1". The port is read at the time of the
    // call, so it is 0 before start.
    const QString rest = pathAndQuery.startsWith(QLatin1Char('/')) ? pathAndQuery : QLatin1Char('/') + pathAndQuery;
    return QUrl(baseUrl() + rest);
}

void FixtureServer::route(const QByteArray &method, const QString &path, FixtureHandler handler)
{
    routeOnPort(0, method, path, std::move(handler));
}

void FixtureServer::routeOnPort(quint16 port, const QByteArray &method, const QString &path, FixtureHandler handler)
{
    Route r;
    r.method = method.toUpper();
    r.prefix = path.endsWith(QLatin1Char('*'));
    // A path of just "*" leaves an empty prefix, which matches every path.
    r.path = r.prefix ? path.chopped(1) : path;
    r.port = port;
    r.handler = std::move(handler);
    QMutexLocker lock(&d->mutex);
    d->routes.append(std::move(r));
}

void FixtureServer::route(const QByteArray &method, const QString &path, const FixtureResponse &response)
{
    route(method, path, [response](const FixtureRequest &) { return response; });
}

QList<FixtureRequest> FixtureServer::requests() const
{
    QMutexLocker lock(&d->mutex);
    return d->log;
}

int FixtureServer::responsesSent() const
{
    return d->responsesSent.load();
}

int FixtureServer::requestCount() const
{
    QMutexLocker lock(&d->mutex);
    return int(d->log.size());
}

void FixtureServer::clearRequests()
{
    QMutexLocker lock(&d->mutex);
    d->log.clear();
}

bool FixtureServer::waitForRequests(int count, int timeoutMs) const
{
    // Counts everything logged since the last clearRequests, not only what arrives during the
    // wait. False means the time ran out.
    return QTest::qWaitFor([this, count] { return requestCount() >= count; }, timeoutMs);
}

HangingPort::HangingPort()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port is left at 0, so the kernel picks a free one; getsockname then writes it into
    // address, which the connect below uses.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0
        || ::listen(m_listener, 0) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return;
    // With a backlog of 0 the queue holds one connection; this one fills it.
    m_filler = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_filler < 0 || ::connect(m_filler, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0)
        return;
    // Set last, so a nonzero port means that every step before it worked.
    m_port = ntohs(address.sin_port);
}

HangingPort::~HangingPort()
{
    if (m_filler >= 0)
        ::close(m_filler);
    if (m_listener >= 0)
        ::close(m_listener);
}

QUrl HangingPort::url(const QString &pathAndQuery) const
{
    // The path goes in last, so percent sequences in it are not taken for placeholders. No slash
    // is added here; pathAndQuery must bring its own.
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(pathAndQuery));
}

} // namespace qorvex::test
