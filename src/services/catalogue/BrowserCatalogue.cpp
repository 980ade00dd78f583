#include "services/catalogue/BrowserCatalogue.h"

#include "platform/ConsoleLog.h"
#include "platform/LogCategories.h"
#include "services/ApiService.h"
#include "services/catalogue/CategoryPreferences.h"
#include "services/catalogue/GatewayCatalogueSource.h"
#include "services/catalogue/PlaylistFileSource.h"

#include <QCoroFuture>
#include <QPointer>
#include <QPromise>

namespace qorvex {

using category_preferences::errorText;

BrowserCatalogue::BrowserCatalogue(CatalogueKind kind, OpenedProfile profile, Texts texts, QObject *parent)
    : QObject(parent)
    , m_kind(kind)
    , m_profile(std::move(profile))
    , m_keySuffix(m_profile.accountSuffix())
    , m_texts(std::move(texts))
{
}

BrowserCatalogue::~BrowserCatalogue() = default;

void BrowserCatalogue::categoriesLoaded(qsizetype) const {}

CatalogueSource &BrowserCatalogue::source(OpenedProfile::Kind kind)
{
    auto &slot = m_sources[std::size_t(kind)];
    if (!slot)
        slot = makeCatalogueSource(kind, m_profile);
    return *slot;
}

PlaylistFileSource &BrowserCatalogue::playlist()
{
    return static_cast<PlaylistFileSource &>(source(OpenedProfile::Kind::PlaylistFile));
}

void BrowserCatalogue::setItems(StreamRecords items)
{
    _items = std::move(items);
    Q_EMIT itemsChanged();
}

void BrowserCatalogue::setLoadingItems(bool on)
{
    if (_isLoadingItems == on)
        return;
    _isLoadingItems = on;
    Q_EMIT isLoadingItemsChanged();
}

void BrowserCatalogue::setLockedIds(QSet<QString> ids)
{
    _lockedIds = std::move(ids);
    Q_EMIT lockedChanged();
}

void BrowserCatalogue::setLockedPlaylistIds(QSet<QString> ids)
{
    _lockedPlaylistIds = std::move(ids);
    Q_EMIT lockedChanged();
}

QString BrowserCatalogue::orderKey() const
{
    return m_texts.orderKeyPrefix + m_keySuffix;
}

QString BrowserCatalogue::hiddenKey() const
{
    return m_texts.hiddenKeyPrefix + m_keySuffix;
}

QJsonArray BrowserCatalogue::loadSavedCategoriesOrder() const
{
    return category_preferences::loadSavedOrder(orderKey(), m_texts.orderFailure);
}

QSet<QString> BrowserCatalogue::loadHiddenCategories() const
{
    return category_preferences::loadHidden(hiddenKey(), m_texts.hiddenFailure);
}

// --- categories

QCoro::Task<std::shared_ptr<const M3UChannelGroups>> BrowserCatalogue::parseAndGroupPlaylist()
{
    if (_m3uByGroup)
        co_return std::shared_ptr<const M3UChannelGroups>(_m3uByGroup);
    QPointer<BrowserCatalogue> self(this);
    std::shared_ptr<const M3UChannelGroups> groups;
    try {
        // The reader writes its own console line for a missing, unreadable or invalid file.
        auto grouping = playlist().groups(m_kind);
        groups = co_await std::move(grouping);
    } catch (const std::exception &e) {
        logLine(lcCatalogue(), m_texts.parseFailure + errorText(e));
        groups = std::make_shared<const M3UChannelGroups>();
    }
    if (self)
        _m3uByGroup = groups;
    co_return groups;
}

QCoro::Task<CategoryRecords> BrowserCatalogue::fetchPlaylistCategories()
{
    if (!m_profile.hasPlaylistPath())
        co_return CategoryRecords();
    try {
        auto grouping = parseAndGroupPlaylist();
        const std::shared_ptr<const M3UChannelGroups> groups = co_await std::move(grouping);
        CategoryRecords out;
        out.reserve(groups->size());
        for (const M3UChannelGroups::Group &g : *groups)
            out.append(CategoryRecord{QJsonObject{{QStringLiteral("category_id"), g.title},
                                                  {QStringLiteral("category_name"), g.title}},
                                      std::nullopt});
        co_return out;
    } catch (const std::exception &e) {
        logLine(lcCatalogue(), m_texts.playlistCategoriesFailure + errorText(e));
        co_return CategoryRecords();
    }
}

QCoro::Task<CategoryRecords> BrowserCatalogue::fetchCategories()
{
    QPointer<BrowserCatalogue> self(this);
    switch (m_profile.source()) {
    case OpenedProfile::Kind::Demo:
        co_return demoCategories();
    case OpenedProfile::Kind::PlaylistFile: {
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

// --- entries

QCoro::Task<StreamRecords> BrowserCatalogue::requestCategory(OpenedProfile::Kind kind, QString categoryId)
{
    if (const auto it = m_inFlight.constFind(categoryId); it != m_inFlight.cend()) {
        const QFuture<StreamRecords> shared = *it;
        StreamRecords rows = co_await shared;
        co_return rows;
    }
    QPointer<BrowserCatalogue> self(this);
    auto promise = std::make_shared<QPromise<StreamRecords>>();
    promise->start();
    m_inFlight.insert(categoryId, promise->future());
    std::exception_ptr failure;
    StreamRecords rows;
    try {
        auto loading = source(kind).items(m_kind, categoryId);
        rows = co_await std::move(loading);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        m_inFlight.remove(categoryId);
    if (failure) {
        promise->setException(failure);
        promise->finish();
        std::rethrow_exception(failure);
    }
    promise->addResult(rows);
    promise->finish();
    co_return rows;
}

QCoro::Task<StreamRecords> BrowserCatalogue::fetchPlaylistItems(QString group)
{
    if (!m_profile.hasPlaylistPath())
        co_return StreamRecords();
    QPointer<BrowserCatalogue> self(this);
    try {
        QList<M3UChannel> entries;
        if (_m3uGroupCache.contains(group)) {
            entries = _m3uGroupCache.value(group);
        } else {
            auto grouping = parseAndGroupPlaylist();
            const std::shared_ptr<const M3UChannelGroups> groups = co_await std::move(grouping);
            if (!self)
                co_return StreamRecords();
            entries = groups->channels(group);
            _m3uGroupCache.insert(group, entries);
        }
        StreamRecords out;
        out.reserve(entries.size());
        for (const M3UChannel &e : std::as_const(entries))
            out.append(playlistEntry(e));
        co_return out;
    } catch (const std::exception &e) {
        logLine(lcCatalogue(), m_texts.playlistItemsFailure + errorText(e));
        co_return StreamRecords();
    }
}

QCoro::Task<StreamRecords> BrowserCatalogue::fetchItemsByCategory(QString categoryId)
{
    QPointer<BrowserCatalogue> self(this);
    switch (m_profile.source()) {
    case OpenedProfile::Kind::Demo:
        co_return demoItems(categoryId);
    case OpenedProfile::Kind::PlaylistFile: {
        auto loading = fetchPlaylistItems(categoryId);
        StreamRecords entries = co_await std::move(loading);
        co_return entries;
    }
    case OpenedProfile::Kind::Gateway: {
        if (_itemsCache.contains(categoryId))
            co_return _itemsCache.value(categoryId);
        StreamRecords entries;
        try {
            prepareGateway(GatewayStep::Items);
            auto loading = requestCategory(OpenedProfile::Kind::Gateway, categoryId);
            const StreamRecords rows = co_await std::move(loading);
            if (!self)
                co_return StreamRecords();
            entries.reserve(rows.size());
            for (const StreamRecord &row : rows)
                entries.append(gatewayEntry(row.toJson(), categoryId));
        } catch (const std::exception &e) {
            if (!self)
                co_return StreamRecords();
            logLine(lcCatalogue(), m_texts.gatewayItemsFailure + errorText(e));
        }
        if (!_itemsCache.contains(categoryId))
            _itemsCache.insert(categoryId, entries);
        co_return entries;
    }
    case OpenedProfile::Kind::Xtream: {
        if (_itemsCache.contains(categoryId))
            co_return _itemsCache.value(categoryId);
        // Failures are not caught here (the category load reports them and caches nothing).
        auto loading = requestCategory(OpenedProfile::Kind::Xtream, categoryId);
        StreamRecords entries = co_await std::move(loading);
        if (self && !_itemsCache.contains(categoryId))
            _itemsCache.insert(categoryId, entries);
        co_return entries;
    }
    }
    co_return StreamRecords();
}

QCoro::Task<void> BrowserCatalogue::loadItemsForCategory(QString categoryId)
{
    QPointer<BrowserCatalogue> self(this);
    const quint64 load = ++m_itemLoad;
    setLoadingItems(true);
    if (_selectedCategoryId != categoryId) {
        _selectedCategoryId = categoryId;
        Q_EMIT selectedCategoryChanged();
    }
    try {
        StreamRecords entries;
        if (_itemsCache.contains(categoryId)) {
            entries = _itemsCache.value(categoryId);
        } else {
            auto fetching = fetchItemsByCategory(categoryId);
            entries = co_await std::move(fetching);
            if (!self)
                co_return;
            if (!_itemsCache.contains(categoryId))
                _itemsCache.insert(categoryId, entries);
        }
        if (load != m_itemLoad)
            co_return; // a newer selection owns the grid
        setItems(std::move(entries));
        setLoadingItems(false);
        Q_EMIT itemsScrollReset();
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        logLine(lcCatalogue(), m_texts.itemsFailure + errorText(e));
        if (load != m_itemLoad)
            co_return;
        setItems(StreamRecords());
        setLoadingItems(false);
    }
}

QCoro::Task<void> BrowserCatalogue::_loadInitialData()
{
    QPointer<BrowserCatalogue> self(this);
    try {
        auto fetching = fetchCategories();
        CategoryRecords categories = co_await std::move(fetching);
        if (!self)
            co_return;
        categoriesLoaded(categories.size());
        _categories = std::move(categories);
        Q_EMIT categoriesChanged();
        if (!_categories.isEmpty()) {
            _selectedCategoryId = _categories.constFirst().idText();
            Q_EMIT selectedCategoryChanged();
            loadItemsForCategory(_selectedCategoryId);
        }
        if (self)
            Q_EMIT categoriesScrollReset();
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        logLine(lcCatalogue(), QStringLiteral("Error loading initial data: ") + errorText(e));
    }
}

// --- search

QCoro::Task<void> BrowserCatalogue::collectMatches(QString key, std::shared_ptr<StreamRecords> out)
{
    QPointer<BrowserCatalogue> self(this);
    QSet<QString> seen;
    const OpenedProfile::Kind kind = m_profile.source();
    const auto add = [&](const StreamRecord &entry) {
        if (const std::optional<QString> id = searchIdentity(entry, kind)) {
            if (seen.contains(*id))
                return;
            seen.insert(*id);
        }
        out->append(entry);
    };
    switch (kind) {
    case OpenedProfile::Kind::Demo:
        for (const StreamRecord &entry : demoSearchPool()) {
            if (entry.nameContains(key))
                add(entry);
        }
        break;
    case OpenedProfile::Kind::PlaylistFile: {
        if (!m_profile.hasPlaylistPath())
            break;
        auto grouping = parseAndGroupPlaylist();
        const std::shared_ptr<const M3UChannelGroups> groups = co_await std::move(grouping);
        if (!self)
            co_return;
        for (const M3UChannelGroups::Group &g : *groups) {
            for (const M3UChannel &e : g.channels) {
                if (e.nameView().toString().toLower().contains(key))
                    add(playlistEntry(e));
            }
        }
        break;
    }
    case OpenedProfile::Kind::Gateway: {
        prepareGateway(GatewayStep::Search);
        auto listing = ApiService::getStreams(GatewayCatalogueSource::streamType(m_kind));
        const QJsonArray rows = co_await std::move(listing);
        if (!self)
            co_return;
        // Matched on the name as sent, then given the entry form of the grid (so that an entry without
        // an id gets the id of its address, which the locked list and the grid know it by).
        for (const QJsonValue &row : rows) {
            const QJsonObject object = row.toObject();
            if (recordValueText(object.value(QLatin1StringView("name"))).toLower().contains(key))
                add(gatewayEntry(object, std::nullopt));
        }
        break;
    }
    case OpenedProfile::Kind::Xtream: {
        const CategoryRecords categories = _categories; // the screen may replace the list meanwhile
        for (const CategoryRecord &c : categories) {
            const QString id = c.idText();
            StreamRecords entries;
            if (_itemsCache.contains(id)) {
                entries = _itemsCache.value(id);
            } else {
                auto fetching = fetchItemsByCategory(id);
                entries = co_await std::move(fetching);
                if (!self)
                    co_return;
            }
            for (const StreamRecord &entry : std::as_const(entries)) {
                if (entry.nameContains(key))
                    add(entry);
            }
        }
        break;
    }
    }
}

QCoro::Task<StreamRecords> BrowserCatalogue::searchItems(QString text)
{
    if (text.isEmpty())
        co_return StreamRecords();
    QPointer<BrowserCatalogue> self(this);
    auto out = std::make_shared<StreamRecords>();
    std::optional<QString> failure;
    try {
        auto collecting = collectMatches(text.toLower().trimmed(), out);
        co_await std::move(collecting);
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    if (failure && self)
        searchFailed(*failure); // may throw: the search then fails
    co_return *out;
}

QCoro::Task<void> BrowserCatalogue::_performSearch(QString text)
{
    QPointer<BrowserCatalogue> self(this);
    const QString query = text.trimmed();
    const quint64 search = ++m_search;
    if (query.isEmpty()) {
        _searchResults.clear();
        if (!blankSearchKeepsQuery())
            _searchQuery.clear();
        _isSearching = false;
        Q_EMIT searchChanged();
        co_return;
    }
    _isSearching = true;
    _searchQuery = query;
    Q_EMIT searchChanged();
    StreamRecords results;
    try {
        auto searching = searchItems(query);
        results = co_await std::move(searching);
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        logLine(lcCatalogue(), QStringLiteral("Search error: ") + errorText(e));
        results.clear();
    }
    if (!self || search != m_search)
        co_return; // a newer search or the search was left
    _searchResults = std::move(results);
    _isSearching = false;
    Q_EMIT searchChanged();
}

void BrowserCatalogue::_cancelSearch()
{
    ++m_search;
    _searchResults.clear();
    _searchQuery.clear();
    _isSearching = false;
    Q_EMIT searchChanged();
}

} // namespace qorvex
