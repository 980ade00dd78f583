#pragma once

namespace qorvex {

class Page;

// Builds the pages that several screens open, so that each is made in one place.
// The profiles screen `Profiles`, opened by the splash screen and by the language page.
Page *makeProfilesPage();

} // namespace qorvex
