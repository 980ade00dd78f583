/*
 * Keeps the two sizes reported by the view and works out the tile size from them at each read, so
 * no derived value is stored. Each setter ignores an unchanged size and otherwise stores before it
 * signals, so that listeners read new values.
 */
#include "screens/home/HomeLayout.h"

#include "platform/Scaling.h"

#include <QtGlobal>

namespace qorvex {

HomeLayout::HomeLayout(QObject *parent)
    : QObject(parent)
{
}

void HomeLayout::setWindowSize(qreal width, qreal height)
{
    if (qFuzzyCompare(width, window.width) && qFuzzyCompare(height, window.height))
        return;
    window = {width, height};
    Q_EMIT windowChanged();
    Q_EMIT changed();
}

void HomeLayout::setTileArea(qreal width, qreal height)
{
    if (qFuzzyCompare(width, area.width) && qFuzzyCompare(height, area.height))
        return;
    area = {width, height};
    Q_EMIT changed();
}

qreal HomeLayout::w(qreal design) const
{
    return design * window.width / Scaling::kDesignWidth;
}

qreal HomeLayout::h(qreal design) const
{
    return design * qMax(window.height, Scaling::kMinScaledHeight) / Scaling::kDesignHeight;
}

qreal HomeLayout::tileWidth() const
{
    if (tilesInOneRow())
        return w(380);
    // Two tiles share a row: in a 1920 wide window, an area of 800 gives (800 - 18) / 2 = 391,
    // within 220 to 420.
    return qBound(w(220), (area.width - w(18)) / 2, w(420));
}

qreal HomeLayout::tileHeight() const
{
    qreal height = h(tilesInOneRow() ? 500 : 440);
    if (!scrollTiles()) {
        // The area's height bounds the tile: at most the area less h(24), then at least h(320).
        height = qMin(height, area.height - h(24));
        height = qMax(height, h(320));
    }
    return height;
}

} // namespace qorvex
