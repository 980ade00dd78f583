/*
 * Supplies the film side of BrowserCatalogue: the demo lists, the gateway setup for a search, the
 * identity of a search hit, the conversion of source rows into film records and the locked ids.
 * Playlist entries and gateway rows become records that share their main keys, such as stream_id,
 * name, stream_icon and url, so code that reads these need not know the source. The demo films are
 * handed in through the constructor and served from there. The conversion functions use no member
 * state, so their result depends on their arguments alone.
 */
#include "services/catalogue/MovieCatalogue.h"

#include "l10n/AppLocalizations.h"
#include "models/AccountKey.h"
#include "platform/ConsoleLog.h"
#include "platform/LogCategories.h"
#include "platform/Preferences.h"
#include "services/ApiService.h"
#include "services/LockedItems.h"
#include "services/catalogue/PlaylistFileSource.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace qorvex {

namespace {

// demoCategories() lists the first of these alone; the second is reached by passing its id to
// demoItems().
const QString kDemoMovies = QStringLiteral("demo_cat_1");
const QString kDemoKidsMovies = QStringLiteral("demo_cat_2");

BrowserCatalogue::Texts movieTexts()
{
    // The inner braces fill the six texts of the category skeleton, and the four after them are
    // the browser's own. Both groups go by position, so their order is fixed.
    return {
        {
            QStringLiteral("movie_categories_order_"),
            QStringLiteral("hidden_movie_categories_"),
            QStringLiteral("Error loading saved movie categories order: "),
            QStringLiteral("Error loading hidden movie categories: "),
            QStringLiteral("Error fetching categories from Firestore: "),
            QStringLiteral("Error loading movies for category: "),
        },
        QStringLiteral("Error fetching M3U movie categories: "),
        QStringLiteral("Error fetching movies from Firestore: "),
        QStringLiteral("Error fetching M3U movies by category: "),
        QStringLiteral("Error parsing M3U movies file: "),
    };
}

} // namespace

MovieCatalogue::MovieCatalogue(OpenedProfile profile, StreamRecords demoMovies, StreamRecords demoKidsMovies,
                               QObject *parent)
    : BrowserCatalogue(CatalogueKind::Movie, std::move(profile), movieTexts(), parent)
    , m_demoMovies(std::move(demoMovies))
    , m_demoKidsMovies(std::move(demoKidsMovies))
{
    // The general signals are emitted again under the film names, with no slot in between.
    connect(this, &BrowserCatalogue::itemsChanged, this, &MovieCatalogue::moviesChanged);
    connect(this, &BrowserCatalogue::isLoadingItemsChanged, this, &MovieCatalogue::isLoadingMoviesChanged);
    connect(this, &BrowserCatalogue::itemsScrollReset, this, &MovieCatalogue::moviesScrollReset);
}

MovieCatalogue::~MovieCatalogue() = default;

CategoryRecords MovieCatalogue::demoCategories() const
{
    CategoryRecord demo;
    demo.fields = QJsonObject{{QStringLiteral("category_id"), kDemoMovies},
                              {QStringLiteral("category_name"), AppLocalizations::current().demoMoviesCategory()}};
    // The films travel with the category, and demoItems() gives the same list for its id, so both
    // ways of reading the category agree.
    demo.channels = m_demoMovies;
    return CategoryRecords{demo};
}

StreamRecords MovieCatalogue::demoItems(const QString &categoryId)
{
    if (categoryId == kDemoMovies)
        return m_demoMovies;
    if (categoryId == kDemoKidsMovies)
        return m_demoKidsMovies;
    return {};
}

void MovieCatalogue::prepareGateway(GatewayStep step) const
{
    // The films' categories and categories' films take the address the home hub set; the search sets it.
    if (step != GatewayStep::Search)
        return;
    const OpenedProfile &p = profile();
    // Address and credentials are handled apart. An absent or empty address leaves the one already
    // set, and the credentials are set as a pair, so a user name without a password changes
    // nothing.
    if (p.serverUrl && !p.serverUrl->isEmpty())
        ApiService::setBaseUrl(*p.serverUrl);
    if (p.username && p.password)
        ApiService::setUserCredentials(p.username, p.password);
}

std::optional<QString> MovieCatalogue::searchIdentity(const StreamRecord &entry, OpenedProfile::Kind source) const
{
    if (source == OpenedProfile::Kind::Demo)
        return std::nullopt; // the demo films are listed as they are
    const QJsonValue id = entry.value(QLatin1StringView("stream_id"));
    // A film whose id is missing or a JSON null gets no identity, rather than an empty text that
    // all such films would share.
    if (id.isUndefined() || id.isNull())
        return std::nullopt;
    return recordValueText(id);
}

void MovieCatalogue::searchFailed(const QString &error) const
{
    logLine(lcCatalogue(), QStringLiteral("Search error: ") + error);
}

// --- film rules

bool MovieCatalogue::_isM3UMovieChannel(const M3UChannel &channel)
{
    return PlaylistFileSource::isMovieChannel(channel);
}

QString MovieCatalogue::_extractYearFromName(QStringView name)
{
    // The first number from 1900 to 2099 that stands alone wins: "Night Train 1998 2015" gives
    // 1998. The word boundaries reject longer runs of digits such as 19985, and a name without a
    // match gives "N/A". The pattern is static, so it is built once and reused for each entry.
    static const QRegularExpression year(QStringLiteral("\\b(19|20)\\d{2}\\b"));
    const QRegularExpressionMatch m = year.match(name.toString());
    return m.hasMatch() ? m.captured(0) : QStringLiteral("N/A");
}

