#pragma once

namespace qorvex {

class Page;

// The back and profile actions every browser (live TV, films, series) and the film details page share.
namespace browser_actions {

// The window's back action: the page is closed through the navigation service (the window's own pop is
// refused by the page).
void goBackOnWillPop(Page &page);
// The back button: the page is popped.
void popPage(Page &page);
// The person button: a new profiles screen over the page.
void openProfilesPage(Page &page);

} // namespace browser_actions

} // namespace qorvex
