#include "screens/movies/MoviesScreen.h"

#include "l10n/AppLocalizations.h"
#include "platform/NavigationService.h"
#include "platform/Preferences.h"
#include "platform/SecretMasker.h"
#include "screens/movies/Infosmovies.h"
#include "screens/movies/MovieCard.h"
#include "screens/movies/MovieOpening.h"
#include "screens/player/WatchMoviePage.h"
#include "services/catalogue/MovieCatalogue.h"
#include "ui/ParentalPinDialog.h"

#include <QPointer>

#include <stdexcept>

namespace qorvex {

namespace {

// Runs fire-and-forget work whose result nobody waits for.
void start(QCoro::Task<void> &&task)
{
    Q_UNUSED(task);
}

} // namespace

PosterBrowserTraits MoviesScreen::filmTraits()
{
    PosterBrowserTraits t;
    t.title = QStringLiteral("Movies");
    t.searchHint = QStringLiteral("Search Movies...");
    t.categoryIcon = QStringLiteral("\U0001F3AC");
    t.noResultsText = QStringLiteral("No movies found");
    t.placeholderText = [] {
        const QString text = AppLocalizations::current().text(AppLocalizations::Key::searchMovies);
        return text.isEmpty() ? QStringLiteral("Search Movies...") : text;
    };
    t.searchKeys = {.upFromFirstRowToField = true, .selectOpens = true, .escapeLeaves = false};
    t.textTogglesSearchMode = false;
    t.categoryTapTakesFocus = true;
    t.resultLookNeedsFocus = true;
    t.resultHoverSelects = true;
    t.categoryRowHeight = 47;
    t.categorySpacing = 2;
    t.categoryScrollInset = 0;
    t.cards = {movie_card::title, movie_card::poster, movie_card::rating};
    return t;
}

MoviesScreen::MoviesScreen(OpenedProfile opened, StreamRecords demoMovies, StreamRecords demoKidsMovies, QObject *parent)
    : PosterBrowser(filmTraits(), opened.isDemo, parent),
      data(std::make_unique<MovieCatalogue>(opened, demoMovies, demoKidsMovies)),
      m_demoMovies(std::move(demoMovies)),
      m_demoKidsMovies(std::move(demoKidsMovies))
{
    makePlayerPage = [](const QString &address, const QString &title) -> Page * {
        return new WatchMoviePage(address, title, std::nullopt, std::nullopt, false);
    };
    MovieCatalogue *c = data.get();
    connect(c, &MovieCatalogue::categoriesChanged, this, [this, c] { showCategories(c->categories()); });
    connect(c, &MovieCatalogue::selectedCategoryChanged, this, [this, c] { showSelectedCategory(c->selectedCategoryId()); });
    connect(c, &MovieCatalogue::moviesChanged, this, [this, c] { showItems(c->movies()); });
    connect(c, &MovieCatalogue::isLoadingMoviesChanged, this, [this, c] { showLoading(c->isLoadingMovies()); });
    connect(c, &MovieCatalogue::searchChanged, this,
            [this, c] { showSearch(c->isSearching(), c->searchQuery(), c->searchResults()); });
    connect(c, &MovieCatalogue::categoriesScrollReset, this, &PosterBrowser::categoryScrollReset);
    connect(c, &MovieCatalogue::moviesScrollReset, this, &PosterBrowser::gridScrollReset);
}

MoviesScreen::~MoviesScreen() = default;

QUrl MoviesScreen::viewSource() const
{
    return QUrl(QStringLiteral("qrc:/qorvex/screens/movies/MoviesView.qml"));
}

const OpenedProfile &MoviesScreen::profile() const
{
    return data->profile();
}

void MoviesScreen::onAttached()
{
    // The locked lists are read before anything can be opened: an early Enter still asks for the PIN.
    data->_loadLockedMovies();
    if (data->profile().isM3U)
        data->_loadLockedM3UMovies();
    start(data->_loadInitialData());
}

void MoviesScreen::loadCategory(const QString &categoryId)
{
    start(data->_loadMoviesForCategory(categoryId));
}

void MoviesScreen::startSearch(const QString &text)
{
    start(data->_performSearch(text));
}

void MoviesScreen::leaveSearch()
{
    data->_cancelSearch();
}

void MoviesScreen::openItem(const StreamRecord &item)
{
    // A tap while an open is in flight is ignored (a double click opens one page).
    if (isTapRunning())
        return;
    start(_onMovieTap(item));
}

bool MoviesScreen::pushOver(Page *page)
{
    if (!navigation())
        throw std::runtime_error("the screen is not shown");
    NavOptions options;
    options.transition = Transition::None;
    options.allowDuplicate = true;
    if (!navigation()->push(page, options)) {
        delete page;
        return false;
    }
    return true;
}

QCoro::Task<void> MoviesScreen::_onMovieTap(StreamRecord entry)
{
    if (!beginOpen())
        co_return;
    QPointer<MoviesScreen> self(this);
    try {
        const OpenedProfile &p = data->profile();
        const MovieOpening opening = MovieOpening::decide(p, entry, data->lockedMovieIds(), data->lockedM3UMovieIds());
        bool allowed = true;
        if (opening.askPin) {
            if (!navigation())
                throw std::runtime_error("the screen is not shown");
            auto asking = ParentalPinDialog::checkParentalPin(opening.pinName, *navigation(), Preferences::instance());
            allowed = co_await std::move(asking);
            if (!self)
                co_return;
        }
        if (allowed) {
            InfosmoviesArguments details;
            details.videoUrl = opening.videoUrl;
            details.profileId = p.profileId;
            details.isGateway = p.isGateway;
            details.makePlayerPage = makePlayerPage;
            switch (opening.target) {
            case MovieOpening::Target::Player:
                pushOver(makePlayerPage(opening.videoUrl, opening.title));
                break;
            case MovieOpening::Target::DemoDetails:
                details.movieData = entry.toJson();
                details.serverUrl = details.username = details.password = QStringLiteral("demo");
                details.isDemo = true;
                pushOver(new Infosmovies(std::move(details)));
                break;
            case MovieOpening::Target::FetchDetails: {
                auto fetching = movie_info::fetch(p, opening.filmId, entry.toJson());
                QJsonObject info = co_await std::move(fetching);
                if (!self)
                    co_return;
                // The browser was closed or covered (profiles screen, player) while the answer came.
                if (!navigation() || navigation()->currentPage() != this)
                    break;
                const OpenedProfile &now = data->profile();
                details.movieData = std::move(info);
                details.serverUrl = now.serverUrl;
                details.username = now.username;
                details.password = now.password;
                details.streamId = opening.filmId;
                pushOver(new Infosmovies(std::move(details)));
                break;
            }
            }
        }
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        const QString reason = QString::fromUtf8(e.what());
        if (navigation()) {
            const AppLocalizations &texts = AppLocalizations::current();
            navigation()->showSnackbar(SnackbarRequest::error(
                texts.text(AppLocalizations::Key::errorTitle),
                SecretMasker::mask(texts.text(AppLocalizations::Key::failedToLoadMovies) + QStringLiteral(": ") + reason)));
        }
    }
    endOpen();
    Q_EMIT openFinished();
}

} // namespace qorvex
