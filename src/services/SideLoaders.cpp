/*
 * Loads a profile's favourites and drives the clock in the browsers' headers. Favourites come from
 * the favourites manager first; if that throws, the ids and row texts stored directly in
 * Preferences are used, and either way the caller gets a FavoriteSet. The clock is a repeating
 * timer that only signals, leaving the caller to format the current time.
 */
#include "services/SideLoaders.h"

#include "platform/ConsoleLog.h"
#include "platform/LogCategories.h"
#include "platform/OrderedJson.h"
#include "platform/Preferences.h"
#include "services/UserDataManager.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocale>

#include <stdexcept>

namespace qorvex {

LocalFavoriteKeys LocalFavoriteKeys::channels(const QString &profileId)
{
    return {QStringLiteral("favorite_channels_") + profileId, QStringLiteral("favorite_channels_data_") + profileId};
}

LocalFavoriteKeys LocalFavoriteKeys::series(const QString &profileId)
{
    return {QStringLiteral("favorite_series_") + profileId, QStringLiteral("favorite_series_data_") + profileId};
}

namespace favorites {

QVariant decodeFavoriteJson(const QString &text)
{
    // A bare value ("12", "\"x\"") is JSON too: wrap it so the document reader takes any value.
    QJsonParseError error{};
    // The size check rejects what the wrapping would otherwise let through: "1,2" becomes an array
    // of two and an empty text an array of none.
    const QJsonDocument doc = QJsonDocument::fromJson("[" + text.toUtf8() + "]", &error);
    if (error.error != QJsonParseError::NoError || doc.array().size() != 1)
        throw std::runtime_error(("FormatException: " + (error.error != QJsonParseError::NoError
                                                              ? error.errorString()
                                                              : QStringLiteral("not one JSON value")))
                                     .toStdString());
    return doc.array().at(0).toVariant();
}

FavoriteSet loadFavorites(UserDataManager &users, Preferences &store, const QString &profileId)
{
    try {
        QString key = profileId.trimmed();
        if (key.isEmpty())
            key = QStringLiteral("default_profile");
        // Filled inside the try block, so an exception halfway discards the partial result. A
        // profile with nothing stored yields an empty list, not an exception, and so returns an
        // empty set without trying the local lists.
        FavoriteSet out;
        for (const QVariantMap &row : users.favorites().getFavorites(key)) {
            const QVariant id = row.value(QStringLiteral("stream_id"));
            const QString text = id.isValid() && !id.isNull() ? jsonValueText(QJsonValue::fromVariant(id)) : QString();
            if (!text.isEmpty())
                out.ids.insert(text);
            // A row without a usable id is still kept, so rows can outnumber ids.
            out.rows.append(row);
        }
        return out;
    } catch (const std::exception &e) {
        logLine(lcStorage(), QStringLiteral("Error loading favorites with new system: ") + QString::fromUtf8(e.what()));
    }
    return loadLocalFavorites(store, LocalFavoriteKeys::channels(profileId));
}

FavoriteSet loadLocalFavorites(Preferences &store, const LocalFavoriteKeys &keys, const QList<QVariant> &previous)
{
    FavoriteSet out;
    const QStringList ids = store.getStringList(keys.idsKey).value_or(QStringList());
    out.ids = QSet<QString>(ids.begin(), ids.end());
    out.rows = previous;
    try {
        // Rows are collected aside and replace previous only once all texts are decoded, so one
        // bad text rejects the whole batch while the new ids stay. A missing list counts as empty
        // and does replace previous.
        QList<QVariant> rows;
        for (const QString &text : store.getStringList(keys.dataKey).value_or(QStringList()))
            rows.append(decodeFavoriteJson(text));
        out.rows = rows;
    } catch (const std::exception &e) {
        logLine(lcStorage(), QStringLiteral("Error loading local favorites: ") + QString::fromUtf8(e.what()));
    }
    return out;
}

} // namespace favorites

HeaderClock::HeaderClock(QObject *parent)
    : QObject(parent)
{
    timer.setInterval(1000);
    connect(&timer, &QTimer::timeout, this, &HeaderClock::tick);
}

void HeaderClock::start()
{
    // The first tick comes at once, so the display does not wait a second for the timer.
    Q_EMIT tick();
    timer.start();
}

void HeaderClock::stop()
{
    timer.stop();
}

QStringList HeaderClock::formatHeaderClock(const QDateTime &time)
{
    // A fixed locale keeps day and month names English on any system, for example "21:05" and
    // "Friday, Mar 1".
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    return {english.toString(time, QStringLiteral("HH:mm")), english.toString(time, QStringLiteral("dddd, MMM d"))};
}

} // namespace qorvex
