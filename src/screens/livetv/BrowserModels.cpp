/*
 * Two list models supply the browser views, one with categories and one with catalogue cards. The
 * category model works out its rows when the list is set, while the card model keeps the records
 * and reads their texts in data as rows are asked for. Replacing a list resets the model; a change
 * of selection or of locked ids only announces the role concerned, so the rows themselves stay in
 * place.
 */
#include "screens/livetv/BrowserModels.h"

#include "platform/PictureAddress.h"

namespace qorvex {

CategoryListModel::CategoryListModel(Symbol symbol, QObject *parent)
    : QAbstractListModel(parent), symbolOf(std::move(symbol))
{
}

void CategoryListModel::setCategories(const CategoryRecords &categories)
{
    beginResetModel();
    rows.clear();
    rows.reserve(categories.size());
    for (const CategoryRecord &c : categories) {
        const QJsonValue name = c.fields.value(QLatin1StringView("category_name"));
        // The fallback applies to an absent or null name, and only once one has been set; a name
        // that is present but empty does not count as missing here.
        const QString title = (name.isUndefined() || name.isNull()) && !titleFallback.isEmpty() ? titleFallback : c.name();
        // The symbol is worked out once per row, from the title chosen above, fallback included.
        // Without a symbol function the map is empty, so isFlag reads false and the symbol reads
        // as an empty text.
        rows.append({c.idText(), title, symbolOf ? symbolOf(title) : QVariantMap()});
    }
    endResetModel();
}

void CategoryListModel::setSelectedId(const QString &id)
{
    // The mode is compared as well: after a selection by row, the same id must still switch back
    // to matching by id.
    if (!byRow && id == selected)
        return;
    byRow = false;
    selected = id;
    // The whole range is announced because the old selection must lose its mark and several rows
    // may share the new id. An empty list has no valid index to announce.
    if (!rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(rows.size()) - 1), {SelectedRole});
}

void CategoryListModel::setSelectedRow(int row)
{
    if (byRow && row == selectedRow)
        return;
    byRow = true;
    selectedRow = row;
    if (!rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(rows.size()) - 1), {SelectedRole});
}

int CategoryListModel::indexOf(const QString &id) const
{
    // With duplicate ids the first position wins.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i).id == id)
            return int(i);
    }
    return -1;
}

QString CategoryListModel::idAt(int row) const
{
    return row >= 0 && row < rows.size() ? rows.at(row).id : QString();
}

int CategoryListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent has no children.
    return parent.isValid() ? 0 : int(rows.size());
}

QVariant CategoryListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows.size())
        return {};
    const Row &row = rows.at(index.row());
    switch (role) {
    case TitleRole:
        return row.title;
    case IdRole:
        return row.id;
    case SelectedRole:
        // By id, rows with equal ids are all marked; by row, a position outside the list marks
        // none.
        return byRow ? index.row() == selectedRow : row.id == selected;
    case IsFlagRole:
        return row.symbol.value(QStringLiteral("isFlag")).toBool();
    case SymbolRole:
        return row.symbol.value(QStringLiteral("value")).toString();
    default:
        return {};
    }
}

QHash<int, QByteArray> CategoryListModel::roleNames() const
{
    return {{TitleRole, "title"}, {IdRole, "categoryId"}, {SelectedRole, "isSelected"}, {IsFlagRole, "isFlag"},
            {SymbolRole, "symbol"}};
}

StreamListModel::StreamListModel(QString nameFallback, QList<QLatin1StringView> imageKeys, QObject *parent)
    : QAbstractListModel(parent), fallbackName(std::move(nameFallback)), pictureKeys(std::move(imageKeys))
{
}

void StreamListModel::setRecords(const StreamRecords &records)
{
    // Read before the swap, so countChanged is emitted only for a different length;
    // recordsReplaced follows either way, once the new rows are in place.
    const int before = count();
    Q_EMIT recordsAboutToBeReplaced();
    beginResetModel();
    items = records;
    endResetModel();
    if (before != count())
        Q_EMIT countChanged();
    Q_EMIT recordsReplaced();
}

void StreamListModel::setLocked(const QSet<QString> &ids)
{
    // The new set replaces the old one, so ids left out of it become unlocked.
    locked = ids;
    if (!items.isEmpty())
        Q_EMIT dataChanged(index(0), index(count() - 1), {LockedRole});
}

int StreamListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QString StreamListModel::loadableImage(const QString &address)
{
    const QString trimmed = address.trimmed();
    return isLoadablePicture(trimmed) ? trimmed : QString();
}

QVariant StreamListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= items.size())
        return {};
    const StreamRecord &record = items.at(index.row());
    switch (role) {
    case NameRole:
        // A name rule replaces the fallback too, so it has to handle nameless records itself.
        return cardRules.name ? cardRules.name(record) : record.text(QLatin1StringView("name"), fallbackName);
    case ImageRole: {
        if (cardRules.picture)
            return loadableImage(cardRules.picture(record));
        // The first key with a text decides: if its address is not loadable the card gets no
        // picture, and later keys are not tried.
        for (QLatin1StringView key : pictureKeys) {
            const QString picture = record.text(key);
            if (!picture.isEmpty())
                return loadableImage(picture);
        }
        return QString();
    }
    case IdRole:
        return record.text(QLatin1StringView("stream_id"));
    case LockedRole:
        // The contains check keeps a record without a stream_id unlocked, whatever the set holds.
        return record.contains(QLatin1StringView("stream_id")) && locked.contains(record.text(QLatin1StringView("stream_id")));
    case RatingRole:
        return cardRules.rating ? cardRules.rating(record) : QString();
    default:
        return {};
    }
}

QHash<int, QByteArray> StreamListModel::roleNames() const
{
    // Delegates bind to these names, so renaming one means changing the views with it.
    return {{NameRole, "name"}, {ImageRole, "image"}, {IdRole, "itemId"}, {LockedRole, "locked"}, {RatingRole, "rating"}};
}

} // namespace qorvex
