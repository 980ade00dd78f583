/*
 * Stands between the view and LiveTvCatalogue, which holds the categories, channels, search
 * results and selection. Keys, pointer moves and typed text come in through the invokable methods
 * and become a new selection, a pane change, a load or a tap. The catalogue's change signals then
 * refill the list models and are passed on to the view. Grid and search results share one selected
 * index and one pane, and _isSearchMode tells which of them is meant. Loading begins in
 * onAttached, and a tap runs as a coroutine that lasts until the player page leaves.
 */
#include "screens/livetv/LiveTvScreen.h"

#include "l10n/AppLocalizations.h"
#include "l10n/Localization.h"
#include "platform/ConsoleLog.h"
#include "platform/LogCategories.h"
#include "platform/NavigationService.h"
#include "platform/Preferences.h"
#include "platform/SecretMasker.h"
#include "screens/livetv/BrowserModels.h"
#include "screens/livetv/CategoryInfo.h"
#include "screens/player/WatchMoviePage.h"
#include "services/ApiService.h"
#include "services/LocationWeather.h"
#include "services/LockedItems.h"
#include "services/RecentlyWatched.h"
#include "services/UserDataManager.h"
#include "services/WeatherClient.h"
#include "services/XtreamClient.h"
#include "services/catalogue/LiveTvCatalogue.h"
#include "ui/ParentalPinDialog.h"

#include <QCoroSignal>
#include <QTimer>

#include <stdexcept>

