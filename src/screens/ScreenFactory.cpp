/*
 * Creates the profiles page behind a plain Page pointer; it has no parent yet.
 */
#include "screens/ScreenFactory.h"

#include "platform/Page.h"
#include "screens/profiles/Profiles.h"

namespace qorvex {

Page *makeProfilesPage()
{
    return new Profiles();
}

} // namespace qorvex
