#pragma once

#include "models/CatalogueRecord.h"

#include <QAbstractListModel>
#include <QSet>

#include <functional>

namespace qorvex {

// The category list of a browser: one row per category, in list order, with its title, whether it is
// the selected one and its symbol (live categories only).
class CategoryListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { TitleRole = Qt::UserRole + 1, IdRole, SelectedRole, IsFlagRole, SymbolRole };

    using Symbol = std::function<QVariantMap(const QString &title)>;
    explicit CategoryListModel(Symbol symbol = {}, QObject *parent = nullptr);

    void setCategories(const CategoryRecords &categories);
    // The title of a category without a name (empty unless set; rows already shown keep theirs).
    void setTitleFallback(const QString &title) { titleFallback = title; }
    // The selected category by id: every row whose id (as text) is that id.
    void setSelectedId(const QString &id);
    // The selected category by position: that one row alone, whatever the ids of the others (-1: none).
    void setSelectedRow(int row);
    // The position of the category whose id (as text) is id; -1 when none.
    int indexOf(const QString &id) const;
    QString idAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    struct Row
    {
        QString id;
        QString title;
        QVariantMap symbol;
    };
    QList<Row> rows;
    QString selected;
    int selectedRow = -1;
    bool byRow = false;
    Symbol symbolOf;
    QString titleFallback;
};

// How the cards of one kind of browser read a record where they differ from the plain rules; a rule that
// is not set keeps the plain one (the name with its fallback, the first picture key, no rating).
struct CardRules
{
    std::function<QString(const StreamRecord &)> name;
    std::function<QString(const StreamRecord &)> picture; // an address, checked by loadableImage
    std::function<QString(const StreamRecord &)> rating;
};

// A grid of catalogue cards: the records' texts read as the view asks for a row, so a list of 50,000
// records costs the delegates on screen. Pictures only come from http(s) or from the app's own files.
class StreamListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { NameRole = Qt::UserRole + 1, ImageRole, IdRole, LockedRole, RatingRole };

    // nameFallback: the name of a record without one ("Unknown Channel"); imageKeys: where the picture is.
    StreamListModel(QString nameFallback, QList<QLatin1StringView> imageKeys, QObject *parent = nullptr);

    void setCardRules(CardRules rules) { cardRules = std::move(rules); }
    // Replaces the list (a model reset), between recordsAboutToBeReplaced and recordsReplaced: a view
    // that keeps its scroll offset across a new list reads it at the first and puts it back at the
    // second, as the reset sends it back to its start.
    void setRecords(const StreamRecords &records);
    const StreamRecords &records() const { return items; }
    void setLocked(const QSet<QString> &ids);
    int count() const { return int(items.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // An address a card may load (isLoadablePicture: http(s) from the network, else only our own pictures); else "".
    static QString loadableImage(const QString &address);

Q_SIGNALS:
    void countChanged();
    void recordsAboutToBeReplaced();
    void recordsReplaced();

private:
    StreamRecords items;
    QSet<QString> locked;
    QString fallbackName;
    QList<QLatin1StringView> pictureKeys;
    CardRules cardRules;
};

} // namespace qorvex
