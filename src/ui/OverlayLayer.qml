import QtQuick
import Qt5Compat.GraphicalEffects
import Qorvex 1.0
import qorvex.ui

// Dialogs and bottom sheets of the navigation service: modal over a dimmed backdrop (or over the pages
// blurred, for an overlay that asks for it: backdropSource is what is blurred), 300 ms fade in,
// a click on the backdrop closes a dismissible one. An overlay takes the keyboard focus while it shows;
// when it closes, the focus goes back to the item that held it before it opened (or to focusFallback,
// the page layer, when that item is gone), and during its fade out it takes no input.
Item {
    id: layer
    objectName: "overlayLayer"
    property var hosts: ({})
    // An overlay is open (it holds the keyboard focus).
    readonly property bool showing: Navigation.overlayCount > 0
    // Where the focus goes when the item that held it before an overlay opened is gone or hidden.
    property Item focusFallback
    // The pages beneath the overlays (what a blurred backdrop shows).
    property Item backdropSource

    function restoreFocus(host) {
        const previous = host.previousFocus
        if (previous && previous.visible && previous.enabled && previous.Window.window === layer.Window.window)
            previous.forceActiveFocus()
        else if (layer.focusFallback)
            layer.focusFallback.forceActiveFocus()
    }

    Component {
        id: hostComponent
        FocusScope {
            id: host
            objectName: "overlayHost"
            property var overlay
            property string source
            property Item previousFocus
            // What a blurred backdrop shows (the layer's backdropSource).
            property Item backdrop
            readonly property bool closing: !overlay || overlay.closed
            anchors.fill: parent
            opacity: 0
            Component.onCompleted: opacity = 1
            Behavior on opacity { NumberAnimation { duration: 300 } }

            // The window's back action (a showing snackbar first, then the top overlay if dismissible).
            Keys.onEscapePressed: (event) => { Navigation.handleWindowBack(); event.accepted = true }
            Keys.onBackPressed: (event) => { Navigation.handleWindowBack(); event.accepted = true }

            readonly property real blurSigma: overlay ? overlay.backdropBlur : 0
            Rectangle {
                objectName: "overlayVeil"
                anchors.fill: parent
                visible: host.blurSigma <= 0
                color: Theme.black60
            }
            // Made only for an overlay over a blurred backdrop.
            Loader {
                anchors.fill: parent
                active: host.blurSigma > 0 && host.backdrop !== null
                sourceComponent: Item {
                    ShaderEffectSource {
                        id: pages
                        anchors.fill: parent
                        visible: false
                        sourceItem: host.backdrop
                        live: true
                    }
                    GaussianBlur {
                        objectName: "overlayBlur"
                        anchors.fill: parent
                        source: pages
                        deviation: host.blurSigma
                        radius: Math.ceil(3 * host.blurSigma)
                        samples: 2 * radius + 1
                    }
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: if (host.overlay) host.overlay.dismiss()
            }
            Loader {
                id: content
                anchors.fill: parent
                focus: true
                enabled: !host.closing
                Component.onCompleted: setSource(host.source, { overlay: host.overlay })
            }
            // While it fades out, clicks and wheel turns stop here: they neither reach the closed view
            // nor the page beneath it.
            MouseArea {
                objectName: "closingShield"
                anchors.fill: parent
                z: 1
                visible: host.closing
                acceptedButtons: Qt.AllButtons
                hoverEnabled: true
                onWheel: (wheel) => { wheel.accepted = true }
            }
        }
    }

    Connections {
        target: Navigation
        function onOverlayOpened(overlay) {
            const h = hostComponent.createObject(layer, { overlay: overlay, source: overlay.viewSource,
                                                          previousFocus: layer.Window.activeFocusItem,
                                                          backdrop: layer.backdropSource })
            const map = layer.hosts
            map[overlay] = h
            layer.hosts = map
            h.forceActiveFocus()
        }
        function onOverlayClosed(overlay) {
            const map = layer.hosts
            const h = map[overlay]
            delete map[overlay]
            layer.hosts = map
            if (h) {
                // Only the overlay that holds the focus hands it back (a lower one closing under another
                // leaves the focus where it is).
                const focused = layer.Window.activeFocusItem
                if (h.activeFocus || !focused)
                    layer.restoreFocus(h)
                h.opacity = 0
                h.destroy(300)
            }
        }
    }
}
