#pragma once

#include "models/CatalogueRecord.h"
#include "models/OpenedProfile.h"
#include "services/catalogue/CatalogueSource.h"

#include <QHash>
#include <QJsonArray>
#include <QObject>
#include <QSet>

#include <array>
#include <memory>

namespace qorvex {

class Preferences;

// The data side of the Live TV screen: its categories and the selected category's channels for every
// kind of profile, the per-category cache, the saved category order and hidden categories, and the
// channel search. The screen owns one and shows its state; nothing here is a view. Every difference
// between the four kinds of profile is in the loaders below; each kind's requests are in its source.
//
// Results that arrive after the user moved on are cached where they belong but not shown: a category's
// channels only while it is still the one asked for last, a search's results only while no newer search,
// category selection or dropPendingSearches() came after it.
class LiveTvCatalogue : public QObject
{
    Q_OBJECT

public:
    explicit LiveTvCatalogue(OpenedProfile profile, QObject *parent = nullptr);
    ~LiveTvCatalogue() override;

    const OpenedProfile &profile() const { return m_profile; }

    // --- state
    const CategoryRecords &categories() const { return _categories; }
    QString selectedCategoryId() const { return _selectedCategoryId; }
    const StreamRecords &channels() const { return _channels; }
    bool isLoadingChannels() const { return _isLoadingChannels; }
    int selectedChannelIndex() const { return _selectedChannelIndex; }
    void setSelectedChannelIndex(int index);
    bool isCached(const QString &categoryId) const { return _channelsCache.contains(categoryId); }
    StreamRecords cachedChannels(const QString &categoryId) const;
    QString searchQuery() const { return _searchQuery; }
    const StreamRecords &searchResults() const { return _searchResults; }
    bool isSearching() const { return _isSearching; }

    // --- loaders
    // Loads the categories and selects the first (not awaited by the caller; never throws).
    QCoro::Task<void> _loadInitialData();
    // Throws on the Xtream-codes path only (its failures reach the initial load).
    QCoro::Task<CategoryRecords> _fetchLiveCategories();
    // Selects a category and shows its cached or fetched channels; never throws.
    QCoro::Task<void> _loadChannelsForCategory(QString categoryId);
    // Throws on the Xtream-codes path only.
    QCoro::Task<StreamRecords> _fetchChannelsByCategory(QString categoryId);
    QCoro::Task<CategoryRecords> _fetchM3UCategories();
    QCoro::Task<StreamRecords> _fetchM3UChannelsByCategory(QString categoryId);
    QJsonArray _loadSavedLiveCategoriesOrder() const;
    QSet<QString> _loadHiddenCategories() const;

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

    QString orderKey() const;
    QString hiddenKey() const;

Q_SIGNALS:
    void categoriesChanged();
    void selectedCategoryChanged();
    void channelsChanged();
    void isLoadingChannelsChanged();
    void selectedChannelIndexChanged();
    void searchChanged();
    // A failed search: the snackbar texts ("Search Error", "Failed to search channels: " + the masked error).
    void searchFailed(const QString &title, const QString &message);
    // The list was replaced: the view scrolls it back to its start after the next frame.
    void categoriesScrollReset();
    void channelsScrollReset();

private:
    CatalogueSource &source(OpenedProfile::Kind kind);
    void setChannels(StreamRecords channels);
    void setLoadingChannels(bool on);
    void cache(const QString &categoryId, const StreamRecords &channels,
               std::shared_ptr<const NameIndex> names = nullptr);
    static void appendMatches(StreamRecords &out, const StreamRecords &channels, const NameIndex *names,
                              QStringView key);

    struct CachedChannels
    {
        StreamRecords channels;
        std::shared_ptr<const NameIndex> names;
    };

    OpenedProfile m_profile;
    // The account part of the preference keys, made once with the catalogue: making it can wait for the
    // data-protection key in a local event loop, which must not run inside a load's continuation (the
    // screen could close, and the catalogue go, before the wait returns).
    QString m_keySuffix;
    std::array<std::unique_ptr<CatalogueSource>, 4> m_sources;

    CategoryRecords _categories;
    QString _selectedCategoryId;
    StreamRecords _channels;
    bool _isLoadingChannels = false;
    int _selectedChannelIndex = 0;
    QHash<QString, CachedChannels> _channelsCache;
    QString _searchQuery;
    StreamRecords _searchResults;
    bool _isSearching = false;

    quint64 m_channelLoad = 0; // the latest category selection
    quint64 m_gridOwner = 0;   // the latest operation that may set _channels
    quint64 m_search = 0;      // the latest search (or drop)
};

} // namespace qorvex
