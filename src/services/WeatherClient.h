#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>

namespace qorvex {

class HttpClient;

// The answer of a current-weather look-up: the service's JSON object, or why there is none.
struct WeatherAnswer
{
    QJsonObject weather;
    QString error; // empty on success

    bool ok() const { return error.isEmpty(); }
};

// A client of a public current-weather web service queried by city name with a key (GET with `q`,
// `appid` and `lang`). The key is registered with the console masking before any request. With an empty
// key no request leaves the machine: the look-up fails at once.
class WeatherClient
{
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{15000};

    // Service address and key from the settings (QORVEX_WEATHER_URL, QORVEX_WEATHER_KEY).
    explicit WeatherClient(QString language = QStringLiteral("en"));
    WeatherClient(QString apiKey, QString language, QUrl serviceUrl, HttpClient *client = nullptr);

    void setTimeout(std::chrono::milliseconds bound) { timeout = bound; }
    bool hasKey() const { return !key.isEmpty(); }

    QCoro::Task<WeatherAnswer> currentWeatherByCityName(QString city);

private:
    QString key;
    QString lang;
    QUrl service;
    HttpClient *http;
    std::chrono::milliseconds timeout = kDefaultTimeout;
};

} // namespace qorvex
