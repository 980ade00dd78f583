#pragma once

#include "models/OpenedProfile.h"
#include "screens/livetv/BrowserKeys.h"
#include "screens/livetv/BrowserPage.h"
#include "services/SideLoaders.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QVariantMap>

#include <memory>

namespace qorvex {

class CategoryListModel;
class LiveTvCatalogue;
class LocationWeatherLoader;
class StreamListModel;
class StreamRecord;

// The live TV browser: the category list on one side, the channel grid of the selected category (or the
// search view) on the other, driven by the mouse or like a set-top box. Every decision is here; the view
// lays out the state and forwards key-down events, pointer moves and clicks. The focused pane and the
// selection are kept here, so they are as they were when the user comes back from the player.
class LiveTvScreen : public BrowserPage
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("pages are made in C++")
    Q_PROPERTY(QObject *channelsModel READ channelsModel CONSTANT)
    Q_PROPERTY(QString selectedCategoryId READ selectedCategoryId NOTIFY selectionChanged)
    Q_PROPERTY(int selectedChannelIndex READ selectedChannelIndex NOTIFY selectionChanged)
    Q_PROPERTY(bool isLoadingChannels READ isLoadingChannels NOTIFY loadingChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery NOTIFY searchChanged)
    Q_PROPERTY(QString searchingText READ searchingText NOTIFY searchChanged)
    Q_PROPERTY(QString noChannelsText READ noChannelsText CONSTANT)
    Q_PROPERTY(QString placeholderText READ placeholderText CONSTANT)

public:
    // The panes that can hold the remote-control focus.
    enum Pane { CategoriesPane, GridPane, SearchFieldPane };
    Q_ENUM(Pane)
    // What the search view shows.
    enum SearchViewState { SearchLoading, SearchNoResults, SearchResults, SearchPlaceholder };
    Q_ENUM(SearchViewState)

    // Makes the player page for a channel; tests hand in their own.
    using PlayerPageFactory = std::function<Page *(const QString &address, const QString &title)>;

    explicit LiveTvScreen(OpenedProfile profile, QObject *parent = nullptr);
    ~LiveTvScreen() override;

    QString pageKind() const override { return QStringLiteral("LiveTvScreen"); }
    QUrl viewSource() const override;

    void setPlayerPageFactory(PlayerPageFactory factory) { makePlayerPage = std::move(factory); }

    LiveTvCatalogue &catalogue() { return *data; }
    const OpenedProfile &profile() const;
    QObject *channelsModel() const;
    QString selectedCategoryId() const override;
    int selectedChannelIndex() const;
    int focusPane() const override { return pane; }
    // The category list holds the remote focus: on while it has the keyboard focus, off while the grid
    // or the search results have it, and unchanged while the search field has it.
    bool isCategoriesFocused() const override { return _isCategoriesFocused; }
    bool isLoadingChannels() const;
    int searchViewState() const override;
    QString searchQuery() const;
    // The cards the user sees: those of the channel grid (none while the search view or the loading
    // spinner stands in its place) and those of the search results (none while the view shows its
    // placeholder, the loading state or no results). The keys reach no other card.
    int shownChannels() const;
    int shownResults() const;
    QString searchingText() const;
    QString noChannelsText() const;
    QString placeholderText() const;
    const QSet<QString> &lockedChannelIds() const { return _lockedChannelIds; }
    const FavoriteSet &favorites() const { return _favorites; }

    // Key-down events of the three panes (qtKey a Qt::Key, mirrored in the Arabic layout); true when
    // the key is consumed. Repeats of a held key are never consumed.
    Q_INVOKABLE bool categoryKey(int qtKey, bool isRepeat);
    Q_INVOKABLE bool gridKey(int qtKey, bool isRepeat);
    Q_INVOKABLE bool searchResultsKey(int qtKey, bool isRepeat);
    // Key-down events of the search field: Down goes into the cards under it (the search results, or
    // the channel grid outside the search) only while they are shown; every other key is the field's.
    Q_INVOKABLE bool searchFieldKey(int qtKey, bool isRepeat);

    // Pointer and clicks.
    Q_INVOKABLE void categoryTapped(int row);
    Q_INVOKABLE void channelHovered(int index);
    Q_INVOKABLE void channelClicked(int index);
    Q_INVOKABLE void searchResultHovered(int index);
    Q_INVOKABLE void searchResultClicked(int index);
    // The view tells which pane took the keyboard focus.
    Q_INVOKABLE void paneFocused(int pane);

    // The search field: a change the user made, and leaving the search.
    Q_INVOKABLE void searchTextEdited(const QString &text);
    Q_INVOKABLE void _cancelSearch();

    // The grid scroll that brings the selected row toward the middle of the window, from the row's real
    // extent, no further than the grid's greatest scroll offset.
    Q_INVOKABLE double channelScrollTarget(double rowPitch, double windowHeight, double maxExtent) const;

    // Plays a channel row (a card of the grid or of the search results).
    QCoro::Task<void> _onChannelTap(StreamRecord channel);
    // The address a channel plays from, for the kind of the open profile.
    QString channelAddress(const StreamRecord &channel) const;

Q_SIGNALS:
    // The view scrolls (the category list to a row at once, categoryScrollRequested): the grid to the
    // selected row after the next frame, the grid back to its start.
    void channelScrollRequested();
    void channelsScrollReset();
    // The player page was pushed for a channel / closed again.
    void playerOpened();
    void playerClosed();

protected:
    void onAttached() override;

private:
    void applyKeyOutcome(const KeyOutcome &outcome, bool inSearch);
    void selectCategoryRow(int row);
    void moveSelection(int index);
    void setPane(Pane next);
    void loadLockedChannels();
    void refreshCategories();
    void refreshChannels();
    void refreshSearch();
    void tapChannel(const StreamRecord &channel);

    std::unique_ptr<LiveTvCatalogue> data;
    std::unique_ptr<StreamListModel> channels;
    std::unique_ptr<HeaderClock> clock;
    std::unique_ptr<LocationWeatherLoader> weather;
    PlayerPageFactory makePlayerPage;

    Pane pane = CategoriesPane;
    bool _isCategoriesFocused = true;
    QSet<QString> _lockedChannelIds;
    FavoriteSet _favorites;
};

} // namespace qorvex
