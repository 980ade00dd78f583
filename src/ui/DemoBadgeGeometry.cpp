/*
 * Turns a drift progress and a Scaling into the badge's size and margins, and caches them for the
 * property readers. Setters and the Scaling's change signal all lead to update(), which announces
 * only a placement that differs.
 */
#include "ui/DemoBadgeGeometry.h"

#include "platform/Scaling.h"

#include <QQmlEngine>

#include <cmath>

namespace qorvex {

DemoBadgeGeometry::Placement DemoBadgeGeometry::placement(qreal v, const Scaling &scaling)
{
    // Not-a-number is caught first, because it compares false with both bounds. At 0.5 the top is
    // 100 + 200 * 0.5 = 200 design units.
    const qreal t = std::isnan(v) ? 0 : qBound<qreal>(0, v, 1);
    Placement p;
    p.diameter = qMin(scaling.w(kDesignDiameter), scaling.h(kDesignDiameter));
    p.top = scaling.h(kDesignTopStart + kDesignTopTravel * t);
    p.right = scaling.w(kDesignRightStart + kDesignRightTravel * t);
    return p;
}

QRectF DemoBadgeGeometry::rect(qreal v, const Scaling &scaling, qreal layoutWidth)
{
    const Placement p = placement(v, scaling);
    return QRectF(layoutWidth - p.right - p.diameter, p.top, p.diameter, p.diameter);
}

DemoBadgeGeometry::DemoBadgeGeometry(QObject *parent)
    : QObject(parent)
{
}

void DemoBadgeGeometry::setProgress(qreal value)
{
    // Not-a-number never equals itself, so without the second test setting it repeatedly would
    // signal every time.
    if (value == v || (std::isnan(value) && std::isnan(v)))
        return;
    v = value;
    Q_EMIT progressChanged();
    update();
}

void DemoBadgeGeometry::setScaling(Scaling *scaling)
{
    if (scaling == scale)
        return;
    // Otherwise the former Scaling would keep triggering updates.
    disconnect(scaleConnection);
    scale = scaling;
    if (scale)
        scaleConnection = connect(scale, &Scaling::changed, this, &DemoBadgeGeometry::update);
    Q_EMIT scalingChanged();
    update();
}

void DemoBadgeGeometry::update()
{
    const Placement next = scale ? placement(v, *scale) : Placement{};
    if (next.diameter == current.diameter && next.top == current.top && next.right == current.right)
        return;
    current = next;
    Q_EMIT geometryChanged();
}

void DemoBadgeGeometry::registerQml()
{
    qmlRegisterType<DemoBadgeGeometry>("Qorvex", 1, 0, "DemoBadgeGeometry");
}

} // namespace qorvex
