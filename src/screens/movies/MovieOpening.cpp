/*
 * Decides how a film is opened and supplies the details for its page. The decision reads the
 * profile, the entry and the locked sets, and yields the PIN question, the playable address and
 * the kind of page, without opening anything itself. Where details must be fetched, a coroutine
 * asks for them and falls back to a map built from the entry, so the page gets the same outer
 * shape.
 */
#include "screens/movies/MovieOpening.h"

#include "l10n/AppLocalizations.h"
#include "screens/browser/BrowserOpening.h"
#include "services/ApiService.h"
#include "services/XtreamClient.h"

namespace qorvex {

namespace {

using L = QLatin1StringView;

QString textOf(const QJsonObject &entry, std::initializer_list<L> keys, const QString &fallback)
{
    return opening::entryText(entry, keys, fallback, QStringLiteral("film"));
}

} // namespace

QString MovieOpening::playableAddress(const OpenedProfile &profile, const QJsonObject &entry)
{
    QString own;
    // A playlist profile prefers `stream_url` and a gateway profile `url`, which matters when an
    // entry carries both. Other profiles leave `own` empty and go on to the built address.
    if (profile.isM3U)
        own = textOf(entry, {L("stream_url"), L("url")}, QString());
    else if (profile.isGateway)
        own = textOf(entry, {L("url"), L("stream_url")}, QString());
    if (!own.isEmpty())
        return profile.isGateway ? ApiService::proxyStreamUrl(own) : own;
    const std::optional<QString> built = XtreamClient::movieStreamUrl(profile.account(), entry);
    // The account parts are tested as well as the result: an address is given out only when
    // server, user name and password are all present.
    if (!built || !profile.serverUrl || !profile.username || !profile.password)
        return QString();
    return profile.isGateway ? ApiService::proxyStreamUrl(*built) : *built;
}

MovieOpening MovieOpening::decide(const OpenedProfile &profile, const StreamRecord &record,
                                  const QSet<QString> &lockedMovies, const QSet<QString> &lockedM3UMovies)
{
    const QJsonObject entry = record.toJson();
    MovieOpening out;
    out.filmId = recordValueText(entry.value(L("stream_id")));
    out.pinName = textOf(entry, {L("name")}, AppLocalizations::current().unknownLabel());
    // The player title has its own fixed default, whereas the PIN prompt above uses the translated
    // label for a nameless film.
    const QString title = textOf(entry, {L("name")}, QStringLiteral("Unknown Movie"));

    out.askPin = opening::asksPin(profile, entry, out.filmId, lockedMovies, lockedM3UMovies);
    // This test must come first: a playlist entry plays its `url` as it stands and never passes
    // through playableAddress().
    if (opening::isPlaylistEntry(profile, entry)) {
        out.target = Target::Player;
        out.videoUrl = textOf(entry, {L("url")}, QString());
        out.title = title;
        return out;
    }
    out.videoUrl = playableAddress(profile, entry);
    // Demo is tested before M3U, so a profile with both flags shows the demo details.
    if (profile.isDemo) {
        out.target = Target::DemoDetails;
    } else if (profile.isM3U) {
        out.target = Target::Player;
        out.title = title;
    } else {
        out.target = Target::FetchDetails;
    }
    return out;
}

namespace movie_info {

QJsonObject fallback(const QJsonObject &entry)
{
    const QJsonValue name = entry.value(L("name"));
    QJsonObject info{
        {QStringLiteral("name"), name.isUndefined() || name.isNull() ? QJsonValue(QStringLiteral("Unknown Movie")) : name},
        {QStringLiteral("movie_image"), firstPresent(entry, {L("stream_icon"), L("logo"), L("movie_image"), L("cover_big")})},
        {QStringLiteral("cover_big"), firstPresent(entry, {L("stream_icon"), L("logo"), L("movie_image"), L("cover_big")})},
        {QStringLiteral("logo"), firstPresent(entry, {L("logo"), L("stream_icon"), L("movie_image"), L("cover_big")})},
        {QStringLiteral("rating"), firstPresent(entry, {L("rating"), L("rating_5based"), L("rate"), L("vote_average")})},
    };
    return QJsonObject{{QStringLiteral("info"), info}, {QStringLiteral("movie_data"), entry}};
}

// The parameters are taken by value because the coroutine still needs `entry` after it has been
// suspended.
QCoro::Task<QJsonObject> fetch(OpenedProfile profile, QString filmId, QJsonObject entry)
{
    auto asking = opening::fetchInformation(std::move(profile), CatalogueKind::Movie, std::move(filmId));
    const std::optional<QJsonObject> info = co_await std::move(asking);
    co_return info ? *info : fallback(entry);
}

} // namespace movie_info

} // namespace qorvex
