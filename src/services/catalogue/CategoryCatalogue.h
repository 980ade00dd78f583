#pragma once

#include "models/CatalogueRecord.h"
#include "models/OpenedProfile.h"
#include "services/catalogue/CatalogueSource.h"

#include <QJsonArray>
#include <QObject>
#include <QSet>

#include <array>
#include <memory>
#include <optional>

namespace qorvex {

// The loading skeleton every catalogue browser shares (live TV, films, series): the categories of the
// open profile by source, in their saved order and without the hidden ones; the first of them selected
// after the initial load; and each selected category's entries, from the kind's cache or loaded and then
// cached, shown only while the category is the one asked for last. The search state lives here too; the
// search itself, the cache and the entries by source are the kind's.
//
// A kind of catalogue derives from it and gives its preference keys and console texts (Texts), its demo
// and playlist categories, its entries by category, its cache and the console lines it writes around a
// load (the hooks below).
class CategoryCatalogue : public QObject
{
    Q_OBJECT

public:
    // The preference key prefixes (each followed by the account suffix) and the console texts (each
    // followed by the error) of one kind of catalogue.
    struct Texts
    {
        QString orderKeyPrefix;           // "live_categories_order_"
        QString hiddenKeyPrefix;          // "hidden_live_categories_"
        QString orderFailure;             // "Error loading saved live categories order: "
        QString hiddenFailure;            // "Error loading hidden categories: "
        QString gatewayCategoriesFailure; // "Error fetching categories from Firestore: "
        QString itemsFailure;             // "Error loading channels for category: "
    };

    ~CategoryCatalogue() override;

    const OpenedProfile &profile() const { return m_profile; }

    // --- state
    const CategoryRecords &categories() const { return _categories; }
    QString selectedCategoryId() const { return _selectedCategoryId; }
    const StreamRecords &items() const { return _items; }
    bool isLoadingItems() const { return _isLoadingItems; }
    bool isCached(const QString &categoryId) const { return cachedItems(categoryId).has_value(); }
    bool isSearching() const { return _isSearching; }
    QString searchQuery() const { return _searchQuery; }
    const StreamRecords &searchResults() const { return _searchResults; }

    // --- loaders
    // Loads the categories, selects the first and loads its entries (not awaited; never throws).
    QCoro::Task<void> _loadInitialData();
    // The categories by source. Throws on the Xtream-codes path only (its failures reach the initial load).
    QCoro::Task<CategoryRecords> fetchCategories();
    QJsonArray loadSavedCategoriesOrder() const;
    QSet<QString> loadHiddenCategories() const;
    // A category's entries by source: the demo's, the playlist file's, or the gateway's and the panel's
    // (their cached list, else requested). Throws on the Xtream-codes path only; the panel's answer is
    // cached here, the gateway's by the kind.
    QCoro::Task<StreamRecords> fetchItemsByCategory(QString categoryId);
    // Selects the category and shows its cached or loaded entries (never throws). An answer that comes
    // after a newer selection (or anything else that took the shown entries) is cached but not shown.
    QCoro::Task<void> loadItemsForCategory(QString categoryId);

    QString orderKey() const;
    QString hiddenKey() const;

Q_SIGNALS:
    void categoriesChanged();
    void selectedCategoryChanged();
    void itemsChanged();
    void isLoadingItemsChanged();
    void searchChanged();
    // The list was replaced: the view scrolls it back to its start after the next frame.
    void categoriesScrollReset();
    void itemsScrollReset();

protected:
    CategoryCatalogue(CatalogueKind kind, OpenedProfile profile, Texts texts, QObject *parent);

    // What the gateway client is told before a request of this kind.
    enum class GatewayStep { Categories, Items, Search };

    // --- what each kind gives
    virtual CategoryRecords demoCategories() const = 0;
    virtual QCoro::Task<CategoryRecords> fetchPlaylistCategories() = 0;
    virtual void prepareGateway(GatewayStep step) const = 0;
    virtual StreamRecords demoItems(const QString &categoryId) = 0;
    virtual QCoro::Task<StreamRecords> fetchPlaylistItems(QString categoryId) = 0;
    // The entries of a gateway category not cached yet; a failure is the kind's to log (never throws).
    virtual QCoro::Task<StreamRecords> fetchGatewayItems(QString categoryId) = 0;
    // One request for a category's entries from the gateway or the panel; throws on a failure.
    virtual QCoro::Task<StreamRecords> requestItems(OpenedProfile::Kind kind, QString categoryId) = 0;
    // The cache of entries by category: a category's cached entries, and storing what a load obtained.
    virtual std::optional<StreamRecords> cachedItems(const QString &categoryId) const = 0;
    virtual void storeLoadedItems(const QString &categoryId, const StreamRecords &entries) = 0;
    // The console lines around a load: before the initial load, with its categories before they are
    // shown, with a category's entries once obtained (from the cache or loaded). None by default.
    virtual void initialLoadStarted() const {}
    virtual void categoriesLoaded(const CategoryRecords &categories) const {}
    virtual void itemsObtained(const QString &categoryId, const StreamRecords &entries, bool fromCache) const {}
    // A category was selected (before its entries are obtained).
    virtual void categorySelected() {}

    CatalogueKind kind() const { return m_kind; }
    CatalogueSource &source(OpenedProfile::Kind kind);
    void setItems(StreamRecords items);
    // The shown entries are this operation's to set until the next call (a category load calls it too).
    quint64 claimItems() { return ++m_itemsOwner; }
    bool ownsItems(quint64 owner) const { return owner == m_itemsOwner; }

    // --- search state
    // A new search for query (trimmed): its token, or nullopt when the query is blank (the results, and
    // the query unless keepQueryWhenBlank, are then cleared). Either way a running search shows nothing.
    std::optional<quint64> startSearch(const QString &query, bool keepQueryWhenBlank = false);
    bool isLatestSearch(quint64 search) const { return search == m_search; }
    void endSearch(StreamRecords results);
    // Clears the search state; a running search shows nothing.
    void dropSearch();

private:
    void setLoadingItems(bool on);

    CatalogueKind m_kind;
    OpenedProfile m_profile;
    // The account part of the preference keys, made once with the catalogue: making it can wait for the
    // data-protection key in a local event loop, which must not run inside a load's continuation (the
    // screen could close, and the catalogue go, before the wait returns).
    QString m_keySuffix;
    Texts m_texts;
    std::array<std::unique_ptr<CatalogueSource>, 4> m_sources;

    CategoryRecords _categories;
    QString _selectedCategoryId;
    StreamRecords _items;
    bool _isLoadingItems = false;
    bool _isSearching = false;
    StreamRecords _searchResults;
    QString _searchQuery;

    quint64 m_itemLoad = 0;   // the latest category selection
    quint64 m_itemsOwner = 0; // the latest operation that may set _items
    quint64 m_search = 0;     // the latest search (or drop)
};

} // namespace qorvex
