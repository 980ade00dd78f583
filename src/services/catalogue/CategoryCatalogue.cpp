/*
 * Drives the initial load and the category loads of a catalogue and keeps the state its views
 * read. _loadInitialData gets the categories through fetchCategories, selects the first and starts
 * loadItemsForCategory, which takes the entries from the cache or through fetchItemsByCategory.
 * Three counters decide whether a late answer still counts: one for the latest category load, one
 * for the owner of the shown entries, one for the latest search. An operation takes its number
 * before waiting and compares it afterwards.
 */
#include "services/catalogue/CategoryCatalogue.h"

#include "platform/ConsoleLog.h"
#include "platform/LogCategories.h"
#include "services/catalogue/CategoryPreferences.h"

#include <QPointer>

namespace qorvex {

using category_preferences::errorText;

// The suffix is read from m_profile because the parameter has been moved from by then; this relies
// on m_profile being declared before m_keySuffix.
CategoryCatalogue::CategoryCatalogue(CatalogueKind kind, OpenedProfile profile, Texts texts, QObject *parent)
    : QObject(parent)
    , m_kind(kind)
    , m_profile(std::move(profile))
    , m_keySuffix(m_profile.accountSuffix())
    , m_texts(std::move(texts))
{
}

CategoryCatalogue::~CategoryCatalogue() = default;

// Builds a source on first use and keeps it for the life of the catalogue. The kind's value is the
// array index, so it has to stay below 4.
CatalogueSource &CategoryCatalogue::source(OpenedProfile::Kind kind)
{
    auto &slot = m_sources[std::size_t(kind)];
    if (!slot)
        slot = makeCatalogueSource(kind, m_profile);
    return *slot;
}

void CategoryCatalogue::setItems(StreamRecords items)
{
    _items = std::move(items);
    Q_EMIT itemsChanged();
}

void CategoryCatalogue::setLoadingItems(bool on)
{
    if (_isLoadingItems == on)
        return;
    _isLoadingItems = on;
    Q_EMIT isLoadingItemsChanged();
}

QString CategoryCatalogue::orderKey() const
{
    return m_texts.orderKeyPrefix + m_keySuffix;
}

QString CategoryCatalogue::hiddenKey() const
{
    return m_texts.hiddenKeyPrefix + m_keySuffix;
}

QJsonArray CategoryCatalogue::loadSavedCategoriesOrder() const
{
    return category_preferences::loadSavedOrder(orderKey(), m_texts.orderFailure);
}

QSet<QString> CategoryCatalogue::loadHiddenCategories() const
{
    return category_preferences::loadHidden(hiddenKey(), m_texts.hiddenFailure);
}

// --- loaders

QCoro::Task<CategoryRecords> CategoryCatalogue::fetchCategories()
{
    QPointer<CategoryCatalogue> self(this);
    switch (m_profile.source()) {
    case OpenedProfile::Kind::Demo:
        co_return demoCategories();
    case OpenedProfile::Kind::PlaylistFile: {
        // No saved order or hidden filter applies to a playlist's groups.
        auto listing = fetchPlaylistCategories();
        CategoryRecords categories = co_await std::move(listing);
        co_return categories;
    }
    case OpenedProfile::Kind::Gateway: {
        CategoryRecords categories;
        try {
            prepareGateway(GatewayStep::Categories);
            auto listing = source(OpenedProfile::Kind::Gateway).categories(m_kind);
            categories = co_await std::move(listing);
        } catch (const std::exception &e) {
            logLine(lcCatalogue(), m_texts.gatewayCategoriesFailure + errorText(e));
            co_return CategoryRecords();
        }
        // Tested before the preferences are read, since their keys are made from members. Reading
        // them after the wait applies the order and hidden set saved by then.
        if (!self)
            co_return CategoryRecords();
        co_return category_preferences::orderAndFilter(std::move(categories), loadSavedCategoriesOrder(),
                                                       loadHiddenCategories());
    }
    case OpenedProfile::Kind::Xtream: {
        // Failures are not caught here: they reach the initial load.
        auto listing = source(OpenedProfile::Kind::Xtream).categories(m_kind);
        CategoryRecords categories = co_await std::move(listing);
        if (!self)
            co_return CategoryRecords();
        co_return category_preferences::orderAndFilter(std::move(categories), loadSavedCategoriesOrder(),
                                                       loadHiddenCategories());
    }
    }
    co_return CategoryRecords();
}

QCoro::Task<StreamRecords> CategoryCatalogue::fetchItemsByCategory(QString categoryId)
{
    QPointer<CategoryCatalogue> self(this);
    const OpenedProfile::Kind from = m_profile.source();
    if (from == OpenedProfile::Kind::Demo)
        co_return demoItems(categoryId);
    if (from == OpenedProfile::Kind::PlaylistFile) {
        auto loading = fetchPlaylistItems(categoryId);
        StreamRecords entries = co_await std::move(loading);
        co_return entries;
    }
    // Demo and playlist entries have returned above, so this lookup serves the gateway and the
    // panel.
    if (std::optional<StreamRecords> cached = cachedItems(categoryId))
        co_return std::move(*cached);
    if (from == OpenedProfile::Kind::Gateway) {
        auto loading = fetchGatewayItems(categoryId);
        StreamRecords entries = co_await std::move(loading);
        co_return entries;
    }
    // The panel's failures are not caught here (the category load reports them and caches nothing).
    auto loading = requestItems(OpenedProfile::Kind::Xtream, categoryId);
    StreamRecords entries = co_await std::move(loading);
    // A throw from the wait skips this, so a failed category stays uncached and is asked again
    // when next selected.
    if (self)
        storeLoadedItems(categoryId, entries);
    co_return entries;
}

QCoro::Task<void> CategoryCatalogue::loadItemsForCategory(QString categoryId)
{
    QPointer<CategoryCatalogue> self(this);
    // Two numbers, because they can part: load guards the loading flag, owner the shown entries.
    // If B is selected while A loads, A fails both tests. If another operation claims the entries
    // while B loads, B leaves the entries alone but still clears the flag.
    const quint64 load = ++m_itemLoad;
    const quint64 owner = claimItems();
    setLoadingItems(true);
    // On the initial load the id is already set and signalled, so it is not signalled twice.
    if (_selectedCategoryId != categoryId) {
        _selectedCategoryId = categoryId;
        Q_EMIT selectedCategoryChanged();
    }
    categorySelected();
    try {
        StreamRecords entries;
        if (std::optional<StreamRecords> cached = cachedItems(categoryId)) {
            entries = std::move(*cached);
            itemsObtained(categoryId, entries, true);
        } else {
            auto fetching = fetchItemsByCategory(categoryId);
            entries = co_await std::move(fetching);
            if (!self)
                co_return;
            itemsObtained(categoryId, entries, false);
            // Comes before the ownership test, so a late answer is cached though not shown. For
            // demo and playlist entries fetchItemsByCategory itself stores nothing, so this call
            // does it.
            storeLoadedItems(categoryId, entries);
        }
        // An answer for a category no longer asked for neither fills nor moves the grid.
        if (ownsItems(owner))
            setItems(std::move(entries));
        if (load == m_itemLoad)
            setLoadingItems(false);
        // Tested again because the signals sent above may run a handler that claims the entries.
        if (ownsItems(owner))
            Q_EMIT itemsScrollReset();
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        logLine(lcCatalogue(), m_texts.itemsFailure + errorText(e));
        if (ownsItems(owner))
            setItems(StreamRecords());
        if (load == m_itemLoad)
            setLoadingItems(false);
    }
}

QCoro::Task<void> CategoryCatalogue::_loadInitialData()
{
    QPointer<CategoryCatalogue> self(this);
    initialLoadStarted();
    try {
        auto fetching = fetchCategories();
        CategoryRecords categories = co_await std::move(fetching);
        if (!self)
            co_return;
        // Has to come before the move below, which takes the contents of the local list.
        categoriesLoaded(categories);
        _categories = std::move(categories);
        Q_EMIT categoriesChanged();
        if (!_categories.isEmpty()) {
            _selectedCategoryId = _categories.constFirst().idText();
            Q_EMIT selectedCategoryChanged();
            loadItemsForCategory(_selectedCategoryId);
        }
        // Signal handlers and the start of the category load have run since self was last tested.
        if (self)
            Q_EMIT categoriesScrollReset();
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        logLine(lcCatalogue(), QStringLiteral("Error loading initial data: ") + errorText(e));
    }
}

// --- search state

std::optional<quint64> CategoryCatalogue::startSearch(const QString &query, bool keepQueryWhenBlank)
{
    // Counted before the blank test, so blank text also ends a running search: with search 3 under
    // way it makes the number 4, and 3 is no longer the latest.
    const quint64 search = ++m_search;
    if (query.isEmpty()) {
        _searchResults.clear();
        if (!keepQueryWhenBlank)
            _searchQuery.clear();
        _isSearching = false;
        Q_EMIT searchChanged();
        return std::nullopt;
    }
    _isSearching = true;
    _searchQuery = query;
    Q_EMIT searchChanged();
    return search;
}

// Does not check the token itself; call it after isLatestSearch has held.
void CategoryCatalogue::endSearch(StreamRecords results)
{
    _searchResults = std::move(results);
    _isSearching = false;
    Q_EMIT searchChanged();
}

void CategoryCatalogue::dropSearch()
{
    // Makes the token of a running search stale, so its results do not come back after the
    // clearing.
    ++m_search;
    _searchResults.clear();
    _searchQuery.clear();
    _isSearching = false;
    Q_EMIT searchChanged();
}

} // namespace qorvex
