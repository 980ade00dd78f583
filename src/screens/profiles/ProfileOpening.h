#pragma once

#include "models/ProfileArguments.h"

#include <QCoroTask>
#include <QPointer>
#include <QVariantMap>

#include <chrono>
#include <optional>

namespace qorvex {

class NavigationService;
class Page;
class Preferences;

// The home hub of an opened profile: the one place that builds it for the profile pages.
Page *makeHomePage(const ProfileArguments &arguments);
// The profile arguments of a page made by makeHomePage (nothing for any other page).
std::optional<ProfileArguments> homePageArguments(const Page *page);

QVariantMap profileArgumentsToMap(const ProfileArguments &arguments);
ProfileArguments profileArgumentsFromMap(const QVariantMap &map);

// Drops the `local_playlists` entry under a profile name, keeping the other entries and every file: the
// profile then downloads its playlist on its next open. A stored text that is not a JSON object is left
// as it is.
void forgetLocalPlaylist(Preferences &store, const QString &name);

struct ProfileOpeningSettings
{
    std::chrono::milliseconds keyLookupBound{20000}; // the key lookup's dialog gives up after this
    Preferences *preferences = nullptr;              // the process-wide store when null
};

// Opening a profile row of the profiles screen (`handleProfileTap`): decides from the row what must be
// looked up or fetched before the home hub opens, which profile arguments it gets, and how the user is
// told when the profile cannot be opened. The first rule that applies decides:
//   demo row; key-access row (the key is looked up again under a progress dialog); a gateway row;
//   an Xtream-codes or M3U-with-credentials row; a playlist-file row; an M3U URL row (the cleaned copy
//   of its last download, else the download page); anything else does nothing.
// A hub that waits for a key lookup or a one-time cleaning opens only while the page that was current
// at the tap still is: a user who moved on meanwhile is not taken back.
class ProfileOpener
{
public:
    explicit ProfileOpener(NavigationService *navigation, ProfileOpeningSettings settings = {});

    // Not a coroutine itself: the work runs on copies of the settings, so the opener may go away while
    // a lookup is pending.
    QCoro::Task<void> handleProfileTap(QVariantMap row) const { return run(nav, settings, std::move(row)); }
    static QCoro::Task<void> run(QPointer<NavigationService> navigation, ProfileOpeningSettings settings,
                                 QVariantMap row);

    // The hub's arguments for a row that opens without a lookup or download (rules 1, 3, 4, 5), and for
    // the key-access and M3U URL rows once their lookup or copy is there (m3uPath).
    static ProfileArguments argumentsFor(const QVariantMap &row, const std::optional<QString> &m3uPath = {});

private:
    static QCoro::Task<void> openKeyAccess(QPointer<NavigationService> navigation, ProfileOpeningSettings settings,
                                           QVariantMap row, QPointer<Page> tapped);
    static QCoro::Task<void> openM3uUrl(QPointer<NavigationService> navigation, ProfileOpeningSettings settings,
                                        QVariantMap row, QPointer<Page> tapped);
    static void pushHub(NavigationService *navigation, const ProfileArguments &arguments, bool landscape);
    // pushHub once a wait is over: nothing unless tapped (the page current at the tap) is current still.
    static void pushHubOver(NavigationService *navigation, const QPointer<Page> &tapped,
                            const ProfileArguments &arguments, bool landscape);
    static void showError(NavigationService *navigation, const QString &message);

    QPointer<NavigationService> nav;
    ProfileOpeningSettings settings;
};

} // namespace qorvex
