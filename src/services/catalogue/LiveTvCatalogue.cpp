/*
 * Loads, caches and searches live channels on top of the CategoryCatalogue skeleton, through
 * overrides for the different kinds of profile. Loaded lists go into _channelsCache by category
 * id, where later lookups and the search find them. A search covers the built-in demo list, or a
 * gateway account's whole list in one request, or else walks the displayed categories and fetches
 * those not cached. The coroutines that touch members after a co_await hold a QPointer to this
 * object and check it first, since the catalogue may have been destroyed meanwhile.
 */
#include "services/catalogue/LiveTvCatalogue.h"

#include "platform/ConsoleLog.h"
#include "platform/LogCategories.h"
#include "platform/Preferences.h"
#include "platform/SecretMasker.h"
#include "services/ServiceError.h"
#include "services/catalogue/CategoryPreferences.h"
#include "services/catalogue/DemoCatalogueSource.h"
#include "services/catalogue/GatewayCatalogueSource.h"
#include "services/catalogue/PlaylistFileSource.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QPointer>

#include <algorithm>

namespace qorvex {

namespace {

using category_preferences::errorText;

QString count(qsizetype n)
{
    return QString::number(n);
}

CategoryCatalogue::Texts liveTexts()
{
    // The texts fill the fields of Texts by position, so their order is fixed. The failure lines
    // end in a colon and a space because the reason is appended directly.
    return {
        QStringLiteral("live_categories_order_"),
        QStringLiteral("hidden_live_categories_"),
        QStringLiteral("Error loading saved live categories order: "),
        QStringLiteral("Error loading hidden categories: "),
        QStringLiteral("Error fetching categories from Firestore: "),
        QStringLiteral("Error loading channels for category: "),
    };
}

} // namespace

LiveTvCatalogue::LiveTvCatalogue(OpenedProfile profile, QObject *parent)
    : CategoryCatalogue(CatalogueKind::Live, std::move(profile), liveTexts(), parent)
{
    // Signals connected to signals: a change in the skeleton is emitted again under the live name,
    // with no slot in between.
    connect(this, &CategoryCatalogue::itemsChanged, this, &LiveTvCatalogue::channelsChanged);
    connect(this, &CategoryCatalogue::isLoadingItemsChanged, this, &LiveTvCatalogue::isLoadingChannelsChanged);
    connect(this, &CategoryCatalogue::itemsScrollReset, this, &LiveTvCatalogue::channelsScrollReset);
}

LiveTvCatalogue::~LiveTvCatalogue() = default;

void LiveTvCatalogue::setSelectedChannelIndex(int index)
{
    // Setting the same index emits nothing, so a category selected while the index is already 0
    // causes no change signal.
    if (_selectedChannelIndex == index)
        return;
    _selectedChannelIndex = index;
    Q_EMIT selectedChannelIndexChanged();
}

StreamRecords LiveTvCatalogue::cachedChannels(const QString &categoryId) const
{
    // An uncached category gives an empty list, the same as a cached category without channels;
    // cachedItems() keeps the two apart.
    return _channelsCache.value(categoryId).channels;
}

std::optional<StreamRecords> LiveTvCatalogue::cachedItems(const QString &categoryId) const
{
    // A cached empty list is returned as a value, so a category known to be empty is not mistaken
    // for one never loaded.
    if (const auto it = _channelsCache.constFind(categoryId); it != _channelsCache.cend())
        return it->channels;
    return std::nullopt;
}

void LiveTvCatalogue::cache(const QString &categoryId, const StreamRecords &channels,
                            std::shared_ptr<const NameIndex> names)
{
    // QList shares its data between copies, so equal data pointers and sizes mean the same list,
    // without comparing records. storeLoadedItems() passes no name index; without this check,
    // storing a playlist category again would replace its index with null.
    auto it = _channelsCache.find(categoryId);
    if (it != _channelsCache.end() && it->channels.constData() == channels.constData()
        && it->channels.size() == channels.size())
        return; // the same list: keep its name index
    // appendMatches() asks the index by channel position, so an index of another length would be
    // out of step with the list. With 10 names for 9 channels the index is dropped, and the search
    // reads the names from the records.
    if (names && names->size() != channels.size())
        names = nullptr;
    _channelsCache.insert(categoryId, CachedChannels{channels, std::move(names)});
}

bool LiveTvCatalogue::_isLiveChannel(const M3UChannel &entry)
{
    return PlaylistFileSource::isLiveChannel(entry);
}

bool LiveTvCatalogue::_isLiveTVCategory(QStringView title)
{
    return PlaylistFileSource::isLiveTvCategory(title);
}

CategoryRecords LiveTvCatalogue::orderAndFilter(CategoryRecords categories, const QJsonArray &savedOrder,
                                                const QSet<QString> &hidden)
{
    return category_preferences::orderAndFilter(std::move(categories), savedOrder, hidden);
}

QCoro::Task<CategoryRecords> LiveTvCatalogue::_fetchM3UCategories()
{
    // A playlist profile without a file has no catalogue (and asks no other source).
    if (!profile().hasPlaylistPath())
        co_return CategoryRecords();
    auto listing = source(OpenedProfile::Kind::PlaylistFile).categories(CatalogueKind::Live);
    CategoryRecords categories = co_await std::move(listing);
    co_return categories;
}

CategoryRecords LiveTvCatalogue::demoCategories() const
{
    const CategoryRecords demo = DemoCatalogueSource::liveCategories();
    logLine(lcCatalogue(), QStringLiteral("Demo categories loaded: ") + count(demo.size()));
    return demo;
}

QCoro::Task<StreamRecords> LiveTvCatalogue::_fetchM3UChannelsByCategory(QString categoryId)
{
    QPointer<LiveTvCatalogue> self(this);
    try {
        // The whole listing is asked for and one category picked from it, since a playlist's
        // channels come with its categories, along with their name index.
        auto listing = _fetchM3UCategories();
        const CategoryRecords categories = co_await std::move(listing);
        if (!self)
            co_return StreamRecords();
        for (const CategoryRecord &c : categories) {
            if (c.idText() != categoryId)
                continue;
            const StreamRecords channels = c.channels.value_or(StreamRecords());
            // An entry already present is left alone: it may have been filled while the listing
            // was awaited.
            if (!_channelsCache.contains(categoryId))
                cache(categoryId, channels, c.names);
            co_return channels;
        }
        co_return StreamRecords();
    } catch (const std::exception &e) {
        logLine(lcCatalogue(), QStringLiteral("Error loading M3U channels: ") + errorText(e));
        co_return StreamRecords();
    }
}

StreamRecords LiveTvCatalogue::demoItems(const QString &categoryId)
{
    for (const CategoryRecord &c : DemoCatalogueSource::liveCategories()) {
        if (c.idText() != categoryId)
            continue;
        const StreamRecords channels = c.channels.value_or(StreamRecords());
        if (!_channelsCache.contains(categoryId))
            cache(categoryId, channels);
        return channels;
    }
    return StreamRecords();
}

QCoro::Task<StreamRecords> LiveTvCatalogue::fetchGatewayItems(QString categoryId)
{
    QPointer<LiveTvCatalogue> self(this);
    StreamRecords channels;
    try {
        auto loading = requestItems(OpenedProfile::Kind::Gateway, categoryId);
        channels = co_await std::move(loading);
    } catch (const std::exception &e) {
        // A failed request ends here with an empty list and without reaching cache(), so this
        // function does not record the failure as a category without channels.
        logLine(lcCatalogue(), QStringLiteral("Error fetching channels from Firestore: ") + errorText(e));
        co_return StreamRecords();
    }
    // The list is returned even when the catalogue is gone; only the caching needs the object.
    if (self)
        cache(categoryId, channels);
    co_return channels;
}

QCoro::Task<StreamRecords> LiveTvCatalogue::requestItems(OpenedProfile::Kind kind, QString categoryId)
{
    // Failures pass through to the caller from here; fetchGatewayItems() is the one that turns
    // them into a log line.
    auto loading = source(kind).items(CatalogueKind::Live, categoryId);
    StreamRecords channels = co_await std::move(loading);
    co_return channels;
}

void LiveTvCatalogue::initialLoadStarted() const
{
    logLine(lcCatalogue(), QStringLiteral("Starting to load initial data..."));
}

void LiveTvCatalogue::categoriesLoaded(const CategoryRecords &categories) const
{
    logLine(lcCatalogue(), QStringLiteral("Demo mode: ") + (profile().isDemo ? QStringLiteral("true") : QStringLiteral("false")));
    logLine(lcCatalogue(), QStringLiteral("Categories loaded: ") + count(categories.size()));
    // constFirst() below needs a non-empty list.
    if (categories.isEmpty())
        return;
    const CategoryRecord &first = categories.constFirst();
    logLine(lcCatalogue(), QStringLiteral("First category: ") + first.name());
    // channels can be unset, as in gateway categories, which arrive without their list; the count
    // logged is then 0.
    logLine(lcCatalogue(), QStringLiteral("First category has ") + count(first.channels ? first.channels->size() : 0)
            + QStringLiteral(" channels"));
}

void LiveTvCatalogue::itemsObtained(const QString &categoryId, const StreamRecords &entries, bool fromCache) const
{
    logLine(lcCatalogue(), (fromCache ? QStringLiteral("Using cached channels for ") : QStringLiteral("Fetched channels for "))
            + categoryId + QStringLiteral(": ") + count(entries.size()) + QStringLiteral(" channels"));
}

void LiveTvCatalogue::appendMatches(StreamRecords &out, const StreamRecords &channels, const NameIndex *names,
                                    QStringView key)
{
    // Both ways of matching keep the order of channels and append to what out already holds, which
    // lets the category pass collect its matches in one list.
    if (names) {
        for (qsizetype i = 0; i < channels.size(); ++i) {
            if (names->matches(i, key))
                out.append(channels.at(i));
        }
        return;
    }
    for (const StreamRecord &r : channels) {
        if (r.nameContains(key))
            out.append(r);
    }
}

QCoro::Task<StreamRecords> LiveTvCatalogue::_searchAllChannels(QString query)
{
    QPointer<LiveTvCatalogue> self(this);
    if (query.isEmpty())
        co_return StreamRecords();
    // The key is lowercased and trimmed once here and then used for every list, with or without a
    // name index.
    const QString key = query.toLower().trimmed();
    StreamRecords results;
    QString failure;
    try {
        const OpenedProfile::Kind kind = profile().source();
        if (kind == OpenedProfile::Kind::Demo) {
            for (const CategoryRecord &c : DemoCatalogueSource::liveCategories())
                appendMatches(results, c.channels.value_or(StreamRecords()), nullptr, key);
            co_return results;
        }
        bool categoryPass = true;
        if (kind == OpenedProfile::Kind::Gateway) {
            // allLiveChannels() belongs to GatewayCatalogueSource, hence the cast; it relies on
            // source() giving that class for the gateway kind.
            auto *gateway = static_cast<GatewayCatalogueSource *>(&source(OpenedProfile::Kind::Gateway));
            try {
                auto listing = gateway->allLiveChannels();
                const StreamRecords all = co_await std::move(listing);
                if (!self)
                    co_return StreamRecords();
                appendMatches(results, all, nullptr, key);
                // Cleared only after the whole list was received and filtered. If the request
                // throws, results is still empty and the category pass starts from nothing, so no
                // channel is added by both passes.
                categoryPass = false;
            } catch (const std::exception &e) {
                if (!self)
                    co_return StreamRecords();
                logLine(lcCatalogue(), QStringLiteral("Global search failed, falling back to category iteration: ") + errorText(e));
            }
        }
        if (categoryPass) {
            // The category pass: cached categories cost only the filtering, the others one fetch each,
            // in display order. A snapshot of the list, since the screen may replace it meanwhile.
            const CategoryRecords categories = this->categories();
            for (const CategoryRecord &c : categories) {
                const QString id = c.idText();
                // The cache is asked anew for each category, because it may have been filled while
                // an earlier fetch was awaited.
                if (!_channelsCache.contains(id)) {
                    auto fetching = kind == OpenedProfile::Kind::PlaylistFile ? _fetchM3UChannelsByCategory(id)
                                                                              : _fetchChannelsByCategory(id);
                    const StreamRecords fetched = co_await std::move(fetching);
                    if (!self)
                        co_return StreamRecords();
                    // A category that the fetch has put in the cache is matched below, with its
                    // name index if it has one. One that is still absent, as after a failed
                    // gateway request, is matched from the returned list.
                    if (!_channelsCache.contains(id)) {
                        appendMatches(results, fetched, nullptr, key);
                        continue;
                    }
                }
                // The reference points into the hash and stays valid because no co_await, and so
                // no insertion, comes between taking it and using it.
                const CachedChannels &cached = *_channelsCache.constFind(id);
                appendMatches(results, cached.channels, cached.names.get(), key);
            }
        }
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    // The failure leaves the catch block as text and is thrown again as a ServiceError, so
    // _performSearch() gets one form of message whatever failed below.
    if (!failure.isNull()) {
        logLine(lcCatalogue(), QStringLiteral("Error in _searchAllChannels: ") + failure);
        throw ServiceError(QStringLiteral("Search failed: ") + failure);
    }
    co_return results;
}

QCoro::Task<void> LiveTvCatalogue::_performSearch(QString text)
{
    QPointer<LiveTvCatalogue> self(this);
    const QString query = text.trimmed();
    // Claimed before anything is awaited: a later claim on the items makes ownsItems(owner) false,
    // and this search then leaves the grid alone.
    const quint64 owner = claimItems();
    const std::optional<quint64> search = startSearch(query);
    // Without a search number the coroutine ends here, with no request made and the selected
    // channel unchanged.
    if (!search)
        co_return;
    setSelectedChannelIndex(0);
    QString failure;
    try {
        auto searching = _searchAllChannels(query);
        StreamRecords results = co_await std::move(searching);
        if (!self || !isLatestSearch(*search))
            co_return; // the user moved on: a newer search, or the search was dropped
        // endSearch() comes first because setItems() is handed the list by move. A search can be
        // the latest and yet no longer own the items; it is then finished without replacing the
        // channels on show.
        endSearch(results);
        if (ownsItems(owner))
            setItems(std::move(results));
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    if (failure.isNull())
        co_return;
    // Logging needs no member, so it also happens for a search that was overtaken or whose
    // catalogue is gone. The check after it guards the state and the signal.
    logLine(lcCatalogue(), QStringLiteral("Search error: ") + failure);
    if (!self || !isLatestSearch(*search))
        co_return;
    endSearch(StreamRecords());
    // The message is shown on screen: it is masked as console lines are.
    Q_EMIT searchFailed(QStringLiteral("Search Error"),
                        QStringLiteral("Failed to search channels: ") + SecretMasker::mask(failure));
}

void LiveTvCatalogue::dropPendingSearches()
{
    // The new claim voids the token a running search holds, and dropSearch() ends its standing as
    // the latest one. The requests themselves run on, and the category lists they bring can still
    // be cached.
    claimItems();
    dropSearch();
}

} // namespace qorvex
