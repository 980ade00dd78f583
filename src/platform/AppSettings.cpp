/*
 * Supplies settings by looking first at an environment variable and then at the value compiled in.
 * Nothing is cached, so each call sees the current environment. Texts are passed on as found,
 * while byte limits must parse as positive numbers.
 */
#include "platform/AppSettings.h"

#include "platform/build_config.h"

#include <QUrl>

namespace qorvex {

namespace {
QString setting(const char *variable, const char *buildDefault)
{
    // Tests whether the variable is set, not whether it has text, so an empty variable still
    // replaces the build's value.
    if (qEnvironmentVariableIsSet(variable))
        return qEnvironmentVariable(variable);
    return QString::fromUtf8(buildDefault);
}
qint64 byteSetting(const char *variable, const char *buildDefault, qint64 fallback)
{
    // An unset variable reads as empty text, fails to parse and leads on to the build's value.
    // "0", "-5" and "64M" are passed over the same way.
    for (const QString &text : {qEnvironmentVariable(variable), QString::fromUtf8(buildDefault)}) {
        bool ok = false;
        const qint64 value = text.trimmed().toLongLong(&ok);
        if (ok && value > 0)
            return value;
    }
    return fallback;
}
} // namespace

QString AppSettings::gatewayHost()
{
    return setting("QORVEX_GATEWAY_HOST", QORVEX_DEFAULT_GATEWAY_HOST);
}

QString AppSettings::apiEndpoint()
{
    return setting("QORVEX_API_ENDPOINT", QORVEX_DEFAULT_API_ENDPOINT);
}

QString AppSettings::keyAccessPassword()
{
    return setting("QORVEX_KEY_ACCESS_PASSWORD", QORVEX_DEFAULT_KEY_ACCESS_PASSWORD);
}

QString AppSettings::defaultParentalPin()
{
    return setting("QORVEX_DEFAULT_PARENTAL_PIN", QORVEX_DEFAULT_PARENTAL_PIN_VALUE);
}

QString AppSettings::weatherKey()
{
    return setting("QORVEX_WEATHER_KEY", QORVEX_DEFAULT_WEATHER_KEY);
}

QString AppSettings::weatherServiceUrl()
{
    return setting("QORVEX_WEATHER_URL", QORVEX_DEFAULT_WEATHER_URL);
}

QString AppSettings::supportNumber()
{
    return setting("QORVEX_SUPPORT_NUMBER", QORVEX_DEFAULT_SUPPORT_NUMBER);
}

QString AppSettings::versionText()
{
    return QStringLiteral(QORVEX_VERSION_TEXT);
}

qint64 AppSettings::memoryBodyLimit()
{
    return byteSetting("QORVEX_MEMORY_BODY_LIMIT", QORVEX_DEFAULT_MEMORY_BODY_LIMIT, qint64(256) << 20);
}

qint64 AppSettings::downloadLimit()
{
    // The cast comes before the shift because 4 << 30 is 4294967296, too big for a 32-bit int.
    return byteSetting("QORVEX_DOWNLOAD_LIMIT", QORVEX_DEFAULT_DOWNLOAD_LIMIT, qint64(4) << 30);
}

// Replaces a final .php name with scriptName, or appends scriptName when the path ends in a
// folder: /panel/api.php?a=b and /panel/ both lead to /panel/version_check.php for that script.
QString AppSettings::makerScriptUrl(const QString &scriptName)
{
    QString base = apiEndpoint().trimmed();
    const int query = base.indexOf(QLatin1Char('?'));
    // The query goes first, since a slash inside it would otherwise be taken for the last one of
    // the path.
    if (query >= 0)
        base.truncate(query);
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const int slash = base.lastIndexOf(QLatin1Char('/'));
    const bool lastIsScript = slash >= 0 && base.mid(slash + 1).endsWith(QStringLiteral(".php"));
    if (lastIsScript)
        base.truncate(slash);
    return base + QLatin1Char('/') + scriptName;
}

} // namespace qorvex
