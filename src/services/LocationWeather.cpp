/*
 * Runs one weather look-up as a chain of coroutines: a permission check, a single position
 * request, a place name, then the weather of a fixed city. The location steps affect only the log,
 * since a refusal or failure there still leads to fetchWeatherByCity with kFallbackCity, which
 * ends in weatherSettled. The loader may be destroyed during a wait, so a QPointer is tested after
 * each co_await before a member is touched. The source factory and the look-up count are
 * process-wide statics without a lock.
 */
#include "services/LocationWeather.h"

#include "platform/ConsoleLog.h"
#include "platform/LogCategories.h"
#include "platform/DeviceInfo.h"
#include "services/WeatherClient.h"

#include <QCoroSignal>
#include <QGeoPositionInfoSource>
#include <QPointer>
#include <QTimer>

namespace qorvex {

namespace {

LocationService::SourceFactory &sourceFactory()
{
    // Empty until setSourceFactory fills it; platform() reads an empty function as the default
    // source.
    static LocationService::SourceFactory make;
    return make;
}

int &lookupCount()
{
    static int count = 0;
    return count;
}

// Counts one look-up for as long as its frame lives.
struct PendingLookup
{
    PendingLookup() { ++lookupCount(); }
    ~PendingLookup() { --lookupCount(); }
    // A copy would lower the count on destruction without having raised it, so copying is ruled
    // out.
    PendingLookup(const PendingLookup &) = delete;
    PendingLookup &operator=(const PendingLookup &) = delete;
};

// Answers from one position source, which may be null. serviceEnabled() then reports the service
// as off, and currentPosition() tests for null again because it can be called on its own.
class QtLocationService : public LocationService
{
public:
    explicit QtLocationService(std::unique_ptr<QGeoPositionInfoSource> positionSource) : source(std::move(positionSource)) {}
    // Ends the waits still pending: each resumes from the event loop, when this service and its owner
    // are gone, so none stays suspended for an answer that can no longer come.
    ~QtLocationService() override { ending.open(); }

    bool serviceEnabled() override
    {
        return source && source->supportedPositioningMethods() != QGeoPositionInfoSource::NoPositioningMethods;
    }
    Permission checkPermission() override
    {
        // The && binds before the ?:, so a null source gives Granted here; serviceEnabled() is
        // what turns that case away. Denied is not a possible answer, so requestPermission() has
        // nothing to ask and repeats the check.
        return source && source->error() == QGeoPositionInfoSource::AccessError ? Permission::DeniedForever
                                                                                : Permission::Granted;
    }
    Permission requestPermission() override { return checkPermission(); }

    QCoro::Task<std::optional<QGeoCoordinate>> currentPosition(QString *error) override
    {
        if (!source) {
            *error = QStringLiteral("no position source");
            co_return std::nullopt;
        }
        source->setPreferredPositioningMethods(QGeoPositionInfoSource::AllPositioningMethods);
        // One answer: a position, an error, or the bound of the request itself (an error too).
        OneShotGate gate;
        std::optional<QGeoCoordinate> found;
        QString failure = QStringLiteral("no position within the time limit");
        // The gate is the context object of all three connections, so they drop when this frame
        // ends and the captured references cannot outlive their locals. The isOpened() test lets
        // the first answer win: a late error cannot replace a position already found.
        QObject::connect(source.get(), &QGeoPositionInfoSource::positionUpdated, &gate,
                         [&](const QGeoPositionInfo &info) {
                             if (!gate.isOpened())
                                 found = info.coordinate();
                             gate.open();
                         });
        QObject::connect(source.get(), &QGeoPositionInfoSource::errorOccurred, &gate,
                         [&](QGeoPositionInfoSource::Error e) {
                             if (!gate.isOpened())
                                 failure = QStringLiteral("position error %1").arg(int(e));
                             gate.open();
                         });
        QObject::connect(&ending, &OneShotGate::opened, &gate, [&] {
            if (!gate.isOpened())
                failure = QStringLiteral("the position request ended with its screen");
            gate.open();
        });
        // The bound is in milliseconds, so 10 seconds. The connections are made before this call
        // so that an answer given during it is not missed.
        source->requestUpdate(10000);
        // An answer may already have come inside requestUpdate(). Waiting then for a signal that
        // has been emitted would suspend this frame with nothing left to resume it.
        if (!gate.isOpened()) {
            auto opened = qCoro(&gate, &OneShotGate::opened);
            co_await std::move(opened);
        }
        // The service may have been destroyed during the wait, so from here on only frame locals
        // and the caller's string are used, no member.
        if (!found)
            *error = failure;
        co_return found;
    }

