import QtQuick
import qorvex.ui

// A message with one button (the invalid-link alert).
Item {
    id: root
    property var overlay
    focus: true

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(420, root.width - 40)
        height: body.implicitHeight + 48
        radius: 16
        color: Theme.slate
        MouseArea { anchors.fill: parent }

        Column {
            id: body
            anchors.fill: parent
            anchors.margins: 24
            spacing: 16
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignLeft // at the start edge (mirrored with the layout)
                text: root.overlay ? root.overlay.title : ""
                textFormat: Text.PlainText
                color: Theme.coral
                font.family: Theme.fontFamily
                font.pixelSize: 20
                font.bold: true
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignLeft // at the start edge (mirrored with the layout)
                text: root.overlay ? root.overlay.message : ""
                textFormat: Text.PlainText
                color: Theme.white
                font.family: Theme.fontFamily
                font.pixelSize: 15
                wrapMode: Text.Wrap
            }
            DialogButton {
                objectName: "okButton"
                anchors.right: parent.right
                text: root.overlay ? root.overlay.buttonText : ""
                tint: Theme.coral
                onClicked: root.overlay.close(undefined)
            }
        }
    }
}
