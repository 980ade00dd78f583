/*
 * Shows one film from the arguments it was built with and starts its playback. The shown values
 * are worked out once in the constructor, which is why the properties can be constant. A key press
 * on the play button is first judged by a pure function; if it plays, the film is recorded and
 * then the player page is pushed.
 */
#include "screens/movies/Infosmovies.h"

#include "l10n/AppLocalizations.h"
#include "platform/NavigationService.h"
#include "platform/Preferences.h"
#include "screens/livetv/BrowserActions.h"
#include "screens/livetv/BrowserModels.h"
#include "screens/player/WatchMoviePage.h"
#include "services/RecentlyWatched.h"

#include <QDateTime>

namespace qorvex {

// `args` is declared before `shown` and so is initialised first; the details must be read from
// `args.movieData`, because the parameter has been moved from by then.
Infosmovies::Infosmovies(InfosmoviesArguments arguments, QObject *parent)
    : Page(parent), args(std::move(arguments)), shown(MovieDetails::from(args.movieData))
{
    if (!args.makePlayerPage) {
        args.makePlayerPage = [](const QString &address, const QString &title) -> Page * {
            return new WatchMoviePage(address, title, std::nullopt, std::nullopt, false);
        };
    }
}

QUrl Infosmovies::viewSource() const
{
    return QUrl(QStringLiteral("qrc:/qorvex/screens/movies/InfosmoviesView.qml"));
}

QString Infosmovies::backdrop() const
{
    return StreamListModel::loadableImage(shown.backdrop);
}

QString Infosmovies::playText() const
{
    const QString text = AppLocalizations::current().text(AppLocalizations::Key::playNow);
    // An empty translation falls back to the English text, so the button is never blank.
    return text.isEmpty() ? QStringLiteral("Watch Now") : text;
}

void Infosmovies::_saveRecentlyWatchedMovie()
{
    const AccountParts account{args.serverUrl, args.username, args.password, args.profileId, args.isGateway};
    const RecentlyWatchedRecord record =
        RecentlyWatchedRecord::movie(args.movieData, args.streamId, args.videoUrl, account, QDateTime::currentDateTime());
    recently_watched::saveRecentlyWatchedMovie(Preferences::instance(), record, account);
}

Infosmovies::PlayKey Infosmovies::playButtonKey(int qtKey, bool isRepeat)
{
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Select:
    case Qt::Key_Space:
        // A held Enter gives {true, true} once, then {true, false} for its repeats, so one press
        // opens one player.
        return {true, !isRepeat};
    default:
        return {};
    }
}

bool Infosmovies::playButtonKeyPressed(int qtKey, bool isRepeat)
{
    const PlayKey outcome = playButtonKey(qtKey, isRepeat);
    if (outcome.plays)
        _playMovie();
    return outcome.consumed;
}

void Infosmovies::_playMovie()
{
    // Recording comes before the navigation test, so the film is recorded even when no page can be
    // opened.
    _saveRecentlyWatchedMovie();
    if (!navigation())
        return;
    NavOptions options;
    options.transition = Transition::None;
    options.allowDuplicate = true;
    Page *player = args.makePlayerPage(args.videoUrl, shown.title);
    // A refused push leaves the new page with this method, which must delete it.
    if (!navigation()->push(player, options))
        delete player;
}

void Infosmovies::goBack()
{
    if (navigation())
        navigation()->goBack();
}

void Infosmovies::goBackOnWillPop()
{
    browser_actions::goBackOnWillPop(*this);
}

} // namespace qorvex
