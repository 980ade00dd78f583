import qorvex.screens.browser

// The series browser: the poster browser's view, with the page's series texts and rules.
PosterBrowserView {
    objectName: "seriesView"
}
