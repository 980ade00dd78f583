/*
 * Each action goes through the page's own navigation service and does nothing when there is none;
 * the profiles screen is created only after that check.
 */
#include "screens/livetv/BrowserActions.h"

#include "platform/NavigationService.h"
#include "platform/Page.h"
#include "screens/home/HubTargets.h"

namespace qorvex::browser_actions {

void goBackOnWillPop(Page &page)
{
    if (page.navigation())
        page.navigation()->goBack();
}

void popPage(Page &page)
{
    if (page.navigation())
        page.navigation()->pop();
}

void openProfilesPage(Page &page)
{
    if (page.navigation())
        page.navigation()->push(makeProfilesScreen());
}

} // namespace qorvex::browser_actions
