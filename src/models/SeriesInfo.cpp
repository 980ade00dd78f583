/*
 * Reads a series' JSON map and gives the seasons, episodes and display texts of a details page.
 * The SeriesInfo methods work from one stored map that they don't change, and look it up anew on
 * each call, so they need no order of calls. A season from seasons() goes to episodesOf(), which
 * finds its list by the text from seasonKey(); an episode of that list then goes to the static
 * EpisodeRecord methods. Alternative keys are tried in order by one shared presence test.
 */
#include "models/SeriesInfo.h"

#include "models/CatalogueRecord.h"

#include <algorithm>

namespace qorvex {

namespace {

using L = QLatin1StringView;

// A missing key reads as undefined and an explicit null as null, so both are tested. An empty
// text, 0 or false still counts as present.
bool present(const QJsonValue &v)
{
    return !v.isUndefined() && !v.isNull();
}

// The first of keys present, as text; else fallback.
QString firstText(const QJsonObject &map, std::initializer_list<L> keys, const QString &fallback)
{
    // The order of keys is their priority. The first present value ends the search even when its
    // text is empty, so the fallback stands in only for absent values.
    for (const L key : keys) {
        const QJsonValue v = map.value(key);
        if (present(v))
            return recordValueText(v);
    }
    return fallback;
}

} // namespace

QJsonObject SeriesInfo::info() const
{
    const QJsonValue v = m_map.value(L("info"));
    return v.isObject() ? v.toObject() : QJsonObject();
}

QJsonArray SeriesInfo::seasons() const
{
    const QJsonValue listed = m_map.value(L("seasons"));
    if (listed.isArray() && !listed.toArray().isEmpty()) {
        QJsonArray out;
        // An element that is not a map is replaced, not dropped, so every season keeps its
        // position in the list.
        for (const QJsonValue &s : listed.toArray())
            out.append(s.isObject() ? s.toObject() : QJsonObject());
        return out;
    }
    const QJsonValue episodes = m_map.value(L("episodes"));
    QJsonArray out;
    if (episodes.isArray() && !episodes.toArray().isEmpty()) {
        out.append(QJsonObject{{QStringLiteral("season_number"), 1}, {QStringLiteral("name"), QStringLiteral("Season 1")}});
    } else if (episodes.isObject()) {
        QStringList keys = episodes.toObject().keys();
        // The map hands out its keys in text order, "1", "10", "2"; this makes it "1", "2", "10",
        // with keys such as "extras" last. Keys of equal value, such as "1" and "1.0", are ordered
        // as text, which keeps the comparison consistent.
        std::stable_sort(keys.begin(), keys.end(), [](const QString &a, const QString &b) {
            bool aNumber = false;
            bool bNumber = false;
            const double x = a.toDouble(&aNumber);
            const double y = b.toDouble(&bNumber);
            if (aNumber != bNumber)
                return aNumber; // numbers first
            if (aNumber && x != y)
                return x < y;
            return a < b;
        });
        for (const QString &key : std::as_const(keys)) {
            bool number = false;
            const qlonglong n = key.toLongLong(&number);
            // A whole-number key is stored as a number; other keys, "1.5" or "extras", stay text.
            out.append(QJsonObject{{QStringLiteral("season_number"), number ? QJsonValue(n) : QJsonValue(key)},
                                   {QStringLiteral("name"), QStringLiteral("Season ") + key}});
        }
    }
    return out;
}

std::optional<QString> SeriesInfo::seasonKey(const QJsonObject &season)
{
    const QJsonValue v = season.value(L("season_number"));
    if (!present(v))
        return std::nullopt;
    return recordValueText(v);
}

QString SeriesInfo::seasonLabel(const QJsonObject &season, qsizetype index)
{
    // Only a season without a number uses index: at index 2 it becomes "Season 3".
    return QStringLiteral("Season ") + seasonKey(season).value_or(QString::number(index + 1));
}

QJsonArray SeriesInfo::episodesOf(const QJsonObject &season) const
{
    const std::optional<QString> key = seasonKey(season);
    if (!key)
        return {};
    const QJsonValue episodes = m_map.value(L("episodes"));
    if (episodes.isObject())
        return episodes.toObject().value(*key).toArray();
    // The number 1 is also compared as a value, so the match doesn't depend on how recordValueText
    // writes it.
    if (episodes.isArray() && (*key == QLatin1String("1") || season.value(L("season_number")) == QJsonValue(1)))
        return episodes.toArray();
    return {};
}

QString SeriesInfo::backdrop() const
{
    const QJsonObject i = info();
    if (present(i.value(L("cover"))))
        return recordValueText(i.value(L("cover")));
    const QJsonValue backdrop = i.value(L("backdrop_path"));
    if (backdrop.isArray()) {
        // Elements that are not text are skipped. A list without any text gives an empty result
        // and never reaches the conversion below, which is for a single value.
        for (const QJsonValue &v : backdrop.toArray()) {
            if (v.isString())
                return v.toString();
        }
        return {};
    }
    return recordValueText(backdrop);
}

QString SeriesInfo::title() const
{
    return firstText(info(), {L("name")}, QStringLiteral("Unknown Series"));
}

QString SeriesInfo::year() const
{
    const QString text = firstText(info(), {L("releaseDate"), L("releasedate")}, QStringLiteral("N/A"));
    // "2021-05-03" gives "2021"; shorter texts, the "N/A" fallback among them, pass unchanged.
    return text.size() >= 4 ? text.left(4) : text;
}

QString SeriesInfo::genre() const
{
    return firstText(info(), {L("genre")}, QStringLiteral("Drama"));
}

QString SeriesInfo::rating() const
{
    return firstText(info(), {L("rating"), L("rating_5based")}, QStringLiteral("0.0"));
}

QString SeriesInfo::plot() const
{
    return firstText(info(), {L("plot"), L("description")}, QStringLiteral("No description available."));
}

QString SeriesInfo::seasonCount() const
{
    // Counts what seasons() returns, including seasons derived from episodes: an episodes map with
    // three keys and no listed seasons gives "3 Seasons".
    const qsizetype n = seasons().size();
    return QString::number(n) + (n == 1 ? QStringLiteral(" Season") : QStringLiteral(" Seasons"));
}

QString EpisodeRecord::id(const QJsonObject &episode)
{
    return firstText(episode, {L("id"), L("stream_id")}, QString());
}

QString EpisodeRecord::title(const QJsonObject &episode)
{
    return firstText(episode, {L("title")}, QStringLiteral("Episode"));
}

QString EpisodeRecord::rowTitle(const QJsonObject &episode, qsizetype index)
{
    return firstText(episode, {L("title")}, QStringLiteral("Episode ") + QString::number(index + 1));
}

QString EpisodeRecord::ownAddress(const QJsonObject &episode)
{
    return firstText(episode, {L("stream_url"), L("direct_source")}, QString()).trimmed();
}

QString EpisodeRecord::duration(const QJsonObject &episode)
{
    return firstText(episode, {L("duration")}, QString());
}

// seriesInfo is the series' info map itself, not the whole series map, because cover is looked up
// directly in it.
QString EpisodeRecord::thumbnail(const QJsonObject &episode, const QJsonObject &seriesInfo)
{
    const QJsonValue info = episode.value(L("info"));
    if (info.isObject() && present(info.toObject().value(L("movie_image"))))
        return recordValueText(info.toObject().value(L("movie_image")));
    if (present(episode.value(L("stream_icon"))))
        return recordValueText(episode.value(L("stream_icon")));
    return firstText(seriesInfo, {L("cover")}, QString());
}

} // namespace qorvex
