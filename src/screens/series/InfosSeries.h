#pragma once

#include "models/SeriesInfo.h"
#include "platform/Page.h"
#include "screens/livetv/BrowserKeys.h"
#include "screens/series/SeriesOpening.h"

#include <QCoroTask>
#include <QStringList>
#include <QVariantList>

#include <functional>

namespace qorvex {

// The details page of one series: backdrop, title, facts line, plot, one chip per season and the
// episodes of the selected season. Choosing an episode records the series in the recently watched
// series list and plays the episode on the player page. Everything shown comes from its arguments;
// it loads nothing. Its texts are fixed English. It is worked with the mouse or with the keys: the
// keys move a focus over the season chips (the selected one) and the episode rows, kept here.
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
    // Where the keys are: the selected season's chip, or the episode row at focusedEpisodeIndex.
    Q_PROPERTY(int focusPane READ focusPane NOTIFY keyFocusChanged)
    Q_PROPERTY(int focusedEpisodeIndex READ focusedEpisodeIndex NOTIFY keyFocusChanged)

public:
    enum Pane { SeasonsPane, EpisodesPane };
    Q_ENUM(Pane)

    // Where the keys are, and what the page holds around it.
    struct KeyFocus
    {
        Pane pane = SeasonsPane;
        int season = 0;   // the selected season
        int seasons = 0;  // the number of season chips
        int episode = 0;  // the focused row
        int episodes = 0; // the rows of the selected season
    };
    // What a key does.
    struct KeyResult
    {
        enum class Action {
            None,          // nothing happens
            SelectSeason,  // the chip at `index` takes the focus and its season is selected
            FocusEpisode,  // the row at `index` takes the focus
            FocusSeasons,  // the selected season's chip takes the focus
            Play,          // the episode at `index` plays
        };
        bool consumed = false;
        Action action = Action::None;
        int index = -1;
        bool operator==(const KeyResult &) const = default;
    };
    // The keys of the page (Left and Right already swapped for the mirrored layout). On the chips:
    // Left and Right move to the neighbouring chip and select its season, Down moves to the first row
    // (when the season has episodes). On the rows: Up and Down move between them, Up from the first
    // goes back to the chips, Enter and Select play the focused episode. A move past an end is taken
    // and does nothing; any other key goes on.
    static KeyResult keyResult(const KeyFocus &focus, BrowserKey key);
    // The content offset that shows the span [top, bottom] (content coordinates) with `margin` around
    // it, moving as little as it can from `offset`; between 0 and the end of the content.
    Q_INVOKABLE static double scrollToShow(double top, double bottom, double margin, double offset, double viewport,
                                           double contentHeight);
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
    int focusPane() const { return pane; }
    int focusedEpisodeIndex() const { return focusedEpisode; }
    KeyFocus keyFocus() const;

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

    // A key-down event (qtKey a Qt::Key); true when the key is taken. Repeats of a held key do nothing.
    Q_INVOKABLE bool detailsKey(int qtKey, bool isRepeat);
    // A tap on a chip (or a key) selects its season; the focus goes to the chip.
    Q_INVOKABLE void selectSeason(int index);
    // A tap on a row (or Enter on it) plays its episode; the focus goes to the row.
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
    void keyFocusChanged();
    void playerOpened();

private:
    void showNotice(const QString &text);
    void setKeyFocus(Pane next, int episode);

    SeriesPageArguments args;
    SeriesInfo info;
    QJsonArray seasons;
    int _selectedSeasonIndex = 0;
    Pane pane = SeasonsPane;
    int focusedEpisode = 0;
    QString notice;
    PlayerPageFactory makePlayerPage;
};

} // namespace qorvex
