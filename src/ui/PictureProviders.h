#pragma once

#include <QColor>
#include <QImage>
#include <QQuickAsyncImageProvider>
#include <QQuickImageProvider>
#include <QSize>
#include <QString>

namespace qorvex {

// The views' icons: our own white SVGs under :/qorvex/assets/icon, drawn at the asked size in the
// asked colour. The address is "image://icon/<name>/<colour>", the colour written as hex digits
// without the '#' (RRGGBB or AARRGGBB, as QML writes a colour). Each size and colour is drawn once and
// kept by the engine's picture cache, so a list of rows shares one texture per look.
class IconProvider : public QQuickImageProvider
{
public:
    IconProvider();
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    // The icon `name` drawn at `size` in `colour`; a null image for an unknown name.
    static QImage draw(const QString &name, const QColor &colour, QSize size);
};

// `source` scaled to cover a box of `box` pixels (cropped about its centre) with its corners rounded
// by `radius` pixels: outside the rounding the result is transparent.
QImage roundedCover(const QImage &source, QSize box, qreal radius);

// Posters with rounded corners made when they are decoded, so the grid draws one plain texture per
// card (no mask layer, no shader). The address is "image://rounded/<radius>/<picture address,
// percent-encoded>" and the Image's sourceSize is the box the picture covers, in pixels; the radius is
// in the same pixels. Network pictures go through the bounded disk cache of the other pictures; file and
// resource addresses are read directly.
class RoundedPictureProvider : public QQuickAsyncImageProvider
{
public:
    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;
};

} // namespace qorvex
