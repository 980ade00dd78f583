/*
 * Builds the nested variant maps that the Movies and Series screens read for the demo profile,
 * joining fixed texts to media addresses from DemoMedia. The film list comes from walking a
 * constant table, so the row order decides both the order of the list and the media each film
 * gets. The children's entry and the series are written out in place. The functions share no
 * changing state and can be called in any order.
 */
#include "screens/home/DemoCatalogue.h"

#include "platform/DemoMedia.h"

#include <QVariantMap>

namespace qorvex::demo {

namespace {

// One row of the film table. The pointers refer to string literals, so nothing is owned or freed;
// numbers are kept as text because the maps carry them as text.
struct Film
{
    const char *id;
    const char *name;
    const char *description;
    const char *cast;
    const char *director;
    const char *genre;
    const char *rating;
    const char *year;
    // A bare number: movies() adds the unit, so "1" becomes "1 min".
    const char *minutes;
};

// The clips are test pictures with a tone, made by the build (assets/demo-media); film n plays clip n and
// shows poster n, which bears its name.
const Film kFilms[] = {
    {"demo_movie_1", "Demo Film 1", "A moving test pattern with a clock and a steady tone: the first film of the demo.",
     "Qorvex Player", "Qorvex Player", "Demo, Test Pattern", "8.0", "2026", "1"},
    {"demo_movie_2", "Demo Film 2", "Colour bars in the broadcast tradition, for checking the picture and the sound.",
     "Qorvex Player", "Qorvex Player", "Demo, Colour Bars", "7.5", "2026", "1"},
    {"demo_movie_3", "Demo Film 3", "A journey along the edge of the Mandelbrot set.", "Qorvex Player", "Qorvex Player",
     "Demo, Fractal", "7.0", "2026", "1"},
    {"demo_movie_0", "Demo Film 4", "The test pattern again, with a higher tone.", "Qorvex Player", "Qorvex Player",
     "Demo, Test Pattern", "6.5", "2026", "1"},
    {"demo_movie_00", "Demo Film 5", "The colour bars again, with a higher tone.", "Qorvex Player", "Qorvex Player",
     "Demo, Colour Bars", "6.0", "2026", "1"},
};

} // namespace

QVariantList movies()
{
    QVariantList out;
    // The row's position, counted from 0, picks the media; the id plays no part. The fourth row
    // has the id demo_movie_0 but gets clip and poster 3, so moving a row changes its picture and
    // clip.
    int n = 0;
    for (const Film &f : kFilms) {
        const QString poster = DemoMedia::filmPoster(n);
        // The free texts are read as UTF-8 and may hold any character; rating, year and minutes
        // are read as Latin-1, so keep those to plain digits and points.
        const QVariantMap info{
            {QStringLiteral("description"), QString::fromUtf8(f.description)},
            {QStringLiteral("cast"), QString::fromUtf8(f.cast)},
            {QStringLiteral("director"), QString::fromUtf8(f.director)},
            {QStringLiteral("genre"), QString::fromUtf8(f.genre)},
            {QStringLiteral("rating"), QString::fromLatin1(f.rating)},
            {QStringLiteral("releasedate"), QString::fromLatin1(f.year)},
            {QStringLiteral("episode_run_time"), QString::fromLatin1(f.minutes) + QStringLiteral(" min")},
            {QStringLiteral("cover_big"), poster},
        };
        out.append(QVariantMap{
            {QStringLiteral("name"), QString::fromUtf8(f.name)},
            {QStringLiteral("stream_icon"), poster},
            {QStringLiteral("stream_url"), DemoMedia::filmClip(n)},
            {QStringLiteral("stream_id"), QString::fromLatin1(f.id)},
            {QStringLiteral("info"), info},
        });
        // Must stay after both the poster and the clip have been asked for, or the two would come
        // from different rows.
        ++n;
    }
    return out;
}

QVariantList kidsMovies()
{
    // This entry has no info map, unlike the films, and its stream comes from the channel streams,
    // not from the film clips.
    return {QVariantMap{
        {QStringLiteral("name"), QStringLiteral("Kids Fractal Ride")},
        {QStringLiteral("stream_icon"), DemoMedia::poster(2)},
        {QStringLiteral("stream_url"), DemoMedia::channelStream(2)},
        {QStringLiteral("stream_id"), QStringLiteral("demo_kids_movie_1")},
    }};
}

QVariantList series()
{
    const QString cover = DemoMedia::poster(3);
    // Episode numbers start at 1 and media indexes at 0: episode 2 takes poster(1) and
    // episodeClip(1). A number below 1 would ask for a negative index.
    auto episode = [](int number, const QString &title, const QString &plot) {
        return QVariantMap{
            {QStringLiteral("episode_num"), number},
            {QStringLiteral("title"), title},
            {QStringLiteral("info"),
             QVariantMap{{QStringLiteral("movie_image"), DemoMedia::poster(number - 1)}, {QStringLiteral("plot"), plot}}},
            {QStringLiteral("stream_url"), DemoMedia::episodeClip(number - 1)},
        };
    };
    const QVariantList seasonOne{
        episode(1, QStringLiteral("Demo Episode 1"), QStringLiteral("Colour bars and a tone: the series begins.")),
        episode(2, QStringLiteral("Demo Episode 2"), QStringLiteral("Into the fractal: the series ends.")),
    };
    // Episodes are found through seasons by the season number as text, here "1". The date key is
    // releaseDate, while the films use releasedate.
    return {QVariantMap{
        {QStringLiteral("name"), QStringLiteral("Demo Series")},
        {QStringLiteral("series_id"), QStringLiteral("1")},
        {QStringLiteral("cover"), cover},
        {QStringLiteral("info"),
         QVariantMap{{QStringLiteral("plot"), QStringLiteral("Two short episodes of test pictures, made for the demo.")},
                     {QStringLiteral("cast"), QStringLiteral("Qorvex Player")},
                     {QStringLiteral("director"), QStringLiteral("Qorvex Player")},
                     {QStringLiteral("genre"), QStringLiteral("Demo")},
                     {QStringLiteral("releaseDate"), QStringLiteral("2026")},
                     {QStringLiteral("rating"), QStringLiteral("7.0")},
                     {QStringLiteral("cover"), cover}}},
        {QStringLiteral("seasons"), QVariantMap{{QStringLiteral("1"), seasonOne}}},
    }};
}

} // namespace qorvex::demo
