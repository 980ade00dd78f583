#pragma once

#include <QLoggingCategory>

namespace qorvex {

// The areas of the console, one Qt logging category each. Their lines are written at the info level;
// QT_LOGGING_RULES turns an area off or on again, e.g. QT_LOGGING_RULES="qorvex.api=false" or
// "qorvex.*=false;qorvex.player=true". Write through logLine(category, text) (platform/ConsoleLog.h).
Q_DECLARE_LOGGING_CATEGORY(lcGeneral)   // qorvex: lines of no particular area
Q_DECLARE_LOGGING_CATEGORY(lcApi)       // qorvex.api: the gateway API client and the stream proxy
Q_DECLARE_LOGGING_CATEGORY(lcCatalogue) // qorvex.catalogue: channel, film and series lists
Q_DECLARE_LOGGING_CATEGORY(lcHome)      // qorvex.home: the home hub, its figures and matches
Q_DECLARE_LOGGING_CATEGORY(lcL10n)      // qorvex.l10n: languages and texts
Q_DECLARE_LOGGING_CATEGORY(lcPlayer)    // qorvex.player: libmpv and playback
Q_DECLARE_LOGGING_CATEGORY(lcPlaylist)  // qorvex.playlist: playlist download, parsing and cleaning
Q_DECLARE_LOGGING_CATEGORY(lcProfiles)  // qorvex.profiles: the profiles screens and the profile store
Q_DECLARE_LOGGING_CATEGORY(lcStartup)   // qorvex.startup: start-up, registration, version check
Q_DECLARE_LOGGING_CATEGORY(lcStorage)   // qorvex.storage: preferences, protected values, user data
Q_DECLARE_LOGGING_CATEGORY(lcUi)        // qorvex.ui: the window, fonts, opening addresses

} // namespace qorvex