QString MovieCatalogue::_getM3UMovieId(QStringView name, QStringView address)
{
    // Both parts count: one address listed under two names gives two ids with the same first half,
    // and one name at two addresses gives two ids with the same second half.
    return stableTextId(address) + QLatin1Char('_') + stableTextId(name);
}

StreamRecord MovieCatalogue::_m3uChannelToMovieMap(const M3UChannel &channel)
{
    // Plot, cast, rating and the like are not taken from the entry; their keys get empty or zero
    // values so that the record still has them. The icon doubles as the single backdrop, the group
    // serves as category id, and release_date holds just a year or "N/A".
    const QString icon = channel.logoView().toString();
    const QString group = channel.group();
    return StreamRecord(QJsonObject{
        {QStringLiteral("stream_id"), _getM3UMovieId(channel.nameView(), channel.urlView())},
        {QStringLiteral("name"), channel.name()},
        {QStringLiteral("stream_icon"), icon},
        {QStringLiteral("plot"), QString()},
        {QStringLiteral("cast"), QString()},
        {QStringLiteral("director"), QString()},
        {QStringLiteral("genre"), QString()},
        {QStringLiteral("release_date"), _extractYearFromName(channel.nameView())},
        {QStringLiteral("rating"), QStringLiteral("0.0")},
        {QStringLiteral("rating_5based"), 0.0},
        {QStringLiteral("backdrop_path"), QJsonArray{icon}},
        {QStringLiteral("youtube_trailer"), QString()},
        {QStringLiteral("duration_secs"), 0},
        {QStringLiteral("duration"), QString()},
        {QStringLiteral("video_qualities"), QJsonArray()},
        {QStringLiteral("category_id"), group},
        {QStringLiteral("url"), channel.url()},
        {QStringLiteral("group"), group},
        {QStringLiteral("isM3U"), true},
    });
}

StreamRecord MovieCatalogue::gatewayMovie(const QJsonObject &row, const std::optional<QString> &categoryId)
{
    using L = QLatin1StringView;
    const QJsonValue empty{QString()};
    // Each picture field has its own order of preference and borrows from the others. A row with
    // just cover_big gives that picture to all five fields. A row with just stream_icon fills four
    // of them, while the backdrop stays empty because its list does not name stream_icon.
    const QJsonValue streamIcon = firstPresent(row, {L("logo"), L("movie_image"), L("cover_big"), L("stream_icon")}, empty);
    const QJsonValue movieImage = firstPresent(row, {L("movie_image"), L("cover_big"), L("logo"), L("stream_icon")}, empty);
    const QJsonValue coverBig = firstPresent(row, {L("cover_big"), L("movie_image"), L("logo"), L("stream_icon")}, empty);
    const QJsonValue logo = firstPresent(row, {L("logo"), L("stream_icon"), L("movie_image"), L("cover_big")}, empty);
    const QJsonValue backdrop = firstPresent(row, {L("backdrop_path"), L("cover_big"), L("movie_image"), L("logo")}, empty);
    const QJsonValue rating = firstPresent(row, {L("rating"), L("rating_5based"), L("rate"), L("vote_average")}, empty);
    const QJsonValue url = firstPresent(row, {L("url")}, empty);
    // Comes after the fields above because the fallback map is made of them. An info value sent
    // with the row is taken whole, without merging these fields into it.
    const QJsonValue info = firstPresent(row, {L("info")},
                                         QJsonObject{{QStringLiteral("movie_image"), movieImage},
                                                     {QStringLiteral("cover_big"), coverBig},
                                                     {QStringLiteral("stream_icon"), streamIcon},
                                                     {QStringLiteral("logo"), logo},
                                                     {QStringLiteral("backdrop_path"), backdrop},
                                                     {QStringLiteral("rating"), rating}});
    // The fallback for stream_id is computed from the url found above, so a row without an id
    // keeps the same one from load to load as long as its url does not change.
    QJsonObject o{
        {QStringLiteral("name"), firstPresent(row, {L("name")}, QStringLiteral("Unknown"))},
        {QStringLiteral("stream_icon"), streamIcon},
        {QStringLiteral("movie_image"), movieImage},
        {QStringLiteral("cover_big"), coverBig},
        {QStringLiteral("logo"), logo},
        {QStringLiteral("backdrop_path"), backdrop},
        {QStringLiteral("info"), info},
        {QStringLiteral("stream_id"), firstPresent(row, {L("stream_id")}, stableTextId(recordValueText(url)))},
        {QStringLiteral("url"), url},
        {QStringLiteral("rating"), rating},
        {QStringLiteral("num"), firstPresent(row, {L("num")}, empty)},
    };
    // When no category was asked for, the record has no category_id at all; one present in the row
    // is not copied.
    if (categoryId)
        o.insert(QStringLiteral("category_id"), *categoryId);
    return StreamRecord(o);
}

// --- locked lists

void MovieCatalogue::_loadLockedMovies()
{
    // A profile without an id is looked up under an empty text.
    setLockedIds(locked::loadLockedMovies(Preferences::instance(), profile().profileId.value_or(QString())));
}

void MovieCatalogue::_loadLockedM3UMovies()
{
    // An empty optional leaves the playlist ids held so far untouched, while a list without
    // entries is still handed on.
    if (const auto ids = locked::loadLockedM3UMovies(Preferences::instance(), profile().profileId.value_or(QString())))
        setLockedPlaylistIds(*ids);
}

} // namespace qorvex
