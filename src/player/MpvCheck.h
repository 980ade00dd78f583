#pragma once

#include <QString>

namespace qorvex {

// Creates and initialises one headless libmpv core (no video or audio output) and destroys it again:
// proves that the library works in this process (libmpv refuses a non-C numeric locale).
// Returns the empty text on success, else the reason.
QString checkMpvInitialises();

} // namespace qorvex
