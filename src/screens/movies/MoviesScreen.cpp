/*
 * Sets up the shared poster browser for films and says what opening one of them does. The
 * constructor builds the catalogue and attaches it to the browser; when the page is attached, the
 * locked lists are read and then the catalogue is started. On opening a film, planOpen() turns the
 * decision of MovieOpening into a plan of closures, which either make a page directly or fetch
 * details first and make the page from them. A failed opening ends in a snackbar.
 */
#include "screens/movies/MoviesScreen.h"

#include "l10n/AppLocalizations.h"
#include "platform/NavigationService.h"
#include "platform/Preferences.h"
#include "platform/SecretMasker.h"
#include "screens/browser/BrowserOpening.h"
#include "screens/movies/Infosmovies.h"
#include "screens/movies/MovieCard.h"
#include "screens/movies/MovieOpening.h"
#include "screens/player/WatchMoviePage.h"
#include "services/catalogue/MovieCatalogue.h"


namespace qorvex {

PosterBrowserTraits MoviesScreen::filmTraits()
{
    PosterBrowserTraits t;
    t.title = QStringLiteral("Movies");
    t.searchHint = QStringLiteral("Search Movies...");
    t.categoryIcon = QStringLiteral("film");
    t.backdrop = BrowserBackdrop::DiagonalGradient;
    // The search view shows its texts only.
    t.searchStateSymbols = false;
    t.cardStartAligned = false;
    t.noResultsText = QStringLiteral("No movies found");
    // A function rather than a fixed text: the translation is looked up each time the placeholder
    // is asked for.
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

// `data` is declared before the demo lists and so is initialised first; the catalogue must receive
// the lists before they are moved into the members.
MoviesScreen::MoviesScreen(OpenedProfile opened, StreamRecords demoMovies, StreamRecords demoKidsMovies, QObject *parent)
    : PosterBrowser(filmTraits(), opened.isDemo, parent),
      data(std::make_unique<MovieCatalogue>(opened, demoMovies, demoKidsMovies)),
      m_demoMovies(std::move(demoMovies)),
      m_demoKidsMovies(std::move(demoKidsMovies))
{
    makePlayerPage = [](const QString &address, const QString &title) -> Page * {
        return new WatchMoviePage(address, title, std::nullopt, std::nullopt, false);
    };
    attachCatalogue(*data);
}

// Defined here because the header only forward-declares MovieCatalogue, and the unique_ptr needs
// the complete type to delete it.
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
    // The second list is read for playlist profiles alone.
    if (data->profile().isM3U)
        data->_loadLockedM3UMovies();
    startCatalogue();
}

OpenPlan MoviesScreen::planOpen(const StreamRecord &entry)
{
    const OpenedProfile &p = data->profile();
    // The locked ids are read anew for each opening, so the plan follows what the catalogue holds
    // at that moment.
    const MovieOpening opening = MovieOpening::decide(p, entry, data->lockedMovieIds(), data->lockedM3UMovieIds());
    OpenPlan plan;
    plan.askPin = opening.askPin;
    plan.pinName = opening.pinName;
    InfosmoviesArguments details;
    details.videoUrl = opening.videoUrl;
    details.profileId = p.profileId;
    details.isGateway = p.isGateway;
    details.makePlayerPage = makePlayerPage;
    const opening::PageAccount account = opening::pageAccount(p);
    details.serverUrl = account.serverUrl;
    details.username = account.username;
    details.password = account.password;
    switch (opening.target) {
    case MovieOpening::Target::Player:
        // The closure owns copies of the factory, address and title, because `opening` is gone
        // when the closure runs.
        plan.page = [factory = makePlayerPage, address = opening.videoUrl, title = opening.title] { return factory(address, title); };
        break;
    case MovieOpening::Target::DemoDetails:
        // The demo entry itself serves as the details, so this path sets no fetch.
        details.movieData = entry.toJson();
        details.isDemo = true;
        plan.page = [details] { return new Infosmovies(details); };
        break;
    case MovieOpening::Target::FetchDetails:
        // The stream id is given to the details page on this path; demo details leave it unset.
        details.streamId = opening.filmId;
        // Although `p` is a reference, the capture copies the profile, so the fetch does not
        // depend on this screen's catalogue.
        plan.fetch = [p, id = opening.filmId, json = entry.toJson()] { return movie_info::fetch(p, id, json); };
        // `mutable` lets the fetched map be moved into the captured arguments before the page is
        // made from them.
        plan.pageWithInfo = [details](QJsonObject info) mutable {
            details.movieData = std::move(info);
            return new Infosmovies(details);
        };
        break;
    }
    return plan;
}

void MoviesScreen::openFailed(const QString &error)
{
    // The snackbar is shown through the navigation service; without one the error is dropped here.
    if (!navigation())
        return;
    const AppLocalizations &texts = AppLocalizations::current();
    SnackbarRequest request = SnackbarRequest::error(
        texts.text(AppLocalizations::Key::errorTitle),
        SecretMasker::mask(texts.text(AppLocalizations::Key::failedToLoadMovies) + QStringLiteral(": ") + error));
    request.atBottom = true;
    navigation()->showSnackbar(request);
}

} // namespace qorvex
