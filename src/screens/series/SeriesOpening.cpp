/*
 * Decides what choosing a series leads to and prepares the data the details page opens with.
 * decide sorts an entry into one Target and fills the PIN fields; pageArguments later joins the
 * profile's account with the series' details. Those details come from series_info: demo reshapes a
 * demo entry, while fetch asks for the information and turns to fallback when it gets none. The
 * functions share no state and work from their arguments, apart from the current language's label
 * for a nameless entry.
 */
#include "screens/series/SeriesOpening.h"

#include "l10n/AppLocalizations.h"
#include "screens/browser/BrowserOpening.h"

#include <QJsonArray>

namespace qorvex {

namespace {

using L = QLatin1StringView;

QString textOf(const QJsonObject &entry, std::initializer_list<L> keys, const QString &fallback)
{
    return opening::entryText(entry, keys, fallback, QStringLiteral("series"));
}

} // namespace

SeriesOpening SeriesOpening::decide(const OpenedProfile &profile, const StreamRecord &record, const QSet<QString> &lockedSeries,
                                    const QSet<QString> &lockedM3USeries)
{
    const QJsonObject entry = record.toJson();
    SeriesOpening out;
    out.seriesId = recordValueText(entry.value(L("series_id")));
    out.pinName = textOf(entry, {L("name")}, AppLocalizations::current().unknownLabel());

    // Set before the target is chosen, so playlist entries, which return early below, carry the
    // PIN question too.
    out.askPin = opening::asksPin(profile, entry, out.seriesId, lockedSeries, lockedM3USeries);
    if (opening::isPlaylistEntry(profile, entry)) {
        out.target = Target::Player;
        out.videoUrl = textOf(entry, {L("url")}, QString());
        // A missing name gives a different text in each place: "Unknown Series" here, an empty
        // episode title, and the translated unknown label in the PIN prompt.
        out.title = textOf(entry, {L("name")}, QStringLiteral("Unknown Series"));
        out.episodeTitle = textOf(entry, {L("name")}, QString());
        return out;
    }
    if (profile.isDemo)
        out.target = entry.contains(L("episodes")) ? Target::DemoDetails : Target::Nothing;
    else
        out.target = Target::FetchDetails;
    return out;
}

SeriesPageArguments SeriesOpening::pageArguments(const OpenedProfile &profile, const QString &seriesId, QJsonObject seriesInfo)
{
    SeriesPageArguments a;
    a.seriesInfo = std::move(seriesInfo);
    a.seriesId = seriesId;
    a.profileId = profile.profileId;
    const opening::PageAccount account = opening::pageAccount(profile);
    a.serverUrl = account.serverUrl;
    a.username = account.username;
    a.password = account.password;
    a.isDemo = profile.isDemo;
    // Demo wins over gateway: a profile with both flags set gives isDemo true and isGateway false.
    a.isGateway = !profile.isDemo && profile.isGateway;
    return a;
}

namespace series_info {

QJsonObject fallback(const QJsonObject &entry, const QString &seriesId)
{
    const QJsonObject info{
        {QStringLiteral("name"), firstPresent(entry, {L("name")}, QStringLiteral("Unknown Series"))},
        {QStringLiteral("series_id"), firstPresent(entry, {L("series_id")}, seriesId)},
        {QStringLiteral("cover"), firstPresent(entry, {L("cover"), L("stream_icon"), L("logo")}, QString())},
        {QStringLiteral("plot"), firstPresent(entry, {L("plot")}, QStringLiteral("No description available."))},
        {QStringLiteral("genre"), firstPresent(entry, {L("genre")}, QStringLiteral("Unknown"))},
    };
    // The defaults differ in type: an empty array for `seasons`, an empty object for `episodes`.
    return QJsonObject{{QStringLiteral("info"), info},
                       {QStringLiteral("seasons"), firstPresent(entry, {L("seasons")}, QJsonArray())},
                       {QStringLiteral("episodes"), firstPresent(entry, {L("episodes")}, QJsonObject())}};
}

QJsonObject demo(const QJsonObject &entry)
{
    const QJsonValue given = entry.value(L("info"));
    QJsonObject info = given.isObject() ? given.toObject() : QJsonObject();
    // A name inside `info` wins over the entry's own: with "A" on the entry and "B" in `info`, "B"
    // stays. An `info` that is not an object was replaced by an empty one above, so it takes "A".
    if (!info.contains(L("name")) && entry.contains(L("name")))
        info.insert(QStringLiteral("name"), entry.value(L("name")));
    QJsonObject out{{QStringLiteral("info"), info},
                    {QStringLiteral("seasons"), firstPresent(entry, {L("seasons")}, QJsonArray())}};
    if (entry.contains(L("episodes")))
        out.insert(QStringLiteral("episodes"), entry.value(L("episodes")));
    return out;
}

// The parameters are taken by value so that they live in the coroutine frame; references to the
// caller's objects could dangle once it suspends. seriesId and entry are needed again after the
// wait, for the fallback.
QCoro::Task<QJsonObject> fetch(OpenedProfile profile, QString seriesId, QJsonObject entry)
{
    auto asking = opening::fetchInformation(std::move(profile), CatalogueKind::Series, seriesId);
    const std::optional<QJsonObject> info = co_await std::move(asking);
    // Only an empty optional leads to the fallback; an object that did arrive is returned
    // unchanged, even if it has no keys.
    co_return info ? *info : fallback(entry, seriesId);
}

} // namespace series_info

} // namespace qorvex
