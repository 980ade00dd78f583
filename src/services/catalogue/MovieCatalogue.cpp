#include "services/catalogue/MovieCatalogue.h"

#include "models/AccountKey.h"
#include "l10n/AppLocalizations.h"
#include "platform/ConsoleLog.h"
#include "platform/Preferences.h"
#include "services/ApiService.h"
#include "services/LockedItems.h"
#include "services/ServiceError.h"
#include "services/catalogue/LiveTvCatalogue.h"
#include "services/catalogue/PlaylistFileSource.h"

#include <QCoroFuture>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QPointer>
#include <QPromise>
#include <QRegularExpression>

namespace qorvex {

namespace {

QString errorText(const std::exception &e)
{
    if (const auto *s = dynamic_cast<const ServiceError *>(&e))
        return s->message();
    return QString::fromUtf8(e.what());
}

const QString kDemoMovies = QStringLiteral("demo_cat_1");
const QString kDemoKidsMovies = QStringLiteral("demo_cat_2");

// The first of keys that the row holds with a value other than null (an empty text counts), else fallback.
QJsonValue firstPresent(const QJsonObject &row, std::initializer_list<QLatin1StringView> keys, const QJsonValue &fallback)
{
    for (const QLatin1StringView key : keys) {
        const QJsonValue v = row.value(key);
        if (!v.isUndefined() && !v.isNull())
            return v;
    }
    return fallback;
}

// Adds the matches of records to out, each stream id at most once (a record without one always).
void appendUnique(StreamRecords &out, QSet<QString> &seen, const StreamRecord &record)
{
    const QJsonValue id = record.value(QLatin1StringView("stream_id"));
    if (!id.isUndefined() && !id.isNull()) {
        const QString text = recordValueText(id);
        if (seen.contains(text))
            return;
        seen.insert(text);
    }
    out.append(record);
}

} // namespace

MovieCatalogue::MovieCatalogue(OpenedProfile profile, StreamRecords demoMovies, StreamRecords demoKidsMovies,
                               QObject *parent)
    : QObject(parent)
    , m_profile(std::move(profile))
    , m_demoMovies(std::move(demoMovies))
    , m_demoKidsMovies(std::move(demoKidsMovies))
{
}

MovieCatalogue::~MovieCatalogue() = default;

CatalogueSource &MovieCatalogue::source(OpenedProfile::Kind kind)
{
    auto &slot = m_sources[std::size_t(kind)];
    if (!slot)
        slot = makeCatalogueSource(kind, m_profile);
    return *slot;
}

PlaylistFileSource &MovieCatalogue::playlist()
{
    return static_cast<PlaylistFileSource &>(source(OpenedProfile::Kind::PlaylistFile));
}

void MovieCatalogue::setMovies(StreamRecords movies)
{
    _movies = std::move(movies);
    Q_EMIT moviesChanged();
}

void MovieCatalogue::setLoadingMovies(bool on)
{
    if (_isLoadingMovies == on)
        return;
    _isLoadingMovies = on;
    Q_EMIT isLoadingMoviesChanged();
}

QString MovieCatalogue::orderKey() const
{
    return QStringLiteral("movie_categories_order_") + m_profile.accountSuffix();
}

QString MovieCatalogue::hiddenKey() const
{
    return QStringLiteral("hidden_movie_categories_") + m_profile.accountSuffix();
}

// --- film rules

bool MovieCatalogue::_isM3UMovieChannel(const M3UChannel &channel)
{
    return PlaylistFileSource::isMovieChannel(channel);
}

QString MovieCatalogue::_extractYearFromName(QStringView name)
{
    static const QRegularExpression year(QStringLiteral("\\b(19|20)\\d{2}\\b"));
    const QRegularExpressionMatch m = year.match(name.toString());
    return m.hasMatch() ? m.captured(0) : QStringLiteral("N/A");
}

QString MovieCatalogue::_getM3UMovieId(QStringView name, QStringView address)
{
    return stableTextId(address) + QLatin1Char('_') + stableTextId(name);
}

StreamRecord MovieCatalogue::_m3uChannelToMovieMap(const M3UChannel &channel)
{
    const QString icon = channel.logoView().toString();
    const QString group = channel.group();
    return StreamRecord(QJsonObject{
        {QStringLiteral("stream_id"), _getM3UMovieId(channel.nameView(), channel.urlView())},
        {QStringLiteral("name"), channel.name()},
        {QStringLiteral("stream_icon"), icon},
        {QStringLiteral("plot"), QString()},
        {QStringLiteral("cast"), QString()},
        {QStringLiteral("director"), QString()},
        {QStringLiteral("genre"), QString()},
        {QStringLiteral("release_date"), _extractYearFromName(channel.nameView())},
        {QStringLiteral("rating"), QStringLiteral("0.0")},
        {QStringLiteral("rating_5based"), 0.0},
        {QStringLiteral("backdrop_path"), QJsonArray{icon}},
        {QStringLiteral("youtube_trailer"), QString()},
        {QStringLiteral("duration_secs"), 0},
        {QStringLiteral("duration"), QString()},
        {QStringLiteral("video_qualities"), QJsonArray()},
        {QStringLiteral("category_id"), group},
        {QStringLiteral("url"), channel.url()},
        {QStringLiteral("group"), group},
        {QStringLiteral("isM3U"), true},
    });
}

StreamRecord MovieCatalogue::gatewayMovie(const QJsonObject &row, const std::optional<QString> &categoryId)
{
    using L = QLatin1StringView;
    const QJsonValue empty{QString()};
    const QJsonValue streamIcon = firstPresent(row, {L("logo"), L("movie_image"), L("cover_big"), L("stream_icon")}, empty);
    const QJsonValue movieImage = firstPresent(row, {L("movie_image"), L("cover_big"), L("logo"), L("stream_icon")}, empty);
    const QJsonValue coverBig = firstPresent(row, {L("cover_big"), L("movie_image"), L("logo"), L("stream_icon")}, empty);
    const QJsonValue logo = firstPresent(row, {L("logo"), L("stream_icon"), L("movie_image"), L("cover_big")}, empty);
    const QJsonValue backdrop = firstPresent(row, {L("backdrop_path"), L("cover_big"), L("movie_image"), L("logo")}, empty);
    const QJsonValue rating = firstPresent(row, {L("rating"), L("rating_5based"), L("rate"), L("vote_average")}, empty);
    const QJsonValue url = firstPresent(row, {L("url")}, empty);
    const QJsonValue info = firstPresent(row, {L("info")},
                                         QJsonObject{{QStringLiteral("movie_image"), movieImage},
                                                     {QStringLiteral("cover_big"), coverBig},
                                                     {QStringLiteral("stream_icon"), streamIcon},
                                                     {QStringLiteral("logo"), logo},
                                                     {QStringLiteral("backdrop_path"), backdrop},
                                                     {QStringLiteral("rating"), rating}});
    QJsonObject o{
        {QStringLiteral("name"), firstPresent(row, {L("name")}, QStringLiteral("Unknown"))},
        {QStringLiteral("stream_icon"), streamIcon},
        {QStringLiteral("movie_image"), movieImage},
        {QStringLiteral("cover_big"), coverBig},
        {QStringLiteral("logo"), logo},
        {QStringLiteral("backdrop_path"), backdrop},
        {QStringLiteral("info"), info},
        {QStringLiteral("stream_id"), firstPresent(row, {L("stream_id")}, stableTextId(recordValueText(url)))},
        {QStringLiteral("url"), url},
        {QStringLiteral("rating"), rating},
        {QStringLiteral("num"), firstPresent(row, {L("num")}, empty)},
    };
    if (categoryId)
        o.insert(QStringLiteral("category_id"), *categoryId);
    return StreamRecord(o);
}

// --- saved order, hidden categories, locked lists

QJsonArray MovieCatalogue::_loadSavedMovieCategoriesOrder() const
{
    try {
        const std::optional<QString> text = Preferences::instance().getString(orderKey());
        if (!text)
            return {};
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
        if (error.error != QJsonParseError::NoError)
            throw ServiceError(error.errorString());
        if (!doc.isArray())
            throw ServiceError(QStringLiteral("the saved order is not a list"));
        const QJsonArray list = doc.array();
        for (const QJsonValue &v : list) {
            if (!v.isObject())
                throw ServiceError(QStringLiteral("the saved order holds an element that is not a map"));
        }
        return list;
    } catch (const std::exception &e) {
        logLine(lcCatalogue(), QStringLiteral("Error loading saved movie categories order: ") + errorText(e));
        return {};
    }
}

QSet<QString> MovieCatalogue::_loadHiddenMovieCategories() const
{
    try {
        Preferences &store = Preferences::instance();
        const QString key = hiddenKey();
        const std::optional<QStringList> list = store.getStringList(key);
        if (!list) {
            if (store.contains(key))
                throw ServiceError(QStringLiteral("the hidden categories are not a list of texts"));
            return {};
        }
        return QSet<QString>(list->cbegin(), list->cend());
    } catch (const std::exception &e) {
        logLine(lcCatalogue(), QStringLiteral("Error loading hidden movie categories: ") + errorText(e));
        return {};
    }
}

void MovieCatalogue::_loadLockedMovies()
{
    _lockedMovieIds = locked::loadLockedMovies(Preferences::instance(), m_profile.profileId.value_or(QString()));
    Q_EMIT lockedChanged();
}

void MovieCatalogue::_loadLockedM3UMovies()
{
    if (const auto ids = locked::loadLockedM3UMovies(Preferences::instance(), m_profile.profileId.value_or(QString()))) {
        _lockedM3UMovieIds = *ids;
        Q_EMIT lockedChanged();
    }
}

// --- categories

QCoro::Task<std::shared_ptr<const M3UChannelGroups>> MovieCatalogue::_parseAndGroupM3UMovies()
{
    if (_m3uMoviesByGroup)
        co_return std::shared_ptr<const M3UChannelGroups>(_m3uMoviesByGroup);
    QPointer<MovieCatalogue> self(this);
    PlaylistFileSource &file = playlist();
    auto parsing = file.parse();
    const std::shared_ptr<const PlaylistParse> parsed = co_await std::move(parsing);
    if (!self)
        co_return std::make_shared<const M3UChannelGroups>();
    switch (parsed->outcome) {
    case PlaylistParse::Outcome::Missing:
        logLine(lcCatalogue(), QStringLiteral("M3U file does not exist: ") + parsed->path);
        break;
    case PlaylistParse::Outcome::NoHeader:
        logLine(lcCatalogue(), QStringLiteral("Invalid M3U file format"));
        break;
    case PlaylistParse::Outcome::Failed:
        logLine(lcCatalogue(), QStringLiteral("Error parsing M3U movies file: ") + parsed->error);
        break;
    case PlaylistParse::Outcome::Ok:
        break;
    }
    auto grouping = playlist().movieGroups();
    std::shared_ptr<const M3UChannelGroups> groups = co_await std::move(grouping);
    if (self)
        _m3uMoviesByGroup = groups;
    co_return groups;
}

QCoro::Task<CategoryRecords> MovieCatalogue::_fetchM3UMovieCategories()
{
    if (!m_profile.hasPlaylistPath())
        co_return CategoryRecords();
    try {
        auto grouping = _parseAndGroupM3UMovies();
        const std::shared_ptr<const M3UChannelGroups> groups = co_await std::move(grouping);
        CategoryRecords out;
        out.reserve(groups->size());
        for (const M3UChannelGroups::Group &g : *groups)
            out.append(CategoryRecord{QJsonObject{{QStringLiteral("category_id"), g.title},
                                                  {QStringLiteral("category_name"), g.title}},
                                      std::nullopt});
        co_return out;
    } catch (const std::exception &e) {
        logLine(lcCatalogue(), QStringLiteral("Error fetching M3U movie categories: ") + errorText(e));
        co_return CategoryRecords();
    }
}

QCoro::Task<CategoryRecords> MovieCatalogue::_fetchMovieCategories()
{
    QPointer<MovieCatalogue> self(this);
    switch (m_profile.categorySource()) {
    case OpenedProfile::Kind::Demo: {
        CategoryRecord demo;
        demo.fields = QJsonObject{{QStringLiteral("category_id"), kDemoMovies},
                                  {QStringLiteral("category_name"), AppLocalizations::current().demoMoviesCategory()}};
        demo.channels = m_demoMovies;
        co_return CategoryRecords{demo};
    }
    case OpenedProfile::Kind::PlaylistFile: {
        auto listing = _fetchM3UMovieCategories();
        CategoryRecords categories = co_await std::move(listing);
        co_return categories;
    }
    case OpenedProfile::Kind::Gateway: {
        CategoryRecords categories;
        try {
            auto listing = source(OpenedProfile::Kind::Gateway).categories(CatalogueKind::Movie);
            categories = co_await std::move(listing);
        } catch (const std::exception &e) {
            logLine(lcCatalogue(), QStringLiteral("Error fetching categories from Firestore: ") + errorText(e));
            co_return CategoryRecords();
        }
        if (!self)
            co_return CategoryRecords();
        co_return LiveTvCatalogue::orderAndFilter(std::move(categories), _loadSavedMovieCategoriesOrder(),
                                                  _loadHiddenMovieCategories());
    }
    case OpenedProfile::Kind::Xtream: {
        // Failures are not caught here: they reach the initial load.
        auto listing = source(OpenedProfile::Kind::Xtream).categories(CatalogueKind::Movie);
        CategoryRecords categories = co_await std::move(listing);
        if (!self)
            co_return CategoryRecords();
        co_return LiveTvCatalogue::orderAndFilter(std::move(categories), _loadSavedMovieCategoriesOrder(),
                                                  _loadHiddenMovieCategories());
    }
    }
    co_return CategoryRecords();
}

// --- films

QCoro::Task<StreamRecords> MovieCatalogue::requestCategory(OpenedProfile::Kind kind, QString categoryId)
{
    if (const auto it = m_inFlight.constFind(categoryId); it != m_inFlight.cend()) {
        const QFuture<StreamRecords> shared = *it;
        StreamRecords rows = co_await shared;
        co_return rows;
    }
    QPointer<MovieCatalogue> self(this);
    auto promise = std::make_shared<QPromise<StreamRecords>>();
    promise->start();
    m_inFlight.insert(categoryId, promise->future());
    std::exception_ptr failure;
    StreamRecords rows;
    try {
        auto loading = source(kind).items(CatalogueKind::Movie, categoryId);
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

QCoro::Task<StreamRecords> MovieCatalogue::_fetchM3UMoviesByCategory(QString group)
{
    if (!m_profile.hasPlaylistPath())
        co_return StreamRecords();
    QPointer<MovieCatalogue> self(this);
    try {
        QList<M3UChannel> entries;
        if (_m3uGroupCache.contains(group)) {
            entries = _m3uGroupCache.value(group);
        } else {
            auto grouping = _parseAndGroupM3UMovies();
            const std::shared_ptr<const M3UChannelGroups> groups = co_await std::move(grouping);
            entries = groups->channels(group);
            if (self)
                _m3uGroupCache.insert(group, entries);
        }
        StreamRecords out;
        out.reserve(entries.size());
        for (const M3UChannel &e : std::as_const(entries))
            out.append(_m3uChannelToMovieMap(e));
        co_return out;
    } catch (const std::exception &e) {
        logLine(lcCatalogue(), QStringLiteral("Error fetching M3U movies by category: ") + errorText(e));
        co_return StreamRecords();
    }
}

QCoro::Task<StreamRecords> MovieCatalogue::_fetchMoviesByCategory(QString categoryId)
{
    QPointer<MovieCatalogue> self(this);
    switch (m_profile.itemSource()) {
    case OpenedProfile::Kind::Demo:
        if (categoryId == kDemoMovies)
            co_return StreamRecords(m_demoMovies);
        if (categoryId == kDemoKidsMovies)
            co_return StreamRecords(m_demoKidsMovies);
        co_return StreamRecords();
    case OpenedProfile::Kind::PlaylistFile: {
        auto loading = _fetchM3UMoviesByCategory(categoryId);
        StreamRecords movies = co_await std::move(loading);
        co_return movies;
    }
    case OpenedProfile::Kind::Gateway: {
        if (_moviesCache.contains(categoryId))
            co_return _moviesCache.value(categoryId);
        StreamRecords movies;
        try {
            auto loading = requestCategory(OpenedProfile::Kind::Gateway, categoryId);
            const StreamRecords rows = co_await std::move(loading);
            movies.reserve(rows.size());
            for (const StreamRecord &row : rows)
                movies.append(gatewayMovie(row.toJson(), categoryId));
        } catch (const std::exception &e) {
            logLine(lcCatalogue(), QStringLiteral("Error fetching movies from Firestore: ") + errorText(e));
        }
        if (self && !_moviesCache.contains(categoryId))
            _moviesCache.insert(categoryId, movies);
        co_return movies;
    }
    case OpenedProfile::Kind::Xtream: {
        if (_moviesCache.contains(categoryId))
            co_return _moviesCache.value(categoryId);
        // Failures are not caught here (the category load reports them and caches nothing).
        auto loading = requestCategory(OpenedProfile::Kind::Xtream, categoryId);
        StreamRecords movies = co_await std::move(loading);
        if (self && !_moviesCache.contains(categoryId))
            _moviesCache.insert(categoryId, movies);
        co_return movies;
    }
    }
    co_return StreamRecords();
}

QCoro::Task<void> MovieCatalogue::_loadMoviesForCategory(QString categoryId)
{
    QPointer<MovieCatalogue> self(this);
    const quint64 load = ++m_movieLoad;
    setLoadingMovies(true);
    if (_selectedCategoryId != categoryId) {
        _selectedCategoryId = categoryId;
        Q_EMIT selectedCategoryChanged();
    }
    try {
        StreamRecords movies;
        if (_moviesCache.contains(categoryId)) {
            movies = _moviesCache.value(categoryId);
        } else {
            auto fetching = _fetchMoviesByCategory(categoryId);
            movies = co_await std::move(fetching);
            if (!self)
                co_return;
            if (!_moviesCache.contains(categoryId))
                _moviesCache.insert(categoryId, movies);
        }
        if (load != m_movieLoad)
            co_return; // a newer selection owns the grid
        setMovies(std::move(movies));
        setLoadingMovies(false);
        Q_EMIT moviesScrollReset();
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        logLine(lcCatalogue(), QStringLiteral("Error loading movies for category: ") + errorText(e));
        if (load != m_movieLoad)
            co_return;
        setMovies(StreamRecords());
        setLoadingMovies(false);
    }
}

QCoro::Task<void> MovieCatalogue::_loadInitialData()
{
    QPointer<MovieCatalogue> self(this);
    try {
        auto fetching = _fetchMovieCategories();
        CategoryRecords categories = co_await std::move(fetching);
        if (!self)
            co_return;
        _categories = std::move(categories);
        Q_EMIT categoriesChanged();
        if (!_categories.isEmpty()) {
            _selectedCategoryId = _categories.constFirst().idText();
            Q_EMIT selectedCategoryChanged();
            _loadMoviesForCategory(_selectedCategoryId);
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

QCoro::Task<StreamRecords> MovieCatalogue::_searchMovies(QString text)
{
    QPointer<MovieCatalogue> self(this);
    if (text.isEmpty())
        co_return StreamRecords();
    const QString key = text.toLower().trimmed();
    StreamRecords results;
    QSet<QString> seen;
    try {
        switch (m_profile.itemSource()) {
        case OpenedProfile::Kind::Demo:
            for (const StreamRecord &film : std::as_const(m_demoMovies)) {
                if (film.nameContains(key))
                    results.append(film);
            }
            break;
        case OpenedProfile::Kind::PlaylistFile: {
            if (!m_profile.hasPlaylistPath())
                break;
            auto grouping = _parseAndGroupM3UMovies();
            const std::shared_ptr<const M3UChannelGroups> groups = co_await std::move(grouping);
            for (const M3UChannelGroups::Group &g : *groups) {
                for (const M3UChannel &e : g.channels) {
                    if (e.nameView().toString().toLower().contains(key))
                        appendUnique(results, seen, _m3uChannelToMovieMap(e));
                }
            }
            break;
        }
        case OpenedProfile::Kind::Gateway: {
            if (m_profile.serverUrl && !m_profile.serverUrl->isEmpty())
                ApiService::setBaseUrl(*m_profile.serverUrl);
            if (m_profile.username && m_profile.password)
                ApiService::setUserCredentials(m_profile.username, m_profile.password);
            auto listing = ApiService::getStreams(QStringLiteral("movie"));
            const QJsonArray rows = co_await std::move(listing);
            // Matched on the name as sent, then given the entry form of the grid (so that an entry without
            // an id gets the id of its address, which the locked list and the grid know it by).
            for (const QJsonValue &row : rows) {
                const QJsonObject object = row.toObject();
                if (recordValueText(object.value(QLatin1StringView("name"))).toLower().contains(key))
                    appendUnique(results, seen, gatewayMovie(object, std::nullopt));
            }
            break;
        }
        case OpenedProfile::Kind::Xtream: {
            const CategoryRecords categories = _categories; // the screen may replace the list meanwhile
            for (const CategoryRecord &c : categories) {
                const QString id = c.idText();
                StreamRecords films;
                if (_moviesCache.contains(id)) {
                    films = _moviesCache.value(id);
                } else {
                    auto fetching = _fetchMoviesByCategory(id);
                    films = co_await std::move(fetching);
                    if (!self)
                        co_return results;
                }
                for (const StreamRecord &film : std::as_const(films)) {
                    if (film.nameContains(key))
                        appendUnique(results, seen, film);
                }
            }
            break;
        }
        }
    } catch (const std::exception &e) {
        logLine(lcCatalogue(), QStringLiteral("Search error: ") + errorText(e));
    }
    co_return results;
}

QCoro::Task<void> MovieCatalogue::_performSearch(QString text)
{
    QPointer<MovieCatalogue> self(this);
    const QString query = text.trimmed();
    const quint64 search = ++m_search;
    if (query.isEmpty()) {
        _searchResults.clear();
        _searchQuery.clear();
        _isSearching = false;
        Q_EMIT searchChanged();
        co_return;
    }
    _isSearching = true;
    _searchQuery = query;
    Q_EMIT searchChanged();
    auto searching = _searchMovies(query);
    StreamRecords results = co_await std::move(searching);
    if (!self || search != m_search)
        co_return; // a newer search or the search was left
    _searchResults = std::move(results);
    _isSearching = false;
    Q_EMIT searchChanged();
}

void MovieCatalogue::_cancelSearch()
{
    ++m_search;
    _searchResults.clear();
    _searchQuery.clear();
    _isSearching = false;
    Q_EMIT searchChanged();
}

} // namespace qorvex
