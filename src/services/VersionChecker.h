#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace qorvex {

// A parsed version text: "version: 2.0+5" gives parts [2, 0] and build 5.
struct VersionComparison
{
    QList<int> parts{0};
    std::optional<int> build;

    static VersionComparison parse(const QString &text);
    int compareTo(const VersionComparison &other) const;
    QString toString() const;

    bool operator<(const VersionComparison &o) const { return compareTo(o) < 0; }
    bool operator<=(const VersionComparison &o) const { return compareTo(o) <= 0; }
    bool operator==(const VersionComparison &o) const { return compareTo(o) == 0; }
};

// What the version reply asks for.
struct VersionVerdict
{
    enum class Kind { Continue, Update, Maintenance };
    Kind kind = Kind::Continue;
    QString message;
    QString updateUrl;
};

// Asks the maker's server once per start whether this version may still be used and whether the service
// is in maintenance. The check only gives its verdict; the asking screen opens the status page or moves on.
class VersionChecker
{
public:
    // The decision for a reply's `data` object.
    static VersionVerdict decide(const VersionComparison &running, const QJsonObject &data);

    // Never fails: every error (no connection, the time-out, a status other than 200, a reply that is not
    // a JSON object or has no `data` object) gives the verdict to continue.
    static QCoro::Task<VersionVerdict> checkVersion();

    // Hands the address to the system when it is an http or https URL; logs otherwise.
    static bool _launchUpdateUrl(const QString &address);

    // Tests: the version the check reports as running, and the bound of the exchange (8 s).
    static void setRunningVersionForTests(const std::optional<QString> &version);
    static void setTimeout(std::chrono::milliseconds timeout);
    static QString runningVersion();
};

} // namespace qorvex
