#pragma once

#include "models/CatalogueRecord.h"

#include <QJsonArray>
#include <QSet>
#include <QString>

#include <exception>

namespace qorvex {

// What the browsers share of a catalogue's stored settings: the saved category order, the hidden
// categories and how both apply to a fetched category list. Nothing in the application writes them.
namespace category_preferences {

// The text a caught failure is logged with (a ServiceError's own message, else what()).
QString errorText(const std::exception &e);

// The JSON list of category maps stored under key; none stored gives an empty list. A text that is not
// a list of maps writes failureLine + the reason and gives an empty list.
QJsonArray loadSavedOrder(const QString &key, const QString &failureLine);

// The string list stored under key as a set; none stored gives an empty set. A stored value that is not
// a list of texts writes failureLine + the reason and gives an empty set.
QSet<QString> loadHidden(const QString &key, const QString &failureLine);

// The saved order and hidden filter over fetched categories (pure): a category takes the last position
// its id has in the saved list, unnamed ones come after every named one in their own order; then the
// categories whose id is a text in hidden are dropped. Ids are compared as stored.
CategoryRecords orderAndFilter(CategoryRecords categories, const QJsonArray &savedOrder, const QSet<QString> &hidden);

} // namespace category_preferences

} // namespace qorvex
