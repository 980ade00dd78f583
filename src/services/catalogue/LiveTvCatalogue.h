#pragma once

#include "models/CatalogueRecord.h"
#include "models/OpenedProfile.h"
#include "services/catalogue/CategoryCatalogue.h"

#include <QHash>

#include <memory>

namespace qorvex {

class Preferences;

// The data side of the Live TV screen, over the catalogues' loading skeleton (CategoryCatalogue): the
// channels of a category for every kind of profile, the per-category cache, and the channel search. The
// screen owns one and shows its state; nothing here is a view. Every difference between the four kinds of
// profile is in the loaders below; each kind's requests are in its source.
//
// Results that arrive after the user moved on are cached where they belong but not shown: a category's
// channels only while it is still the one asked for last, a search's results only while no newer search,
// category selection or dropPendingSearches() came after it.
class LiveTvCatalogue : public CategoryCatalogue
{
    Q_OBJECT

public:
    explicit LiveTvCatalogue(OpenedProfile profile, QObject *parent = nullptr);
    ~LiveTvCatalogue() override;

    // --- state
    const StreamRecords &channels() const { return items(); }
    bool isLoadingChannels() const { return isLoadingItems(); }
    int selectedChannelIndex() const { return _selectedChannelIndex; }
    void setSelectedChannelIndex(int index);
    StreamRecords cachedChannels(const QString &categoryId) const;

    // --- loaders (the skeleton's, under the live names)
    // Throws on the Xtream-codes path only (its failures reach the initial load).
    QCoro::Task<CategoryRecords> _fetchLiveCategories() { return fetchCategories(); }
    // Selects a category and shows its cached or fetched channels; never throws.
    QCoro::Task<void> _loadChannelsForCategory(QString categoryId) { return loadItemsForCategory(std::move(categoryId)); }
    // Throws on the Xtream-codes path only.
    QCoro::Task<StreamRecords> _fetchChannelsByCategory(QString categoryId) { return fetchItemsByCategory(std::move(categoryId)); }
    QCoro::Task<CategoryRecords> _fetchM3UCategories();
    QCoro::Task<StreamRecords> _fetchM3UChannelsByCategory(QString categoryId);
    QJsonArray _loadSavedLiveCategoriesOrder() const { return loadSavedCategoriesOrder(); }
    QSet<QString> _loadHiddenCategories() const { return loadHiddenCategories(); }

    static bool _isLiveChannel(const M3UChannel &entry);
    static bool _isLiveTVCategory(QStringView title);

    // The saved order and hidden filter over fetched categories (pure).
    static CategoryRecords orderAndFilter(CategoryRecords categories, const QJsonArray &savedOrder,
                                          const QSet<QString> &hidden);

    // --- search
    // One search for the text: a text blank after trimming clears the results; otherwise the results
    // replace the grid's channels. A failure clears the results and reports searchFailed.
    QCoro::Task<void> _performSearch(QString text);
    // Throws ServiceError "Search failed: " + the failure.
    QCoro::Task<StreamRecords> _searchAllChannels(QString query);
    // Searches still running will not show their results; clears the search state.
    void dropPendingSearches();

Q_SIGNALS:
    void channelsChanged();
    void isLoadingChannelsChanged();
    void selectedChannelIndexChanged();
    // A failed search: the snackbar texts ("Search Error", "Failed to search channels: " + the masked error).
    void searchFailed(const QString &title, const QString &message);
    void channelsScrollReset();

protected:
    CategoryRecords demoCategories() const override;
    QCoro::Task<CategoryRecords> fetchPlaylistCategories() override { return _fetchM3UCategories(); }
    void prepareGateway(GatewayStep) const override {}
    StreamRecords demoItems(const QString &categoryId) override;
    QCoro::Task<StreamRecords> fetchPlaylistItems(QString categoryId) override
    {
        return _fetchM3UChannelsByCategory(std::move(categoryId));
    }
    QCoro::Task<StreamRecords> fetchGatewayItems(QString categoryId) override;
    QCoro::Task<StreamRecords> requestItems(OpenedProfile::Kind kind, QString categoryId) override;
    std::optional<StreamRecords> cachedItems(const QString &categoryId) const override;
    void storeLoadedItems(const QString &categoryId, const StreamRecords &entries) override { cache(categoryId, entries); }
    void initialLoadStarted() const override;
    void categoriesLoaded(const CategoryRecords &categories) const override;
    void itemsObtained(const QString &categoryId, const StreamRecords &entries, bool fromCache) const override;
    void categorySelected() override { setSelectedChannelIndex(0); }

private:
    void cache(const QString &categoryId, const StreamRecords &channels,
               std::shared_ptr<const NameIndex> names = nullptr);
    static void appendMatches(StreamRecords &out, const StreamRecords &channels, const NameIndex *names,
                              QStringView key);

    struct CachedChannels
    {
        StreamRecords channels;
        std::shared_ptr<const NameIndex> names;
    };

    int _selectedChannelIndex = 0;
    QHash<QString, CachedChannels> _channelsCache;
};

} // namespace qorvex
