#pragma once

#include "models/OpenedProfile.h"
#include "screens/browser/PosterBrowser.h"
#include "screens/series/InfosSeries.h"
#include "services/SideLoaders.h"

#include <QtQml/qqmlregistration.h>

#include <memory>

namespace qorvex {

class LocationWeatherLoader;
class SeriesCatalogue;

// The series browser: the poster browser over the series catalogue of the opened profile, with the
// series' own rules (PosterBrowserTraits) and the side loaders of the browsers (favourites, the weather
// of the location, a clock ticking every second; none of them shown). A tap or Enter on a series plays
// a playlist entry at once, or opens the series details page after the PIN of a locked series and, for
// gateway and panel series, after its information was fetched.
class Series : public PosterBrowser
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("pages are made in C++")

public:
    // Makes the player page of a playlist entry and of the details page's episodes; tests hand in their own.
    using PlayerPageFactory = InfosSeries::PlayerPageFactory;

    explicit Series(OpenedProfile profile, StreamRecords demoSeries = {}, QObject *parent = nullptr);
    ~Series() override;

    QString pageKind() const override { return QStringLiteral("Series"); }
    QUrl viewSource() const override;

    void setPlayerPageFactory(PlayerPageFactory factory) { makePlayerPage = std::move(factory); }

    const OpenedProfile &profile() const;
    SeriesCatalogue &catalogue() { return *data; }
    const FavoriteSet &favorites() const { return _favorites; }
    HeaderClock &clock() { return *_timer; }

    QCoro::Task<void> _onSeriesTap(StreamRecord entry) { return openEntry(std::move(entry)); }

    static PosterBrowserTraits seriesTraits();

protected:
    void onAttached() override;
    OpenPlan planOpen(const StreamRecord &entry) override;
    // The console line "Error: " and the snackbar "Error" / "Failed to load series info: " + the error.
    void openFailed(const QString &error) override;

private:
    InfosSeries *detailsPage(QJsonObject info, const QString &seriesId) const;

    std::unique_ptr<SeriesCatalogue> data;
    std::unique_ptr<HeaderClock> _timer;
    std::unique_ptr<LocationWeatherLoader> weather;
    FavoriteSet _favorites;
    PlayerPageFactory makePlayerPage;
};

} // namespace qorvex