namespace qorvex {

namespace {

// Cards in one grid row. The key rules and channelScrollTarget both count with it, so it must
// match the grid the view lays out.
constexpr int kColumns = 5;

QString boolText(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

bool mirrored()
{
    // Without a Localization instance the layout counts as left to right.
    return Localization::instance() && Localization::instance()->isRightToLeft();
}

// Runs fire-and-forget work whose result nobody waits for.
void start(QCoro::Task<void> &&task)
{
    // A QCoro task is already running when it gets here, and dropping the task object does not
    // cancel it. The coroutine itself must therefore cope with the screen going away.
    Q_UNUSED(task);
}

} // namespace

// The profile moves into the catalogue and is read back from there afterwards. Only the wiring is
// done here; no data is loaded before onAttached.
LiveTvScreen::LiveTvScreen(OpenedProfile opened, QObject *parent)
    : BrowserPage(std::make_unique<CategoryListModel>([](const QString &title) { return CategoryInfo::forName(title).toMap(); }),
                  std::make_unique<StreamListModel>(QStringLiteral("Unknown Channel"), QList<QLatin1StringView>{QLatin1StringView("stream_icon")}),
                  parent),
      data(std::make_unique<LiveTvCatalogue>(std::move(opened))),
      channels(std::make_unique<StreamListModel>(QStringLiteral("Unknown Channel"), QList<QLatin1StringView>{QLatin1StringView("stream_icon")})),
      clock(std::make_unique<HeaderClock>()),
      weather(std::make_unique<LocationWeatherLoader>(LocationService::platform(),
                                                      std::make_unique<WeatherClient>(QStringLiteral("en"))))
{
    // The default factory, called by _onChannelTap for each player it opens; setPlayerPageFactory
    // replaces it.
    makePlayerPage = [](const QString &address, const QString &title) -> Page * {
        return new WatchMoviePage(address, title, std::nullopt, true, false);
    };
    connect(data.get(), &LiveTvCatalogue::categoriesChanged, this, &LiveTvScreen::refreshCategories);
    // The model marks the row, while selectionChanged makes the view read both the selected id and
    // its row again.
    connect(data.get(), &LiveTvCatalogue::selectedCategoryChanged, this, [this] {
        categories->setSelectedId(data->selectedCategoryId());
        Q_EMIT selectionChanged();
    });
    connect(data.get(), &LiveTvCatalogue::channelsChanged, this, &LiveTvScreen::refreshChannels);
    connect(data.get(), &LiveTvCatalogue::isLoadingChannelsChanged, this, &LiveTvScreen::loadingChanged);
    connect(data.get(), &LiveTvCatalogue::selectedChannelIndexChanged, this, &LiveTvScreen::selectionChanged);
    connect(data.get(), &LiveTvCatalogue::searchChanged, this, &LiveTvScreen::refreshSearch);
    connect(data.get(), &LiveTvCatalogue::channelsScrollReset, this, &LiveTvScreen::channelsScrollReset);
    connect(data.get(), &LiveTvCatalogue::categoriesScrollReset, this, [this] { Q_EMIT categoryScrollRequested(0); });
    // The message is masked because it is shown on the screen. Without a navigation there is
    // nowhere to show it, and it is dropped.
    connect(data.get(), &LiveTvCatalogue::searchFailed, this, [this](const QString &title, const QString &message) {
        if (!navigation())
            return;
        // At the top, on the error red at 80 % opacity.
        SnackbarRequest request = SnackbarRequest::error(title, SecretMasker::mask(message));
        request.color.setAlphaF(0.8);
        navigation()->showSnackbar(request);
    });
}

LiveTvScreen::~LiveTvScreen()
{
    clock->stop();
}

QUrl LiveTvScreen::viewSource() const
{
    return QUrl(QStringLiteral("qrc:/qorvex/screens/livetv/LiveTvView.qml"));
}

// This and the accessors below that read the catalogue keep no copy, so there is nothing here to
// bring up to date when it changes.
const OpenedProfile &LiveTvScreen::profile() const { return data->profile(); }
QObject *LiveTvScreen::channelsModel() const { return channels.get(); }
QString LiveTvScreen::selectedCategoryId() const { return data->selectedCategoryId(); }
int LiveTvScreen::selectedChannelIndex() const { return data->selectedChannelIndex(); }
bool LiveTvScreen::isLoadingChannels() const { return data->isLoadingChannels(); }
QString LiveTvScreen::searchQuery() const { return data->searchQuery(); }

// The order of the tests matters: a running search shows as loading even while earlier results are
// still held. After that an empty query gives the placeholder, and a query such as "news" gives
// results or no results depending on the list.
int LiveTvScreen::searchViewState() const
{
    if (data->isSearching())
        return SearchLoading;
    if (data->searchResults().isEmpty() && !data->searchQuery().isEmpty())
        return SearchNoResults;
    if (!data->searchQuery().isEmpty())
        return SearchResults;
    return SearchPlaceholder;
}

int LiveTvScreen::shownChannels() const
{
    // The condition covers both flags, as || binds tighter than ?:. A count of 0 tells the key
    // rules that there is no card to go to.
    return _isSearchMode || data->isLoadingChannels() ? 0 : channels->count();
}

int LiveTvScreen::shownResults() const
{
    return _isSearchMode && searchViewState() == SearchResults ? results->count() : 0;
}

QString LiveTvScreen::searchingText() const
{
    // placeholderText uses the same translation, but each has its own English fallback. With no
    // translation and the query "news" this gives: Searching for "news"...
    QString lead = AppLocalizations::current().text(AppLocalizations::Key::searchChannels);
    if (lead.isEmpty())
        lead = QStringLiteral("Searching for");
    return lead + QStringLiteral(" \"") + data->searchQuery() + QStringLiteral("\"...");
}

QString LiveTvScreen::noChannelsText() const
{
    return AppLocalizations::current().text(AppLocalizations::Key::noChannelsFound);
}

QString LiveTvScreen::placeholderText() const
{
    const QString text = AppLocalizations::current().text(AppLocalizations::Key::searchChannels);
    return text.isEmpty() ? QStringLiteral("Type to search channels") : text;
}

// Locked ids are set before the first load starts, so the models know them when channels arrive.
// The loads are not waited for; their results come later through signals.
void LiveTvScreen::onAttached()
{
    const OpenedProfile &p = data->profile();
    logLine(lcCatalogue(), QStringLiteral("Initializing LiveTvScreen..."));
    logLine(lcCatalogue(), QStringLiteral("IsM3U: ") + boolText(p.isM3U));
    logLine(lcCatalogue(), QStringLiteral("M3U File Path: ") + p.m3uFilePath.value_or(QStringLiteral("null")));
    _favorites = favorites::loadFavorites(UserDataManager::instance(), Preferences::instance(),
                                          p.profileId.value_or(QString()));
    loadLockedChannels();
    start(data->_loadInitialData());
    start(weather->getCurrentLocationWeather());
    clock->start();
}

// Both models get the set that _onChannelTap also checks, so the cards marked as locked are the
// ones that ask for the PIN.
void LiveTvScreen::loadLockedChannels()
{
    _lockedChannelIds = locked::loadLockedChannels(Preferences::instance(), data->profile().profileId.value_or(QString()));
    channels->setLocked(_lockedChannelIds);
    results->setLocked(_lockedChannelIds);
}

void LiveTvScreen::refreshCategories()
{
    categories->setCategories(data->categories());
    // Set again after the list is replaced. The selected category may now be on another row, so
    // selectionChanged is sent even if its id is the same.
    categories->setSelectedId(data->selectedCategoryId());
    Q_EMIT selectionChanged();
}

void LiveTvScreen::refreshChannels()
{
    channels->setRecords(data->channels());
}

void LiveTvScreen::refreshSearch()
{
    // The model is filled before the signal, so a view that reacts to searchChanged already finds
    // the new cards.
    results->setRecords(data->searchResults());
    Q_EMIT searchChanged();
}

// The one place where the pane and the category flag change, which keeps them in step. From the
// category list to the search field the flag stays on; from there to the grid it goes off.
void LiveTvScreen::setPane(Pane next)
{
    // The category list taking the focus turns the flag on, the grid (or the results) off; the search
    // field taking it leaves the flag, and so the lit card, as they were.
    const bool categoriesFocused = next == SearchFieldPane ? _isCategoriesFocused : next == CategoriesPane;
    // The view reports focus back through paneFocused, so a pane that is already set must not be
    // announced again.
    if (pane == next && _isCategoriesFocused == categoriesFocused)
        return;
    pane = next;
    _isCategoriesFocused = categoriesFocused;
    Q_EMIT focusPaneChanged();
}

void LiveTvScreen::paneFocused(int focused)
{
    // The number comes from the view, so it is checked before the cast. This relies on
    // CategoriesPane being the first value of the enum and SearchFieldPane the last: 0 to 2 pass,
    // -1 and 3 are ignored.
    if (focused >= CategoriesPane && focused <= SearchFieldPane)
        setPane(Pane(focused));
}

// Loads the category of a row and puts the selection on the first card. The index is reset as soon
// as the load has been started, without waiting for the channels.
void LiveTvScreen::selectCategoryRow(int row)
{
    const QString id = categories->idAt(row);
    if (id.isNull())
        return;
    start(data->_loadChannelsForCategory(id));
    data->setSelectedChannelIndex(0);
}

// Used for key moves, where the selected card may lie outside the window, hence the scroll
// request.
void LiveTvScreen::moveSelection(int index)
{
    data->setSelectedChannelIndex(index);
    Q_EMIT channelScrollRequested();
}

// Carries out what the key rules decided. inSearch matters only for Activate, where it picks the
// list that the index refers to.
void LiveTvScreen::applyKeyOutcome(const KeyOutcome &outcome, bool inSearch)
{
    using Action = KeyOutcome::Action;
    switch (outcome.action) {
    case Action::None:
        break;
    case Action::Move:
        moveSelection(outcome.index);
        break;
    case Action::FocusCategories:
        setPane(CategoriesPane);
        break;
    case Action::FocusGrid:
    case Action::FocusGridAt:
    case Action::FocusResults: // in the search view, the grid pane is the results grid
        // FocusGrid starts at the first card whatever index it carries; the other two go to their
        // index. The selection is set before the pane, so the right card is selected when
        // focusPaneChanged is sent.
        data->setSelectedChannelIndex(outcome.action == Action::FocusGrid ? 0 : outcome.index);
        setPane(GridPane);
        break;
    case Action::FocusSearchField:
        setPane(SearchFieldPane);
        break;
    case Action::Activate: {
        const StreamRecords &list = inSearch ? results->records() : channels->records();
        // An index outside the list, such as -1 or one in an empty list, plays nothing.
        if (outcome.index >= 0 && outcome.index < list.size())
            tapChannel(list.at(outcome.index));
        break;
    }
    case Action::CancelSearch:
        _cancelSearch();
        break;
    // Changes nothing here; the flag behind isCategoriesFocused is set in setPane alone.
    case Action::DimCategories:
        break;
    }
}

bool LiveTvScreen::categoryKey(int qtKey, bool isRepeat)
{
    if (isRepeat)
        return false;
    const int i = selectedCategoryIndex();
    KeyOutcome outcome = browser_keys::categoryList(i, categories->rowCount(), browser_keys::fromQtKey(qtKey, mirrored()));
    // In the search view the cards beside the list are the results, so the outcome is adapted to
    // how many of them are shown.
    if (_isSearchMode)
        outcome = browser_keys::categoryListInSearch(outcome, shownResults());
    // A move here means a category row. It must not reach applyKeyOutcome, which would take the
    // index for a channel card.
    if (outcome.action == KeyOutcome::Action::Move) {
        selectCategoryRow(outcome.index);
        Q_EMIT categoryScrollRequested(outcome.index);
    } else {
        applyKeyOutcome(outcome, false);
    }
    return outcome.consumed;
}

// Translates the key for the layout direction, lets the rules decide from the selection and the
// shown cards, then applies the outcome. While channels load the rules are given 0 cards.
bool LiveTvScreen::gridKey(int qtKey, bool isRepeat)
{
    if (isRepeat)
        return false;
    const KeyOutcome outcome = browser_keys::channelGrid(selectedChannelIndex(), shownChannels(),
                                                         browser_keys::fromQtKey(qtKey, mirrored()), kColumns);
    applyKeyOutcome(outcome, false);
    return outcome.consumed;
}

bool LiveTvScreen::searchResultsKey(int qtKey, bool isRepeat)
{
    if (isRepeat)
        return false;
    // The selected channel index serves the results too, so it is counted in result cards while
    // the search is shown.
    const KeyOutcome outcome = browser_keys::searchResults(selectedChannelIndex(), shownResults(),
                                                           browser_keys::fromQtKey(qtKey, mirrored()), kColumns);
    applyKeyOutcome(outcome, true);
    return outcome.consumed;
}

bool LiveTvScreen::searchFieldKey(int qtKey, bool isRepeat)
{
    if (isRepeat)
        return false;
    // Outside the search the channel grid stands under the field.
    const KeyOutcome outcome = browser_keys::searchField(browser_keys::fromQtKey(qtKey, mirrored()), _isSearchMode,
                                                         _isSearchMode ? shownResults() : shownChannels(),
                                                         selectedChannelIndex());
    applyKeyOutcome(outcome, _isSearchMode);
    return outcome.consumed;
}

void LiveTvScreen::categoryTapped(int row)
{
    const QString id = categories->idAt(row);
    // Tapping the category that is already selected does not load it again.
    if (id.isNull() || id == data->selectedCategoryId())
        return;
    selectCategoryRow(row);
}

// Selects the card under the pointer without asking for a scroll, so the grid does not move away
// beneath it.
void LiveTvScreen::channelHovered(int index)
{
    if (index < 0 || index >= channels->count())
        return;
    data->setSelectedChannelIndex(index);
    setPane(GridPane);
}

void LiveTvScreen::channelClicked(int index)
{
    // Checked here as well, because the early return in channelHovered would not stop the tap that
    // follows.
    if (index < 0 || index >= channels->count())
        return;
    channelHovered(index);
    tapChannel(channels->records().at(index));
}

void LiveTvScreen::searchResultHovered(int index)
{
    if (index < 0 || index >= results->count())
        return;
    data->setSelectedChannelIndex(index);
    // GridPane stands for the results grid during a search.
    setPane(GridPane);
}

void LiveTvScreen::searchResultClicked(int index)
{
    if (index < 0 || index >= results->count())
        return;
    searchResultHovered(index);
    tapChannel(results->records().at(index));
}

void LiveTvScreen::searchTextEdited(const QString &text)
{
    // The field already shows this text, so searchTextReset is not sent. Clearing the field by
    // hand ends the search.
    typedText = text;
    if (text.isEmpty()) {
        _cancelSearch();
        return;
    }
    // Sent only on entering the search: typing "b" and then "be" announces the mode once but
    // starts two searches. Later changes are announced through refreshSearch.
    if (!_isSearchMode) {
        _isSearchMode = true;
        Q_EMIT searchChanged();
    }
    start(data->_performSearch(text));
}

// Leaves the search in two steps: the state is reset at once, and the focus and channels are
// restored in the next turn of the event loop.
void LiveTvScreen::_cancelSearch()
{
    // Goes off first, so that handlers of the signals sent below already find the search closed.
    _isSearchMode = false;
    data->dropPendingSearches();
    typedText.clear();
    Q_EMIT searchTextReset();
    data->setSelectedChannelIndex(0);
    results->setRecords({});
    Q_EMIT searchChanged();
    setPane(SearchFieldPane == pane ? GridPane : pane); // the field gives up the focus
    QPointer<LiveTvScreen> self(this);
    // Run later so that the first pane change is handled before the focus moves on to the category
    // list. The selected category is then loaded again; with no categories or no selection the
    // grid is emptied.
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        self->setPane(CategoriesPane);
        if (!self->data->categories().isEmpty() && !self->data->selectedCategoryId().isEmpty())
            start(self->data->_loadChannelsForCategory(self->data->selectedCategoryId()));
        else
            self->channels->setRecords({});
    });
}

