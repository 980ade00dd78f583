/*
 * Turns the argument maps of the hub into typed constructor arguments and returns a newly
 * allocated page for each target. Live TV, films and series read the profile through
 * openedProfile; films and series also take their demo lists through records. The screen selection
 * page gets its profile from the same kind of map by another parser.
 */
#include "screens/home/HubTargets.h"

#include "models/OpenedProfile.h"
#include "platform/Page.h"
#include "screens/ScreenFactory.h"
#include "screens/livetv/LiveTvScreen.h"
#include "screens/movies/MoviesScreen.h"
#include "screens/multiscreen/ScreenSelectionPage.h"
#include "screens/series/Series.h"

namespace qorvex {

namespace {

// A missing key and a null value both give nullopt, while an empty text that is present comes back
// as an empty QString, so the two stay distinct.
std::optional<QString> given(const QVariantMap &arguments, const char *key)
{
    const auto it = arguments.constFind(QLatin1String(key));
    if (it == arguments.constEnd() || it->isNull())
        return std::nullopt;
    return it->toString();
}

// The opened profile as an argument map of the hub carries it (a text that was not given is not a key).
OpenedProfile openedProfile(const QVariantMap &arguments)
{
    OpenedProfile p;
    p.username = given(arguments, "username");
    p.password = given(arguments, "password");
    p.serverUrl = given(arguments, "serverUrl");
    p.profileId = given(arguments, "profileId");
    p.m3uFilePath = given(arguments, "m3uFilePath");
    // An absent flag reads as an invalid QVariant, whose toBool is false.
    p.isM3U = arguments.value(QStringLiteral("isM3U")).toBool();
    p.isDemo = arguments.value(QStringLiteral("isDemo")).toBool();
    p.isGateway = arguments.value(QStringLiteral("isGateway")).toBool();
    return p;
}

// A list of entry maps the hub hands over (demo films, demo series) as records.
StreamRecords records(const QVariantMap &arguments, const char *key)
{
    StreamRecords out;
    // An absent key gives an empty list. An entry that is not a map still adds a record, one
    // without fields.
    for (const QVariant &entry : arguments.value(QLatin1String(key)).toList())
        out.append(StreamRecord(QJsonObject::fromVariantMap(entry.toMap())));
    return out;
}

} // namespace

Page *makeLiveTvScreen(const QVariantMap &arguments)
{
    return new LiveTvScreen(openedProfile(arguments));
}

Page *makeMoviesScreen(const QVariantMap &arguments)
{
    return new MoviesScreen(openedProfile(arguments), records(arguments, "demoMovies"), records(arguments, "demoKidsMovies"));
}

Page *makeSeriesScreen(const QVariantMap &arguments)
{
    return new Series(openedProfile(arguments), records(arguments, "demoSeries"));
}

Page *makeScreenSelectionPage(const QVariantMap &arguments)
{
    return new ScreenSelectionPage(multiview::MultiViewProfile::fromArguments(arguments));
}

Page *makeProfilesScreen()
{
    return makeProfilesPage();
}

} // namespace qorvex
