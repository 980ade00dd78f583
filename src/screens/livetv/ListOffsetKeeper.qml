import QtQuick

// Keeps a grid's scroll offset across a new list of its StreamListModel. A new list resets the model,
// which sends the grid back to its start; the offset it stood at, counted from its start, is put back
// straight after, before a frame is drawn, no further than the new list lets the grid stand. A scroll
// to the top that follows the new list thus runs from where the grid stood.
Connections {
    required property GridView view
    property real kept: 0

    target: view.model
    function onRecordsAboutToBeReplaced() {
        kept = view.contentY - (view.originY - view.topMargin)
    }
    function onRecordsReplaced() {
        // The new list's extent, laid out now rather than at the next frame.
        view.forceLayout()
        const furthest = Math.max(0, view.contentHeight + view.topMargin + view.bottomMargin - view.height)
        view.contentY = view.originY - view.topMargin + Math.min(Math.max(0, kept), furthest)
    }
}
