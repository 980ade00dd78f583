/*
 * Picks the title, poster address and rating of a film card out of a loosely shaped record. The
 * functions share one way of reading the nested `info` map and hold no state; the poster and
 * rating choices are passed on to the poster card helpers for their final form.
 */
#include "screens/movies/MovieCard.h"

#include "screens/browser/PosterCard.h"

namespace qorvex::movie_card {

namespace {

using L = QLatin1StringView;

QJsonObject infoOf(const StreamRecord &film)
{
    // A missing `info`, or one that is a text or a list, reads as an empty map, so lookups in it
    // find nothing.
    const QJsonValue info = film.value(L("info"));
    return info.isObject() ? info.toObject() : QJsonObject();
}

} // namespace

QString title(const StreamRecord &film)
{
    // A `name` that is present but null counts as missing and lets `info` supply the title.
    if (film.contains(L("name")) && !film.value(L("name")).isNull())
        return film.text(L("name"));
    return recordText(infoOf(film), {L("name")}, QStringLiteral("Unknown Movie"));
}

QString poster(const StreamRecord &film)
{
    const QJsonObject info = infoOf(film);
    const QJsonValue none;
    const bool hasInfo = film.value(L("info")).isObject();
    const auto fromInfo = [&](const char *key) { return hasInfo ? info.value(L(key)) : none; };
    return poster_card::normalizeImageUrl(poster_card::firstNonEmptyString({
        fromInfo("cover_big"), fromInfo("movie_image"), fromInfo("stream_icon"), fromInfo("logo"), fromInfo("poster"),
        fromInfo("thumbnail"), fromInfo("backdrop_path"),
        film.value(L("stream_icon")), film.value(L("movie_image")), film.value(L("cover_big")), film.value(L("logo")),
        film.value(L("thumbnail")), film.value(L("poster")), film.value(L("content_icon")), film.value(L("icon")),
        film.value(L("backdrop_path")),
    }));
}

QString rating(const StreamRecord &film)
{
    const QJsonObject info = infoOf(film);
    // The closing "0.0" guarantees a usable text, so a film without a rating still gets a chip.
    return poster_card::ratingText(poster_card::firstNonEmptyString({
        film.value(L("rating")), film.value(L("rating_5based")), film.value(L("rate")), film.value(L("vote_average")),
        info.value(L("rating")), info.value(L("rating_5based")), info.value(L("rate")), info.value(L("vote_average")),
        QJsonValue(QStringLiteral("0.0")),
    }));
}

} // namespace qorvex::movie_card
