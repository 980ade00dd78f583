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

} // namespace qorvex::test
