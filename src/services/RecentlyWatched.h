#pragma once

#include "platform/OrderedJson.h"
#include "models/AccountSuffix.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace qorvex {

class Preferences;

// One entry of a recently watched list, its keys in the order the stored format has them.
class RecentlyWatchedRecord
{
public:
    // A channel as the live TV screen holds it. playedAddress is the address the record keeps: the
    // channel's own `stream_url` when nullopt, the account's live address for Xtream-codes accounts. A
    // stored address has its account parts masked (storedAddress) and keeps every other character.
    static RecentlyWatchedRecord channel(const QVariantMap &channel, const AccountParts &account,
                                         const std::optional<QString> &playedAddress, const QDateTime &now);

    // A film as its details page holds it: movieData is the page's details map (its `info` read as an
    // empty map when it is not one), streamId the page's film id when it was given, videoUrl the address
    // the page plays (stored masked).
    static RecentlyWatchedRecord movie(const QJsonObject &movieData, const std::optional<QString> &streamId,
                                       const QString &videoUrl, const AccountParts &account, const QDateTime &now);

    // A series as its details page holds it: seriesInfo is the page's details map (its `info` read as an
    // empty map when it is not one), seriesId the page's series id. Keys: name, series_id, stream_icon,
    // cover, watched_at, server_key (the series list's own suffix) and series_info.
    static RecentlyWatchedRecord series(const QJsonObject &seriesInfo, const QString &seriesId, const AccountParts &account,
                                        const QDateTime &now);

    const OrderedJsonObject &json() const { return object; }
    QString name() const;
    QString streamId() const;
    QString streamUrl() const;

    // The local date and time as ISO-8601 text without a zone offset.
    static QString watchedAt(const QDateTime &now);
    // An address as a record keeps it: SecretMasker::maskStoredAddress.
    static QString storedAddress(const QString &address);

private:
    OrderedJsonObject object;
};

// The writer shared by the channel, film and series lists: newest first, one entry per item, at most
// kMaxEntries. The other entries are kept byte for byte as they were stored.
namespace recently_watched {

inline constexpr int kMaxEntries = 20;
// Decides whether a stored entry stands for the item of the new record.
using SameItem = std::function<bool(const QJsonObject &stored)>;

// Puts record first in the JSON array stored under key. Empty on success; otherwise the reason, and the
// stored text is left as it was (a stored value that is not a JSON array is never repaired).
QString storeFirst(Preferences &store, const QString &key, const RecentlyWatchedRecord &record,
                   const SameItem &sameItem);

// The channel list of an account: "recently_watched_channels_" + the account suffix. Writes the console
// line "Channel saved successfully: " and the name, or "Error updating recently watched channels: " and
// the reason; never fails towards the caller.
QString channelsKey(const AccountParts &account);
void updateRecentlyWatchedChannels(Preferences &store, const QVariantMap &channel, const AccountParts &account,
                                   const std::optional<QString> &playedAddress,
                                   const QDateTime &now = QDateTime::currentDateTime());

// The film list of an account: "recently_watched_movies_" + the cleaned account suffix. A stored entry
// with the same `stream_id`, or with the same `stream_url` and `name`, gives way (values compared as
// stored). A failure writes "Error saving recently watched movie: " and the reason; never fails towards
// the caller.
QString moviesKey(const AccountParts &account);
void saveRecentlyWatchedMovie(Preferences &store, const RecentlyWatchedRecord &record, const AccountParts &account);

// The series list of an account: "recently_watched_series_" + server URL, user name, password digest and
// profile id joined by "|", a missing server URL, user name or password written as "" and a missing
// profile id as "null". A stored entry with the same `series_id` text gives way. A failure of the list
// writes "Error saving series locally: " and the reason; never fails towards the caller.
QString seriesSuffix(const AccountParts &account);
QString seriesKey(const AccountParts &account);
void saveRecentlyWatchedSeries(Preferences &store, const RecentlyWatchedRecord &record, const AccountParts &account);

} // namespace recently_watched

} // namespace qorvex
