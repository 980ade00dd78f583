#include "screens/home/HubTargets.h"

#include "platform/Page.h"
#include "screens/ScreenFactory.h"
#include "screens/multiscreen/ScreenSelectionPage.h"

namespace qorvex {

Page *makeLiveTvScreen(const QVariantMap &arguments)
{
    return new PlaceholderPage(QStringLiteral("LiveTvScreen"), arguments);
}

Page *makeMoviesScreen(const QVariantMap &arguments)
{
    return new PlaceholderPage(QStringLiteral("MoviesScreen"), arguments);
}

Page *makeSeriesScreen(const QVariantMap &arguments)
{
    return new PlaceholderPage(QStringLiteral("Series"), arguments);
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
