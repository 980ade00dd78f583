#include "models/MatchItem.h"

#include "services/ServiceError.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace qorvex {

namespace {

bool isMissing(const QJsonValue &v)
{
    return v.isUndefined() || v.isNull();
}

// The text form of any JSON value: numbers in decimal (2 -> "2", 1.5 -> "1.5"), booleans as words.
QString textOf(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Double: {
        const double d = v.toDouble();
        if (d == double(qint64(d)) && qAbs(d) < 9.0e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    default:
        return {};
    }
}

QString requiredText(const QJsonObject &json, const QString &key)
{
    const QJsonValue v = json.value(key);
    if (isMissing(v))
        return {};
    if (!v.isString())
        throw ServiceError(QStringLiteral("%1 is not a text").arg(key));
    return v.toString();
}

QString textOr(const QJsonObject &json, const QString &key, const QString &fallback)
{
    const QJsonValue v = json.value(key);
    return isMissing(v) ? fallback : textOf(v);
}

std::optional<QString> optionalText(const QJsonObject &json, const QString &key)
{
    const QJsonValue v = json.value(key);
    if (isMissing(v))
        return std::nullopt;
    return textOf(v);
}

} // namespace

MatchItem MatchItem::fromJson(const QJsonObject &json)
{
    MatchItem m;
    m.home_team = requiredText(json, QStringLiteral("home_team"));
    m.away_team = requiredText(json, QStringLiteral("away_team"));
    m.home_logo = optionalText(json, QStringLiteral("home_logo"));
    m.away_logo = optionalText(json, QStringLiteral("away_logo"));
    m.match_time = textOr(json, QStringLiteral("match_time"), {});
    m.tournament = textOr(json, QStringLiteral("tournament"), {});
    m.channel = textOr(json, QStringLiteral("channel"), {});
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
