#pragma once

#include <QVariantMap>

namespace qorvex {

class Page;

// The pages that the home hub and the settings page open, made from the argument maps those pages
// build (a text that was not given is not a key of the map). A screen that is not there yet is a
// stand-in page of the screen's kind that keeps the arguments it was given.
Page *makeLiveTvScreen(const QVariantMap &arguments);
Page *makeMoviesScreen(const QVariantMap &arguments);
Page *makeSeriesScreen(const QVariantMap &arguments);
Page *makeScreenSelectionPage(const QVariantMap &arguments);
// A new profiles screen.
Page *makeProfilesScreen();

} // namespace qorvex
