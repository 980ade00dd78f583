/*
 * Draws tinted SVG icons and produces posters cropped to a box with rounded corners. Icons are
 * rendered directly within the request. A poster request returns a response object at once, which
 * later fetches or opens the picture, decodes it, passes it through roundedCover() and emits
 * finished. Failures take the same last step, with an error text in place of an image.
 */
#include "ui/PictureProviders.h"

#include "platform/ImageCache.h"
#include "platform/PictureAddress.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSvgRenderer>
#include <QThreadStorage>
#include <QTimer>
#include <QUrl>

namespace qorvex {

namespace {

constexpr int kDefaultIconSide = 48;
constexpr int kLongestPictureSide = 4096; // a bigger request is a mistake, not a poster

// "FF9800" is read as "#FF9800"; text that gives no valid colour, including an empty one, yields
// white.
QColor colourFromHex(const QString &hex)
{
    const QColor colour(QLatin1Char('#') + hex);
    return colour.isValid() ? colour : QColor(Qt::white);
}

} // namespace

IconProvider::IconProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QImage IconProvider::draw(const QString &name, const QColor &colour, QSize size)
{
    // The name goes into a resource path, so separators and parent steps are refused to keep the
    // lookup inside the icon folder.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1String("..")))
        return {};
    QSvgRenderer svg(QStringLiteral(":/qorvex/assets/icon/%1.svg").arg(name));
    if (!svg.isValid() || size.isEmpty())
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter, QRectF(QPointF(0, 0), size));
    // The drawings are white: keep their coverage and take the colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // With SourceIn the fill is multiplied by the alpha already drawn, so transparent pixels stay
    // transparent and soft edges stay soft.
    painter.fillRect(image.rect(), colour);
    painter.end();
    return image;
}

QImage IconProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    const int slash = id.indexOf(QLatin1Char('/'));
    const QString name = slash < 0 ? id : id.left(slash);
    const QColor colour = slash < 0 ? QColor(Qt::white) : colourFromHex(id.mid(slash + 1));
    // With neither side given the icon is 48 by 48. With one side given the other copies it, so a
    // width of 32 alone gives 32 by 32.
    QSize side(requestedSize.width() > 0 ? requestedSize.width() : kDefaultIconSide,
               requestedSize.height() > 0 ? requestedSize.height() : kDefaultIconSide);
    if (requestedSize.width() > 0 && requestedSize.height() <= 0)
        side.setHeight(side.width());
    if (requestedSize.height() > 0 && requestedSize.width() <= 0)
        side.setWidth(side.height());
    // Each side is limited separately: 5000 by 100 becomes 4096 by 100.
    side = side.boundedTo(QSize(kLongestPictureSide, kLongestPictureSide));
    const QImage image = draw(name, colour, side);
    if (size)
        *size = image.size();
    return image;
}

