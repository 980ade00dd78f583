import QtQuick
import Qorvex 1.0

// The snackbar of the navigation service, one at a time, at the top or the bottom of the window.
Item {
    id: layer
    readonly property var queue: Navigation.snackbars

    Rectangle {
        id: bar
        objectName: "snackbar"
        visible: layer.queue.showing
        width: Math.min(layer.width - 32, 720)
        anchors.horizontalCenter: parent.horizontalCenter
        y: layer.queue.atBottom ? layer.height - height - 24 : 24
        radius: 12
        color: layer.queue.color
        height: column.implicitHeight + 24

        Column {
            id: column
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.margins: 16
            spacing: 4
            Text {
                width: parent.width
                text: layer.queue.title
                textFormat: Text.PlainText
                color: "white"
                font.bold: true
                font.pixelSize: 16
                wrapMode: Text.Wrap
            }
            Text {
                width: parent.width
                text: layer.queue.message
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 14
                wrapMode: Text.Wrap
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: layer.queue.closeCurrent()
        }
    }
}
