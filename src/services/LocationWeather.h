#pragma once

#include <QCoroTask>
#include <QGeoCoordinate>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QGeoPositionInfoSource;

namespace qorvex {

class WeatherClient;

// What a browser asks of the machine's location service. The platform one is Qt Positioning: no
// position source, or one that offers no positioning method, is the service switched off; an access
// error is permission denied for good (Qt 6.4 has no permission API to ask with).
class LocationService
{
public:
    enum class Permission { Granted, Denied, DeniedForever };
    using SourceFactory = std::function<std::unique_ptr<QGeoPositionInfoSource>()>;

    virtual ~LocationService() = default;
    virtual bool serviceEnabled() = 0;
    virtual Permission checkPermission() = 0;
    virtual Permission requestPermission() = 0;
    // The current position at high accuracy; a failure carries its reason. A wait still pending when
    // the service goes ends then, with a failure, and resumes its caller from the event loop.
    virtual QCoro::Task<std::optional<QGeoCoordinate>> currentPosition(QString *error) = 0;
    // The place name at a position; the desktop has no reverse look-up, so this fails: the position
    // never leaves the machine.
    virtual QCoro::Task<std::optional<QString>> placeName(QGeoCoordinate position, QString *error) = 0;

    // Qt Positioning on the position source that the factory makes: the system's default source unless
    // setSourceFactory named another (an empty factory gives the default back).
    static std::unique_ptr<LocationService> platform();
    static void setSourceFactory(SourceFactory make);
};

// The browsers' weather look-up: asks for the location, then for the weather of the city (which is
// "Riyadh" whatever the location gives) and keeps only the place text. Every failure is one console line.
class LocationWeatherLoader : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString locationLabel READ locationLabel NOTIFY locationLabelChanged)

public:
    static inline const QString kFallbackCity = QStringLiteral("Riyadh");

    LocationWeatherLoader(std::unique_ptr<LocationService> location, std::unique_ptr<WeatherClient> weather,
                          QObject *parent = nullptr);
    ~LocationWeatherLoader() override;

    QString locationLabel() const { return label; }

    // The whole look-up, once per opening of a screen. It ends with the loader at the latest: its
    // position wait ends with the location service that the loader owns.
    QCoro::Task<> getCurrentLocationWeather();
    // How many look-ups have started and not yet ended, over all loaders.
    static int pendingLookups();
    QCoro::Task<bool> handleLocationPermission();
    QCoro::Task<> fetchWeatherByCity(QString city);

Q_SIGNALS:
    void locationLabelChanged();
    // The look-up ended (success or failure); the screen redraws.
    void weatherSettled();

private:
    std::unique_ptr<LocationService> location;
    std::unique_ptr<WeatherClient> weather;
    QString label = QStringLiteral("تحديد الموقع...");
};

} // namespace qorvex
