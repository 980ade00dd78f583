/*
 * Announces this installation to the server with one JSON POST and records success in the
 * preferences store. The registering coroutine checks the stored flag, reads the device
 * information, has the body built, posts it and then tests the reply in stages: transport, HTTP
 * status, JSON form, `success`. A failure at one of these stages logs a line and returns with the
 * flag untouched, so the next start tries again.
 */
#include "services/InstallRegistration.h"

#include "platform/AppSettings.h"
#include "platform/ConsoleLog.h"
#include "platform/HttpClient.h"
#include "platform/OrderedJson.h"
#include "platform/Preferences.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QUrl>

namespace qorvex {

namespace {
// Absent and false both mean "not registered yet"; true is stored only after the server has
// confirmed.
const QString kFlag = QStringLiteral("first_launch_registered");
}

// Chosen at compile time through Qt's platform macros; only other systems ask for the kernel name
// at run time. The result is sent as `os` and also ends the fallback id.
QString InstallRegistration::operatingSystem()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("linux");
#else
    return QSysInfo::kernelType().toLower();
#endif
}

QByteArray InstallRegistration::requestBody(const std::optional<DeviceInfo> &device, const QDateTime &now)
{
    // Without device information the id is built from the clock: on Linux, a `now` of
    // 1700000000000 ms gives "usr_1700000000000_linux". The timestamp below uses the same `now`,
    // so the two agree.
    const QString id = device ? device->deviceId
                              : QStringLiteral("usr_%1_%2").arg(now.toMSecsSinceEpoch()).arg(operatingSystem());
    const QString name = device ? device->computerName : QStringLiteral("Unknown Device");
    OrderedJsonObject body;
    body.insert(QStringLiteral("device_id"), id);
    body.insert(QStringLiteral("device_name"), name);
    body.insert(QStringLiteral("os"), operatingSystem());
    body.insert(QStringLiteral("timestamp"), now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    return body.toJson();
}

QCoro::Task<void> InstallRegistration::_checkAndRegisterInstall(Preferences &store)
{
    co_await _checkAndRegisterInstall(store, Options{});
}

// `store` is held by reference and used again after both awaits, so it must outlive the task;
// `options` is a copy owned by the coroutine.
QCoro::Task<void> InstallRegistration::_checkAndRegisterInstall(Preferences &store, Options options)
{
    if (store.getBool(kFlag) == std::optional<bool>(true)) {
        logLine(lcStartup(), QStringLiteral("DEBUG: App already registered in previous launch."));
        co_return;
    }
    logLine(lcStartup(), QStringLiteral("DEBUG: First launch detected! Registering installation..."));

    // A failed read does not stop the registration: `info` stays empty and requestBody falls back
    // to the generated id and "Unknown Device".
    const DeviceInfoRead device = co_await DeviceInfoReader::read(options.deviceInfoBound, options.deviceReader);
    if (!device.info)
        logLine(lcStartup(), QStringLiteral("DEBUG: Device info retrieval failed, fallback to timestamp UUID: ") + device.error);

    const QByteArray body = requestBody(device.info, QDateTime::currentDateTime());
    const QUrl url(AppSettings::makerScriptUrl(QStringLiteral("register_install.php")));
    const HttpHeaders headers{{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}};
    const HttpResponse response = co_await HttpClient::shared().postJson(url, body, headers, options.postTimeout);

    if (!response.ok()) {
        logLine(lcStartup(), QStringLiteral("DEBUG: Connection error while registering installation: ") + response.error);
        co_return;
    }
    if (response.statusCode != 200) {
        logLine(lcStartup(), QStringLiteral("DEBUG: Server failed to register installation. Code: ") + QString::number(response.statusCode));
        co_return;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(response.text.toUtf8(), &error);
    // Valid JSON that is not an object, such as `[1]`, has no parser error to show, hence the
    // separate text in the log line.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        logLine(lcStartup(), QStringLiteral("DEBUG: Connection error while registering installation: ")
                + (error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("the reply is not a JSON object")));
        co_return;
    }
    const QJsonObject reply = doc.object();
    const QJsonValue success = reply.value(QStringLiteral("success"));
    // Only a JSON true counts. A reply with `"success": 1` or `"success": "true"` takes the else
    // branch and leaves the flag unset.
    if (success.isBool() && success.toBool()) {
        logLine(lcStartup(), QStringLiteral("DEBUG: Installation registered successfully on server."));
        store.setBool(kFlag, true);
    } else {
        logLine(lcStartup(), QStringLiteral("DEBUG: Server responded with error: ") + jsonValueText(reply.value(QStringLiteral("message"))));
    }
}

} // namespace qorvex
