#pragma once

#include "services/catalogue/BrowserCatalogue.h"

namespace qorvex {

// The data side of the films browser over the browsers' shared catalogue (BrowserCatalogue): what is the
// films' own is here. Demo: one category "demo_cat_1" ("Demo Movies") holding the demo films the home
// hub hands over, and the never listed "demo_cat_2" with the children's film; the search reads the demo
// films (not the children's) with no check for repeats. Playlist files: the entries of the film
// keywords, made into film entries; gateway rows rebuilt by the gateway film table; the locked lists
// `locked_movies_` and `locked_m3u_movies_` + profile id; a failed search gives the matches found before
// it ("Search error: "). The screen owns one and shows its state; nothing here is a view.
class MovieCatalogue : public BrowserCatalogue
{
    Q_OBJECT

public:
    // demoMovies / demoKidsMovies: the demo films the home hub hands over (category "demo_cat_1" and the
    // never listed "demo_cat_2").
    MovieCatalogue(OpenedProfile profile, StreamRecords demoMovies = {}, StreamRecords demoKidsMovies = {},
                   QObject *parent = nullptr);
    ~MovieCatalogue() override;

    // --- state
    const StreamRecords &movies() const { return items(); }
    bool isLoadingMovies() const { return isLoadingItems(); }
    const QSet<QString> &lockedMovieIds() const { return lockedIds(); }
    const QSet<QString> &lockedM3UMovieIds() const { return lockedPlaylistIds(); }

    // --- loaders (the shared catalogue's, under the films' names)
    QCoro::Task<CategoryRecords> _fetchMovieCategories() { return fetchCategories(); }
    QJsonArray _loadSavedMovieCategoriesOrder() const { return loadSavedCategoriesOrder(); }
    QSet<QString> _loadHiddenMovieCategories() const { return loadHiddenCategories(); }
    QCoro::Task<void> _loadMoviesForCategory(QString categoryId) { return loadItemsForCategory(std::move(categoryId)); }
    QCoro::Task<StreamRecords> _fetchMoviesByCategory(QString categoryId) { return fetchItemsByCategory(std::move(categoryId)); }
    QCoro::Task<CategoryRecords> _fetchM3UMovieCategories() { return fetchPlaylistCategories(); }
    QCoro::Task<StreamRecords> _fetchM3UMoviesByCategory(QString group) { return fetchPlaylistItems(std::move(group)); }
    QCoro::Task<std::shared_ptr<const M3UChannelGroups>> _parseAndGroupM3UMovies() { return parseAndGroupPlaylist(); }

    // The locked sets, read from the preferences (synchronously, so they are known before any open).
    void _loadLockedMovies();
    void _loadLockedM3UMovies();

    // --- the film rules of a playlist file and of the gateway
    static bool _isM3UMovieChannel(const M3UChannel &channel);
    static StreamRecord _m3uChannelToMovieMap(const M3UChannel &channel);
    static QString _extractYearFromName(QStringView name);
    // The id of a playlist entry: the stable hash of its address, "_", that of its name (the series
    // entries of a playlist are named by the same rule).
    static QString _getM3UMovieId(QStringView name, QStringView address);
    // One gateway row as a film entry; categoryId is set on the entry when given.
    static StreamRecord gatewayMovie(const QJsonObject &row, const std::optional<QString> &categoryId);

    // --- search
    QCoro::Task<StreamRecords> _searchMovies(QString text) { return searchItems(std::move(text)); }

Q_SIGNALS:
    void moviesChanged();
    void isLoadingMoviesChanged();
    void moviesScrollReset();

protected:
    CategoryRecords demoCategories() const override;
    StreamRecords demoItems(const QString &categoryId) override;
    StreamRecords demoSearchPool() const override { return m_demoMovies; }
    StreamRecord playlistEntry(const M3UChannel &channel) const override { return _m3uChannelToMovieMap(channel); }
    StreamRecord gatewayEntry(const QJsonObject &row, const std::optional<QString> &categoryId) const override
    {
        return gatewayMovie(row, categoryId);
    }
    void prepareGateway(GatewayStep step) const override;
    std::optional<QString> searchIdentity(const StreamRecord &entry, OpenedProfile::Kind source) const override;
    void searchFailed(const QString &error) const override;

private:
    StreamRecords m_demoMovies;
    StreamRecords m_demoKidsMovies;
};

} // namespace qorvex
