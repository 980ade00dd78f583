#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QRect>

#include "support/ViewProbe.h"

namespace qorvex::test {

// A small poster for a loopback panel: a coloured field with the number n, as PNG bytes.
inline QByteArray posterPng(int n, QSize size = QSize(120, 180))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((n * 47) % 360, 160, 200));
    QPainter painter(&image);
    painter.setPen(Qt::white);
    painter.setFont(QFont(QStringLiteral("Sans"), size.height() / 4, QFont::Bold));
    painter.drawText(image.rect(), Qt::AlignCenter, QString::number(n));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The item's rectangle in window pixels.
inline QRect pixelRect(const QQuickItem *item)
{
    return sceneRect(item).toAlignedRect();
}

// Pixels (of a coarse sample) that differ between two images inside a rectangle.
inline int changedPixels(const QImage &a, const QImage &b, const QRect &area)
{
    int changed = 0;
    for (int y = area.top() + 2; y < area.bottom() - 2; y += 4)
        for (int x = area.left() + 2; x < area.right() - 2; x += 4)
            changed += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return changed;
}

// What a poster browser's window shows at one point of its backdrop, from the pixel's colour: the plain
// background colour (0x0F1E2E), a purple glow (red above green), a blue glow (green and blue well above
// red), or "other".
inline QString backdropTint(const QImage &image, QPoint at)
{
    const QColor c = image.pixelColor(at);
    const QColor plain(0x0F, 0x1E, 0x2E);
    if (qAbs(c.red() - plain.red()) + qAbs(c.green() - plain.green()) + qAbs(c.blue() - plain.blue()) <= 12)
        return QStringLiteral("plain");
    if (c.red() - c.green() > 8 && c.blue() > c.green())
        return QStringLiteral("purple");
    if (c.green() - c.red() > 20 && c.blue() - c.red() > 40)
        return QStringLiteral("blue");
    return QStringLiteral("other");
}

// A point of a browser's window in design units (1920 wide; y measured from the top, or from the bottom
// when negative), as the glows are placed: both by the horizontal scale.
inline QPoint backdropPoint(const QImage &image, double x, double y)
{
    const double s = image.width() / 1920.0;
    return QPoint(x < 0 ? int(image.width() + x * s) : int(x * s), y < 0 ? int(image.height() + y * s) : int(y * s));
}

} // namespace qorvex::test
