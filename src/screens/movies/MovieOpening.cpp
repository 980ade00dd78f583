#include "screens/movies/MovieOpening.h"

#include "l10n/AppLocalizations.h"
#include "platform/ConsoleLog.h"
#include "platform/LogCategories.h"
#include "platform/LogExcerpt.h"
#include "services/ApiService.h"
#include "services/ServiceError.h"
#include "services/XtreamClient.h"

#include <QJsonDocument>

namespace qorvex {

namespace {

using L = QLatin1StringView;

QString textOf(const QJsonObject &entry, std::initializer_list<L> keys, const QString &fallback)
{
    return opening::entryText(entry, keys, fallback, QStringLiteral("film"));
}

QJsonValue firstPresent(const QJsonObject &entry, std::initializer_list<L> keys)
{
    for (const L key : keys) {
        const QJsonValue v = entry.value(key);
        if (!v.isUndefined() && !v.isNull())
            return v;
    }
    return QString();
}

} // namespace

namespace opening {

QString entryText(const QJsonObject &entry, std::initializer_list<L> keys, const QString &fallback, const QString &what)
{
    for (const L key : keys) {
        const QJsonValue v = entry.value(key);
        if (v.isUndefined() || v.isNull())
            continue;
        if (!v.isString())
            throw ServiceError(QStringLiteral("the ") + what + QStringLiteral("'s ") + QString(key) + QStringLiteral(" is not a text"));
        return v.toString();
    }
    return fallback;
}

QCoro::Task<std::optional<QJsonObject>> fetchInformation(OpenedProfile profile, CatalogueKind kind, QString id)
{
    const bool series = kind == CatalogueKind::Series;
    const QString what = series ? QStringLiteral("series") : QStringLiteral("movie");
    try {
        if (profile.isGateway) {
            ApiService::setUserCredentials(profile.username, profile.password);
            auto asking = series ? ApiService::getSeriesInfo(id) : ApiService::getMovieInfo(id);
            const QJsonObject info = co_await std::move(asking);
            if (!info.isEmpty())
                co_return info;
            co_return std::nullopt;
        }
        auto asking = XtreamClient::send(profile.account(), series ? XtreamAction::SeriesInfo : XtreamAction::VodInfo, id);
        const XtreamReply reply = co_await std::move(asking);
        if (reply.ok()) {
            if (series)
                logLine(lcCatalogue(), logExcerpt(QString::fromUtf8(QJsonDocument(reply.object).toJson(QJsonDocument::Compact))));
            co_return reply.object;
        }
        if (reply.outcome == XtreamReply::Outcome::BadStatus)
            logLine(lcCatalogue(), QStringLiteral("Failed to load ") + what + QStringLiteral(" info: ") + QString::number(reply.status));
        else
            logLine(lcCatalogue(), QStringLiteral("Error fetching ") + what + QStringLiteral(" info: ") + reply.error);
    } catch (const ServiceError &e) {
        logLine(lcCatalogue(), QStringLiteral("Error fetching ") + what + QStringLiteral(" info: ") + e.message());
    } catch (const std::exception &e) {
        logLine(lcCatalogue(), QStringLiteral("Error fetching ") + what + QStringLiteral(" info: ") + QString::fromUtf8(e.what()));
    }
    co_return std::nullopt;
}

} // namespace opening

QString MovieOpening::playableAddress(const OpenedProfile &profile, const QJsonObject &entry)
{
    QString own;
    if (profile.isM3U)
        own = textOf(entry, {L("stream_url"), L("url")}, QString());
    else if (profile.isGateway)
        own = textOf(entry, {L("url"), L("stream_url")}, QString());
    if (!own.isEmpty())
        return profile.isGateway ? ApiService::proxyStreamUrl(own) : own;
    const std::optional<QString> built = XtreamClient::movieStreamUrl(profile.account(), entry);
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
    const QString title = textOf(entry, {L("name")}, QStringLiteral("Unknown Movie"));

    if (profile.isM3U && entry.value(L("isM3U")) == QJsonValue(true)) {
        out.askPin = lockedM3UMovies.contains(out.filmId);
        out.target = Target::Player;
        out.videoUrl = textOf(entry, {L("url")}, QString());
        out.title = title;
        return out;
    }
    out.askPin = lockedMovies.contains(out.filmId);
    out.videoUrl = playableAddress(profile, entry);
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

QCoro::Task<QJsonObject> fetch(OpenedProfile profile, QString filmId, QJsonObject entry)
{
    auto asking = opening::fetchInformation(std::move(profile), CatalogueKind::Movie, std::move(filmId));
    const std::optional<QJsonObject> info = co_await std::move(asking);
    co_return info ? *info : fallback(entry);
}

} // namespace movie_info

} // namespace qorvex
