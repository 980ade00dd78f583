/*
 * Turns one JSON object into a match and answers questions about its status. fromJson reads the
 * two team names strictly through requiredText, where a wrong type rejects the whole match, and
 * the other fields leniently through textOr and optionalText. The status is kept as received; the
 * predicates lower-case it on each call, and the label and subtitle are derived from them.
 */
#include "models/MatchItem.h"

#include "platform/OrderedJson.h"

namespace qorvex {

namespace {

bool isMissing(const QJsonValue &v)
{
    // QJsonObject::value gives Undefined for an absent key, so an absent key and a JSON null count
    // alike.
    return v.isUndefined() || v.isNull();
}

// A missing value gives an empty text; a value that is not text gives nothing.
std::optional<QString> requiredText(const QJsonObject &json, const QString &key)
{
    const QJsonValue v = json.value(key);
    if (isMissing(v))
        return QString();
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

QString textOr(const QJsonObject &json, const QString &key, const QString &fallback)
{
    const QJsonValue v = json.value(key);
    return isMissing(v) ? fallback : jsonValueText(v);
}

std::optional<QString> optionalText(const QJsonObject &json, const QString &key)
{
    const QJsonValue v = json.value(key);
    if (isMissing(v))
        return std::nullopt;
    return jsonValueText(v);
}

} // namespace

std::optional<MatchItem> MatchItem::fromJson(const QJsonObject &json, QString *fault)
{
    MatchItem m;
    // Pairing each key with a member pointer lets both names share one check. home_team is tested
    // first, so it is the one fault names when both are wrong.
    for (const auto &[key, field] : {std::pair{QStringLiteral("home_team"), &MatchItem::home_team},
                                     std::pair{QStringLiteral("away_team"), &MatchItem::away_team}}) {
        const std::optional<QString> text = requiredText(json, key);
        if (!text) {
            if (fault)
                *fault = QStringLiteral("%1 is not a text").arg(key);
            return std::nullopt;
        }
        m.*field = *text;
    }
    m.home_logo = optionalText(json, QStringLiteral("home_logo"));
    m.away_logo = optionalText(json, QStringLiteral("away_logo"));
    m.match_time = textOr(json, QStringLiteral("match_time"), {});
    m.tournament = textOr(json, QStringLiteral("tournament"), {});
    m.channel = textOr(json, QStringLiteral("channel"), {});
    // The fallback applies to an absent or null status only; an empty text is kept and satisfies
    // none of the three predicates.
    m.status = textOr(json, QStringLiteral("status"), QStringLiteral("not_started"));
    m.home_score = optionalText(json, QStringLiteral("home_score"));
    m.away_score = optionalText(json, QStringLiteral("away_score"));
    return m;
}

bool MatchItem::isLive() const
{
    return status.toLower() == QStringLiteral("live");
}

bool MatchItem::isUpcoming() const
{
    return status.toLower() == QStringLiteral("not_started");
}

bool MatchItem::isFinished() const
{
    const QString s = status.toLower();
    return s == QStringLiteral("finished") || s == QStringLiteral("ended") || s == QStringLiteral("complete")
        || s == QStringLiteral("completed");
}

QString MatchItem::displayStatusLabel() const
{
    if (isLive())
        return QStringLiteral("LIVE");
    if (isFinished())
        return QStringLiteral("FINISHED");
    // Upcoming matches end here, and so does an unlisted status such as "postponed".
    return {};
}

QString MatchItem::statusSubtitleText() const
{
    if (isLive())
        return QStringLiteral("Now");
    if (isFinished())
        return QStringLiteral("Full time");
    return {};
}

} // namespace qorvex
