import QtQuick
import QtQuick.Controls
import Qorvex 1.0
import qorvex.ui

ApplicationWindow {
    id: window
    title: "Qorvex Player"
    width: 1280
    height: 720
    visible: true
    color: Theme.background
    // The theme family for the controls too (plain texts take it from the application font).
    font.family: Theme.fontFamily
    LayoutMirroring.enabled: L10n.rtl; LayoutMirroring.childrenInherit: true

    onWidthChanged: Scaling.setWindowSize(width, height)
    onHeightChanged: Scaling.setWindowSize(width, height)
    Component.onCompleted: Scaling.setWindowSize(width, height)

    // Duration of the page change under way; 0 means no transition.
    property int transitionMs: 300
    // The page change under way is the page stack's own slide, not the application's fade.
    property bool toolkitTransition: false
    readonly property Transition fadeIn: FadeTransition { targetOpacity: 1; ms: window.transitionMs }
    readonly property Transition fadeOut: FadeTransition { targetOpacity: 0; ms: window.transitionMs }
    readonly property Transition slideInFromEnd: SlideTransition { stack: stack; from: 1; to: 0 }
    readonly property Transition slideOutToStart: SlideTransition { stack: stack; from: 0; to: -1 }
    readonly property Transition slideInFromStart: SlideTransition { stack: stack; from: -1; to: 0 }
    readonly property Transition slideOutToEnd: SlideTransition { stack: stack; from: 0; to: 1 }

    // The pages' focus scope: the window's back action is handled here, below whatever item of the current
    // page holds the focus.
    FocusScope {
        id: pageLayer
        anchors.fill: parent
        focus: true
        Keys.onEscapePressed: (event) => { Navigation.handleWindowBack(); event.accepted = true }
        Keys.onBackPressed: (event) => { Navigation.handleWindowBack(); event.accepted = true }

        // Once a page change has ended the stack hides the pages below the current one; every endless
        // animation of a view runs only while its item is visible, so a covered page runs none (and
        // draws no frame) until it is shown again.
        StackView {
            id: stack
            objectName: "pageStack"
            anchors.fill: parent
            focus: true
            // No background of its own: the window is cleared in the same colour before every frame, and a
            // second fill under a page that covers the window would cost a full-window draw a frame.

            pushEnter: window.toolkitTransition ? window.slideInFromEnd : window.fadeIn
            pushExit: window.toolkitTransition ? window.slideOutToStart : window.fadeOut
            popEnter: window.toolkitTransition ? window.slideInFromStart : window.fadeIn
            popExit: window.toolkitTransition ? window.slideOutToEnd : window.fadeOut
            replaceEnter: window.toolkitTransition ? window.slideInFromEnd : window.fadeIn
            replaceExit: window.toolkitTransition ? window.slideOutToStart : window.fadeOut

            onCurrentItemChanged: Qt.callLater(window.focusCurrentPage)
        }
    }

    function contains(ancestor, item) {
        for (let i = item; i; i = i.parent) {
            if (i === ancestor)
                return true
        }
        return false
    }
    // A page that becomes current takes the keyboard focus (unless one of its own items already took it);
    // while an overlay shows, the page only becomes the item the overlay hands the focus back to.
    function focusCurrentPage() {
        const page = stack.currentItem
        if (!page)
            return
        if (overlays.showing) {
            page.focus = true
            return
        }
        // The page's own focused item (a field that asked for the focus as the view was made) keeps it.
        stack.forceActiveFocus()
        if (!contains(page, window.activeFocusItem))
            page.forceActiveFocus()
    }

    function viewFor(page) {
        return { item: page.viewSource, properties: { page: page } }
    }
    function operation(kind, ms) {
        window.transitionMs = ms
        window.toolkitTransition = kind === Navigation.ToolkitTransition
        return (kind === Navigation.NoTransition || ms <= 0) ? StackView.Immediate : StackView.Transition
    }

    Connections {
        target: Navigation
        function onPagePushed(page, kind, ms) {
            const v = viewFor(page)
            stack.push(v.item, v.properties, operation(kind, ms))
        }
        function onPageReplaced(page, kind, ms) {
            const v = viewFor(page)
            stack.replace(stack.currentItem, v.item, v.properties, operation(kind, ms))
        }
        function onHistoryCleared(page, kind, ms) {
            const v = viewFor(page)
            stack.replace(null, v.item, v.properties, operation(kind, ms))
        }
        function onPagePopped(kind, ms) {
            stack.pop(operation(kind, ms))
        }
    }

    OverlayLayer {
        id: overlays
        anchors.fill: parent
        z: 10
        // A closing overlay hands the focus back to the page (the current view keeps its focused item).
        focusFallback: stack
        backdropSource: pageLayer
    }

    SnackbarLayer {
        anchors.fill: parent
        z: 20
    }
}
