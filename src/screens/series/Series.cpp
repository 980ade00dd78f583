/*
 * Feeds the poster browser base with what is particular to series: fixed traits, the series
 * catalogue and a plan for opening an entry. Attaching reads the locked lists and favourites
 * first, then starts the catalogue, the weather request and the clock. For a chosen entry planOpen
 * has SeriesOpening decide and returns callables that lead to a player page or, through
 * detailsPage, to the details page. A player page factory, once set, serves both routes.
 */
#include "screens/series/Series.h"

#include "l10n/AppLocalizations.h"
#include "platform/ConsoleLog.h"
#include "platform/LogCategories.h"
#include "platform/NavigationService.h"
#include "platform/Preferences.h"
#include "platform/SecretMasker.h"
#include "screens/player/WatchMoviePage.h"
#include "screens/series/SeriesCard.h"
#include "screens/series/SeriesOpening.h"
#include "services/LocationWeather.h"
#include "services/WeatherClient.h"
#include "services/catalogue/SeriesCatalogue.h"

namespace qorvex {

namespace {

// QCoro tasks start eagerly, so the work is already running when it arrives here. Dropping the
// task does not cancel it: the coroutine runs on detached, and nobody sees its result or an
// exception from it.
void start(QCoro::Task<void> &&task)
{
    Q_UNUSED(task);
}

} // namespace

// Static because the constructor passes the result to the base before the members of Series exist;
// it can read no state of the page.
PosterBrowserTraits Series::seriesTraits()
{
    PosterBrowserTraits t;
    t.title = QStringLiteral("Series");
    t.searchHint = QStringLiteral("Search Series...");
    t.categoryIcon = QStringLiteral("tv");
    t.backdrop = BrowserBackdrop::PlainWithGlows;
    // The search view shows symbols only.
    t.searchStateSymbols = true;
    t.cardStartAligned = true;
    t.searchKeys = {.upFromFirstRowToField = false, .selectOpens = false, .escapeLeaves = true};
    t.textTogglesSearchMode = true;
    t.categoryTapTakesFocus = false;
    t.resultLookNeedsFocus = false;
    t.resultHoverSelects = false;
    t.spinnerWhileLoading = false;
    t.categoryRowHeight = 72;
    t.categorySpacing = 8;
    t.categoryScrollInset = 100;
    t.resultsTopInset = 50;
    t.cards = {series_card::title, series_card::poster, series_card::rating};
    return t;
}

Series::Series(OpenedProfile opened, StreamRecords demoSeries, QObject *parent)
    : PosterBrowser(seriesTraits(), opened.isDemo, parent),
      data(std::make_unique<SeriesCatalogue>(opened, std::move(demoSeries))),
      _timer(std::make_unique<HeaderClock>()),
      weather(std::make_unique<LocationWeatherLoader>(LocationService::platform(),
                                                      std::make_unique<WeatherClient>(QStringLiteral("en"))))
{
    // The base constructor runs before `data` is made, so the catalogue can only be handed over
    // here in the body.
    attachCatalogue(*data);
}

// Defined here, where SeriesCatalogue and LocationWeatherLoader are complete types; the header
// only declares them, and a unique_ptr cannot delete an incomplete type.
Series::~Series()
{
    _timer->stop();
}

QUrl Series::viewSource() const
{
    return QUrl(QStringLiteral("qrc:/qorvex/screens/series/SeriesView.qml"));
}

const OpenedProfile &Series::profile() const
{
    return data->profile();
}

void Series::onAttached()
{
    // The locked lists are read before anything can be opened: an early Enter still asks for the PIN.
    data->_loadLockedSeries();
    if (data->profile().isM3U)
        data->_loadLockedM3USeries();
    _favorites = favorites::loadLocalFavorites(Preferences::instance(),
                                               LocalFavoriteKeys::series(data->profile().profileId.value_or(QString())));
    startCatalogue();
    start(weather->getCurrentLocationWeather());
    _timer->start();
}

InfosSeries *Series::detailsPage(QJsonObject info, const QString &seriesId) const
{
    auto *page = new InfosSeries(SeriesOpening::pageArguments(data->profile(), seriesId, std::move(info)));
    // Without a factory the page keeps its own default, since an empty one is not passed on.
    if (makePlayerPage)
        page->setPlayerPageFactory(makePlayerPage);
    return page;
}

// Opens nothing itself: the lambdas run later, so they hold copies of the opening, the profile and
// the entry's JSON rather than references to this call's locals. A ServiceError from decide passes
// straight to the caller.
OpenPlan Series::planOpen(const StreamRecord &entry)
{
    const OpenedProfile &p = data->profile();
    const SeriesOpening opening = SeriesOpening::decide(p, entry, data->lockedSeriesIds(), data->lockedM3USeriesIds());
    OpenPlan plan;
    plan.askPin = opening.askPin;
    plan.pinName = opening.pinName;
    // Pages come with the navigation service's default transition, and not twice of one kind on top.
    plan.noTransition = false;
    plan.allowDuplicate = false;
    switch (opening.target) {
    case SeriesOpening::Target::Player:
        plan.page = [factory = makePlayerPage, o = opening]() -> Page * {
            if (factory)
                return factory(o.videoUrl, o.title, o.episodeTitle, false);
            return new WatchMoviePage(o.videoUrl, o.title, o.episodeTitle, std::nullopt, false);
        };
        break;
    case SeriesOpening::Target::DemoDetails:
        // The demo details are built now, with the plan; only the page waits until the lambda is
        // called.
        plan.page = [this, info = series_info::demo(entry.toJson()), id = opening.seriesId] { return detailsPage(info, id); };
        break;
    case SeriesOpening::Target::FetchDetails:
        plan.fetch = [p, id = opening.seriesId, json = entry.toJson()] { return series_info::fetch(p, id, json); };
        plan.pageWithInfo = [this, id = opening.seriesId](QJsonObject info) { return detailsPage(std::move(info), id); };
        break;
    // The plan stays without page and fetch, though askPin may still be set.
    case SeriesOpening::Target::Nothing:
        break;
    }
    return plan;
}

void Series::openFailed(const QString &error)
{
    logLine(lcCatalogue(), QStringLiteral("Error: ") + error);
    // The error is logged before this check, so it reaches the console even when there is no
    // navigation service to show a snackbar.
    if (!navigation())
        return;
    const AppLocalizations &texts = AppLocalizations::current();
    SnackbarRequest request;
    request.title = texts.text(AppLocalizations::Key::errorTitle);
    request.message = SecretMasker::mask(texts.text(AppLocalizations::Key::failedToLoadSeriesInfo) + QStringLiteral(": ") + error);
    request.atBottom = true;
    navigation()->showSnackbar(request);
}

} // namespace qorvex
