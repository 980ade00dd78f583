#pragma once

#include <QVariantMap>

namespace qorvex {

class Page;

// The pages that the home hub and the settings page open, made from the argument maps those pages
// build. Until the content screens exist, each is a stand-in page of the screen's kind that keeps the
// arguments it was given (a text that was not given is not a key of the map).
Page *makeLiveTvScreen(const QVariantMap &arguments);
Page *makeMoviesScreen(const QVariantMap &arguments);
Page *makeSeriesScreen(const QVariantMap &arguments);
Page *makeScreenSelectionPage(const QVariantMap &arguments);
// A new profiles screen.
Page *makeProfilesScreen();

} // namespace qorvex
