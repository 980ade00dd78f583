/*
 * Reads favourite channels from Preferences and hands out the reader through a holder created on
 * first use. Both classes carry an optional store pointer, which the holder passes on to the
 * reader. Bad data is logged and skipped rather than thrown.
 */
#include "services/UserDataManager.h"

#include "platform/ConsoleLog.h"
#include "platform/Preferences.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace qorvex {

FavoritesManager::FavoritesManager(Preferences *store)
    : prefs(store)
{
}

QList<QVariantMap> FavoritesManager::getFavorites(const QString &profileId) const
{
    // A null pointer means the shared Preferences, looked up on each call and not at construction.
    Preferences &store = prefs ? *prefs : Preferences::instance();
    const QString key = QStringLiteral("favorites_channels_") + profileId;
    const std::optional<QStringList> stored = store.getStringList(key);
    if (!stored) {
        // An absent key is normal and stays silent; only a value of another kind is logged.
        if (store.contains(key))
            logLine(lcStorage(), QStringLiteral("Error getting local favorites: the stored value is not a list of texts"));
        return {};
    }
    QList<QVariantMap> out;
    for (const QString &text : *stored) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject()) {
            logLine(lcStorage(), QStringLiteral("Error decoding local favorite: ")
                    + (error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("not an object")));
            // One unreadable text costs only its own entry; the others keep their order.
            continue;
        }
        const QVariantMap map = doc.object().toVariantMap();
        if (!map.isEmpty())
            out.append(map);
    }
    return out;
}

UserDataManager &UserDataManager::instance()
{
    static UserDataManager manager;
    return manager;
}

UserDataManager::UserDataManager(Preferences *store)
    : prefs(store)
{
}

FavoritesManager &UserDataManager::favorites()
{
    // Created once and owned here, so the returned reference lives as long as this object.
    if (!favoritesManager)
        favoritesManager = std::make_unique<FavoritesManager>(prefs);
    return *favoritesManager;
}

} // namespace qorvex
