#pragma once

#include "models/CatalogueRecord.h"
#include "models/OpenedProfile.h"
#include "services/catalogue/CatalogueSource.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QSet>

#include <chrono>
#include <optional>

namespace qorvex {

// What opening a film and opening a series share.
namespace opening {

// The first of keys present with a value other than null, which must be a text (else ServiceError
// naming what: "the film's name is not a text"); fallback when none is present.
QString entryText(const QJsonObject &entry, std::initializer_list<QLatin1StringView> keys, const QString &fallback,
                  const QString &what);

// An entry of the opened playlist file (a playlist profile, and the entry says `isM3U` true): it plays
// at once and its lock is looked up in the playlist's own locked list.
bool isPlaylistEntry(const OpenedProfile &profile, const QJsonObject &entry);

// Whether opening the entry of that id asks for the PIN: a playlist entry when the playlist's locked
// list holds the id, any other when the other list does.
bool asksPin(const OpenedProfile &profile, const QJsonObject &entry, const QString &id, const QSet<QString> &locked,
             const QSet<QString> &lockedPlaylist);

// The account values a details page carries: "demo" for each for the demo profile, else the profile's.
struct PageAccount
{
    std::optional<QString> serverUrl;
    std::optional<QString> username;
    std::optional<QString> password;
};
PageAccount pageAccount(const OpenedProfile &profile);

// How long an open waits for the information of one film or series (15 s); past it the request fails as
// any other failure does. Tests shorten it. The catalogue's own requests have no such bound.
std::chrono::milliseconds informationTimeout();
void setInformationTimeout(std::chrono::milliseconds timeout);

// The information of a film (get_vod_info / getMovieInfo) or a series (get_series_info / getSeriesInfo)
// from the gateway or the panel within informationTimeout(), kept whole as it came; nothing when the
// answer is not usable or did not come in time, after the
// console line "Failed to load <kind> info: " + status, or "Error fetching <kind> info: " + the error (an
// empty gateway answer writes nothing). The panel's series answer is written to the console, cut and
// masked. Never throws.
QCoro::Task<std::optional<QJsonObject>> fetchInformation(OpenedProfile profile, CatalogueKind kind, QString id);

} // namespace opening

} // namespace qorvex
