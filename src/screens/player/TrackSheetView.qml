import QtQuick
import Qorvex 1.0
import qorvex.ui

// A track sheet: a rounded dark panel at the bottom, one row per track, the chosen one in red with a mark.
Item {
    id: sheet
    property var overlay
    readonly property real sh: Scaling.sh // the design scaling of the window
    readonly property real sv: Scaling.sv

    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 24 * sheet.sh }
        height: Math.min(list.contentHeight + 24 * sheet.sv, sheet.height * 0.7)
        radius: 16
        color: Theme.black90
        MouseArea { anchors.fill: parent } // a press inside the panel does not close it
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
                MouseArea { anchors.fill: parent; onClicked: sheet.overlay.chooseRow(index) }
            }
        }
    }
}
