/*
 * Gathers the figures behind the home hub's tiles and opens the screen that belongs to each tile.
 * Once the page is attached, a timer keeps the clock text fresh while two coroutines load the
 * counts and the matches independently. Their signals are tied to tilesChanged, which makes the
 * view read the tile list again. A tap comes back as a tile index and leads to a navigation
 * method, which builds the next page from the stored profile arguments. The page may be destroyed
 * during a request, so both coroutines check a guarded pointer after each wait before they touch
 * it.
 */
#include "screens/home/HomePage.h"

#include "l10n/AppLocalizations.h"
#include "l10n/Localization.h"
#include "platform/ConsoleLog.h"
#include "platform/ControllerRegistry.h"
#include "platform/NavigationService.h"
#include "screens/home/DemoCatalogue.h"
#include "screens/home/HomeLayout.h"
#include "screens/home/HubTargets.h"
#include "screens/matches/MatchesPage.h"
#include "screens/settings/SettingsPage.h"
#include "services/ApiService.h"
#include "services/LocalDataService.h"
#include "services/NotificationService.h"

#include <QFile>
#include <QLocale>
#include <QTimer>

#include <exception>

namespace qorvex {

namespace {

// A working copy of the three counts. The loader fills it across several waits and moves it to the
// page only at the end, so a failure halfway leaves the shown figures as they were.
struct Figures
{
    int channels = 0;
    int movies = 0;
    int series = 0;
};

// Replaces each figure that is 0 by the length of the full stream list of its type, one request after
// the other. Touches nothing but its own values, so it can finish after the hub has gone.
QCoro::Task<Figures> keyAccessFallback(Figures figures)
{
    // A 0 may mean unknown or truly empty; both lead to a request. With 0, 120 and 0, only the
    // live and series lists are fetched.
    if (figures.channels == 0)
        figures.channels = int((co_await ApiService::getStreams(QStringLiteral("live"))).size());
    if (figures.movies == 0)
        figures.movies = int((co_await ApiService::getStreams(QStringLiteral("movie"))).size());
    if (figures.series == 0)
        figures.series = int((co_await ApiService::getStreams(QStringLiteral("series"))).size());
    co_return figures;
}

// The address of a tile picture, or the empty text when the picture is not bundled (the tile then
// draws its fallback icon).
QString imageAsset(const char *name)
{
    // QFile wants the resource path as ":/qorvex/...", the view wants a URL; putting "qrc" in
    // front gives "qrc:/qorvex/...".
    const QString path = QStringLiteral(":/qorvex/assets/home/") + QString::fromUtf8(name);
    return QFile::exists(path) ? QStringLiteral("qrc") + path : QString();
}

} // namespace

HomePage::HomePage(ProfileArguments arguments, QObject *parent)
    : Page(parent)
    , args(std::move(arguments))
    , quickCountsTimeout(std::chrono::seconds(5))
    , timer(new QTimer(this))
    , layoutState(new HomeLayout(this))
{
    timer->setInterval(kClockIntervalMs);
    connect(timer, &QTimer::timeout, this, &HomePage::_updateDateTime);
    // tiles() mixes translated titles, counts and the number of matches, so each of these sources
    // must raise tilesChanged. A new input to tiles() needs its own link here, or the view keeps
    // showing the old list.
    connect(Localization::instance(), &Localization::languageChanged, this, &HomePage::tilesChanged);
    connect(this, &HomePage::countsChanged, this, &HomePage::tilesChanged);
    connect(this, &HomePage::matchesChanged, this, &HomePage::tilesChanged);
    // A registered service is preferred; the shared instance is the fallback.
    NotificationService *found = ControllerRegistry::instance().find<NotificationService>();
    setNotificationService(found ? found : &NotificationService::instance());
}

HomePage::~HomePage() = default;

QUrl HomePage::viewSource() const
{
    return QUrl(QStringLiteral("qrc:/qorvex/screens/home/HomeView.qml"));
}

void HomePage::setClock(std::function<QDateTime()> clock)
{
    // Takes effect at the next _updateDateTime(). An empty function brings back the system time.
    now = std::move(clock);
}

void HomePage::setNotificationService(NotificationService *service)
{
    // Without this, a replaced service would go on raising bannerChanged on this page. A null
    // service is allowed and hides the banner.
    if (notices)
        disconnect(notices, nullptr, this, nullptr);
    notices = service;
    if (notices)
        connect(notices, &NotificationService::systemUpdateChanged, this, &HomePage::bannerChanged);
    Q_EMIT bannerChanged();
}

void HomePage::setQuickCountsTimeout(std::chrono::milliseconds timeout)
{
    // The value is read when the quick counts are requested, so it does not alter a request
    // already under way.
    quickCountsTimeout = timeout;
}

void HomePage::onAttached()
{
    // The entrance animation belongs to the view; then the clock, then both loads, neither awaited.
    timer->start();
    // The timer first fires after a whole interval, so the texts are filled here at once.
    _updateDateTime();
    // A QCoro task starts at the call and runs on after its handle is dropped. The demo figures
    // need no wait, so they are set before this call returns.
    _loadDownloadStatus();
    _loadMatches();
}

// ---------------------------------------------------------------- figures

void HomePage::setCountsLoading(bool on)
{
    // The flag starts as true, so the first load emits nothing here; only a later reload does.
    if (loadingCounts == on)
        return;
    loadingCounts = on;
    Q_EMIT countsChanged();
}

// Picks one source in a fixed order: demo, playlist file, gateway, server account, then the
// locally stored counts. The first match wins. A gateway without a user name or password also
// fails the account test and ends at the local counts; with no profile id either, all figures are
// 0.
QCoro::Task<void> HomePage::_loadDownloadStatus()
{
    // Lives in the coroutine, not in the page, and turns null when the page is destroyed. After
    // each wait it must be tested before args or any other member is used.
    QPointer<HomePage> self(this);
    setCountsLoading(true);
    Figures working;
    try {
        if (args.isDemo) {
            // No channels, five films and one series, to match what demo::movies() and
            // demo::series() return. Change them together; the children's entry is not counted.
            working = {0, 5, 1};
        } else if (args.isM3U && args.m3uFilePath) {
            // One pass over the file, off the user-interface thread, gives all three figures.
            const M3UFigures counted = co_await LocalDataService::countM3UFiguresInBackground(*args.m3uFilePath);
            if (!self)
                co_return;
            LocalDataService::logM3UCountFailure(counted);
            working = {counted.channels, counted.movies, counted.series};
        } else if (args.isGateway && nonEmpty(args.username) && nonEmpty(args.password)) {
            // The count requests name only a stream type, so the address and credentials must be
            // set before the first one. Without an address in the profile, the base URL set
            // earlier stays in force.
            if (nonEmpty(args.serverUrl))
                ApiService::setBaseUrl(*args.serverUrl);
            ApiService::setUserCredentials(args.username, args.password);
            working.channels = co_await ApiService::getStreamsCount(QStringLiteral("live"));
            if (!self)
                co_return;
            working.movies = co_await ApiService::getStreamsCount(QStringLiteral("movie"));
            if (!self)
                co_return;
            working.series = co_await ApiService::getStreamsCount(QStringLiteral("series"));
            if (!self)
                co_return;
            if (args.isKeyAccess) {
                working = co_await keyAccessFallback(working);
                if (!self)
                    co_return;
            }
        } else if (nonEmpty(args.serverUrl) && nonEmpty(args.username) && nonEmpty(args.password)) {
            const XtreamQuickCounts quick = co_await LocalDataService::getXtreamQuickCounts(
                *args.serverUrl, *args.username, *args.password, quickCountsTimeout);
            if (!self)
                co_return;
            working = {quick.channels, quick.movies, quick.series};
            // The quick counts were given the account directly, but the fallback passes only
            // stream types, so ApiService must be set up first. That is done only when a figure is
            // missing.
            if (args.isKeyAccess && (working.channels == 0 || working.movies == 0 || working.series == 0)) {
                ApiService::setBaseUrl(*args.serverUrl);
                ApiService::setUserCredentials(args.username, args.password);
                working = co_await keyAccessFallback(working);
                if (!self)
                    co_return;
            }
        } else if (nonEmpty(args.profileId)) {
            // These calls do not suspend, so the page cannot vanish between them and no check is
            // needed.
            working.channels = LocalDataService::getLocalChannelsCount(*args.profileId);
            working.movies = LocalDataService::getLocalMoviesCount(*args.profileId);
            working.series = LocalDataService::getLocalSeriesCount(*args.profileId);
        }
    } catch (const std::exception &e) {
        // The earlier figures stay on show after a failure; only the loading flag is cleared, and
        // only if the page still exists.
        logLine(lcHome(), QStringLiteral("Error loading counts: ") + QString::fromUtf8(e.what()));
        if (self)
            setCountsLoading(false);
        co_return;
    }
    if (!self)
        co_return;
    channels = working.channels;
    movies = working.movies;
    series = working.series;
    // Set directly and not through setCountsLoading(), so that one countsChanged covers the flag
    // and all three figures.
    loadingCounts = false;
    Q_EMIT countsChanged();
}

// A count above 0 always shows the tile. At 0, key access, demo, playlist and gateway profiles
// hide it, while a plain server account with full credentials keeps it, also during loading.
bool HomePage::showSeriesTile() const
{
    if (series > 0)
        return true;
    if (args.isKeyAccess)
        return false;
    return !args.isDemo && !args.isM3U && !args.isGateway && nonEmpty(args.serverUrl) && nonEmpty(args.username)
        && nonEmpty(args.password);
}

// ---------------------------------------------------------------- matches and clock

QCoro::Task<void> HomePage::_loadMatches()
{
    QPointer<HomePage> self(this);
    try {
        // Received into a local list first, since the page's own list may be touched only after
        // the check.
        QList<MatchItem> loaded = co_await ApiService::getMatches();
        if (!self)
            co_return;
        todaysMatches = std::move(loaded);
    } catch (const std::exception &e) {
        logLine(lcHome(), QStringLiteral("Error loading matches: ") + QString::fromUtf8(e.what()));
        if (!self)
            co_return;
    }
    // Also reached after a failure, in which case the previous list is still in place.
    Q_EMIT matchesChanged();
}

void HomePage::_updateDateTime()
{
    const QDateTime current = now ? now() : QDateTime::currentDateTime();
    // A fixed locale keeps the texts the same whatever the system or app language: Monday 5
    // January at 14:07 gives "14:07" and "Monday, Jan 5".
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    time = english.toString(current, QStringLiteral("HH:mm"));
    date = english.toString(current, QStringLiteral("dddd, MMM d"));
    Q_EMIT clockChanged();
}

// ---------------------------------------------------------------- view state

void HomePage::setFocusedIndex(int index)
{
    if (focused == index)
        return;
    focused = index;
    Q_EMIT focusedIndexChanged();
}

QString HomePage::_formatNumber(int n)
{
    if (n < 1000)
        return QString::number(n);
    // Exact thousands lose the decimal, so 2000 gives "2K" while 2040 gives "2.0K". There is no
    // larger unit: 1000000 gives "1000K".
    if (n % 1000 == 0)
        return QString::number(n / 1000) + QLatin1Char('K');
    return QString::number(double(n) / 1000.0, 'f', 1) + QLatin1Char('K');
}

// Builds the list anew at each read. The index in each map is the number that _onTileTap()
// switches on, so the two must agree. The optional series tile comes last and leaves the other
// indexes unshifted when it is absent.
QVariantList HomePage::tiles() const
{
    const AppLocalizations &texts = AppLocalizations::current();
    auto tile = [](int index, const QString &title, int figure, const QString &image, const char *icon,
                   const char *accent, bool live) {
        return QVariantMap{{QStringLiteral("index"), index},
                           {QStringLiteral("title"), title},
                           {QStringLiteral("figure"), figure},
                           {QStringLiteral("figureText"), _formatNumber(figure)},
                           {QStringLiteral("image"), image},
                           {QStringLiteral("icon"), QString::fromLatin1(icon)},
                           {QStringLiteral("accent"), QString::fromLatin1(accent)},
                           {QStringLiteral("live"), live}};
    };
    QVariantList out{
        tile(0, QStringLiteral("Today's Match"), matchesCount(), imageAsset("Group 39301 (1).png"), "football",
             "#FF9142", false),
        tile(1, texts.liveTvLabel(), channels, imageAsset("Group 39301.png"), "television", "#2FD8FF", true),
        tile(2, texts.moviesLabel(), movies, imageAsset("Group 39301 (1).png"), "film", "#9B6BFF", false),
    };
    if (showSeriesTile())
        out.append(tile(3, texts.seriesLabel(), series, imageAsset("Group 1000000764 (1).png"), "video_collection",
                        "#9B6BFF", false));
    return out;
}

QString HomePage::avatarImage() const
{
    return imageAsset("Ellipse 1343.png");
}

bool HomePage::bannerVisible() const
{
    // The guarded pointer turns null if the service is destroyed, which hides the banner. An empty
    // message hides it too, even when the service asks for it to be shown.
    return notices && notices->showSystemUpdate() && !notices->systemUpdateMessage().isEmpty();
}

QString HomePage::bannerMessage() const
{
    return notices ? notices->systemUpdateMessage() : QString();
}

// ---------------------------------------------------------------- what each page is given

QVariantMap HomePage::liveTvArguments() const
{
    QVariantMap map;
    putIfGiven(map, QStringLiteral("serverUrl"), args.serverUrl);
    putIfGiven(map, QStringLiteral("username"), args.username);
    putIfGiven(map, QStringLiteral("password"), args.password);
    // Always present, as the empty text when the profile has no id.
    map.insert(QStringLiteral("profileId"), args.profileId.value_or(QString()));
    map.insert(QStringLiteral("isM3U"), args.isM3U);
    putIfGiven(map, QStringLiteral("m3uFilePath"), args.m3uFilePath);
    map.insert(QStringLiteral("isDemo"), args.isDemo);
    map.insert(QStringLiteral("isGateway"), args.isGateway);
    return map;
}

// Makes the map for the Movies or the Series screen. Gateway is tested before demo, so a profile
// with both flags gets the gateway map. The three source flags are set in every branch, so the
// receiver always finds them.
QVariantMap HomePage::contentArguments(bool forMovies) const
{
    QVariantMap map;
    if (args.isGateway) {
        map.insert(QStringLiteral("serverUrl"), args.serverUrl.value_or(QString()));
        map.insert(QStringLiteral("username"), args.username.value_or(QString()));
        map.insert(QStringLiteral("password"), args.password.value_or(QString()));
        // A gateway profile without an id gets this fixed one, where the ordinary branches below
        // give the empty text.
        map.insert(QStringLiteral("profileId"), args.profileId.value_or(QStringLiteral("firestore_profile")));
        map.insert(QStringLiteral("isM3U"), false);
        map.insert(QStringLiteral("isDemo"), false);
        map.insert(QStringLiteral("isGateway"), true);
    } else if (args.isDemo) {
        const QString demoText = QStringLiteral("demo");
        map.insert(QStringLiteral("serverUrl"), demoText);
        map.insert(QStringLiteral("username"), demoText);
        map.insert(QStringLiteral("password"), demoText);
        map.insert(QStringLiteral("profileId"), QStringLiteral("demo_profile"));
        // Set to true although no file path is given: the entries travel in the lists added below,
        // and only those for the requested screen are built.
        map.insert(QStringLiteral("isM3U"), true);
        map.insert(QStringLiteral("isDemo"), true);
        map.insert(QStringLiteral("isGateway"), false);
        if (forMovies) {
            map.insert(QStringLiteral("demoMovies"), demo::movies());
            map.insert(QStringLiteral("demoKidsMovies"), demo::kidsMovies());
        } else {
            map.insert(QStringLiteral("demoSeries"), demo::series());
        }
    } else if (!args.isM3U || !args.m3uFilePath) {
        putIfGiven(map, QStringLiteral("serverUrl"), args.serverUrl);
        putIfGiven(map, QStringLiteral("username"), args.username);
        putIfGiven(map, QStringLiteral("password"), args.password);
        map.insert(QStringLiteral("profileId"), args.profileId.value_or(QString()));
        // Passed on as it stands, because a playlist profile without a file path also ends up in
        // this branch.
        map.insert(QStringLiteral("isM3U"), args.isM3U);
        putIfGiven(map, QStringLiteral("m3uFilePath"), args.m3uFilePath);
        map.insert(QStringLiteral("isDemo"), false);
        map.insert(QStringLiteral("isGateway"), false);
    } else {
        map.insert(QStringLiteral("profileId"), args.profileId.value_or(QString()));
        map.insert(QStringLiteral("isM3U"), true);
        // The branch test has already shown that the path is present, so it can be dereferenced.
        // No server address or credentials are passed for a playlist.
        map.insert(QStringLiteral("m3uFilePath"), *args.m3uFilePath);
        map.insert(QStringLiteral("isDemo"), false);
        map.insert(QStringLiteral("isGateway"), false);
    }
    return map;
}

QVariantMap HomePage::moviesArguments() const
{
    return contentArguments(true);
}

QVariantMap HomePage::seriesArguments() const
{
    return contentArguments(false);
}

SettingsArguments HomePage::settingsArguments() const
{
    SettingsArguments s;
    s.username = args.username;
    s.password = args.password;
    s.serverUrl = args.serverUrl;
    // The settings page requires a profile id; a hub without one gives the empty text.
    s.profileId = args.profileId.value_or(QString());
    s.isM3U = args.isM3U;
    s.m3uFilePath = args.m3uFilePath;
    s.isDemo = args.isDemo;
    s.isGateway = args.isGateway;
    return s;
}

// ---------------------------------------------------------------- navigation

void HomePage::_onTileTap(int index)
{
    switch (index) {
    case 0:
        _navigateToMatches();
        break;
    case 1:
        _navigateToLiveTV();
        break;
    case 2:
        _navigateToMovies();
        break;
    case 3:
        // Tested again at the tap, so index 3 does nothing while the tile is hidden.
        if (showSeriesTile())
            _navigateToSeries();
        break;
    default:
        break;
    }
}

void HomePage::_navigateToMatches()
{
    // The page is created only once there is a navigation to take it; otherwise it would be left
    // with no owner. The other navigation methods keep the same order.
    if (navigation())
        navigation()->push(new MatchesPage());
}

void HomePage::_navigateToLiveTV()
{
    // The three content screens open without a transition; matches, settings and profiles use the
    // default of push().
    if (navigation())
        navigation()->push(makeLiveTvScreen(liveTvArguments()), {Transition::None});
}

void HomePage::_navigateToMovies()
{
    if (navigation())
        navigation()->push(makeMoviesScreen(moviesArguments()), {Transition::None});
}

void HomePage::_navigateToSeries()
{
    if (navigation())
        navigation()->push(makeSeriesScreen(seriesArguments()), {Transition::None});
}

void HomePage::_openSettings()
{
    if (navigation())
        navigation()->push(new SettingsPage(settingsArguments()));
}

void HomePage::_openProfiles()
{
    if (navigation())
        navigation()->push(makeProfilesScreen());
}

} // namespace qorvex
