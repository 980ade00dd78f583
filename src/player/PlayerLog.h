#pragma once

#include "platform/LogCategories.h"

#include <QString>

namespace qorvex {

// The prefix of every console line the playback layer writes for libmpv's messages and errors.
inline constexpr auto kPlayerLogPrefix = "[player] ";

// One console line of the playback layer (category qorvex.player), through the masking sink (libmpv
// quotes whole addresses).
void playerLogLine(const QString &text);

} // namespace qorvex