double LiveTvScreen::channelScrollTarget(double rowPitch, double windowHeight, double maxExtent) const
{
    // The whole-number division gives the row: index 12 with 5 columns is in row 2, and indexes 0
    // to 4 are in row 0.
    return browser_keys::gridScrollTarget(selectedChannelIndex() / kColumns, rowPitch, windowHeight, maxExtent);
}

// Uses the address in the record for playlist, demo and gateway profiles, and builds one from the
// account and stream id for the rest.
QString LiveTvScreen::channelAddress(const StreamRecord &channel) const
{
    const OpenedProfile &p = data->profile();
    QString address;
    // Tested first, so a profile that is both M3U and gateway counts as M3U. The two kinds also
    // ask for the address fields in opposite order.
    if (p.isM3U || p.isDemo) {
        address = channel.text({QLatin1StringView("stream_url"), QLatin1StringView("url")});
    } else if (p.isGateway) {
        address = channel.text({QLatin1StringView("url"), QLatin1StringView("stream_url")});
    } else {
        address = XtreamClient::liveStreamUrl(p.account(), channel.text(QLatin1StringView("stream_id")));
    }
    if (!address.isEmpty()) {
        // Repeats the order of the tests above: only an address taken by the gateway branch goes
        // through the proxy.
        if (p.isGateway && !p.isM3U && !p.isDemo)
            address = ApiService::proxyStreamUrl(address);
    } else if (p.serverUrl) {
        // A record without an address falls back to the one built from the account, provided the
        // profile has a server.
        address = XtreamClient::liveStreamUrl(p.account(), channel.text(QLatin1StringView("stream_id")));
    }
    return address;
}

