import QtQuick
import Qorvex 1.0
import qorvex.ui

// A track sheet: a rounded dark panel at the bottom, one row per track, the chosen one in red with a mark.
Item {
    id: sheet
    property var overlay
    readonly property real sh: Scaling.sh // the design scaling of the window
    readonly property real sv: Scaling.sv

    // How far the panel is pulled down by a drag, and how fast it last moved down (pixels a second).
    property real pulled: 0
    property real pullSpeed: 0
    Behavior on pulled { enabled: !pull.active; NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }

    Rectangle {
        id: panel
        objectName: "trackPanel"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 24 * sheet.sh }
        height: Math.min(list.contentHeight + 24 * sheet.sv, sheet.height * 0.7)
        radius: 16
        color: Theme.black90
        transform: Translate { y: sheet.pulled }
        // A press inside the panel does not close it; a drag on it pulls it down, and when let go the
        // sheet decides whether it closes or goes back up.
        MouseArea {
            anchors.fill: parent
            DragHandler {
                id: pull
                target: null
                xAxis.enabled: false
                onCentroidChanged: if (active) {
                    sheet.pulled = Math.max(0, centroid.scenePosition.y - centroid.scenePressPosition.y)
                    sheet.pullSpeed = centroid.velocity.y
                }
                onActiveChanged: if (!active && !sheet.overlay.releaseDrag(sheet.pulled, panel.height, sheet.pullSpeed)) sheet.pulled = 0
            }
        }
        ListView {
            id: list
            objectName: "trackRows"
            anchors { fill: parent; margins: 12 * sheet.sv }
            clip: true
            interactive: contentHeight > height
            model: sheet.overlay ? sheet.overlay.rows : []
            delegate: Item {
                required property var modelData
                required property int index
                width: ListView.view.width
                height: 56 * sheet.sv
                Text {
                    anchors { left: parent.left; leftMargin: 20 * sheet.sh; verticalCenter: parent.verticalCenter }
                    text: modelData.label
                    textFormat: Text.PlainText
                    color: modelData.selected ? Theme.alertRed : Theme.white
                    font.pixelSize: 22 * sheet.sh
                }
                PlayerIcon {
                    objectName: "checkMark"
                    visible: modelData.selected
                    anchors { right: parent.right; rightMargin: 20 * sheet.sh; verticalCenter: parent.verticalCenter }
                    name: "check"
                    color: Theme.alertRed
                    size: 28 * sheet.sv
                }
                // A tap chooses the row; a drag that starts on it pulls the panel instead.
                TapHandler { onTapped: sheet.overlay.chooseRow(index) }
            }
        }
    }
}
