#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <atomic>
#include <functional>
#include <memory>

namespace qorvex::test {

using FixtureHeaders = QList<QPair<QByteArray, QByteArray>>;

// One request as the fixture server received it.
struct FixtureRequest
{
    QByteArray method;  // "GET", "POST", ...
    QByteArray target;  // the request target as sent ("/a/b?x=1")
    QString path;       // decoded path, without the query
    QUrlQuery query;
    FixtureHeaders headers;
    QByteArray body;
    quint16 port = 0;   // the server port it arrived on

    QByteArray header(QByteArrayView name) const; // any case; null when absent
    QString queryValue(const QString &key) const; // decoded; empty when absent
};

// What a route answers, with switches for the faults a client must survive.
struct FixtureResponse
{
    int status = 200;
    FixtureHeaders headers; // Content-Length, Transfer-Encoding and Connection are set by the server
    QByteArray body;

    bool chunked = false;     // Transfer-Encoding: chunked instead of Content-Length
    int chunkSize = 0;        // bytes per write (one chunk each when chunked); 0 = the whole body at once
    int chunkIntervalMs = 0;  // pause between writes
    int delayMs = 0;          // wait this long before the status line
    qint64 stallAfter = -1;   // send this many body bytes, then nothing until the client goes away
    qint64 truncateAfter = -1; // announce the whole body, send this many bytes, then close the connection
    bool endless = false;     // chunked; keeps sending the body (or filler) until the client closes
    bool gzip = false;        // Content-Encoding: gzip; the body is compressed before framing
    bool close = false;       // Connection: close after this response
    // When set, the status line also waits (after any delay) until the test stores true in it, so a reply
    // can be made to come after a state the test names rather than after a time.
    std::shared_ptr<std::atomic_bool> heldUntil;

    FixtureResponse &withHeader(const QByteArray &name, const QByteArray &value);

    static FixtureResponse json(const QByteArray &body, int status = 200);
    static FixtureResponse text(const QByteArray &body, const QByteArray &contentType = "text/plain",
                                int status = 200);
    static FixtureResponse redirect(const QByteArray &location, int status = 302);
};

// Runs on the server thread: it must be thread-safe, and it must not block (use delayMs instead of
// sleeping, which would hold up every other connection).
using FixtureHandler = std::function<FixtureResponse(const FixtureRequest &)>;

// gzip stream (RFC 1952) of data, as a server sends with Content-Encoding: gzip.
QByteArray gzipCompress(const QByteArray &data);

// A loopback HTTP/1.1 server for tests, running in its own thread so that it answers while the test
// thread blocks. Keep-alive connections serve their requests one after another; request bodies need
// a Content-Length.
//
// Built-in routes, all GET:
//   /redirect/N  302 to /redirect/N-1; /redirect/0 answers 200 "redirects done"
//   /status/N    status N with the body "status N"
//   /delay/MS    200 "delayed" after MS milliseconds
//   /stall/N     announces 65536 bytes, sends N, then nothing
//   /trickle     endless chunked body, 16 bytes every 20 ms
//   /endless     endless chunked body, as fast as the client reads
//   /gzip        a gzip-encoded text body
//   /chunked     a chunked text body
//   /truncated   announces 1000 bytes, sends 100, closes
//   /malformed   200 application/json with a body that is not JSON
//   /echo        (any method) the request body with its Content-Type
// Routes added later win over earlier ones, the built-in ones included.
//
// Extra ports (addPort) give a test's fake host an address of its own on the same server: a request
// still on its way for a host that a finished test made (nothing cancels a catalogue request when its
// screen goes) then reaches that host's routes, never those of a host the next test made at the same
// path.
class FixtureServer
{
public:
    FixtureServer();
    ~FixtureServer();
    FixtureServer(const FixtureServer &) = delete;
    FixtureServer &operator=(const FixtureServer &) = delete;

    // Listens on 127.0.0.1 (port 0: any free port). Returns the port, 0 on failure.
    quint16 start(quint16 port = 0);
    void stop();
    quint16 port() const;

    // http://127.0.0.1:PORT followed by pathAndQuery ("/x?a=1").
    QUrl url(const QString &pathAndQuery = QStringLiteral("/")) const;
    QString baseUrl() const;

    // method "*" matches any method; a path ending in "*" matches every path with that prefix.
    void route(const QByteArray &method, const QString &path, FixtureHandler handler);
    void route(const QByteArray &method, const QString &path, const FixtureResponse &response);

    // Opens one more loopback port on this server; 0 on failure (or before start). It stays open until
    // the server stops, so no later addPort() is given the same number.
    quint16 addPort();
    // A route only for requests that arrive on port (one of addPort(); 0 is every port, as route()). On
    // that port these routes are looked at first, newest first, then the routes of every port.
    void routeOnPort(quint16 port, const QByteArray &method, const QString &path, FixtureHandler handler);

    QList<FixtureRequest> requests() const;
    int requestCount() const;
    // Status lines the server has written (a held or delayed reply counts once it is on its way).
    int responsesSent() const;
    void clearRequests();
    // Processes events of the calling thread until at least count requests arrived or timeoutMs passed.
    bool waitForRequests(int count, int timeoutMs = 2000) const;

    struct Impl;

private:
    std::shared_ptr<Impl> d;
};

// A loopback port whose connections never complete: its accept queue is full and nobody accepts, so
// the kernel drops new connection attempts and a client waits in connect until its own time-out.
// (Linux listen-queue behaviour.)
class HangingPort
{
public:
    HangingPort();
    ~HangingPort();
    HangingPort(const HangingPort &) = delete;
    HangingPort &operator=(const HangingPort &) = delete;

    quint16 port() const { return m_port; }
    QUrl url(const QString &pathAndQuery = QStringLiteral("/")) const;

private:
    int m_listener = -1;
    int m_filler = -1;
    quint16 m_port = 0;
};

} // namespace qorvex::test
