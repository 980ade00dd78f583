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
    LayoutMirroring.enabled: L10n.rtl; LayoutMirroring.childrenInherit: true

    onWidthChanged: Scaling.setWindowSize(width, height)
    onHeightChanged: Scaling.setWindowSize(width, height)
    Component.onCompleted: Scaling.setWindowSize(width, height)

    // Duration of the page change under way; 0 means no transition.
    property int transitionMs: 300

    Item {
        id: pageLayer
        anchors.fill: parent
        focus: true
        Keys.onEscapePressed: (event) => { Navigation.handleWindowBack(); event.accepted = true }
        Keys.onBackPressed: (event) => { Navigation.handleWindowBack(); event.accepted = true }

        StackView {
            id: stack
            anchors.fill: parent
            focus: true
            background: Rectangle { color: Theme.background }

            pushEnter: FadeTransition { targetOpacity: 1; ms: window.transitionMs }
            pushExit: FadeTransition { targetOpacity: 0; ms: window.transitionMs }
            popEnter: FadeTransition { targetOpacity: 1; ms: window.transitionMs }
            popExit: FadeTransition { targetOpacity: 0; ms: window.transitionMs }
            replaceEnter: FadeTransition { targetOpacity: 1; ms: window.transitionMs }
            replaceExit: FadeTransition { targetOpacity: 0; ms: window.transitionMs }
        }
    }

    function viewFor(page) {
        return { item: page.viewSource, properties: { page: page } }
    }
    function operation(kind, ms) {
        window.transitionMs = ms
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
        anchors.fill: parent
        z: 10
    }

    SnackbarLayer {
        anchors.fill: parent
        z: 20
    }
}
