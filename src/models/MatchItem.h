/*
 * Holds a match as plain members and publishes them as read-only properties of a Qt value type.
 * Texts that may be absent are stored as optionals and reach the properties through accessors that
 * turn absence into an empty text. The status properties are computed from the status member
 * whenever they are read.
 */
#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>

#include <optional>

namespace qorvex {

// One football match of the matches reply. Made once by fromJson and never changed.
class MatchItem
{
    // A gadget has properties without being a QObject, so matches can be copied as values. There
    // are no change signals, and CONSTANT holds only while nobody alters the public members.
    Q_GADGET
    Q_PROPERTY(QString home_team MEMBER home_team CONSTANT)
    Q_PROPERTY(QString away_team MEMBER away_team CONSTANT)
    Q_PROPERTY(QString home_logo READ homeLogoText CONSTANT)
    Q_PROPERTY(QString away_logo READ awayLogoText CONSTANT)
    Q_PROPERTY(QString match_time MEMBER match_time CONSTANT)
    Q_PROPERTY(QString tournament MEMBER tournament CONSTANT)
    Q_PROPERTY(QString channel MEMBER channel CONSTANT)
    Q_PROPERTY(QString status MEMBER status CONSTANT)
    Q_PROPERTY(QString home_score READ homeScoreText CONSTANT)
    Q_PROPERTY(QString away_score READ awayScoreText CONSTANT)
    Q_PROPERTY(bool isLive READ isLive CONSTANT)
    Q_PROPERTY(bool isUpcoming READ isUpcoming CONSTANT)
    Q_PROPERTY(bool isFinished READ isFinished CONSTANT)
    Q_PROPERTY(QString displayStatusLabel READ displayStatusLabel CONSTANT)
    Q_PROPERTY(QString statusSubtitleText READ statusSubtitleText CONSTANT)

public:
    QString home_team;
    QString away_team;
    std::optional<QString> home_logo;
    std::optional<QString> away_logo;
    QString match_time;
    QString tournament;
    QString channel;
    // Same value as the fallback in fromJson, so a default-constructed match is upcoming too.
    QString status = QStringLiteral("not_started");
    std::optional<QString> home_score;
    std::optional<QString> away_score;

    // Nothing when a present home_team or away_team is not text; fault (when given) then says which.
    static std::optional<MatchItem> fromJson(const QJsonObject &json, QString *fault = nullptr);

    bool isLive() const;
    bool isUpcoming() const;
    bool isFinished() const;
    QString displayStatusLabel() const;
    QString statusSubtitleText() const;

    // Absent and present-but-empty look the same through these accessors; read the optional member
    // to tell them apart.
    QString homeLogoText() const { return home_logo.value_or(QString()); }
    QString awayLogoText() const { return away_logo.value_or(QString()); }
    QString homeScoreText() const { return home_score.value_or(QString()); }
    QString awayScoreText() const { return away_score.value_or(QString()); }
};

} // namespace qorvex

Q_DECLARE_METATYPE(qorvex::MatchItem)
