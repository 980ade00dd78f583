#pragma once

#include "services/catalogue/BrowserCatalogue.h"

namespace qorvex {

// The data side of the series browser over the browsers' shared catalogue (BrowserCatalogue): what is
// the series' own is here. Demo: the built-in demo catalogue (one category "demo_series_1", "Demo
// Category 1", with two series whose episodes play the demo clips), which the search reads too (the
// list the home hub hands over is kept but not read). Playlist files: the entries of the series
// keywords, made into series entries keyed by `series_id` (the films' id rule); gateway rows mapped to
// `name`, `cover`, `series_id`, `rating`, `num` and, for a category, `category_id`; the gateway client
// is given the profile's API address before every request; the locked lists `locked_series` and
// `locked_m3u_series` hold for every profile; the search keeps each `series_id` once (else the address's
// id; else every entry) and a failure fails it ("Search failed: ...").
class SeriesCatalogue : public BrowserCatalogue
{
    Q_OBJECT

public:
    // demoSeries: the list the home hub hands over for the demo profile (kept, not read).
    explicit SeriesCatalogue(OpenedProfile profile, StreamRecords demoSeries = {}, QObject *parent = nullptr);
    ~SeriesCatalogue() override;

    // --- state
    const StreamRecords &seriesList() const { return items(); }
    const StreamRecords &demoSeries() const { return m_demoSeries; }
    const QSet<QString> &lockedSeriesIds() const { return lockedIds(); }
    const QSet<QString> &lockedM3USeriesIds() const { return lockedPlaylistIds(); }

    // --- loaders (the shared catalogue's, under the series' names)
    QCoro::Task<CategoryRecords> _fetchSeriesCategories() { return fetchCategories(); }
    QJsonArray _loadSavedSeriesCategoriesOrder() const { return loadSavedCategoriesOrder(); }
    QSet<QString> _loadHiddenSeriesCategories() const { return loadHiddenCategories(); }
    QCoro::Task<void> _loadSeriesForCategory(QString categoryId) { return loadItemsForCategory(std::move(categoryId)); }
    QCoro::Task<StreamRecords> _fetchSeriesByCategory(QString categoryId) { return fetchItemsByCategory(std::move(categoryId)); }
    QCoro::Task<CategoryRecords> _fetchM3USeriesCategories() { return fetchPlaylistCategories(); }
    QCoro::Task<StreamRecords> _fetchM3USeriesByCategory(QString group) { return fetchPlaylistItems(std::move(group)); }
    QCoro::Task<std::shared_ptr<const M3UChannelGroups>> _parseAndGroupM3USeries() { return parseAndGroupPlaylist(); }

    // The locked sets, read from the preferences (synchronously, so they are known before any open).
    void _loadLockedSeries();
    void _loadLockedM3USeries();

    // --- the series rules of a playlist file and of the gateway
    static bool _isM3USeriesChannel(const M3UChannel &channel);
    static StreamRecord _m3uChannelToSeriesMap(const M3UChannel &channel);
    // One gateway row as a series entry; categoryId is set on the entry when given.
    static StreamRecord gatewaySeries(const QJsonObject &row, const std::optional<QString> &categoryId);
    // The built-in demo series (made afresh at each call).
    static StreamRecords builtInDemoSeries();

    // --- search
    // Throws ServiceError "Search failed: " + the failure.
    QCoro::Task<StreamRecords> _searchAllSeries(QString text) { return searchItems(std::move(text)); }

Q_SIGNALS:
    void seriesListChanged();
    void seriesScrollReset();

protected:
    CategoryRecords demoCategories() const override;
    StreamRecords demoItems(const QString &categoryId) override;
    StreamRecords demoSearchPool() const override { return builtInDemoSeries(); }
    StreamRecord playlistEntry(const M3UChannel &channel) const override { return _m3uChannelToSeriesMap(channel); }
    StreamRecord gatewayEntry(const QJsonObject &row, const std::optional<QString> &categoryId) const override
    {
        return gatewaySeries(row, categoryId);
    }
    void prepareGateway(GatewayStep step) const override;
    std::optional<QString> searchIdentity(const StreamRecord &entry, OpenedProfile::Kind source) const override;
    void searchFailed(const QString &error) const override;
    void categoriesLoaded(const CategoryRecords &categories) const override;
    // Blanks clear the results under the last query, so the search view tells "no results".
    bool blankSearchKeepsQuery() const override { return true; }

private:
    StreamRecords m_demoSeries;
};

} // namespace qorvex
