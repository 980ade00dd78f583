#pragma once

#include "models/MatchItem.h"
#include "models/ProfileArguments.h"
#include "platform/Page.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QVariantList>

#include <chrono>
#include <functional>

class QTimer;

namespace qorvex {

class HomeLayout;
class NotificationService;
struct SettingsArguments;

// The home hub of an opened profile: the figures of its source (live channels, films, series), the
// number of today's matches, a clock, and the way to the content screens, the matches page, the settings
// page and a new profiles screen. The profile arguments are kept unchanged for the hub's whole life.
class HomePage : public Page
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("pages are made in C++")
    Q_PROPERTY(QString timeText READ timeText NOTIFY clockChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY clockChanged)
    Q_PROPERTY(bool countsLoading READ countsLoading NOTIFY countsChanged)
    Q_PROPERTY(int channelsCount READ channelsCount NOTIFY countsChanged)
    Q_PROPERTY(int moviesCount READ moviesCount NOTIFY countsChanged)
    Q_PROPERTY(int seriesCount READ seriesCount NOTIFY countsChanged)
    Q_PROPERTY(int matchesCount READ matchesCount NOTIFY matchesChanged)
    Q_PROPERTY(bool showSeriesTile READ showSeriesTile NOTIFY countsChanged)
    Q_PROPERTY(int focusedIndex READ focusedIndex WRITE setFocusedIndex NOTIFY focusedIndexChanged)
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY tilesChanged)
    Q_PROPERTY(bool bannerVisible READ bannerVisible NOTIFY bannerChanged)
    Q_PROPERTY(QString bannerMessage READ bannerMessage NOTIFY bannerChanged)
    Q_PROPERTY(qorvex::HomeLayout *layout READ layout CONSTANT)
    Q_PROPERTY(QString avatarImage READ avatarImage CONSTANT)
    Q_PROPERTY(int entranceMs READ entranceMs CONSTANT)

public:
    static constexpr int kEntranceMs = 800;
    static constexpr int kClockIntervalMs = 60000;

    explicit HomePage(ProfileArguments arguments = {}, QObject *parent = nullptr);
    ~HomePage() override;

    QString pageKind() const override { return QStringLiteral("HomePage"); }
    QUrl viewSource() const override;

    // --- test hooks (before the page is pushed)
    void setClock(std::function<QDateTime()> clock);
    void setNotificationService(NotificationService *service);
    void setQuickCountsTimeout(std::chrono::milliseconds timeout);
    QTimer *clockTimer() const { return timer; }

    const ProfileArguments &arguments() const { return args; }

    QString timeText() const { return time; }
    QString dateText() const { return date; }
    bool countsLoading() const { return loadingCounts; }
    int channelsCount() const { return channels; }
    int moviesCount() const { return movies; }
    int seriesCount() const { return series; }
    int matchesCount() const { return int(todaysMatches.size()); }
    const QList<MatchItem> &matches() const { return todaysMatches; }
    bool showSeriesTile() const;
    int focusedIndex() const { return focused; }
    void setFocusedIndex(int index);
    QVariantList tiles() const;
    bool bannerVisible() const;
    QString bannerMessage() const;
    HomeLayout *layout() const { return layoutState; }
    // The avatar picture, or the empty text when it is not bundled (a person icon is drawn instead).
    QString avatarImage() const;
    int entranceMs() const { return kEntranceMs; }

    // What each page that the hub opens is given.
    QVariantMap liveTvArguments() const;
    QVariantMap moviesArguments() const;
    QVariantMap seriesArguments() const;
    SettingsArguments settingsArguments() const;

    // 999 -> "999", 1000 -> "1K", 1500 -> "1.5K", 1999 -> "2.0K".
    Q_INVOKABLE static QString _formatNumber(int n);

    // --- what the view forwards: only clicks open pages
    Q_INVOKABLE void _onTileTap(int index);
    Q_INVOKABLE void _navigateToMatches();
    Q_INVOKABLE void _navigateToLiveTV();
    Q_INVOKABLE void _navigateToMovies();
    Q_INVOKABLE void _navigateToSeries();
    Q_INVOKABLE void _openSettings();
    Q_INVOKABLE void _openProfiles();

    // --- the hub's own operations
    QCoro::Task<void> _loadDownloadStatus();
    QCoro::Task<void> _loadMatches();
    void _updateDateTime();

Q_SIGNALS:
    void clockChanged();
    void countsChanged();
    void matchesChanged();
    void focusedIndexChanged();
    void tilesChanged();
    void bannerChanged();

protected:
    void onAttached() override;

private:
    QVariantMap contentArguments(bool movies) const;
    void setCountsLoading(bool on);

    ProfileArguments args;
    std::function<QDateTime()> now;
    QPointer<NotificationService> notices;
    std::chrono::milliseconds quickCountsTimeout;
    QTimer *timer;
    HomeLayout *layoutState;

    QString time;
    QString date;
    bool loadingCounts = true;
    int channels = 0;
    int movies = 0;
    int series = 0;
    int focused = -1;
    QList<MatchItem> todaysMatches;
};

} // namespace qorvex
