/*
 * Puts the player prefix before a line and logs it.
 */
#include "player/PlayerLog.h"

#include "platform/ConsoleLog.h"

namespace qorvex {

void playerLogLine(const QString &text)
{
    logLine(lcPlayer(), QLatin1String(kPlayerLogPrefix) + text);
}

} // namespace qorvex
