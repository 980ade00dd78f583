#include "screens/home/DemoCatalogue.h"

#include <QVariantMap>

namespace qorvex::demo {

namespace {

const QString kSamples = QStringLiteral("https://commondatastorage.googleapis.com/gtv-videos-bucket/sample/");

struct Film
{
    const char *id;
    const char *name;
    const char *file; // base name of the clip and of its poster
    const char *description;
    const char *cast;
    const char *director;
    const char *genre;
    const char *rating;
    const char *year;
    const char *minutes;
};

const Film kFilms[] = {
    {"demo_movie_1", "Big Buck Bunny", "BigBuckBunny",
     "A giant rabbit with a big heart takes a comic revenge on three bullying rodents of the forest.",
     "Big Buck Bunny, Frank, Rinky, Gimera", "Sacha Goedegebure", "Animation, Comedy", "8.0", "2008", "10"},
    {"demo_movie_2", "Elephants Dream", "ElephantsDream",
     "Two men explore a vast, strange machine whose rooms shift and change around them.",
     "Tygo Gernandt, Cas Jansen", "Bassam Kurdali", "Animation, Science Fiction", "7.1", "2006", "11"},
    {"demo_movie_3", "Sintel", "Sintel",
     "A lonely young woman searches the wild lands for the baby dragon she once rescued.",
     "Halina Reijn, Thom Hoffman", "Colin Levy", "Animation, Fantasy", "7.6", "2010", "15"},
    {"demo_movie_0", "Tears of Steel", "TearsOfSteel",
     "In a future Amsterdam, a group of scientists tries to save the world from destructive robots.",
     "Derek de Lint, Sergio Hasselbaink, Rogier Schippers", "Ian Hubert", "Science Fiction, Action", "6.5", "2012",
     "12"},
    {"demo_movie_00", "We Are Going On Bullrun", "WeAreGoingOnBullrun",
     "A road rally across the country, from the start line to the last stage.", "Bullrun drivers", "Bullrun",
     "Documentary, Motorsport", "6.0", "2012", "1"},
};

} // namespace

QVariantList movies()
{
    QVariantList out;
    for (const Film &f : kFilms) {
        const QString poster = kSamples + QStringLiteral("images/") + QLatin1String(f.file) + QStringLiteral(".jpg");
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
            {QStringLiteral("stream_url"), kSamples + QLatin1String(f.file) + QStringLiteral(".mp4")},
            {QStringLiteral("stream_id"), QString::fromLatin1(f.id)},
            {QStringLiteral("info"), info},
        });
    }
    return out;
}

QVariantList kidsMovies()
{
    return {QVariantMap{
        {QStringLiteral("name"), QStringLiteral("Kids Cartoons")},
        {QStringLiteral("stream_icon"), kSamples + QStringLiteral("images/BigBuckBunny.jpg")},
        {QStringLiteral("stream_url"), QStringLiteral("https://test-streams.mux.dev/x36xhzz/x36xhzz.m3u8")},
        {QStringLiteral("stream_id"), QStringLiteral("demo_kids_movie_1")},
    }};
}

QVariantList series()
{
    const QString cover = kSamples + QStringLiteral("images/ForBiggerBlazes.jpg");
    auto episode = [](int number, const QString &title, const QString &file, const QString &plot) {
        return QVariantMap{
            {QStringLiteral("episode_num"), number},
            {QStringLiteral("title"), title},
            {QStringLiteral("info"),
             QVariantMap{{QStringLiteral("movie_image"), kSamples + QStringLiteral("images/") + file + QStringLiteral(".jpg")},
                         {QStringLiteral("plot"), plot}}},
            {QStringLiteral("stream_url"), kSamples + file + QStringLiteral(".mp4")},
        };
    };
    const QVariantList seasonOne{
        episode(1, QStringLiteral("For Bigger Blazes"), QStringLiteral("ForBiggerBlazes"),
                QStringLiteral("A living room turns into a stage for the big screen.")),
        episode(2, QStringLiteral("For Bigger Escapes"), QStringLiteral("ForBiggerEscapes"),
                QStringLiteral("An escape from the everyday, one short clip at a time.")),
    };
    return {QVariantMap{
        {QStringLiteral("name"), QStringLiteral("Bigger Screen Stories")},
        {QStringLiteral("series_id"), QStringLiteral("1")},
        {QStringLiteral("cover"), cover},
        {QStringLiteral("info"),
         QVariantMap{{QStringLiteral("plot"), QStringLiteral("Short sample stories made for the big screen.")},
                     {QStringLiteral("cast"), QStringLiteral("Sample cast")},
                     {QStringLiteral("director"), QStringLiteral("Sample director")},
                     {QStringLiteral("genre"), QStringLiteral("Short, Drama")},
                     {QStringLiteral("releaseDate"), QStringLiteral("2013")},
                     {QStringLiteral("rating"), QStringLiteral("7.0")},
                     {QStringLiteral("cover"), cover}}},
        {QStringLiteral("seasons"), QVariantMap{{QStringLiteral("1"), seasonOne}}},
    }};
}

} // namespace qorvex::demo
