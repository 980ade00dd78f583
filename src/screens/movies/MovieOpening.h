#pragma once

#include "models/CatalogueRecord.h"
#include "models/OpenedProfile.h"
#include "services/catalogue/CatalogueSource.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QSet>

namespace qorvex {

// What opening a film of the films browser does, decided from the profile, the entry and the locked
// sets alone (the screen then asks for the PIN, fetches the information and pushes the page).
struct MovieOpening
{
    enum class Target {
        Player,       // the player page, at once
        DemoDetails,  // the details page with the demo entry itself
        FetchDetails, // the details page after the film's information was fetched
    };

    QString filmId;     // the entry's `stream_id` as text
    QString pinName;    // the name the PIN prompt shows
    bool askPin = false;
    Target target = Target::FetchDetails;
    QString videoUrl;   // the playable address (may be empty)
    QString title;      // the player page's title (Player only)

    // Throws ServiceError when a value the opening reads has the wrong type (a name or an address
    // that is not text), which the screen reports.
    static MovieOpening decide(const OpenedProfile &profile, const StreamRecord &entry, const QSet<QString> &lockedMovies,
                               const QSet<QString> &lockedM3UMovies);

    // The entry's own address by kind of profile; else the panel's film address of the account; for a
    // gateway profile the stream-proxy form of either; else "".
    static QString playableAddress(const OpenedProfile &profile, const QJsonObject &entry);
};

namespace movie_info {

// The details of a film made from the opened entry, for when its information cannot be fetched:
// {"info": {name, movie_image, cover_big, logo, rating}, "movie_data": the entry}.
QJsonObject fallback(const QJsonObject &entry);

// The film's information from the gateway or the panel, kept whole as it came; any failure (console
// line "Failed to load movie info: " + status, or "Error fetching movie info: " + the error) and an
// empty gateway answer give the fallback. Never throws.
QCoro::Task<QJsonObject> fetch(OpenedProfile profile, QString filmId, QJsonObject entry);

} // namespace movie_info

} // namespace qorvex
