/*
 * Shows a series as seasons and episode rows, moves the key focus between those two panes, and
 * starts playback. A key press is judged by a function that only looks at a snapshot of the focus;
 * the handler then carries out the result through the same methods that taps use. Episodes are
 * derived from the selected season on each request, so a season change needs no cached list
 * refreshed. Playing an episode notes the series as recently watched, works out a stream address
 * and pushes a player page.
 */
#include "screens/series/InfosSeries.h"

#include "l10n/Localization.h"
#include "models/AccountSuffix.h"
#include "platform/ConsoleLog.h"
#include "platform/LogCategories.h"
#include "platform/NavigationService.h"
#include "platform/PictureAddress.h"
#include "platform/Preferences.h"
#include "platform/SnackbarQueue.h"
#include "screens/player/WatchMoviePage.h"
#include "services/ApiService.h"
#include "services/RecentlyWatched.h"
#include "services/XtreamClient.h"

#include <QDateTime>
#include <QPointer>

#include <algorithm>

namespace qorvex {

namespace {

// An absent value and one made only of spaces both count as missing.
bool nonBlank(const std::optional<QString> &text)
{
    return text && !text->trimmed().isEmpty();
}

} // namespace

// The info is built from the arguments and the seasons from the info, so these members must stay
// declared in that order.
InfosSeries::InfosSeries(SeriesPageArguments arguments, QObject *parent)
    : Page(parent)
    , args(std::move(arguments))
    , info(args.seriesInfo)
    , seasons(info.seasons())
{
    makePlayerPage = [](const QString &address, const QString &title, const QString &episodeTitle, bool proxy) -> Page * {
        return new WatchMoviePage(address, title, episodeTitle, std::nullopt, proxy);
    };
}

QUrl InfosSeries::viewSource() const
{
    return QUrl(QStringLiteral("qrc:/qorvex/screens/series/InfosSeriesView.qml"));
}

QString InfosSeries::backdrop() const
{
    const QString address = info.backdrop();
    return isLoadablePicture(address) ? address : QString();
}

QStringList InfosSeries::seasonLabels() const
{
    QStringList out;
    for (qsizetype i = 0; i < seasons.size(); ++i)
        out.append(SeriesInfo::seasonLabel(seasons.at(i).toObject(), i));
    return out;
}

QJsonArray InfosSeries::selectedEpisodes() const
{
    // An empty list here makes the rows, the key focus count and the tap check all see zero
    // episodes.
    if (!showsEpisodeBlock())
        return {};
    return _buildEpisodesList(seasons.at(_selectedSeasonIndex).toObject());
}

QVariantList InfosSeries::episodeRows() const
{
    const QJsonArray episodes = selectedEpisodes();
    const QJsonObject seriesInfo = info.info();
    QVariantList out;
    // Rows keep the order of selectedEpisodes, so a row's index can be handed back to
    // episodeTapped. A thumbnail that cannot be loaded becomes an empty string.
    for (qsizetype i = 0; i < episodes.size(); ++i) {
        const QJsonObject e = episodes.at(i).toObject();
        const QString thumb = EpisodeRecord::thumbnail(e, seriesInfo);
        out.append(QVariantMap{{QStringLiteral("title"), EpisodeRecord::rowTitle(e, i)},
                               {QStringLiteral("duration"), EpisodeRecord::duration(e)},
                               {QStringLiteral("thumbnail"), isLoadablePicture(thumb) ? thumb : QString()}});
    }
    return out;
}

// Decides without changing anything. At the end of a range the key is consumed with no action, so
// it does not leave the page: with 3 seasons, Right on season 1 selects 2, and Right on 2 does
// nothing. Keys with no meaning in the pane get the default result.
InfosSeries::KeyResult InfosSeries::keyResult(const KeyFocus &focus, BrowserKey key)
{
    using Action = KeyResult::Action;
    const KeyResult edge{true, Action::None, -1};
    if (focus.pane == SeasonsPane) {
        if (focus.seasons <= 0)
            return {};
        switch (key) {
        case BrowserKey::Left:
            return focus.season > 0 ? KeyResult{true, Action::SelectSeason, focus.season - 1} : edge;
        case BrowserKey::Right:
            return focus.season < focus.seasons - 1 ? KeyResult{true, Action::SelectSeason, focus.season + 1} : edge;
        case BrowserKey::Down:
            return focus.episodes > 0 ? KeyResult{true, Action::FocusEpisode, 0} : edge;
        default:
            return {};
        }
    }
    // The focused index may lie outside the list, for instance when it is empty; Enter is then
    // consumed without playing.
    const bool onRow = focus.episode >= 0 && focus.episode < focus.episodes;
    switch (key) {
    case BrowserKey::Up:
        return focus.episode > 0 ? KeyResult{true, Action::FocusEpisode, focus.episode - 1} : KeyResult{true, Action::FocusSeasons, -1};
    case BrowserKey::Down:
        return focus.episode + 1 < focus.episodes ? KeyResult{true, Action::FocusEpisode, focus.episode + 1} : edge;
    case BrowserKey::Enter:
    case BrowserKey::Select:
        return onRow ? KeyResult{true, Action::Play, focus.episode} : edge;
    case BrowserKey::Left:
    case BrowserKey::Right:
        return edge;
    default:
        return {};
    }
}

double InfosSeries::scrollToShow(double top, double bottom, double margin, double offset, double viewport,
                                 double contentHeight)
{
    // Moves only as far as needed. With offset 0, viewport 500, margin 20 and an item from 600 to
    // 700 in content of 1000, the target is 720 - 500 = 220.
    double target = offset;
    if (bottom + margin > offset + viewport)
        target = bottom + margin - viewport;
    // Tested after the bottom edge so that the top wins when the item and its margins are taller
    // than the viewport.
    if (top - margin < target)
        target = top - margin;
    // The inner max keeps the upper bound from going below 0 for content shorter than the
    // viewport, which std::clamp does not allow.
    return std::clamp(target, 0.0, std::max(0.0, contentHeight - viewport));
}

InfosSeries::KeyFocus InfosSeries::keyFocus() const
{
    return {pane, _selectedSeasonIndex, int(seasons.size()), focusedEpisode, int(selectedEpisodes().size())};
}

void InfosSeries::setKeyFocus(Pane next, int episode)
{
    if (pane == next && focusedEpisode == episode)
        return;
    pane = next;
    focusedEpisode = episode;
    Q_EMIT keyFocusChanged();
}

bool InfosSeries::detailsKey(int qtKey, bool isRepeat)
{
    // Auto-repeat is left unhandled, so holding a key moves one step only.
    if (isRepeat)
        return false;
    // The layout direction is dealt with in the key translation, so keyResult needs no case for
    // it.
    const bool mirrored = Localization::instance() && Localization::instance()->isRightToLeft();
    const KeyResult result = keyResult(keyFocus(), browser_keys::fromQtKey(qtKey, mirrored));
    using Action = KeyResult::Action;
    switch (result.action) {
    case Action::None:
        break;
    case Action::SelectSeason:
        selectSeason(result.index);
        break;
    case Action::FocusEpisode:
        setKeyFocus(EpisodesPane, result.index);
        break;
    case Action::FocusSeasons:
        setKeyFocus(SeasonsPane, 0);
        break;
    case Action::Play:
        episodeTapped(result.index);
        break;
    }
    return result.consumed;
}

void InfosSeries::selectSeason(int index)
{
    if (index < 0 || index >= seasons.size())
        return;
    // Done before the comparison below, so choosing the current season again still brings the
    // focus back from the episodes. It also resets the episode to 0 before the new season's list
    // appears.
    setKeyFocus(SeasonsPane, 0);
    if (index == _selectedSeasonIndex)
        return;
    _selectedSeasonIndex = index;
    Q_EMIT selectedSeasonChanged();
}

void InfosSeries::episodeTapped(int index)
{
    const QJsonArray episodes = selectedEpisodes();
    if (index < 0 || index >= episodes.size())
        return;
    setKeyFocus(EpisodesPane, index);
    _playEpisode(episodes.at(index).toObject());
}

void InfosSeries::showNotice(const QString &text)
{
    // Signals even when the text is the same, so a repeated failure is announced again.
    notice = text;
    Q_EMIT pageNoticeChanged();
}

void InfosSeries::clearPageNotice()
{
    if (notice.isEmpty())
        return;
    notice.clear();
    Q_EMIT pageNoticeChanged();
}

void InfosSeries::goBack()
{
    if (navigation())
        navigation()->goBack();
}

void InfosSeries::goBackOnWillPop()
{
    goBack();
}

QString InfosSeries::episodeAddress(const QJsonObject &episode) const
{
    // The episode's own address wins; the panel form is built only when server, user name and
    // password are all present. The gateway wrapping comes last and applies to either form, while
    // an empty address stays empty to signal failure.
    QString address = EpisodeRecord::ownAddress(episode);
    if (address.isEmpty() && nonBlank(args.serverUrl) && nonBlank(args.username) && nonBlank(args.password)) {
        const XtreamAccount account{*args.serverUrl, *args.username, *args.password};
        address = XtreamClient::episodeStreamUrl(account, episode).value_or(QString());
    }
    if (args.isGateway && !address.isEmpty())
        address = ApiService::proxyStreamUrl(address);
    return address;
}

void InfosSeries::_saveToRecentlyWatched()
{
    // A failure to save the history is logged and goes no further, so the episode still plays.
    try {
        const AccountParts account{args.serverUrl, args.username, args.password, args.profileId, args.isGateway};
        const RecentlyWatchedRecord record =
            RecentlyWatchedRecord::series(args.seriesInfo, args.seriesId, account, QDateTime::currentDateTime());
        recently_watched::saveRecentlyWatchedSeries(Preferences::instance(), record, account);
    } catch (const std::exception &e) {
        logLine(lcStorage(), QStringLiteral("Error saving recently watched series: ") + QString::fromUtf8(e.what()));
    }
}

// The episode is taken by value, so the coroutine owns its copy. Nothing is awaited inside, so the
// whole body runs within the call from episodeTapped.
QCoro::Task<void> InfosSeries::_playEpisode(QJsonObject episode)
{
    const QString id = EpisodeRecord::id(episode);
    const QString episodeTitle = EpisodeRecord::title(episode);
    const QString own = EpisodeRecord::ownAddress(episode);
    // The id is needed only for the panel's address form: an episode with its own address plays without one.
    if (id.isEmpty() && own.isEmpty()) {
        showNotice(QStringLiteral("Invalid episode ID"));
        co_return;
    }
    // Runs before the address is known, so the series is noted even if this episode turns out to
    // have no address.
    _saveToRecentlyWatched();
    const QString address = episodeAddress(episode);
    if (address.isEmpty()) {
        const QString name = recordText(info.info(), {QLatin1StringView("name")}, QStringLiteral("Series"));
        if (navigation()) {
            SnackbarRequest request = SnackbarRequest::error(QStringLiteral("Playback Error"),
                                                             QStringLiteral("Unable to build stream URL for ") + name
                                                                 + QStringLiteral(" - ") + episodeTitle);
            request.color.setAlphaF(0.8f);
            request.atBottom = true;
            navigation()->showSnackbar(request);
        }
        logLine(lcPlayer(), QStringLiteral("❌ Series playback failed: No valid stream URL for episode ") + episodeTitle);
        co_return;
    }
    logLine(lcPlayer(), QStringLiteral("▶️ Series playback URL: ") + address);
    // Tested before the player is made, so no page is created without a navigation to take it.
    if (!navigation())
        co_return;
    Page *player = makePlayerPage(address, title() + QStringLiteral(" - ") + episodeTitle, episodeTitle, args.isGateway);
    NavOptions options;
    options.transition = Transition::None;
    navigation()->push(player, options);
    Q_EMIT playerOpened();
}

} // namespace qorvex
