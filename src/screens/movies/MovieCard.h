#pragma once

#include "models/CatalogueRecord.h"

namespace qorvex::movie_card {

// The title of a film card: `name`, else `info`.`name`, else "Unknown Movie".
QString title(const StreamRecord &film);
// The poster address: the first usable text of info cover_big, movie_image, stream_icon, logo, poster,
// thumbnail, backdrop_path (only when `info` is a map), then the film's own stream_icon, movie_image,
// cover_big, logo, thumbnail, poster, content_icon, icon, backdrop_path; normalised.
QString poster(const StreamRecord &film);
// The rating chip: the first usable text of rating, rating_5based, rate, vote_average, then the same
// keys of `info`, else "0.0"; as a number of at most 10 with one decimal.
QString rating(const StreamRecord &film);

} // namespace qorvex::movie_card
