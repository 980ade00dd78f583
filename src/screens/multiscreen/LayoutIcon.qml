import QtQuick
import qorvex.ui

// The drawing of a layout type: a vertically split rectangle ("vertical"), a horizontally split one
// ("horizontal"), a 2 x 2 grid ("grid"), a plain square for any other type.
Item {
    id: icon
    property string type
    property color color: Theme.white
    property real line: 4

    Rectangle {
        anchors.fill: parent
        color: Theme.clear
        border.width: icon.line
        border.color: icon.color
        radius: icon.line * 1.5
    }
    Rectangle {
        visible: icon.type === "vertical" || icon.type === "grid"
        width: icon.line; height: parent.height
        anchors.horizontalCenter: parent.horizontalCenter
        color: icon.color
    }
    Rectangle {
        visible: icon.type === "horizontal" || icon.type === "grid"
        height: icon.line; width: parent.width
        anchors.verticalCenter: parent.verticalCenter
        color: icon.color
    }
}
