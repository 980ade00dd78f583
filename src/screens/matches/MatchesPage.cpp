/*
 * Fetches the matches when the page is attached and turns them into display maps for the QML view.
 * One coroutine writes the loading flag, the error text and the list, and emits stateChanged
 * before the request and after its outcome. The body state, the counts and the cards are computed
 * from those fields on each read, so nothing derived has to be kept in step.
 */
#include "screens/matches/MatchesPage.h"

#include "platform/NavigationService.h"
#include "platform/PictureAddress.h"
#include "services/ApiService.h"

#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <exception>

namespace qorvex {

MatchesPage::MatchesPage(QObject *parent)
    : Page(parent)
{
}

QUrl MatchesPage::viewSource() const
{
    return QUrl(QStringLiteral("qrc:/qorvex/screens/matches/MatchesView.qml"));
}

void MatchesPage::onAttached()
{
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without an
    // owner.
    _loadMatches();
}

QCoro::Task<void> MatchesPage::_loadMatches()
{
    // The page may be destroyed while the request is pending, so both the success and the failure
    // path test this guard before they touch a member.
    QPointer<MatchesPage> self(this);
    isLoading = true;
    error.clear();
    Q_EMIT stateChanged();
    try {
        QList<MatchItem> loaded = co_await ApiService::getMatches();
        if (!self)
            co_return;
        list = std::move(loaded);
    } catch (const std::exception &) {
        if (!self)
            co_return;
        // The list is left as it was; bodyState() reports the error before it looks at the rows.
        error = QStringLiteral("Unable to load matches right now.");
    }
    isLoading = false;
    Q_EMIT stateChanged();
}

int MatchesPage::liveCount() const
{
    return int(std::count_if(list.begin(), list.end(), [](const MatchItem &m) { return m.isLive(); }));
}

int MatchesPage::upcomingCount() const
{
    return int(std::count_if(list.begin(), list.end(), [](const MatchItem &m) { return m.isUpcoming(); }));
}

QString MatchesPage::bodyState() const
{
    // The order matters: during a first load, and after a failed one, the list is empty too and
    // would otherwise read as "empty".
    if (isLoading)
        return QStringLiteral("loading");
    if (!error.isEmpty())
        return QStringLiteral("error");
    if (list.isEmpty())
        return QStringLiteral("empty");
    return QStringLiteral("list");
}

QString MatchesPage::scoreText(const MatchItem &match)
{
    // A single known score is not shown: "2" against a missing value gives "- -".
    if (match.home_score && match.away_score)
        return *match.home_score + QStringLiteral(" - ") + *match.away_score;
    return QStringLiteral("- -");
}

QString MatchesPage::safeImageUrl(const QString &address)
{
    return isLoadablePicture(address) ? address : QString();
}

QVariantMap MatchesPage::cardFor(const MatchItem &m)
{
    const bool hasBoth = m.home_score && m.away_score;
    return QVariantMap{
        {QStringLiteral("homeTeam"), m.home_team},
        {QStringLiteral("awayTeam"), m.away_team},
        {QStringLiteral("homeLogo"), safeImageUrl(m.homeLogoText())},
        {QStringLiteral("awayLogo"), safeImageUrl(m.awayLogoText())},
        {QStringLiteral("matchTime"), m.match_time},
        {QStringLiteral("tournament"), m.tournament.isEmpty() ? QStringLiteral("Matchday") : m.tournament},
        {QStringLiteral("channel"), m.channel},
        {QStringLiteral("score"), scoreText(m)},
        // The score in three pieces, home + join + away == score, so that a mirrored card keeps the home
        // score on the home team's side: "2", " - ", "1"; or "", "- -", "" without both scores.
        {QStringLiteral("homeScore"), hasBoth ? *m.home_score : QString()},
        {QStringLiteral("scoreJoin"), hasBoth ? QStringLiteral(" - ") : scoreText(m)},
        {QStringLiteral("awayScore"), hasBoth ? *m.away_score : QString()},
        {QStringLiteral("statusLabel"), m.displayStatusLabel()},
        {QStringLiteral("subtitle"), m.statusSubtitleText()},
        {QStringLiteral("isLive"), m.isLive()},
        {QStringLiteral("isFinished"), m.isFinished()},
    };
}

QVariantList MatchesPage::cards() const
{
    QVariantList out;
    out.reserve(list.size());
    for (const MatchItem &m : list)
        out.append(cardFor(m));
    return out;
}

void MatchesPage::goBack()
{
    // Without a navigation service the call does nothing.
    if (navigation())
        navigation()->goBack();
}

} // namespace qorvex
