/*
 * Builds the texts of the film details page from a JSON map by trying candidate keys in order and
 * ending in a fixed default, so a sparse map still fills the page.
 */
#include "screens/movies/MovieDetails.h"

#include "models/CatalogueRecord.h"

#include <QJsonValue>

namespace qorvex {

namespace {

QJsonObject mapOf(const QJsonObject &o, QLatin1StringView key)
{
    const QJsonValue v = o.value(key);
    return v.isObject() ? v.toObject() : QJsonObject();
}

QString first(std::initializer_list<QJsonValue> values, const QString &fallback)
{
    // A missing key gives an undefined value and an explicit null a null one; both are passed
    // over. An empty text stops the search and hides later candidates.
    for (const QJsonValue &v : values) {
        if (!v.isUndefined() && !v.isNull())
            return recordValueText(v);
    }
    return fallback;
}

} // namespace

MovieDetails MovieDetails::from(const QJsonObject &movieData)
{
    using L = QLatin1StringView;
    const QJsonObject info = mapOf(movieData, L("info"));
    const QJsonObject own = mapOf(movieData, L("movie_data"));
    MovieDetails d;
    d.backdrop = first({info.value(L("cover_big")), info.value(L("movie_image")), movieData.value(L("stream_icon"))}, QString());
    d.title = first({info.value(L("name")), movieData.value(L("name")), own.value(L("name"))}, QStringLiteral("Unknown Movie"));
    const QString year = first({info.value(L("releasedate")), info.value(L("release_date"))}, QStringLiteral("2023"));
    // A date is cut to its year, "2019-05-03" to "2019"; a shorter text such as "19" stays whole.
    d.year = year.size() >= 4 ? year.left(4) : year;
    d.genre = first({info.value(L("genre"))}, QStringLiteral("Drama"));
    d.rating = first({info.value(L("rating")), info.value(L("rating_5based"))}, QStringLiteral("0.0"));
    d.plot = first({info.value(L("description")), info.value(L("plot"))}, QStringLiteral("No description available."));
    return d;
}

} // namespace qorvex
