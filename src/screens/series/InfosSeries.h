#pragma once

#include "models/SeriesInfo.h"
#include "platform/Page.h"
#include "screens/series/SeriesOpening.h"

#include <QCoroTask>
#include <QStringList>
#include <QVariantList>

#include <functional>

namespace qorvex {

// The details page of one series: backdrop, title, facts line, plot, one chip per season and the
// episodes of the selected season. Choosing an episode records the series in the recently watched
// series list and plays the episode on the player page. Everything shown comes from its arguments;
// it loads nothing. Its texts are fixed English.
class InfosSeries : public Page
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("pages are made in C++")
    Q_PROPERTY(QString backdrop READ backdrop CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString year READ year CONSTANT)
    Q_PROPERTY(QString genre READ genre CONSTANT)
    Q_PROPERTY(QString rating READ rating CONSTANT)
    Q_PROPERTY(QString plot READ plot CONSTANT)
    Q_PROPERTY(QString seasonCount READ seasonCount CONSTANT)
    Q_PROPERTY(QStringList seasonLabels READ seasonLabels CONSTANT)
    Q_PROPERTY(int selectedSeasonIndex READ selectedSeasonIndex NOTIFY selectedSeasonChanged)
    // The rows of the selected season: {title, duration, thumbnail}.
    Q_PROPERTY(QVariantList episodeRows READ episodeRows NOTIFY selectedSeasonChanged)
    Q_PROPERTY(bool showsEpisodeBlock READ showsEpisodeBlock NOTIFY selectedSeasonChanged)
    // The page's own short notice ("Invalid episode ID"); empty when none is showing.
    Q_PROPERTY(QString pageNotice READ pageNotice NOTIFY pageNoticeChanged)

public:
    // Makes the player page: address, title, episode title, the gateway-proxy flag.
    using PlayerPageFactory = std::function<Page *(const QString &address, const QString &title,
                                                   const QString &episodeTitle, bool useGatewayProxy)>;

    explicit InfosSeries(SeriesPageArguments arguments, QObject *parent = nullptr);

    QUrl viewSource() const override;
    QString pageKind() const override { return QStringLiteral("InfosSeries"); }
    bool allowsWindowBack() const override { return false; }
    void onBackRefused() override { goBackOnWillPop(); }

    void setPlayerPageFactory(PlayerPageFactory factory) { makePlayerPage = std::move(factory); }

    const SeriesPageArguments &arguments() const { return args; }
    QString backdrop() const;
    QString title() const { return info.title(); }
    QString year() const { return info.year(); }
    QString genre() const { return info.genre(); }
    QString rating() const { return info.rating(); }
    QString plot() const { return info.plot(); }
    QString seasonCount() const { return info.seasonCount(); }
    QStringList seasonLabels() const;
    int selectedSeasonIndex() const { return _selectedSeasonIndex; }
    QVariantList episodeRows() const;
    bool showsEpisodeBlock() const { return _selectedSeasonIndex < seasons.size(); }
    QString pageNotice() const { return notice; }

    // The episodes of one season (the episode block's rows).
    QJsonArray _buildEpisodesList(const QJsonObject &season) const { return info.episodesOf(season); }
    // The episodes of the selected season.
    QJsonArray selectedEpisodes() const;

    // The facts line stands in one row from this content width (logical pixels), else it wraps.
    Q_INVOKABLE static bool factsInOneRow(double contentWidth) { return contentWidth >= 900.0; }

    // The address an episode plays: its own, else (with server URL, user name and password all
    // non-blank) the panel's episode address; for a gateway profile in its stream-proxy form. Empty
    // when none can be built.
    QString episodeAddress(const QJsonObject &episode) const;

    Q_INVOKABLE void selectSeason(int index);
    Q_INVOKABLE void episodeTapped(int index);
    Q_INVOKABLE void clearPageNotice();
    Q_INVOKABLE void goBack();
    Q_INVOKABLE void goBackOnWillPop();

    QCoro::Task<void> _playEpisode(QJsonObject episode);
    // Records the series first in the recently watched series list (never fails).
    void _saveToRecentlyWatched();

Q_SIGNALS:
    void selectedSeasonChanged();
    void pageNoticeChanged();
    void playerOpened();

private:
    void showNotice(const QString &text);

    SeriesPageArguments args;
    SeriesInfo info;
    QJsonArray seasons;
    int _selectedSeasonIndex = 0;
    QString notice;
    PlayerPageFactory makePlayerPage;
};

} // namespace qorvex
