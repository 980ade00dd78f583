#pragma once

#include "models/CatalogueRecord.h"
#include "models/OpenedProfile.h"
#include "playlist/M3UChannelGroups.h"
#include "services/catalogue/CatalogueSource.h"

#include <QFuture>
#include <QHash>
#include <QJsonArray>
#include <QObject>
#include <QSet>

#include <array>
#include <memory>
#include <optional>

namespace qorvex {

class PlaylistFileSource;

// The data side shared by the films and series browsers: the categories and the selected category's
// entries for every kind of profile, the per-category caches, the saved category order and hidden
// categories, the two locked lists and the search. A browser's catalogue derives from it and gives only
// what is its own: the preference keys and console texts (Texts), the demo data, the entry made of a
// playlist entry and of a gateway row, the gateway client's settings before each request, the identity
// a search de-duplicates on, what a failed search does, and how its locked lists are read.
//
// Each category is asked of the gateway or the panel at most once while the catalogue lives: a request
// in flight is shared by every load and search that needs it, and the playlist file is parsed and its
// entries sorted out once. Results that arrive after the user moved on are cached but not shown: a
// category's entries only while it is the one asked for last, a search's results only while no newer
// search or cancel came after it.
class BrowserCatalogue : public QObject
{
    Q_OBJECT

public:
    // The preference key prefixes (each followed by the account suffix) and the console texts (each
    // followed by the error) of one kind of browser.
    struct Texts
    {
        QString orderKeyPrefix;           // "movie_categories_order_"
        QString hiddenKeyPrefix;          // "hidden_movie_categories_"
        QString orderFailure;             // "Error loading saved movie categories order: "
        QString hiddenFailure;            // "Error loading hidden movie categories: "
        QString playlistCategoriesFailure; // "Error fetching M3U movie categories: "
        QString gatewayCategoriesFailure; // "Error fetching categories from Firestore: "
        QString itemsFailure;             // "Error loading movies for category: "
        QString gatewayItemsFailure;      // "Error fetching movies from Firestore: "
        QString playlistItemsFailure;     // "Error fetching M3U movies by category: "
        QString parseFailure;             // "Error parsing M3U movies file: "
    };

    ~BrowserCatalogue() override;

    const OpenedProfile &profile() const { return m_profile; }

    // --- state
    const CategoryRecords &categories() const { return _categories; }
    QString selectedCategoryId() const { return _selectedCategoryId; }
    const StreamRecords &items() const { return _items; }
    bool isLoadingItems() const { return _isLoadingItems; }
    bool isCached(const QString &categoryId) const { return _itemsCache.contains(categoryId); }
    bool isSearching() const { return _isSearching; }
    QString searchQuery() const { return _searchQuery; }
    const StreamRecords &searchResults() const { return _searchResults; }

    // --- loaders
    // Loads the categories, selects the first and loads its entries (never throws).
    QCoro::Task<void> _loadInitialData();
    // Throws on the Xtream-codes path only (its failures reach the initial load).
    QCoro::Task<CategoryRecords> fetchCategories();
    QJsonArray loadSavedCategoriesOrder() const;
    QSet<QString> loadHiddenCategories() const;
    // Selects the category and shows its cached or loaded entries (never throws).
    QCoro::Task<void> loadItemsForCategory(QString categoryId);
    // Throws on the Xtream-codes path only.
    QCoro::Task<StreamRecords> fetchItemsByCategory(QString categoryId);
    QCoro::Task<CategoryRecords> fetchPlaylistCategories();
    QCoro::Task<StreamRecords> fetchPlaylistItems(QString group);
    QCoro::Task<std::shared_ptr<const M3UChannelGroups>> parseAndGroupPlaylist();

    // --- search
    // One search for the text, started at every change of the search field; blank text clears the
    // results (and the query, unless blankSearchKeepsQuery) and sends nothing. A failed search shows no
    // results.
    QCoro::Task<void> _performSearch(QString text);
    // The matches by source, each identity once (searchIdentity); a failure goes to searchFailed.
    QCoro::Task<StreamRecords> searchItems(QString text);
    // Leaves the search: its state is cleared and a search still running shows nothing.
    void _cancelSearch();

