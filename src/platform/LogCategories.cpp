#include "platform/LogCategories.h"

namespace qorvex {

// Info and above by default: the console shows every line of every area unless a rule says otherwise.
Q_LOGGING_CATEGORY(lcGeneral, "qorvex", QtInfoMsg)
Q_LOGGING_CATEGORY(lcApi, "qorvex.api", QtInfoMsg)
Q_LOGGING_CATEGORY(lcCatalogue, "qorvex.catalogue", QtInfoMsg)
Q_LOGGING_CATEGORY(lcHome, "qorvex.home", QtInfoMsg)
Q_LOGGING_CATEGORY(lcL10n, "qorvex.l10n", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPlayer, "qorvex.player", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPlaylist, "qorvex.playlist", QtInfoMsg)
Q_LOGGING_CATEGORY(lcProfiles, "qorvex.profiles", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStartup, "qorvex.startup", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStorage, "qorvex.storage", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUi, "qorvex.ui", QtInfoMsg)

} // namespace qorvex
