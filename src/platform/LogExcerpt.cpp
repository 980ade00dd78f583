#include "platform/LogExcerpt.h"

namespace qorvex {

QString logExcerpt(QStringView body)
{
    constexpr qsizetype kKeep = 2048;
    if (body.size() <= kKeep)
        return body.toString();
    return body.first(kKeep).toString() + QStringLiteral(" … (%1 bytes)").arg(body.toUtf8().size());
}

} // namespace qorvex
