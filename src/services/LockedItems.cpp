/*
 * Loads lists of locked ids from the preferences as sets, so order and duplicates are lost.
 * Loaders built on readSet treat a value they cannot read as empty without a word, while those
 * built on readReported log it and return nullopt.
 */
#include "services/LockedItems.h"

#include "platform/ConsoleLog.h"
#include "platform/LogCategories.h"
#include "platform/Preferences.h"

namespace qorvex::locked {

namespace {

QSet<QString> readSet(const Preferences &store, const QString &key)
{
    return storeLockedIdSet(store.getStringList(key).value_or(QStringList()));
}

std::optional<QSet<QString>> readReported(const Preferences &store, const QString &key, const QString &errorLine)
{
    const std::optional<QStringList> ids = store.getStringList(key);
    // No list although the key exists means a value of another type. An absent key passes this
    // test and gives an empty set, so nullopt stands for a bad value alone.
    if (!ids && store.contains(key)) {
        logLine(lcStorage(), errorLine + QStringLiteral("the stored value is not a list of texts"));
        return std::nullopt;
    }
    return storeLockedIdSet(ids.value_or(QStringList()));
}

} // namespace

QSet<QString> storeLockedIdSet(const QStringList &ids)
{
    return QSet<QString>(ids.begin(), ids.end());
}

QSet<QString> loadLockedChannels(const Preferences &store, const QString &profileId)
{
    return readSet(store, QStringLiteral("locked_channels_") + profileId);
}

QSet<QString> loadLockedMovies(const Preferences &store, const QString &profileId)
{
    return readSet(store, QStringLiteral("locked_movies_") + profileId);
}

std::optional<QSet<QString>> loadLockedM3UMovies(const Preferences &store, const QString &profileId)
{
    return readReported(store, QStringLiteral("locked_m3u_movies_") + profileId,
                        QStringLiteral("Error getting locked M3U movies: "));
}

// The key has no profile id in it, so one set is shared by all profiles.
QSet<QString> loadLockedSeries(const Preferences &store)
{
    return readSet(store, QStringLiteral("locked_series"));
}

std::optional<QSet<QString>> loadLockedM3USeries(const Preferences &store)
{
    return readReported(store, QStringLiteral("locked_m3u_series"), QStringLiteral("Error getting locked M3U series: "));
}

} // namespace qorvex::locked
