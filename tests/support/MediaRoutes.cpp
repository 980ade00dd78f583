/*
 * Answers GET requests for the clips of one folder, each route showing a different server
 * behaviour: seekable, unseekable, missing or proxied. A handler takes the file name out of the
 * request path, has it checked against the folder, and hands the resulting path to a shared
 * routine that builds the reply. An empty path stands for "no such file" throughout and becomes a
 * 404. Files are read anew for each request, so clips may be added after the routes are set up.
 */
#include "support/MediaRoutes.h"

#include "support/FixtureServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace qorvex::test {

namespace {

QByteArray contentType(const QString &name)
{
    if (name.endsWith(QLatin1String(".m3u8")))
        return "application/vnd.apple.mpegurl";
    if (name.endsWith(QLatin1String(".mkv")))
        return "video/x-matroska";
    return "video/mp2t";
}

// The file of the folder with that plain name; empty when there is none (no path escapes the folder).
QString fileIn(const QString &folder, const QString &name)
{
    // Only a bare name passes: a slash or ".." anywhere in it gives the empty path, so "a..b.ts"
    // is refused too.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1String("..")))
        return {};
    const QString path = QDir(folder).filePath(name);
    return QFileInfo(path).isFile() ? path : QString();
}

FixtureResponse notFound()
{
    return FixtureResponse::text("not found", "text/plain", 404);
}

FixtureResponse serve(const QString &path, const FixtureRequest &request, bool ranges)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return notFound();
    const QByteArray data = file.readAll();
    FixtureResponse out;
    out.withHeader("Content-Type", contentType(path));
    // Without range support the Range header is ignored, and the body goes out chunked in 16 KiB
    // pieces.
    if (!ranges) {
        out.body = data;
        out.chunked = true;
        out.chunkSize = 16 * 1024;
        return out;
    }
    out.withHeader("Accept-Ranges", "bytes");
    static const QRegularExpression rangeForm(QStringLiteral("^bytes=(\\d+)-(\\d*)$"));
    const auto match = rangeForm.match(QString::fromLatin1(request.header("Range")));
    // A missing header lands here, as do forms the pattern does not take, such as "bytes=-500" or
    // a list of ranges: the whole file is sent.
    if (!match.hasMatch()) {
        out.body = data;
        return out;
    }
    const qint64 size = data.size();
    const qint64 from = match.captured(1).toLongLong();
    qint64 to = match.captured(2).isEmpty() ? size - 1 : match.captured(2).toLongLong();
    // An empty file has no first byte, so even "bytes=0-" gets 416 here.
    if (from >= size) {
        out.status = 416;
        out.withHeader("Content-Range", "bytes */" + QByteArray::number(size));
        return out;
    }
    // Both ends are inclusive. With 1000 bytes, "bytes=900-" and "bytes=900-5000" both give to =
    // 999, a body of 100 bytes and "bytes 900-999/1000".
    to = qMin(to, size - 1);
    out.status = 206;
    out.withHeader("Content-Range", "bytes " + QByteArray::number(from) + '-' + QByteArray::number(to) + '/' +
                                         QByteArray::number(size));
    out.body = data.mid(from, to - from + 1);
    return out;
}

QString lastSegment(const QString &path)
{
    return path.section(QLatin1Char('/'), -1);
}

} // namespace

void addMediaRoutes(FixtureServer &server, const QString &folder)
{
    server.route("GET", QStringLiteral("/media/*"), [folder](const FixtureRequest &request) {
        const QString path = fileIn(folder, request.path.mid(int(qstrlen("/media/"))));
        return path.isEmpty() ? notFound() : serve(path, request, true);
    });
    server.route("GET", QStringLiteral("/plain/*"), [folder](const FixtureRequest &request) {
        const QString path = fileIn(folder, request.path.mid(int(qstrlen("/plain/"))));
        return path.isEmpty() ? notFound() : serve(path, request, false);
    });
    server.route("GET", QStringLiteral("/dead/*"), [](const FixtureRequest &) { return notFound(); });
}

void addStreamProxyRoute(FixtureServer &server, const QString &folder)
{
    server.route("GET", QStringLiteral("/stream/*"), [folder](const FixtureRequest &request) {
        const QByteArray encoded = request.path.mid(int(qstrlen("/stream/"))).toLatin1();
        const auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::Base64UrlEncoding |
                                                                          QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return notFound();
        const QUrl source(QString::fromUtf8(*decoded));
        // QUrl::path() leaves out any query, so a source ending in "/live/7.ts?x=1" looks up
        // "7.ts".
        const QString path = fileIn(folder, lastSegment(source.path()));
        return path.isEmpty() ? notFound() : serve(path, request, true);
    });
}

} // namespace qorvex::test
