#pragma once

#include "models/CatalogueRecord.h"
#include "models/OpenedProfile.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QSet>

#include <optional>

namespace qorvex {

// The arguments the series details page opens with.
struct SeriesPageArguments
{
    QJsonObject seriesInfo;
    std::optional<QString> serverUrl;
    QString seriesId;
    std::optional<QString> username;
    std::optional<QString> password;
    std::optional<QString> profileId;
    bool isDemo = false;
    bool isGateway = false;
};

// What opening a series of the series browser does, decided from the profile, the entry and the locked
// sets alone (the screen then asks for the PIN, fetches the information and pushes the page).
struct SeriesOpening
{
    enum class Target {
        Player,       // a playlist entry: the player page, at once
        DemoDetails,  // the details page with the demo entry itself
        FetchDetails, // the details page after the series' information was fetched
        Nothing,      // a demo entry without episodes opens nothing
    };

    QString seriesId;     // the entry's `series_id` as text
    QString pinName;      // the name the PIN prompt shows
    bool askPin = false;
    Target target = Target::FetchDetails;
    // Player only: the entry's own address, its name (else "Unknown Series") and its name as episode title.
    QString videoUrl;
    QString title;
    QString episodeTitle;

    // Throws ServiceError when a value the opening reads has the wrong type (a name or an address that
    // is not text), which the screen reports.
    static SeriesOpening decide(const OpenedProfile &profile, const StreamRecord &entry, const QSet<QString> &lockedSeries,
                                const QSet<QString> &lockedM3USeries);

    // The details page's arguments: for the demo profile "demo" as server URL, user name and password.
    static SeriesPageArguments pageArguments(const OpenedProfile &profile, const QString &seriesId, QJsonObject seriesInfo);
};

namespace series_info {

// The details made from the chosen entry when its information cannot be fetched: `info` of exactly
// name, series_id, cover, plot and genre; the entry's `seasons` (else []) and `episodes` (else {}).
QJsonObject fallback(const QJsonObject &entry, const QString &seriesId);

// The details of a demo entry: its `info` (else {}) with its `name` added when the info has none, its
// `episodes` and its `seasons` (else []).
QJsonObject demo(const QJsonObject &entry);

// The series' information from the gateway or the panel, kept whole as it came; a failure or an unusable
// answer gives the fallback. Never throws.
QCoro::Task<QJsonObject> fetch(OpenedProfile profile, QString seriesId, QJsonObject entry);

} // namespace series_info

} // namespace qorvex
