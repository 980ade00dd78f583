#include "player/PlaybackAddress.h"

#include <QSet>

namespace qorvex {

namespace {
const QSet<QString> &allowedSchemes()
{
    static const QSet<QString> schemes{
        QStringLiteral("http"),   QStringLiteral("https"),  QStringLiteral("rtmp"),  QStringLiteral("rtmps"),
        QStringLiteral("rtmpe"),  QStringLiteral("rtmpt"),  QStringLiteral("rtmpte"), QStringLiteral("rtmpts"),
        QStringLiteral("rtsp"),   QStringLiteral("rtsps"),  QStringLiteral("rtp"),   QStringLiteral("udp"),
        QStringLiteral("mms"),    QStringLiteral("mmsh"),   QStringLiteral("mmst"),  QStringLiteral("file"),
    };
    return schemes;
}
} // namespace

QString PlaybackAddress::schemeOf(const QString &address)
{
    // libmpv splits a protocol off at the first "://" (its pseudo-protocols included), whatever the
    // characters before it are, so the check does the same.
    const QString trimmed = address.trimmed();
    const qsizetype at = trimmed.indexOf(QLatin1String("://"));
    if (at < 0)
        return {};
    return trimmed.left(at).toLower();
}

bool PlaybackAddress::isOpenable(const QString &address)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty())
        return false;
    if (!trimmed.contains(QLatin1String("://")))
        return true; // a plain file path
    return allowedSchemes().contains(schemeOf(trimmed));
}

QString PlaybackAddress::refusalText(const QString &address)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("empty address");
    return QStringLiteral("refused to open an address of the scheme \"%1\"").arg(schemeOf(trimmed));
}

} // namespace qorvex
