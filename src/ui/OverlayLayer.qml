import QtQuick
import Qorvex 1.0

// Dialogs and bottom sheets of the navigation service: modal over a dimmed backdrop, 300 ms fade in,
// a click on the backdrop closes a dismissible one.
Item {
    id: layer
    property var hosts: ({})

    Component {
        id: hostComponent
        Item {
            id: host
            property var overlay
            property string source
            anchors.fill: parent
            opacity: 0
            Component.onCompleted: opacity = 1
            Behavior on opacity { NumberAnimation { duration: 300 } }

            Rectangle {
                anchors.fill: parent
                color: "#99000000"
                MouseArea {
                    anchors.fill: parent
                    onClicked: if (host.overlay && host.overlay.dismissible) host.overlay.close(undefined)
                }
            }
            Loader {
                id: content
                anchors.fill: parent
                focus: true
                Component.onCompleted: setSource(host.source, { overlay: host.overlay })
            }
        }
    }

    Connections {
        target: Navigation
        function onOverlayOpened(overlay) {
            const h = hostComponent.createObject(layer, { overlay: overlay, source: overlay.viewSource })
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
                h.opacity = 0
                h.destroy(300)
            }
        }
    }
}
