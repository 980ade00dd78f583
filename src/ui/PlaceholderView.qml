import QtQuick
import qorvex.ui

// The view of a page that only names itself and the arguments it received.
Rectangle {
    property var page
    color: Theme.background
    Column {
        anchors.centerIn: parent
        spacing: 12
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: page ? page.title : ""
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 32
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: page ? JSON.stringify(page.arguments) : ""
            textFormat: Text.PlainText
            color: "#B0FFFFFF"
            font.pixelSize: 14
        }
    }
}
