/*
 * Loads, caches and searches the entries of one catalogue with coroutines that share the object's
 * caches. A category load enters from CategoryCatalogue::fetchItemsByCategory, goes to the
 * playlist, gateway or panel loader here, and ends in _itemsCache under its category id. A search
 * passes from _performSearch through searchItems to collectMatches, which for the panel reuses
 * that cache and the requests in flight. The object can be destroyed while a coroutine waits, so
 * the ones that write members after a wait hold a QPointer and test it first.
 */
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

// The base constructor runs first and takes a copy of its own part of texts; moving texts there
// could leave those inherited strings empty in m_texts.
BrowserCatalogue::BrowserCatalogue(CatalogueKind kind, OpenedProfile profile, Texts texts, QObject *parent)
    : CategoryCatalogue(kind, std::move(profile), texts, parent)
    , m_texts(std::move(texts))
{
}

BrowserCatalogue::~BrowserCatalogue() = default;

// The cast holds whatever the profile is, because source() passes this kind to
// makeCatalogueSource, which builds a PlaylistFileSource for it.
PlaylistFileSource &BrowserCatalogue::playlist()
{
    return static_cast<PlaylistFileSource &>(source(OpenedProfile::Kind::PlaylistFile));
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

// --- categories

QCoro::Task<std::shared_ptr<const M3UChannelGroups>> BrowserCatalogue::parseAndGroupPlaylist()
{
    if (_m3uByGroup)
        co_return std::shared_ptr<const M3UChannelGroups>(_m3uByGroup);
    QPointer<BrowserCatalogue> self(this);
    std::shared_ptr<const M3UChannelGroups> groups;
    try {
        // The reader writes its own console line for a missing, unreadable or invalid file.
        auto grouping = playlist().groups(kind());
        groups = co_await std::move(grouping);
    } catch (const std::exception &e) {
        logLine(lcCatalogue(), m_texts.parseFailure + errorText(e));
        // A failed parse counts as an empty playlist and is stored like a good one, so later calls
        // return it without trying the file again.
        groups = std::make_shared<const M3UChannelGroups>();
    }
    if (self)
        _m3uByGroup = groups;
    co_return groups;
}

QCoro::Task<CategoryRecords> BrowserCatalogue::fetchPlaylistCategories()
{
    if (!profile().hasPlaylistPath())
        co_return CategoryRecords();
    try {
        auto grouping = parseAndGroupPlaylist();
        const std::shared_ptr<const M3UChannelGroups> groups = co_await std::move(grouping);
        CategoryRecords out;
        out.reserve(groups->size());
        // The title serves as id and name alike: a group "Drama" becomes the category with id
        // "Drama", and that id later arrives in fetchPlaylistItems as the group to look up.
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

// --- entries

std::optional<StreamRecords> BrowserCatalogue::cachedItems(const QString &categoryId) const
{
    // A cached empty list is an answer too; nullopt means that nothing has been stored for the
    // category.
    if (const auto it = _itemsCache.constFind(categoryId); it != _itemsCache.cend())
        return *it;
    return std::nullopt;
}

void BrowserCatalogue::storeLoadedItems(const QString &categoryId, const StreamRecords &entries)
{
    // The first list stored for a category stays. A gateway load stores twice, from
    // fetchGatewayItems and again from loadItemsForCategory, and the second call changes nothing.
    if (!_itemsCache.contains(categoryId))
        _itemsCache.insert(categoryId, entries);
}

QCoro::Task<StreamRecords> BrowserCatalogue::requestItems(OpenedProfile::Kind kind, QString categoryId)
{
    if (const auto it = m_inFlight.constFind(categoryId); it != m_inFlight.cend()) {
        // The future is copied out of the hash because the request that owns the entry removes it
        // before finishing. A failed request throws from this wait as well, so the waiter sees the
        // same error as the caller that started it.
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
        auto loading = source(kind).items(this->kind(), categoryId);
        rows = co_await std::move(loading);
    } catch (...) {
        // The exception is held back so that the entry leaves m_inFlight after success and failure
        // alike; a leftover entry would hand the old outcome to later requests.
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
    if (!profile().hasPlaylistPath())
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

QCoro::Task<StreamRecords> BrowserCatalogue::fetchGatewayItems(QString categoryId)
{
    QPointer<BrowserCatalogue> self(this);
    StreamRecords entries;
    try {
        // Inside the try, so that an exception from the preparation is logged and ends like a
        // failed request.
        prepareGateway(GatewayStep::Items);
        auto loading = requestItems(OpenedProfile::Kind::Gateway, categoryId);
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
    // Reached after a failure too: the category is then cached with the entries built so far, none
    // if the request itself failed, and later loads read that instead of asking again.
    storeLoadedItems(categoryId, entries);
    co_return entries;
}

// --- search

QCoro::Task<void> BrowserCatalogue::collectMatches(QString key, std::shared_ptr<StreamRecords> out)
{
    QPointer<BrowserCatalogue> self(this);
    // Holds the identities already added, so the first match in traversal order wins. With
    // identities 7, 7 and none, the first and third entries are kept.
    QSet<QString> seen;
    const OpenedProfile::Kind kind = profile().source();
    // The lambda reads members through this, so a wait has to be followed by a test of self before
    // add is called.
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
        if (!profile().hasPlaylistPath())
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
        // The listing is asked for by stream type with no category, so this path neither reads nor
        // fills the per-category caches.
        auto listing = ApiService::getStreams(GatewayCatalogueSource::streamType(this->kind()));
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
        const CategoryRecords categories = this->categories(); // the screen may replace the list meanwhile
        // Categories are asked one after another and a failure leaves the loop: with A, B and C
        // where B fails, A's matches stay in out and C is not asked. Lists fetched here enter
        // _itemsCache through fetchItemsByCategory, so the next search reads them from there.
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
    // Outside the try, so what this throws goes on to _performSearch, which then shows an empty
    // result list.
    if (failure && self)
        searchFailed(*failure); // may throw: the search then fails
    co_return *out;
}

QCoro::Task<void> BrowserCatalogue::_performSearch(QString text)
{
    QPointer<BrowserCatalogue> self(this);
    const QString query = text.trimmed();
    // The token is taken before the first wait. Blank text gets none, and startSearch has by then
    // updated the state itself.
    const std::optional<quint64> search = startSearch(query, blankSearchKeepsQuery());
    if (!search)
        co_return;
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
    // With "ne" as search 1 and "new" as search 2, a late answer to 1 fails this test and leaves
    // the results and the searching flag to 2. self comes first because the test reads a member.
    if (!self || !isLatestSearch(*search))
        co_return; // a newer search or the search was left
    endSearch(std::move(results));
}

void BrowserCatalogue::_cancelSearch()
{
    dropSearch();
}

} // namespace qorvex
