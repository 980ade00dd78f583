/*
 * Looks up the current weather of a city with one GET and reports a failure as an error text in
 * the WeatherAnswer. The key and the service address are checked first, then the query is built
 * and sent, and the reply is judged in the order transport, status, JSON, so the first failure
 * decides the text.
 */
#include "services/WeatherClient.h"

#include "platform/AppSettings.h"
#include "platform/HttpClient.h"
#include "platform/SecretMasker.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace qorvex {

WeatherClient::WeatherClient(QString language)
    : WeatherClient(AppSettings::weatherKey(), std::move(language), QUrl(AppSettings::weatherServiceUrl()))
{
}

// A null client stands for the shared one, which is picked at request time and not here.
WeatherClient::WeatherClient(QString apiKey, QString language, QUrl serviceUrl, HttpClient *client)
    : key(std::move(apiKey)), lang(std::move(language)), service(std::move(serviceUrl)), http(client)
{
    SecretMasker::addSecret(key);
}

QCoro::Task<WeatherAnswer> WeatherClient::currentWeatherByCityName(QString city)
{
    if (key.isEmpty())
        co_return WeatherAnswer{{}, QStringLiteral("no weather service key is set")};
    if (!service.isValid() || (service.scheme() != QLatin1String("https") && service.scheme() != QLatin1String("http")))
        co_return WeatherAnswer{{}, QStringLiteral("the weather service address is not an http(s) address")};
    const auto encoded = [](const QString &value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
    // A query already in the service address is kept: "units=metric" there and the city "New York"
    // give "units=metric&q=New%20York&appid=...". The encoding keeps a "&" or "=" in the city from
    // starting a parameter of its own.
    QUrl url = service;
    QString query = url.query(QUrl::FullyEncoded);
    if (!query.isEmpty())
        query += QLatin1Char('&');
    query += QStringLiteral("q=") + encoded(city) + QStringLiteral("&appid=") + encoded(key)
        + QStringLiteral("&lang=") + encoded(lang);
    url.setQuery(query, QUrl::StrictMode);

    HttpClient &client = http ? *http : HttpClient::shared();
    auto request = client.get(url, {}, timeout);
    const HttpResponse response = co_await std::move(request);
    if (!response.ok())
        co_return WeatherAnswer{{}, response.error};
    if (response.statusCode != 200)
        co_return WeatherAnswer{{}, QStringLiteral("the weather service answered HTTP %1").arg(response.statusCode)};
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(response.body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        co_return WeatherAnswer{{}, QStringLiteral("the weather service answered something that is not a JSON object")};
    co_return WeatherAnswer{doc.object(), {}};
}

} // namespace qorvex
