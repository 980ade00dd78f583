#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

namespace qorvex {

class Preferences;

// Reads a profile's favourite channels: the list of texts under "favorites_channels_" + profile id, each
// a JSON object. Nothing in the application writes that list.
class FavoritesManager
{
public:
    explicit FavoritesManager(Preferences *store = nullptr);
    QList<QVariantMap> getFavorites(const QString &profileId) const;

private:
    Preferences *prefs;
};

// The process-wide holder of the user's data services.
class UserDataManager
{
public:
    static UserDataManager &instance();

    explicit UserDataManager(Preferences *store = nullptr);
    FavoritesManager &favorites();

private:
    Preferences *prefs;
    std::unique_ptr<FavoritesManager> favoritesManager;
};

} // namespace qorvex
