import QtQuick
import QtQuick.Controls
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
        color: "#1F2B38"
        MouseArea { anchors.fill: parent }

        Column {
            id: body
            anchors.fill: parent
            anchors.margins: 24
            spacing: 16
            Text {
                width: parent.width
                text: root.overlay ? root.overlay.title : ""
                textFormat: Text.PlainText
                color: "#FF7F50"
                font.family: Theme.fontFamily
                font.pixelSize: 20
                font.bold: true
            }
            Text {
                width: parent.width
                text: root.overlay ? root.overlay.message : ""
                textFormat: Text.PlainText
                color: "white"
                font.family: Theme.fontFamily
                font.pixelSize: 15
                wrapMode: Text.Wrap
            }
            Button {
                anchors.right: parent.right
                text: root.overlay ? root.overlay.buttonText : ""
                onClicked: root.overlay.close(undefined)
            }
        }
    }
}
