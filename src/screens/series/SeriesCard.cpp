/*
 * Derives a card's title, poster and rating from the series record alone, without state, so that
 * Series can hand the functions to the browser as card traits.
 */
#include "screens/series/SeriesCard.h"

#include "screens/browser/PosterCard.h"

namespace qorvex::series_card {

namespace {
using L = QLatin1StringView;
}

QString title(const StreamRecord &series)
{
    return series.text(L("name"), QStringLiteral("Unknown Series"));
}

QString poster(const StreamRecord &series)
{
    return series.text({L("cover"), L("stream_icon")});
}

QString rating(const StreamRecord &series)
{
    return poster_card::ratingText(series.text({L("rating"), L("rating_5based")}, QStringLiteral("0.0")));
}

} // namespace qorvex::series_card
