import qorvex.screens.browser

// The films browser: the poster browser's view, with the page's film texts and rules.
PosterBrowserView {
    objectName: "moviesView"
}
