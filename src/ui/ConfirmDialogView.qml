import QtQuick
import qorvex.ui

// A question with two answers; closes the overlay with true for the confirming one. A destructive
// question stands on the slate card with a coral cancel and a red confirming button.
Item {
    id: root
    objectName: "confirmDialogView"
    property var overlay
    readonly property bool destructive: overlay ? overlay.destructive : false
    focus: true

    Rectangle {
        objectName: "confirmDialogCard"
        anchors.centerIn: parent
        width: Math.min(420, root.width - 40)
        height: body.implicitHeight + 48
        radius: 16
        color: root.destructive ? Theme.slate : Theme.background
        border.color: Theme.white15
        border.width: 1
        MouseArea { anchors.fill: parent }

        Column {
            id: body
            anchors.fill: parent
            anchors.margins: 24
            spacing: 16
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignLeft // at the start edge (mirrored with the layout)
                text: overlay ? overlay.title : ""
                textFormat: Text.PlainText
                color: Theme.white
                font.family: Theme.fontFamily
                font.pixelSize: 20
                font.bold: true
                wrapMode: Text.Wrap
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignLeft // at the start edge (mirrored with the layout)
                text: overlay ? overlay.message : ""
                textFormat: Text.PlainText
                color: Theme.white80
                font.family: Theme.fontFamily
                font.pixelSize: 15
                wrapMode: Text.Wrap
            }
            Row {
                anchors.right: parent.right
                spacing: 12
                DialogButton {
                    objectName: "cancelButton"
                    text: overlay ? overlay.cancelText : ""
                    raised: false
                    tint: root.destructive ? Theme.coral : Theme.white
                    onClicked: overlay.close(false)
                }
                DialogButton {
                    objectName: "confirmButton"
                    text: overlay ? overlay.confirmText : ""
                    tint: root.destructive ? Theme.red : Theme.accent
                    onClicked: overlay.close(true)
                }
            }
        }
    }
}
