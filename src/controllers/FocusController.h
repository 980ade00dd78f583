#pragma once

#include <QObject>

namespace qorvex {

// A controller with no behaviour of its own, registered as permanent for the whole run.
class FocusController : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
};

} // namespace qorvex