    QCoro::Task<std::optional<QString>> placeName(QGeoCoordinate, QString *error) override
    {
        *error = QStringLiteral("reverse geocoding is not available on this platform");
        co_return std::nullopt;
    }

private:
    std::unique_ptr<QGeoPositionInfoSource> source;
    OneShotGate ending;
};

} // namespace

std::unique_ptr<LocationService> LocationService::platform()
{
    const SourceFactory &make = sourceFactory();
    return std::make_unique<QtLocationService>(
        make ? make() : std::unique_ptr<QGeoPositionInfoSource>(QGeoPositionInfoSource::createDefaultSource(nullptr)));
}

void LocationService::setSourceFactory(SourceFactory make)
{
    // Takes effect for services that platform() makes afterwards; existing ones keep their source.
    sourceFactory() = std::move(make);
}

int LocationWeatherLoader::pendingLookups()
{
    return lookupCount();
}

LocationWeatherLoader::LocationWeatherLoader(std::unique_ptr<LocationService> locationService,
                                             std::unique_ptr<WeatherClient> weatherClient, QObject *parent)
    : QObject(parent), location(std::move(locationService)), weather(std::move(weatherClient))
{
}

LocationWeatherLoader::~LocationWeatherLoader() = default;

QCoro::Task<bool> LocationWeatherLoader::handleLocationPermission()
{
    if (!location->serviceEnabled()) {
        logLine(lcCatalogue(), QStringLiteral("خدمات تحديد الموقع غير مفعلة"));
        co_return false;
    }
    LocationService::Permission permission = location->checkPermission();
    // Only a plain Denied is worth asking about again.
    if (permission == LocationService::Permission::Denied) {
        permission = location->requestPermission();
        if (permission == LocationService::Permission::Denied) {
            logLine(lcCatalogue(), QStringLiteral("تم رفض إذن تحديد الموقع"));
            co_return false;
        }
    }
    // Catches DeniedForever from the first check as well as from the request above.
    if (permission == LocationService::Permission::DeniedForever) {
        logLine(lcCatalogue(), QStringLiteral("تم رفض إذن تحديد الموقع بشكل دائم"));
        co_return false;
    }
    co_return true;
}

QCoro::Task<> LocationWeatherLoader::getCurrentLocationWeather()
{
    // Lives in the coroutine frame, so every exit, the early returns included, lowers the count
    // again.
    const PendingLookup pending;
    QPointer<LocationWeatherLoader> self(this);
    auto permissionTask = handleLocationPermission();
    const bool allowed = co_await std::move(permissionTask);
    if (!self)
        co_return;
    if (allowed) {
        // The service writes through this pointer while the frame is suspended, so the string has
        // to stay in this frame across both waits.
        QString error;
        auto positionTask = location->currentPosition(&error);
        const std::optional<QGeoCoordinate> position = co_await std::move(positionTask);
        if (!self)
            co_return;
        if (position) {
            auto placeTask = location->placeName(*position, &error);
            const std::optional<QString> place = co_await std::move(placeTask);
            if (!self)
                co_return;
            (void)place; // the weather is asked for the fixed city whatever the place is
        }
        // Also reached with a position found: placeName() may have set the text, as
        // QtLocationService does each time.
        if (!error.isEmpty())
            logLine(lcCatalogue(), QStringLiteral("خطأ في تحديد الموقع: ") + error);
    }
    // Reached after a refused permission too, so the label and weatherSettled do not depend on the
    // location.
    auto fetch = fetchWeatherByCity(kFallbackCity);
    co_await std::move(fetch);
}

// The city is taken by value so that the frame has its own copy while the request is pending.
QCoro::Task<> LocationWeatherLoader::fetchWeatherByCity(QString city)
{
    QPointer<LocationWeatherLoader> self(this);
    auto request = weather->currentWeatherByCityName(city);
    const WeatherAnswer answer = co_await std::move(request);
    if (!self)
        co_return;
    if (answer.ok()) {
        // Signals only a real change: the first success replaces the waiting text with the city,
        // and a second one for the same city leaves the label alone.
        if (label != city) {
            label = city;
            Q_EMIT locationLabelChanged();
        }
    } else {
        logLine(lcCatalogue(), QStringLiteral("خطأ في جلب الطقس للمدينة ") + city + QStringLiteral(": ") + answer.error);
    }
    Q_EMIT weatherSettled();
}

} // namespace qorvex
