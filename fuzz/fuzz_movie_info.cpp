// Fuzzes the reading of a film's information, as the panel (get_vod_info) or the gateway (its `data`)
// sends it, into the values of the film details page: no crash, a year of at most four characters, and
// every value taken from the first key the information holds.
//
// Input: byte 0, bit 0 picks the panel's reply (0) or the gateway's (1); the rest is the body.

#include "FuzzInput.h"
#include "InformationReply.h"

#include "models/CatalogueRecord.h"
#include "screens/movies/MovieDetails.h"

using namespace qorvex;
using fuzzing::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzing::quietConsole();
    fuzzing::Input input(data, size);
    const bool gateway = input.take() & 1;
    const std::optional<QJsonObject> map = fuzzing::informationReply(XtreamAction::VodInfo, gateway, input.rest());
    if (!map)
        return 0;

    const MovieDetails shown = MovieDetails::from(*map);
    check(shown.year.size() <= 4, "a year of more than four characters");
    const QJsonValue info = map->value(QLatin1StringView("info"));
    const QJsonObject infoMap = info.isObject() ? info.toObject() : QJsonObject();
    const QJsonValue name = infoMap.value(QLatin1StringView("name"));
    if (name.isString())
        check(shown.title == name.toString(), "the title is not the information's name");
    const QJsonValue genre = infoMap.value(QLatin1StringView("genre"));
    check(shown.genre == (genre.isUndefined() || genre.isNull() ? QStringLiteral("Drama") : recordValueText(genre)),
          "genre");
    if (!info.isObject()) {
        check(shown.plot == QStringLiteral("No description available."), "a plot without information");
        check(shown.rating == QStringLiteral("0.0"), "a rating without information");
    }
    return 0;
}
