import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import qorvex.ui

// The progress dialog: a card with a white spinner, and the dialog's label and hint when it has them.
Item {
    id: root
    property var overlay
    readonly property bool labelled: overlay && overlay.label !== ""

    Rectangle {
        anchors.centerIn: parent
        width: root.labelled ? 250 : 100
        height: root.labelled ? 180 : 100
        radius: root.labelled ? 20 : 16
        color: root.labelled ? Theme.slate90 : Theme.black
        border.color: Theme.white10
        border.width: root.labelled ? 1 : 0
        MouseArea { anchors.fill: parent }

        Column {
            anchors.centerIn: parent
            spacing: 12
            Spinner {
                objectName: "progressSpinner"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 40
                height: 40
                running: true
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: root.labelled
                text: root.overlay ? root.overlay.label : ""
                textFormat: Text.PlainText
                color: Theme.white
                font.family: Theme.fontFamily
                font.pixelSize: 16
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: root.labelled
                text: root.overlay ? root.overlay.hint : ""
                textFormat: Text.PlainText
                color: Theme.white60
                font.family: Theme.fontFamily
                font.pixelSize: 12
            }
        }
    }
}