QImage roundedCover(const QImage &source, QSize box, qreal radius)
{
    if (source.isNull() || box.isEmpty())
        return {};
    // The larger ratio makes the picture fill both directions. A 200 by 100 source in a 100 by 100
    // box gets max(0.5, 1) = 1 and an origin of (-50, 0), which cuts 50 pixels off the left and
    // right.
    const qreal scale = std::max(qreal(box.width()) / source.width(), qreal(box.height()) / source.height());
    const QSizeF drawn(source.width() * scale, source.height() * scale);
    const QPointF origin((box.width() - drawn.width()) / 2, (box.height() - drawn.height()) / 2);
    QImage out(box, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath corners;
    // A radius above half the shorter side is cut down to it: 80 in a 100 by 60 box becomes 30.
    const qreal r = std::clamp(radius, qreal(0), qreal(std::min(box.width(), box.height())) / 2);
    corners.addRoundedRect(QRectF(QPointF(0, 0), box), r, r);
    painter.setClipPath(corners);
    painter.drawImage(QRectF(origin, drawn), source);
    painter.end();
    return out;
}

namespace {

// One poster on its way: fetched (or read), decoded at about the box's size, rounded, handed over.
class RoundedResponse : public QQuickImageResponse
{
public:
    RoundedResponse(const QString &id, const QSize &requestedSize)
        : box(requestedSize)
    {
        // "12/a%2Fb" gives radius 12 and address "a/b"; the address is percent-encoded so that its
        // own slashes do not disturb this split. Without a slash the whole id is the address and
        // the radius is 0.
        const int slash = id.indexOf(QLatin1Char('/'));
        radius = slash < 0 ? 0 : id.left(slash).toDouble();
        address = QUrl::fromPercentEncoding(id.mid(slash + 1).toUtf8());
        // Answered from the event loop, never inside the request, so the finished signal has a listener.
        QTimer::singleShot(0, this, [this] { start(); });
    }

    QQuickTextureFactory *textureFactory() const override
    {
        return QQuickTextureFactory::textureFactoryForImage(result);
    }
    QString errorString() const override { return error; }
    void cancel() override
    {
        // Aborting makes the reply finish with an error, so the handler in start() still ends the
        // response through fail(). With no reply under way there is nothing to stop.
        if (reply)
            reply->abort();
    }

private:
    static QNetworkAccessManager *network()
    {
        // One manager per loader thread, over the pictures' disk cache.
        static QThreadStorage<QNetworkAccessManager *> managers;
        // A network manager may be used only in the thread it belongs to, hence one for each
        // thread; the thread storage deletes it when its thread ends.
        if (!managers.hasLocalData()) {
            static ImageNetworkFactory factory;
            managers.setLocalData(factory.create(nullptr));
        }
        return managers.localData();
    }

    void start()
    {
        if (!isLoadablePicture(address)) {
            fail(QStringLiteral("Not a picture address: ") + address);
            return;
        }
        const QUrl url(address, QUrl::TolerantMode);
        const QString scheme = url.scheme().toLower();
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
            QNetworkRequest request(url);
            // A cached copy is used even if it is stale, and the network is asked only when there
            // is none.
            request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
            // Redirects are followed, except from https down to http.
            request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
            reply = network()->get(request);
            QObject::connect(reply, &QNetworkReply::finished, this, [this] {
                QNetworkReply *done = reply;
                // Cleared first, so a later cancel() does not touch a finished reply. Deletion is
                // deferred because the reply is still emitting its signal and is read below.
                reply = nullptr;
                done->deleteLater();
                if (done->error() != QNetworkReply::NoError) {
                    fail(done->errorString());
                    return;
                }
                QByteArray bytes = done->readAll();
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::ReadOnly);
                decode(&buffer);
            });
            return;
        }
        // Qt opens resources by a path starting with a colon, so a qrc address is rewritten to
        // that form.
        QFile file(scheme == QLatin1String("qrc") ? QLatin1Char(':') + url.path() : url.toLocalFile());
        if (!file.open(QIODevice::ReadOnly)) {
            fail(file.errorString());
            return;
        }
        decode(&file);
    }

    void decode(QIODevice *device)
    {
        QImageReader reader(device);
        reader.setAutoTransform(true);
        // The size comes from the picture's header and is invalid when the format cannot tell it;
        // the picture is then decoded at full size.
        const QSize original = reader.size();
        const QSize target = box.isEmpty() ? original : box.boundedTo(QSize(kLongestPictureSide, kLongestPictureSide));
        if (original.isValid() && !target.isEmpty()) {
            // Decoded straight at the size that covers the box, not at the picture's own size.
            const qreal scale = std::max(qreal(target.width()) / original.width(),
                                         qreal(target.height()) / original.height());
            // Only shrinking is done by the decoder; enlarging is left to roundedCover(). For a
            // 1000 by 1500 picture and a 200 by 200 box the scale is 0.2, so it is decoded at 200
            // by 300. The minimum of 1 keeps a very thin picture from rounding to an empty size.
            if (scale < 1)
                reader.setScaledSize(QSize(std::max(1, qRound(original.width() * scale)),
                                           std::max(1, qRound(original.height() * scale))));
        }
        const QImage picture = reader.read();
        if (picture.isNull()) {
            fail(reader.errorString());
            return;
        }
        result = roundedCover(picture, target.isEmpty() ? picture.size() : target, radius);
        Q_EMIT finished();
    }

    void fail(const QString &why)
    {
        // The engine takes an empty error text as success, so a failure must always carry some
        // words.
        error = why.isEmpty() ? QStringLiteral("The picture could not be read") : why;
        Q_EMIT finished();
    }

    QSize box;
    qreal radius = 0;
    QString address;
    QImage result;
    QString error;
    QPointer<QNetworkReply> reply;
};

} // namespace

QQuickImageResponse *RoundedPictureProvider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    return new RoundedResponse(id, requestedSize);
}

} // namespace qorvex
