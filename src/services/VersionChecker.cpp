/*
 * Asks a server script which app versions are current and turns the reply into a verdict:
 * maintenance, update or nothing to do. checkVersion parses the running version, fetches the JSON
 * and passes its data object to decide, which compares versions and picks the message. A failed
 * request or unusable reply ends in the default verdict, the same one decide gives when nothing
 * applies. The version override and the timeout are process-wide settings that the next check
 * picks up.
 */
#include "services/VersionChecker.h"

#include "platform/AppSettings.h"
#include "platform/ConsoleLog.h"
#include "platform/HostWindow.h"
#include "platform/HttpClient.h"
#include "platform/OrderedJson.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace qorvex {

namespace {

std::optional<QString> &runningOverride()
{
    // Returned by reference, so one function serves both runningVersion() and the setter; nullopt
    // means no override.
    static std::optional<QString> v;
    return v;
}

std::chrono::milliseconds &checkTimeout()
{
    static std::chrono::milliseconds t{8000};
    return t;
}

int wholeNumber(const QString &text)
{
    bool ok = false;
    // A piece that is not wholly a number counts as 0, so "3b" gives 0 and " 3 " gives 3.
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

QString member(const QJsonObject &data, const char *key, const QString &fallback)
{
    const QJsonValue v = data.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return fallback;
    return jsonValueText(v);
}

} // namespace

VersionComparison VersionComparison::parse(const QString &input)
{
    VersionComparison v;
    QString text = input.trimmed();
    if (text.isEmpty())
        return v;
    // Drops a label before the version: "App: 1.2.3+45" leaves "1.2.3+45". The last colon counts
    // when there are several.
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0)
        text = text.mid(colon + 1).trimmed();
    const QStringList pieces = text.split(QLatin1Char('+'));
    const QString core = pieces.first().trimmed();
    // With more than one plus sign the last piece is the build: "1.2+3+4" has core "1.2" and build
    // 4, and the 3 is ignored.
    const QString buildText = pieces.size() >= 2 ? pieces.last().trimmed() : QString();
    if (!core.isEmpty()) {
        // The default parts are cleared only when there is a core to replace them, so "+7" keeps
        // them and sets just the build.
        v.parts.clear();
        for (const QString &piece : core.split(QLatin1Char('.')))
            v.parts.append(wholeNumber(piece));
    }
    if (!buildText.isEmpty()) {
        bool ok = false;
        const int b = buildText.toInt(&ok);
        // A build text that is not a number leaves the build unset, where a bad core piece becomes
        // 0.
        if (ok)
            v.build = b;
    }
    return v;
}

int VersionComparison::compareTo(const VersionComparison &other) const
{
    // Missing parts count as 0, so 1.2 equals 1.2.0. Parts are compared as numbers, which puts
    // 1.10 after 1.9.
    const qsizetype n = qMax(parts.size(), other.parts.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int a = i < parts.size() ? parts.at(i) : 0;
        const int b = i < other.parts.size() ? other.parts.at(i) : 0;
        if (a != b)
            return a < b ? -1 : 1;
    }
    // The build decides only between equal parts, and a missing build equals build 0.
    const int a = build.value_or(0);
    const int b = other.build.value_or(0);
    return a == b ? 0 : (a < b ? -1 : 1);
}

QString VersionComparison::toString() const
{
    QStringList texts;
    for (int p : parts)
        texts.append(QString::number(p));
    QString out = texts.join(QLatin1Char('.'));
    if (build)
        out += QLatin1Char('+') + QString::number(*build);
    return out;
}

VersionVerdict VersionChecker::decide(const VersionComparison &running, const QJsonObject &data)
{
    // A missing or null field reads as version "1".
    const VersionComparison latest = VersionComparison::parse(member(data, "latest_version_code", QStringLiteral("1")));
    const VersionComparison minimum = VersionComparison::parse(member(data, "min_required_version_code", QStringLiteral("1")));
    const QString updateUrl = member(data, "update_url", {}).trimmed();
    const QString message = member(data, "message", {}).trimmed();
    const QJsonValue active = data.value(QStringLiteral("is_active"));
    // Accepts true or the number 1; a string such as "1" does not switch maintenance on.
    const bool maintenance = (active.isBool() && active.toBool()) || (active.isDouble() && active.toDouble() == 1.0);
    logLine(lcStartup(), QStringLiteral("Version check remote: latest=%1 min=%2 maintenance=%3")
                .arg(latest.toString(), minimum.toString(), maintenance ? QStringLiteral("true") : QStringLiteral("false")));

    // Tested before the versions, so maintenance hides an update notice. Without a message there
    // is nothing to show, and the version comparison goes on.
    if (maintenance && !message.isEmpty())
        return {VersionVerdict::Kind::Maintenance, message, {}};
    if (running <= minimum || running < latest) {
        // When both conditions hold, the newer-version text wins: running 1.0 with minimum 1.5 and
        // latest 2.0 gets the first message.
        const QString text = running < latest
            ? QStringLiteral("A newer version is available. Please update to continue.")
            : QStringLiteral("Your app version is no longer supported. Please update to continue.");
        return {VersionVerdict::Kind::Update, text, updateUrl};
    }
    return {};
}

QString VersionChecker::runningVersion()
{
    return runningOverride().value_or(AppSettings::versionText());
}

void VersionChecker::setRunningVersionForTests(const std::optional<QString> &version)
{
    runningOverride() = version;
}

void VersionChecker::setTimeout(std::chrono::milliseconds timeout)
{
    checkTimeout() = timeout;
}

QCoro::Task<VersionVerdict> VersionChecker::checkVersion()
{
    const VersionComparison running = VersionComparison::parse(runningVersion());
    logLine(lcStartup(), QStringLiteral("App version checked: ") + running.toString());

    const QUrl url(AppSettings::makerScriptUrl(QStringLiteral("version_check.php")));
    const HttpHeaders noHeaders;
    // The coroutine is suspended here until the reply comes; the timeout is read at this moment,
    // so a later setTimeout affects only later checks.
    const HttpResponse response = co_await HttpClient::shared().get(url, noHeaders, checkTimeout());
    if (!response.ok()) {
        logLine(lcStartup(), QStringLiteral("Version check failed: ") + response.error);
        co_return VersionVerdict{};
    }
    // A reply with another status is dropped without a log line, unlike a failed request.
    if (response.statusCode != 200)
        co_return VersionVerdict{};
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(response.text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        logLine(lcStartup(), QStringLiteral("Version check failed: ")
                + (error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("the reply is not a JSON object")));
        co_return VersionVerdict{};
    }
    // The verdict fields sit one level down, under "data"; a reply without that object gives the
    // default verdict.
    const QJsonValue data = doc.object().value(QStringLiteral("data"));
    if (!data.isObject())
        co_return VersionVerdict{};
    co_return decide(running, data.toObject());
}

bool VersionChecker::_launchUpdateUrl(const QString &address)
{
    const bool opened = HostWindow::shared().openUrl(address);
    // The failure is logged and also returned, so the caller can react to it.
    if (!opened)
        logLine(lcStartup(), QStringLiteral("Unable to launch update URL: ") + address);
    return opened;
}

} // namespace qorvex
