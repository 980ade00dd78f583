#pragma once

#include "services/LocationWeather.h"
#include "support/AwaitTask.h"

#include <QGeoPositionInfoSource>
#include <QScopeGuard>

namespace qorvex::test {

// A position source that offers every method and never answers a request, as a receiver that finds
// no fix does; it counts the sources alive and the requests made of them.
class SilentPositionSource : public QGeoPositionInfoSource
{
public:
    SilentPositionSource() : QGeoPositionInfoSource(nullptr) { ++alive(); }
    ~SilentPositionSource() override { --alive(); }

    static int &alive()
    {
        static int count = 0;
        return count;
    }
    static int &requests()
    {
        static int count = 0;
        return count;
    }

    QGeoPositionInfo lastKnownPosition(bool = false) const override { return {}; }
    PositioningMethods supportedPositioningMethods() const override { return AllPositioningMethods; }
    int minimumUpdateInterval() const override { return 1000; }
    Error error() const override { return NoError; }
    void startUpdates() override {}
    void stopUpdates() override {}
    void requestUpdate(int = 0) override { ++requests(); }
};

// Opens a screen (open() gives what holds it) and closes it again, visits times, with silent position
// sources: each visit's weather look-up must be waiting for its position while the screen is open, and
// ended, with its source gone, once it is closed. Empty when all was so, else what was not.
template<typename Open>
QString weatherLookupsLeftByVisits(Open open, int visits)
{
    LocationService::setSourceFactory([] { return std::make_unique<SilentPositionSource>(); });
    const auto restore = qScopeGuard([] { LocationService::setSourceFactory({}); });
    const int before = LocationWeatherLoader::pendingLookups();
    const int asked = SilentPositionSource::requests();
    for (int visit = 1; visit <= visits; ++visit) {
        auto screen = open();
        if (!waitFor([&] { return SilentPositionSource::requests() == asked + visit; }))
            return QStringLiteral("visit %1 asked for no position").arg(visit);
        if (LocationWeatherLoader::pendingLookups() != before + 1 || SilentPositionSource::alive() != 1)
            return QStringLiteral("visit %1 has %2 look-ups and %3 sources")
                .arg(visit)
                .arg(LocationWeatherLoader::pendingLookups() - before)
                .arg(SilentPositionSource::alive());
        screen.reset();
        if (!waitFor([&] { return LocationWeatherLoader::pendingLookups() == before; }) || SilentPositionSource::alive() != 0)
            return QStringLiteral("visit %1 left %2 look-ups and %3 sources")
                .arg(visit)
                .arg(LocationWeatherLoader::pendingLookups() - before)
                .arg(SilentPositionSource::alive());
    }
    return {};
}

} // namespace qorvex::test
