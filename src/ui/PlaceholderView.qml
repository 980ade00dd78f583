import QtQuick
import qorvex.ui
import Qorvex 1.0

// The view of a page that only names itself and the arguments it received.
Rectangle {
    required property PlaceholderPage page
    color: Theme.background
    Column {
        anchors.centerIn: parent
        spacing: 12
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: page.title
            textFormat: Text.PlainText
            color: Theme.white
            font.pixelSize: 32
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: JSON.stringify(page.arguments)
            textFormat: Text.PlainText
            color: Theme.white69
            font.pixelSize: 14
        }
    }
}
