#pragma once

#include <QLoggingCategory>
#include <QString>

namespace qorvex {

Q_DECLARE_LOGGING_CATEGORY(lcPlayer)

// The prefix of every console line the playback layer writes for libmpv's messages and errors.
inline constexpr auto kPlayerLogPrefix = "[player] ";

// One console line of the playback layer, through the masking sink (libmpv quotes whole addresses).
void playerLogLine(const QString &text);

} // namespace qorvex
