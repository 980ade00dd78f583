#pragma once

#include "support/ViewProbe.h"

#include <QList>
#include <QQuickItem>
#include <QString>

#include <algorithm>
#include <cmath>

namespace qorvex::test {

// A list view's scroll offset counted from its start: 0 where it stands scrolled all the way up, the
// room it keeps above its first row (topMargin, a header) included.
inline double scrollOffset(const QQuickItem *view)
{
    return view->property("contentY").toDouble() - view->property("originY").toDouble()
         + view->property("topMargin").toDouble();
}

// The furthest offset the view's content lets it stand at.
inline double furthestOffset(const QQuickItem *view)
{
    return std::max(0.0, view->property("contentHeight").toDouble() + view->property("topMargin").toDouble()
                             + view->property("bottomMargin").toDouble() - view->height());
}

// Scrolls the view, as the mouse wheel leaves it, to that share of its furthest offset (rounded to a
// whole pixel); the offset it now stands at.
inline double scrollTo(QQuickItem *view, double share)
{
    const double offset = std::round(share * furthestOffset(view));
    view->setProperty("contentY", view->property("contentY").toDouble() + offset - scrollOffset(view));
    return offset;
}

// The view's offsets with the animations held: the one it stands at now, then one after each frame
// (16 ms of animation time), until it has stood at its start for three frames or boundMs have passed.
// With a shot name, the window is kept as that screenshot at the first frame past half of the way.
inline QList<double> offsetsToTheTop(const RootWindow &harness, const QQuickItem *view, const QString &shotName = {},
                                     int boundMs = 800)
{
    QList<double> offsets{scrollOffset(view)};
    bool shot = shotName.isEmpty();
    int atStart = 0;
    for (int done = 0; done < boundMs && atStart < 3; done += 16) {
        harness.stepAnimations(16);
        offsets.append(scrollOffset(view));
        atStart = std::abs(offsets.last()) < 0.5 ? atStart + 1 : 0;
        if (!shot && offsets.last() < offsets.first() / 2) {
            harness.grab(shotName);
            shot = true;
        }
    }
    return offsets;
}

// What is wrong with offsets read a frame (16 ms) apart for a scroll eased in and out from `from` to the
// top over 300 ms; empty when nothing is. The scroll starts where the view stood, never turns back, has
// its slowest steps at its two ends, stands strictly between its ends for about 300 ms and ends at 0.
inline QString easesToTheTop(const QList<double> &offsets, double from)
{
    QStringList read;
    for (double o : offsets)
        read.append(QString::number(o, 'f', 1));
    const QString seen = QStringLiteral(" (from %1: %2)").arg(from).arg(read.join(QLatin1Char(' ')));
    if (offsets.isEmpty() || std::abs(offsets.first() - from) > 1)
        return QStringLiteral("the view did not stand where it was before the scroll") + seen;
    if (std::abs(offsets.last()) > 0.5)
        return QStringLiteral("the view did not end at its start") + seen;
    QList<double> steps;
    int between = 0;
    for (qsizetype i = 1; i < offsets.size(); ++i) {
        if (offsets.at(i) > offsets.at(i - 1) + 0.5)
            return QStringLiteral("the view turned back") + seen;
        if (offsets.at(i - 1) - offsets.at(i) > 0.01)
            steps.append(offsets.at(i - 1) - offsets.at(i));
        between += offsets.at(i) > 0.5 && offsets.at(i) < from - 0.5 ? 1 : 0;
    }
    // 300 ms are 18.75 frames: the first frame past the start to the last before the top.
    if (between < 16 || between > 20)
        return QStringLiteral("the view stood between its ends for %1 frames, not for about 300 ms").arg(between) + seen;
    const double largest = *std::max_element(steps.cbegin(), steps.cend());
    if (steps.first() > largest / 3 || steps.last() > largest / 3)
        return QStringLiteral("the scroll is not eased in and out") + seen;
    return {};
}

} // namespace qorvex::test
