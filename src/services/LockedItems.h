#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace qorvex {

class Preferences;

// The locked lists of the browsers: string lists of item ids that nothing in the application writes.
// A missing list reads as empty.
namespace locked {

QSet<QString> storeLockedIdSet(const QStringList &ids);

// "locked_channels_" + profile id.
QSet<QString> loadLockedChannels(const Preferences &store, const QString &profileId);
// "locked_movies_" + profile id.
QSet<QString> loadLockedMovies(const Preferences &store, const QString &profileId);
// "locked_m3u_movies_" + profile id; a stored value that is not a list writes "Error getting locked M3U
// movies: " and gives nullopt (the caller's set stays as it was).
std::optional<QSet<QString>> loadLockedM3UMovies(const Preferences &store, const QString &profileId);
// "locked_series" (no suffix).
QSet<QString> loadLockedSeries(const Preferences &store);
// "locked_m3u_series" (no suffix); failures as loadLockedM3UMovies, "Error getting locked M3U series: ".
std::optional<QSet<QString>> loadLockedM3USeries(const Preferences &store);

} // namespace locked

} // namespace qorvex
