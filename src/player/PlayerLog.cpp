#include "player/PlayerLog.h"

#include "platform/ConsoleLog.h"

namespace qorvex {

Q_LOGGING_CATEGORY(lcPlayer, "qorvex.player")

void playerLogLine(const QString &text)
{
    ConsoleLog::write(QLatin1String(kPlayerLogPrefix) + text);
}

} // namespace qorvex
