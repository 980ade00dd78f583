import QtQuick
import qorvex.ui

// A button of a dialog or prompt in the theme's look: raised (filled with its tint, white label) or
// flat (the label in its tint on a faint fill while pointed at or focused). A click, or Enter, Return or
// Space while it holds the focus, emits clicked.
Rectangle {
    id: button
    property string text
    property color tint: Theme.accent
    property bool raised: true
    signal clicked()

    implicitWidth: Math.max(104, label.implicitWidth + 44)
    implicitHeight: 44
    radius: 12
    color: raised ? (area.pressed ? Qt.darker(tint, 1.15) : area.containsMouse ? Qt.lighter(tint, 1.1) : tint)
                  : (area.pressed ? Theme.white15 : area.containsMouse || activeFocus ? Theme.white8 : Theme.clear)
    border.width: activeFocus ? 2 : (raised ? 0 : 1)
    border.color: activeFocus ? Theme.white : Theme.alpha(tint, 0.45)
    Behavior on color { ColorAnimation { duration: 120 } }

    Keys.onReturnPressed: (event) => { button.clicked(); event.accepted = true }
    Keys.onEnterPressed: (event) => { button.clicked(); event.accepted = true }
    Keys.onSpacePressed: (event) => { button.clicked(); event.accepted = true }

    Text {
        id: label
        anchors.centerIn: parent
        text: button.text
        textFormat: Text.PlainText
        color: button.raised ? Theme.white : button.tint
        font.family: Theme.fontFamily
        font.pixelSize: 15
        font.bold: true
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
