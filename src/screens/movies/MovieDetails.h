#pragma once

#include <QJsonObject>
#include <QString>

namespace qorvex {

// The values the film details page shows, read from its details map (a fetched film's information or
// a copy of the demo entry). Its `info` and `movie_data` read as empty maps when they are not maps; a
// value is taken when its key is present and not null (an empty text counts).
struct MovieDetails
{
    QString backdrop; // info cover_big, info movie_image, stream_icon; "" shows no backdrop
    QString title;    // info name, name, movie_data name; "Unknown Movie"
    QString year;     // info releasedate, info release_date (its first 4 characters); "2023"
    QString genre;    // info genre; "Drama"
    QString rating;   // info rating, info rating_5based; "0.0"
    QString plot;     // info description, info plot; "No description available."

    static MovieDetails from(const QJsonObject &movieData);
};

} // namespace qorvex
