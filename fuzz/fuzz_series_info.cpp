// Fuzzes the reading of a series' information, as the panel (get_series_info) or the gateway (its
// `data`) sends it: every shown value, the seasons (listed, or made from the episodes), each season's
// episodes and each episode's values and address must be read without a crash and agree with each
// other.
//
// Input: byte 0, bit 0 picks the panel's reply (0) or the gateway's (1); the rest is the body.

#include "FuzzInput.h"
#include "InformationReply.h"

#include "models/SeriesInfo.h"

#include <QJsonArray>

using namespace qorvex;
using fuzzing::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzing::quietConsole();
    fuzzing::Input input(data, size);
    const bool gateway = input.take() & 1;
    const std::optional<QJsonObject> map = fuzzing::informationReply(XtreamAction::SeriesInfo, gateway, input.rest());
    if (!map)
        return 0;

    const SeriesInfo series(*map);
    (void)series.backdrop();
    (void)series.title();
    (void)series.genre();
    (void)series.rating();
    (void)series.plot();
    check(series.year().size() <= 4, "a year of more than four characters");

    const QJsonArray seasons = series.seasons();
    const QJsonValue listed = map->value(QLatin1StringView("seasons"));
    if (listed.isArray() && !listed.toArray().isEmpty())
        check(seasons.size() == listed.toArray().size(), "listed seasons lost");
    const qsizetype count = seasons.size();
    check(series.seasonCount() == QString::number(count) + (count == 1 ? QStringLiteral(" Season") : QStringLiteral(" Seasons")),
          "season count text");

    const XtreamAccount account{QStringLiteral("http://panel.test"), QStringLiteral("user"), QStringLiteral("pass")};
    const QJsonObject info = series.info();
    for (qsizetype s = 0; s < seasons.size(); ++s) {
        check(seasons.at(s).isObject(), "a season that is not a map");
        const QJsonObject season = seasons.at(s).toObject();
        const QString label = SeriesInfo::seasonLabel(season, s);
        check(label.startsWith(QStringLiteral("Season ")), "season label");
        const QJsonArray episodes = series.episodesOf(season);
        if (!SeriesInfo::seasonKey(season))
            check(episodes.isEmpty(), "episodes of a season without a number");
        for (qsizetype e = 0; e < episodes.size(); ++e) {
            const QJsonObject episode = episodes.at(e).toObject();
            const QString id = EpisodeRecord::id(episode);
            check(id == XtreamClient::episodeId(episode), "the page and the player read different episode ids");
            (void)EpisodeRecord::title(episode);
            (void)EpisodeRecord::rowTitle(episode, e);
            (void)EpisodeRecord::duration(episode);
            (void)EpisodeRecord::thumbnail(episode, info);
            const QString own = EpisodeRecord::ownAddress(episode);
            check(own == own.trimmed(), "an episode's own address keeps its padding");
            const std::optional<QString> address = XtreamClient::episodeStreamUrl(account, episode);
            check(address.has_value() == !id.isEmpty(), "an episode address exactly when the episode has an id");
            if (address)
                check(address->startsWith(QStringLiteral("http://panel.test/series/user/pass/")), "episode address");
        }
    }
    return 0;
}
