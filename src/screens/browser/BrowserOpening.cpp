/*
 * Reads, classifies and looks up locks for catalogue entries, and fetches the details of one film
 * or series. The helpers work only on the profile, entry and lists passed to them; the one state
 * kept here is the waiting time, which fetchInformation reads anew for each request.
 * fetchInformation asks the gateway or the panel, depending on the profile, and turns a failure
 * into a console line and an empty result.
 */
#include "screens/browser/BrowserOpening.h"

#include "platform/ConsoleLog.h"
#include "platform/LogCategories.h"
#include "platform/LogExcerpt.h"
#include "services/ApiService.h"
#include "services/ServiceError.h"
#include "services/XtreamClient.h"


namespace qorvex::opening {

using L = QLatin1StringView;

namespace {

std::chrono::milliseconds s_informationTimeout = std::chrono::seconds(15);

} // namespace

std::chrono::milliseconds informationTimeout()
{
    return s_informationTimeout;
}

void setInformationTimeout(std::chrono::milliseconds timeout)
{
    s_informationTimeout = timeout;
}

QString entryText(const QJsonObject &entry, std::initializer_list<L> keys, const QString &fallback, const QString &what)
{
    // The order of keys is the order of preference. With keys name and title, a null name falls
    // through to title, but a name of 5 throws even when title holds a text. An empty text counts
    // as present and is returned instead of the fallback.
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

bool isPlaylistEntry(const OpenedProfile &profile, const QJsonObject &entry)
{
    // Compared with the JSON boolean itself: the text "true", the number 1 or a missing value does
    // not count.
    return profile.isM3U && entry.value(L("isM3U")) == QJsonValue(true);
}

bool asksPin(const OpenedProfile &profile, const QJsonObject &entry, const QString &id, const QSet<QString> &locked,
             const QSet<QString> &lockedPlaylist)
{
    return isPlaylistEntry(profile, entry) ? lockedPlaylist.contains(id) : locked.contains(id);
}

PageAccount pageAccount(const OpenedProfile &profile)
{
    if (profile.isDemo) {
        const QString demo = QStringLiteral("demo");
        return {demo, demo, demo};
    }
    return {profile.serverUrl, profile.username, profile.password};
}

// The parameters are taken by value because the coroutine outlives the call: after a suspension
// the caller's own objects may be gone.
QCoro::Task<std::optional<QJsonObject>> fetchInformation(OpenedProfile profile, CatalogueKind kind, QString id)
{
    const bool series = kind == CatalogueKind::Series;
    const QString what = series ? QStringLiteral("series") : QStringLiteral("movie");
    try {
        if (profile.isGateway) {
            // The credentials are not passed with the request, so they have to be set before it is
            // built.
            ApiService::setUserCredentials(profile.username, profile.password);
            const std::chrono::milliseconds bound = informationTimeout();
            auto asking = series ? ApiService::getSeriesInfo(id, bound) : ApiService::getMovieInfo(id, bound);
            const QJsonObject info = co_await std::move(asking);
            if (!info.isEmpty())
                co_return info;
            co_return std::nullopt;
        }
        auto asking = XtreamClient::send(profile.account(), series ? XtreamAction::SeriesInfo : XtreamAction::VodInfo, id,
                                         informationTimeout());
        const XtreamReply reply = co_await std::move(asking);
        // The series' information is written as the panel sent it, before it is judged.
        if (series && reply.status == 200 && reply.outcome != XtreamReply::Outcome::Transport)
            logLine(lcCatalogue(), logExcerpt(reply.body));
        // Unlike the gateway branch, an accepted reply is returned even when its object is empty.
        if (reply.ok())
            co_return reply.object;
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

} // namespace qorvex::opening
