#include "platform/Scaling.h"

namespace qorvex {

Scaling::Scaling(QObject *parent)
    : QObject(parent)
{
}

void Scaling::setWindowSize(qreal newWidth, qreal newHeight)
{
    newWidth = qMax<qreal>(1, newWidth);
    newHeight = qMax<qreal>(1, newHeight);
    if (qFuzzyCompare(newWidth, width) && qFuzzyCompare(newHeight, height))
        return;
    width = newWidth;
    height = newHeight;
    Q_EMIT changed();
}

} // namespace qorvex
