import QtQuick
import QtQuick.Controls
import qorvex.ui

// A question with two answers; closes the overlay with true for the confirming one.
Item {
    id: root
    objectName: "confirmDialogView"
    property var overlay
    focus: true

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(420, root.width - 40)
        height: body.implicitHeight + 48
        radius: 16
        color: "#0F1E2E"
        border.color: "#26FFFFFF"
        border.width: 1
        MouseArea { anchors.fill: parent }

        Column {
            id: body
            anchors.fill: parent
            anchors.margins: 24
            spacing: 16
            Text {
                width: parent.width
                text: overlay ? overlay.title : ""
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 20
                font.bold: true
                wrapMode: Text.Wrap
            }
            Text {
                width: parent.width
                text: overlay ? overlay.message : ""
                textFormat: Text.PlainText
                color: "#CCFFFFFF"
                font.pixelSize: 15
                wrapMode: Text.Wrap
            }
            Row {
                anchors.right: parent.right
                spacing: 12
                Button {
                    objectName: "cancelButton"
                    text: overlay ? overlay.cancelText : ""
                    onClicked: overlay.close(false)
                }
                Button {
                    objectName: "confirmButton"
                    text: overlay ? overlay.confirmText : ""
                    highlighted: true
                    onClicked: overlay.close(true)
                }
            }
        }
    }
}
