import QtQuick
import QtQuick.Controls

// A bottom sheet with one choice.
Item {
    id: root
    property var overlay
    focus: true
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 160
        color: "#1F2B38"
        MouseArea { anchors.fill: parent }
        Button {
            objectName: "sheetChoice"
            anchors.centerIn: parent
            text: "Audio 2"
            onClicked: root.overlay.close("audio-2")
        }
    }
}