void LiveTvScreen::tapChannel(const StreamRecord &channel)
{
    // A tap while one is running is ignored: a double click must not open two players.
    if (tapRunning)
        return;
    start(_onChannelTap(channel));
}

// The record is taken by value because the coroutine waits for the PIN and the player, and the
// lists may be refilled meanwhile.
QCoro::Task<void> LiveTvScreen::_onChannelTap(StreamRecord channel)
{
    if (tapRunning)
        co_return;
    // Set before the first wait. As the task runs at once, a second click finds the flag already
    // on.
    tapRunning = true;
    QPointer<LiveTvScreen> self(this);
    try {
        const QString id = channel.text(QLatin1StringView("stream_id"));
        const StreamRecords &list = _isSearchMode ? results->records() : channels->records();
        // Finds the tapped channel in the list on display and selects its card; the first match
        // wins, and without one the selection stays.
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (list.at(i).text(QLatin1StringView("stream_id")) == id) {
                data->setSelectedChannelIndex(int(i));
                setPane(GridPane);
                Q_EMIT channelScrollRequested();
                break;
            }
        }
        const QString address = channelAddress(channel);
        const QString promptName = channel.text(QLatin1StringView("name"),
                                                AppLocalizations::current().text(AppLocalizations::Key::unknownLabel));
        if (channel.contains(QLatin1StringView("stream_id")) && _lockedChannelIds.contains(id)) {
            // The prompt needs a navigation to appear on. The throw leads to the handler below,
            // which also lets the flag be cleared.
            if (!navigation())
                throw std::runtime_error("the screen is not shown");
            auto asking = ParentalPinDialog::checkParentalPin(promptName, *navigation(), Preferences::instance());
            const bool allowed = co_await std::move(asking);
            // The screen may have been destroyed during the wait. Nothing of it may then be
            // touched, not even tapRunning.
            if (!self)
                co_return;
            if (!allowed) {
                // This return skips the last line of the method, so the flag is cleared here;
                // otherwise later taps would be ignored.
                tapRunning = false;
                co_return;
            }
        }
        const OpenedProfile &p = data->profile();
        // Only for these profiles is the address in the history built from the account and stream
        // id; the others pass none.
        const bool xtream = !p.isM3U && !p.isDemo && !p.isGateway;
        recently_watched::updateRecentlyWatchedChannels(
            Preferences::instance(), channel.toJson().toVariantMap(), p.accountParts(),
            xtream ? std::optional<QString>(XtreamClient::liveStreamUrl(p.account(), id)) : std::nullopt);

        if (!navigation())
            throw std::runtime_error("the screen is not shown");
        Page *player = makePlayerPage(address, channel.text(QLatin1StringView("name"), QStringLiteral("Unknown Channel")));
        // Tells after the push whether the page still exists. If it does not, there is no signal
        // to wait for and playerClosed follows at once.
        QPointer<Page> shown(player);
        NavOptions options;
        options.transition = Transition::None;
        options.allowDuplicate = true;
        navigation()->push(player, options);
        Q_EMIT playerOpened();
        if (shown) {
            // The coroutine rests here while the player is open, which keeps tapRunning on until
            // the page leaves.
            auto closed = qCoro(player, &Page::leaving);
            co_await std::move(closed);
        }
        if (!self)
            co_return;
        Q_EMIT playerClosed();
    } catch (const std::exception &e) {
        // An exception can also arrive after a wait, so the screen is checked before its members
        // are used.
        if (!self)
            co_return;
        logLine(lcCatalogue(), QStringLiteral("Error playing channel: ") + QString::fromUtf8(e.what()));
        if (navigation()) {
            // The user sees a fixed text; the detail of the error goes to the log.
            SnackbarRequest request = SnackbarRequest::error(AppLocalizations::current().text(AppLocalizations::Key::errorTitle),
                                                             QStringLiteral("Error playing channel"));
            request.color.setAlphaF(0.8f);
            navigation()->showSnackbar(request);
        }
    }
    // Reached after the player closes and after a handled error, so the next tap works in both
    // cases.
    tapRunning = false;
}

} // namespace qorvex
