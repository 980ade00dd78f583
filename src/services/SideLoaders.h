#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QVariantMap>

namespace qorvex {

class Preferences;
class UserDataManager;

// Favourites as a browser holds them: the ids and the rows. Neither is shown; they are read when the
// screen opens and never change while it is open.
struct FavoriteSet
{
    QSet<QString> ids;
    QList<QVariant> rows;
};

// The keys of the fallback favourites of one browser: a list of ids and a list of JSON texts of rows.
struct LocalFavoriteKeys
{
    QString idsKey;
    QString dataKey;

    static LocalFavoriteKeys channels(const QString &profileId); // favorite_channels_ / favorite_channels_data_
    static LocalFavoriteKeys series(const QString &profileId);   // favorite_series_ / favorite_series_data_
};

namespace favorites {

// The JSON value of a stored favourite text; throws std::runtime_error with the parser's message when the
// text is not JSON.
QVariant decodeFavoriteJson(const QString &text);

// The live TV favourites through the favourites manager, under the trimmed profile id ("default_profile"
// when that is empty): ids are the rows' non-empty `stream_id` texts. Any failure writes "Error loading
// favorites with new system: " and the reason and falls back to loadLocalFavorites with the channel keys
// of the profile id as it is.
FavoriteSet loadFavorites(UserDataManager &users, Preferences &store, const QString &profileId);

// The fallback lists. The ids are taken as they are stored; a data text that is not JSON writes "Error
// loading local favorites: " and the reason, and then the rows keep `previous`.
FavoriteSet loadLocalFavorites(Preferences &store, const LocalFavoriteKeys &keys,
                               const QList<QVariant> &previous = {});

} // namespace favorites

// The browsers' header clock: ticks once a second from start() until stop() or its owner goes; each tick
// is one redraw of the screen, which formats the time and keeps nothing.
class HeaderClock : public QObject
{
    Q_OBJECT

public:
    explicit HeaderClock(QObject *parent = nullptr);

    void start();
    void stop();
    bool isRunning() const { return timer.isActive(); }

    // The clock's two texts for a time: "HH:mm" and "EEEE, MMM d" (English names).
    static QStringList formatHeaderClock(const QDateTime &time);

Q_SIGNALS:
    void tick();

private:
    QTimer timer;
};

} // namespace qorvex
