#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace qorvex {

class NavigationService;
class Page;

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
// is in maintenance; replaces the whole history with a status page, or runs the continuation.
class VersionChecker
{
public:
    // The decision for a reply's `data` object.
    static VersionVerdict decide(const VersionComparison &running, const QJsonObject &data);

    // Never fails: every error ends in the continuation (when the asking page is still shown).
    static QCoro::Task<void> checkVersion(QPointer<Page> askingPage, std::function<void()> continuation);

    static void showRequiredUpdatePage(NavigationService *navigation, const QString &updateUrl, const QString &message);
    static void showSystemMaintenancePage(NavigationService *navigation, const QString &message);
    // Hands the address to the system when it is an http or https URL; logs otherwise.
    static bool _launchUpdateUrl(const QString &address);

    // Tests: the version the check reports as running, and the bound of the exchange (8 s).
    static void setRunningVersionForTests(const std::optional<QString> &version);
    static void setTimeout(std::chrono::milliseconds timeout);
    static QString runningVersion();
};

} // namespace qorvex
