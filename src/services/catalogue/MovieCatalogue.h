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

namespace qorvex {

class PlaylistFileSource;

// The data side of the films browser: the film categories and the selected category's films for every
// kind of profile, the per-category caches, the saved category order and hidden categories (through
// LiveTvCatalogue::orderAndFilter), the two locked-film lists and the film search. The screen owns one
// and shows its state; nothing here is a view.
//
// Each category is asked of the gateway or the panel at most once while the catalogue lives: a request
// in flight is shared by every load and search that needs it, and the playlist file is parsed and its
// films sorted out once. Results that arrive after the user moved on are cached but not shown: a
// category's films only while it is the one asked for last, a search's results only while no newer
// search or cancelSearch() came after it.
class MovieCatalogue : public QObject
{
    Q_OBJECT

public:
    // demoMovies / demoKidsMovies: the demo films the home hub hands over (category "demo_cat_1" and the
    // never listed "demo_cat_2").
    MovieCatalogue(OpenedProfile profile, StreamRecords demoMovies = {}, StreamRecords demoKidsMovies = {},
                   QObject *parent = nullptr);
    ~MovieCatalogue() override;

    const OpenedProfile &profile() const { return m_profile; }

    // --- state
    const CategoryRecords &categories() const { return _categories; }
    QString selectedCategoryId() const { return _selectedCategoryId; }
    const StreamRecords &movies() const { return _movies; }
    bool isLoadingMovies() const { return _isLoadingMovies; }
    bool isCached(const QString &categoryId) const { return _moviesCache.contains(categoryId); }
    const QSet<QString> &lockedMovieIds() const { return _lockedMovieIds; }
    const QSet<QString> &lockedM3UMovieIds() const { return _lockedM3UMovieIds; }
    bool isSearching() const { return _isSearching; }
    QString searchQuery() const { return _searchQuery; }
    const StreamRecords &searchResults() const { return _searchResults; }

    // --- loaders
    // Loads the categories, selects the first and loads its films (never throws).
    QCoro::Task<void> _loadInitialData();
    // Throws on the Xtream-codes path only (its failures reach the initial load).
    QCoro::Task<CategoryRecords> _fetchMovieCategories();
    QJsonArray _loadSavedMovieCategoriesOrder() const;
    QSet<QString> _loadHiddenMovieCategories() const;
    // Selects the category and shows its cached or loaded films (never throws).
    QCoro::Task<void> _loadMoviesForCategory(QString categoryId);
    // Throws on the Xtream-codes path only.
    QCoro::Task<StreamRecords> _fetchMoviesByCategory(QString categoryId);
    QCoro::Task<CategoryRecords> _fetchM3UMovieCategories();
    QCoro::Task<StreamRecords> _fetchM3UMoviesByCategory(QString group);
    QCoro::Task<std::shared_ptr<const M3UChannelGroups>> _parseAndGroupM3UMovies();

    // The locked sets, read from the preferences (synchronously, so they are known before any open).
    void _loadLockedMovies();
    void _loadLockedM3UMovies();

    // --- the film rules of a playlist file and of the gateway
    static bool _isM3UMovieChannel(const M3UChannel &channel);
    static StreamRecord _m3uChannelToMovieMap(const M3UChannel &channel);
    static QString _extractYearFromName(QStringView name);
    static QString _getM3UMovieId(QStringView name, QStringView address);
    // One gateway row as a film entry; categoryId is set on the entry when given.
    static StreamRecord gatewayMovie(const QJsonObject &row, const std::optional<QString> &categoryId);

    // --- search
    // One search for the text, started at every change of the search field; blank text clears the
    // results and sends nothing.
    QCoro::Task<void> _performSearch(QString text);
    // The matches by source; a failure ends the search with the matches found before it.
    QCoro::Task<StreamRecords> _searchMovies(QString text);
    // Leaves the search: its state is cleared and a search still running shows nothing. The screen
    // then reloads the selected category (which shows it from the cache).
    void _cancelSearch();

    QString orderKey() const;
    QString hiddenKey() const;

Q_SIGNALS:
    void categoriesChanged();
    void selectedCategoryChanged();
    void moviesChanged();
    void isLoadingMoviesChanged();
    void searchChanged();
    void lockedChanged();
    // The list was replaced: the view scrolls it back to its start after the next frame.
    void categoriesScrollReset();
    void moviesScrollReset();

private:
    CatalogueSource &source(OpenedProfile::Kind kind);
    PlaylistFileSource &playlist();
    void setMovies(StreamRecords movies);
    void setLoadingMovies(bool on);
    // The category's films from the gateway or the panel, one request per category at a time.
    QCoro::Task<StreamRecords> requestCategory(OpenedProfile::Kind kind, QString categoryId);

    OpenedProfile m_profile;
    StreamRecords m_demoMovies;
    StreamRecords m_demoKidsMovies;
    std::array<std::unique_ptr<CatalogueSource>, 4> m_sources;
    QHash<QString, QFuture<StreamRecords>> m_inFlight;

    CategoryRecords _categories;
    QString _selectedCategoryId;
    StreamRecords _movies;
    bool _isLoadingMovies = false;
    QHash<QString, StreamRecords> _moviesCache;
    QHash<QString, QList<M3UChannel>> _m3uGroupCache;
    std::shared_ptr<const M3UChannelGroups> _m3uMoviesByGroup;
    QSet<QString> _lockedMovieIds;
    QSet<QString> _lockedM3UMovieIds;
    bool _isSearching = false;
    StreamRecords _searchResults;
    QString _searchQuery;

    quint64 m_movieLoad = 0; // the latest category selection
    quint64 m_search = 0;    // the latest search (or cancel)
};

} // namespace qorvex