    QString orderKey() const;
    QString hiddenKey() const;

Q_SIGNALS:
    void categoriesChanged();
    void selectedCategoryChanged();
    void itemsChanged();
    void isLoadingItemsChanged();
    void searchChanged();
    void lockedChanged();
    // The list was replaced: the view scrolls it back to its start after the next frame.
    void categoriesScrollReset();
    void itemsScrollReset();

protected:
    BrowserCatalogue(CatalogueKind kind, OpenedProfile profile, Texts texts, QObject *parent);

    // What the gateway client is told before a request of this kind.
    enum class GatewayStep { Categories, Items, Search };

    // --- what each browser gives
    virtual CategoryRecords demoCategories() const = 0;
    virtual StreamRecords demoItems(const QString &categoryId) const = 0;
    // The demo entries the search reads.
    virtual StreamRecords demoSearchPool() const = 0;
    virtual StreamRecord playlistEntry(const M3UChannel &channel) const = 0;
    // One gateway row as an entry; categoryId is set on it when given (the search gives none).
    virtual StreamRecord gatewayEntry(const QJsonObject &row, const std::optional<QString> &categoryId) const = 0;
    virtual void prepareGateway(GatewayStep step) const = 0;
    // The identity a search keeps each match under once; nullopt: always kept.
    virtual std::optional<QString> searchIdentity(const StreamRecord &entry, OpenedProfile::Kind source) const = 0;
    // Called with the failure's text when a search fails part way; the search then gives the matches
    // found before it, unless this throws (the search then fails).
    virtual void searchFailed(const QString &error) const = 0;
    // Called with the categories of the initial load before they are shown.
    virtual void categoriesLoaded(qsizetype count) const;
    // Whether a search text of blanks keeps the last query (the results are cleared either way).
    virtual bool blankSearchKeepsQuery() const { return false; }

    void setLockedIds(QSet<QString> ids);
    void setLockedPlaylistIds(QSet<QString> ids);
    const QSet<QString> &lockedIds() const { return _lockedIds; }
    const QSet<QString> &lockedPlaylistIds() const { return _lockedPlaylistIds; }

private:
    CatalogueSource &source(OpenedProfile::Kind kind);
    PlaylistFileSource &playlist();
    void setItems(StreamRecords items);
    void setLoadingItems(bool on);
    // The category's entries from the gateway or the panel, one request per category at a time.
    QCoro::Task<StreamRecords> requestCategory(OpenedProfile::Kind kind, QString categoryId);
    // Adds the matches of key to *out in traversal order; throws on a failure, *out keeping the
    // matches found before it.
    QCoro::Task<void> collectMatches(QString key, std::shared_ptr<StreamRecords> out);

    CatalogueKind m_kind;
    OpenedProfile m_profile;
    // The account part of the preference keys, made once with the catalogue: making it can wait for the
    // data-protection key in a local event loop, which must not run inside a load's continuation (the
    // screen could close, and the catalogue go, before the wait returns).
    QString m_keySuffix;
    Texts m_texts;
    std::array<std::unique_ptr<CatalogueSource>, 4> m_sources;
    QHash<QString, QFuture<StreamRecords>> m_inFlight;

    CategoryRecords _categories;
    QString _selectedCategoryId;
    StreamRecords _items;
    bool _isLoadingItems = false;
    QHash<QString, StreamRecords> _itemsCache;
    QHash<QString, QList<M3UChannel>> _m3uGroupCache;
    std::shared_ptr<const M3UChannelGroups> _m3uByGroup;
    QSet<QString> _lockedIds;
    QSet<QString> _lockedPlaylistIds;
    bool _isSearching = false;
    StreamRecords _searchResults;
    QString _searchQuery;

    quint64 m_itemLoad = 0; // the latest category selection
    quint64 m_search = 0;   // the latest search (or cancel)
};

} // namespace qorvex
