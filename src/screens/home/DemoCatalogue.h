#pragma once

#include <QVariantList>

namespace qorvex {

// The built-in catalogue that the home hub hands to the Movies and Series screens of the demo profile: its
// addresses are the demo profile's own media (DemoMedia), so it plays with no network. Made afresh at each call.
namespace demo {
// Five films (stream ids demo_movie_1, _2, _3, _0, _00), each with name, stream_icon, stream_url,
// stream_id and an info map.
QVariantList movies();
// One children's entry (stream id demo_kids_movie_1), an HLS playlist.
QVariantList kidsMovies();
// One series (series id "1") with one season of two episodes.
QVariantList series();
} // namespace demo

} // namespace qorvex
