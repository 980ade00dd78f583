#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace qorvex {

// The details of one series (`info`, `seasons`, `episodes`) as the panel or the gateway sent them, or as
// made from a browser entry, read the way the series details page reads them. A value is taken when its
// key is present and not null.
class SeriesInfo
{
public:
    SeriesInfo() = default;
    explicit SeriesInfo(QJsonObject map)
        : m_map(std::move(map))
    {
    }

    const QJsonObject &toJson() const { return m_map; }
    // `info` when it is a map, else an empty map.
    QJsonObject info() const;

    // The seasons listed, each a map: `seasons` when it is a list with entries (an element that is not a
    // map reads as an empty map). When `seasons` is empty, missing or not a list while `episodes` holds
    // episodes, one season per key of the `episodes` map in numeric order ({season_number, name}), or one
    // season 1 for a plain list of episodes, so that a series whose panel lists no seasons still plays.
    QJsonArray seasons() const;
    // The episodes of a season: the `episodes` map's list under the season's number as text; a plain list
    // is season 1's (the number 1 or the text "1"); a season without a number has none.
    QJsonArray episodesOf(const QJsonObject &season) const;

    // "Season " and the season's `season_number`, else its position counted from 1.
    static QString seasonLabel(const QJsonObject &season, qsizetype index);
    // The season's `season_number` as text; nothing when it has none.
    static std::optional<QString> seasonKey(const QJsonObject &season);

    // --- the details page's shown values
    QString backdrop() const;   // info cover, info backdrop_path (a list: its first text); ""
    QString title() const;      // info name; "Unknown Series"
    QString year() const;       // info releaseDate, info releasedate (first 4 characters); "N/A"
    QString genre() const;      // info genre; "Drama"
    QString rating() const;     // info rating, info rating_5based; "0.0"
    QString plot() const;       // info plot, info description; "No description available."
    QString seasonCount() const; // "1 Season", "N Seasons" (0 included)

private:
    QJsonObject m_map;
};

// One episode of a SeriesInfo (the panel's episode shape), read as the details page reads it.
struct EpisodeRecord
{
    // `id`, else `stream_id`, as text; empty when neither.
    static QString id(const QJsonObject &episode);
    // `title`, else "Episode" (the player's episode title).
    static QString title(const QJsonObject &episode);
    // `title`, else "Episode " and the position counted from 1 (the row's title).
    static QString rowTitle(const QJsonObject &episode, qsizetype index);
    // `stream_url` trimmed, else `direct_source` trimmed; "".
    static QString ownAddress(const QJsonObject &episode);
    // `duration` as text; "".
    static QString duration(const QJsonObject &episode);
    // info movie_image, else stream_icon, else the series' info cover; "".
    static QString thumbnail(const QJsonObject &episode, const QJsonObject &seriesInfo);
};

} // namespace qorvex
