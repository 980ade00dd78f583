#pragma once

#include <QString>
#include <QStringView>

namespace qorvex {

// The part of a reply body that a console line shows: at most its first 2 KB, then " … (N bytes)".
QString logExcerpt(QStringView body);

} // namespace qorvex
