/*
 * Supplies the shared browser catalogue with what is particular to series: its texts, its demo
 * shows, the conversion of playlist entries and gateway rows into series entries, and its handling
 * of search and locks. Both conversions write the id under "series_id", the field searchIdentity()
 * reads first to recognise repeats. prepareGateway() puts the profile's address, and for a search
 * its account, into ApiService, so it has to run before the request that relies on them. Locked
 * ids are read from the preferences and handed to the base class.
 */
#include "services/catalogue/SeriesCatalogue.h"

#include "l10n/AppLocalizations.h"
#include "models/AccountKey.h"
#include "platform/ConsoleLog.h"
#include "platform/DemoMedia.h"
#include "platform/LogCategories.h"
#include "platform/Preferences.h"
#include "services/ApiService.h"
#include "services/LockedItems.h"
#include "services/ServiceError.h"
#include "services/catalogue/MovieCatalogue.h"
#include "services/catalogue/PlaylistFileSource.h"

#include <QJsonArray>

namespace qorvex {

namespace {

// demoCategories() publishes this id and demoItems() compares against it, so both must use the
// same constant.
const QString kDemoCategory = QStringLiteral("demo_series_1");

// The strings are matched to their fields by position only: six in the nested group, then four
// more. Two swapped strings would still compile, and the wrong key or console line would be used.
BrowserCatalogue::Texts seriesTexts()
{
    return {
        {
            QStringLiteral("series_categories_order_"),
            QStringLiteral("hidden_series_categories_"),
            QStringLiteral("Error loading saved series categories order: "),
            QStringLiteral("Error loading hidden series categories: "),
            QStringLiteral("Error fetching series categories from Firebase: "),
            QStringLiteral("Error loading series for category: "),
        },
        QStringLiteral("Error fetching M3U series categories: "),
        QStringLiteral("Error fetching series from Firestore: "),
        QStringLiteral("Error fetching M3U series by category: "),
        QStringLiteral("Error parsing M3U series file: "),
    };
}

// A missing key reads as undefined and a JSON null as null; both count as absent. An empty string,
// 0 or false counts as present and is kept.
bool present(const QJsonValue &v)
{
    return !v.isUndefined() && !v.isNull();
}

} // namespace

SeriesCatalogue::SeriesCatalogue(OpenedProfile profile, StreamRecords demoSeries, QObject *parent)
    : BrowserCatalogue(CatalogueKind::Series, std::move(profile), seriesTexts(), parent)
    , m_demoSeries(std::move(demoSeries))
{
    // The base class's signals are passed on under the series names, so listeners need only know
    // this class.
    connect(this, &BrowserCatalogue::itemsChanged, this, &SeriesCatalogue::seriesListChanged);
    connect(this, &BrowserCatalogue::itemsScrollReset, this, &SeriesCatalogue::seriesScrollReset);
}

SeriesCatalogue::~SeriesCatalogue() = default;

// --- series rules

bool SeriesCatalogue::_isM3USeriesChannel(const M3UChannel &channel)
{
    // This is the same test PlaylistFileSource::groups() applies for the Series kind, so both
    // agree on what a series is.
    return PlaylistFileSource::isSeriesChannel(channel);
}

// The id comes from the film rule, built from address and name together, so an entry renamed or
// moved to another address in the file gets a new id. The group title becomes "category_id",
// matching the grouping of playlist entries by title. Details a playlist does not carry are filled
// with empty texts and a zero rating, so the keys are there for a reader.
StreamRecord SeriesCatalogue::_m3uChannelToSeriesMap(const M3UChannel &channel)
{
    const QString cover = channel.logoView().toString();
    const QString group = channel.group();
    return StreamRecord(QJsonObject{
        {QStringLiteral("series_id"), MovieCatalogue::_getM3UMovieId(channel.nameView(), channel.urlView())},
        {QStringLiteral("name"), channel.name()},
        {QStringLiteral("cover"), cover},
        {QStringLiteral("plot"), QString()},
        {QStringLiteral("cast"), QString()},
        {QStringLiteral("director"), QString()},
        {QStringLiteral("genre"), QString()},
        {QStringLiteral("release_date"), QString()},
        {QStringLiteral("rating"), QStringLiteral("0.0")},
        {QStringLiteral("rating_5based"), 0.0},
        {QStringLiteral("backdrop_path"), QJsonArray{cover}},
        {QStringLiteral("youtube_trailer"), QString()},
        {QStringLiteral("episode_run_time"), QString()},
        {QStringLiteral("category_id"), group},
        {QStringLiteral("url"), channel.url()},
        {QStringLiteral("group"), group},
        {QStringLiteral("isM3U"), true},
    });
}

// Renames the gateway's "logo" to "cover" and "stream_id" to "series_id". Present values keep
// their JSON type, so a numeric stream_id of 42 stays the number 42, while a row without one gets
// the hash of its "url" as text.
StreamRecord SeriesCatalogue::gatewaySeries(const QJsonObject &row, const std::optional<QString> &categoryId)
{
    // The fallback applies only to an absent or null value: a row with an empty name keeps it and
    // does not become "Unknown".
    const auto valueOr = [&](QLatin1StringView key, const QJsonValue &fallback) {
        const QJsonValue v = row.value(key);
        return present(v) ? v : fallback;
    };
    QJsonObject o{
        {QStringLiteral("name"), valueOr(QLatin1StringView("name"), QStringLiteral("Unknown"))},
        {QStringLiteral("cover"), valueOr(QLatin1StringView("logo"), QString())},
        {QStringLiteral("series_id"),
         valueOr(QLatin1StringView("stream_id"), stableTextId(recordText(row, {QLatin1StringView("url")})))},
        {QStringLiteral("rating"), valueOr(QLatin1StringView("rating"), QString())},
        {QStringLiteral("num"), valueOr(QLatin1StringView("num"), QString())},
    };
    // Without a category the key is left out altogether, rather than set to an empty text.
    if (categoryId)
        o.insert(QStringLiteral("category_id"), *categoryId);
    return StreamRecord(o);
}

// Builds the shows afresh on each call from the table below, with media taken from DemoMedia.
StreamRecords SeriesCatalogue::builtInDemoSeries()
{
    // The texts are read with fromLatin1() further down, so keep the table to plain ASCII.
    struct Show
    {
        const char *id;
        const char *name;
        const char *plot;
        const char *genre;
        const char *year;
        const char *rating;
        int poster;
        int numbers[3];
    };
    static const Show shows[] = {
        {"1", "Signal Tales", "Three short episodes of colour bars and tones, made for the demo.", "Demo", "2025", "7.5", 3,
         {1, 2, 3}},
        {"2", "Fractal Nights", "A season of fractal journeys, made for the demo.", "Demo", "2026", "8.0", 1, {1, 2, 5}},
    };
    StreamRecords out;
    // Counts episodes across all shows and is not reset between them: the first show takes clips 0
    // to 2, the second 3 to 5. It picks both the episode's picture and its clip.
    int clip = 0;
    for (const Show &s : shows) {
        const QString cover = DemoMedia::poster(s.poster);
        QJsonArray episodes;
        for (const int number : s.numbers) {
            const QString title = QStringLiteral("Episode ") + QString::number(number);
            // The episode id is the show's id followed by the number padded to two digits: show
            // "2", episode 5 gives "205". The padding keeps ids distinct between shows as long as
            // numbers stay below 100.
            episodes.append(QJsonObject{
                {QStringLiteral("id"), QString::fromLatin1(s.id) + QString::number(number).rightJustified(2, QLatin1Char('0'))},
                {QStringLiteral("episode_num"), number},
                {QStringLiteral("title"), title},
                {QStringLiteral("info"), QJsonObject{{QStringLiteral("movie_image"), DemoMedia::poster(clip)},
                                                     {QStringLiteral("plot"), QString::fromLatin1(s.name) + QStringLiteral(", ") + title.toLower()}}},
                {QStringLiteral("stream_url"), DemoMedia::episodeClip(clip)},
            });
            ++clip;
        }
        // The episodes are keyed by season number as text, so the key "1" has to agree with the
        // "season_number" 1 in the seasons list.
        out.append(StreamRecord(QJsonObject{
            {QStringLiteral("name"), QString::fromLatin1(s.name)},
            {QStringLiteral("series_id"), QString::fromLatin1(s.id)},
            {QStringLiteral("cover"), cover},
            {QStringLiteral("info"), QJsonObject{{QStringLiteral("plot"), QString::fromLatin1(s.plot)},
                                                 {QStringLiteral("cast"), QStringLiteral("Qorvex Player")},
                                                 {QStringLiteral("director"), QStringLiteral("Qorvex Player")},
                                                 {QStringLiteral("genre"), QString::fromLatin1(s.genre)},
                                                 {QStringLiteral("releaseDate"), QString::fromLatin1(s.year)},
                                                 {QStringLiteral("rating"), QString::fromLatin1(s.rating)},
                                                 {QStringLiteral("cover"), cover}}},
            {QStringLiteral("episodes"), QJsonObject{{QStringLiteral("1"), episodes}}},
            {QStringLiteral("seasons"), QJsonArray{QJsonObject{{QStringLiteral("season_number"), 1},
                                                              {QStringLiteral("name"), QStringLiteral("Season 1")}}}},
        }));
    }
    return out;
}

// --- what differs from the films

CategoryRecords SeriesCatalogue::demoCategories() const
{
    CategoryRecord demo;
    // The "series" array is left empty here; the shows come from demoItems() when the category is
    // asked for.
    demo.fields = QJsonObject{{QStringLiteral("category_id"), kDemoCategory},
                              {QStringLiteral("category_name"), AppLocalizations::current().demoCategory1()},
                              {QStringLiteral("series"), QJsonArray()}};
    return CategoryRecords{demo};
}

StreamRecords SeriesCatalogue::demoItems(const QString &categoryId)
{
    // An unknown category id gives an empty list, not an error.
    return categoryId == kDemoCategory ? builtInDemoSeries() : StreamRecords();
}

void SeriesCatalogue::prepareGateway(GatewayStep step) const
{
    // Every series request takes the profile's API address; the categories and a category's series
    // are given the account by their source, the search here.
    const OpenedProfile &p = profile();
    // These setters are called on the ApiService class itself, not on an object owned by this
    // catalogue. With no address in the profile, the call is skipped and this function leaves the
    // base address as it was.
    if (p.serverUrl && !p.serverUrl->isEmpty())
        ApiService::setBaseUrl(*p.serverUrl);
    if (step == GatewayStep::Search)
        ApiService::setUserCredentials(p.username, p.password);
}

// The source kind is ignored, so one rule serves every kind of profile. Entries from
// gatewaySeries() always carry a "series_id", so the address is only a fallback for entries built
// elsewhere without one.
std::optional<QString> SeriesCatalogue::searchIdentity(const StreamRecord &entry, OpenedProfile::Kind) const
{
    const QJsonValue id = entry.value(QLatin1StringView("series_id"));
    if (present(id))
        return recordValueText(id);
    const QJsonValue url = entry.value(QLatin1StringView("url"));
    if (present(url))
        return stableTextId(recordValueText(url));
    return std::nullopt; // an entry with neither is never merged
}

// Never returns normally: the error is logged and then thrown on as a ServiceError. This differs
// from the films, where a failed search still gives the matches found before it.
void SeriesCatalogue::searchFailed(const QString &error) const
{
    logLine(lcCatalogue(), QStringLiteral("Error in _searchAllSeries: ") + error);
    throw ServiceError(QStringLiteral("Search failed: ") + error);
}

void SeriesCatalogue::categoriesLoaded(const CategoryRecords &categories) const
{
    logLine(lcCatalogue(), QStringLiteral("Categories loaded: ") + QString::number(categories.size()));
}

// --- locked lists

void SeriesCatalogue::_loadLockedSeries()
{
    // Replaces the set whatever was loaded, unlike the playlist variant below.
    setLockedIds(locked::loadLockedSeries(Preferences::instance()));
}

void SeriesCatalogue::_loadLockedM3USeries()
{
    // When the load yields no value, the set already held stays as it is; a loaded but empty set
    // does replace it.
    if (const auto ids = locked::loadLockedM3USeries(Preferences::instance()))
        setLockedPlaylistIds(*ids);
}

} // namespace qorvex
