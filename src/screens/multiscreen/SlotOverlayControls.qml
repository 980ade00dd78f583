import QtQuick
import QtQuick.Controls
import Qorvex 1.0
import qorvex.ui

// The controls over a filled slot, shown while the pointer is on it: Change Channel, Remove Channel, the
// channel's name and its sound switch. Only the three buttons take clicks; the rest reaches the video.
// Like the player's controls they keep their places in every language (never mirrored).
Item {
    id: controls
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    property string channelName
    property bool hasAudio
    // How far each top control moves down, clear of what the screen lays over it; the status badge of
    // the slot lies above Change Channel.
    property real changeClearance: 0
    property real removeClearance: 0
    signal toggleAudio()
    signal change()
    signal remove()

    // Hovered while the pointer is anywhere on the slot, its buttons included.
    readonly property bool hovered: hover.hovered
    HoverHandler { id: hover }

    Item {
        anchors.fill: parent
        opacity: controls.hovered ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 200 } }

        Rectangle {
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: parent.height * 0.25
            gradient: Gradient {
                GradientStop { position: 0.0; color: Theme.black70 }
                GradientStop { position: 1.0; color: Theme.clear }
            }
        }
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: parent.height * 0.3
            gradient: Gradient {
                GradientStop { position: 0.0; color: Theme.clear }
                GradientStop { position: 1.0; color: Theme.black70 }
            }
        }
        RoundButton {
            objectName: "changeChannel"
            anchors { left: parent.left; top: parent.top; margins: Scaling.r(12) }
            anchors.topMargin: controls.changeClearance + Scaling.h(44)
            text: "\u21C4"
            // The buttons take no hover events of their own, so the slot's handler keeps seeing the
            // pointer over them; each has a handler of its own for its tooltip, which goes with the button
            // (a handler of a hidden item may still count as hovered).
            hoverEnabled: false
            HoverHandler { id: changeHover }
            ToolTip.visible: changeHover.hovered && visible
            ToolTip.text: "Change Channel"
            onClicked: controls.change()
        }
        RoundButton {
            objectName: "removeChannel"
            anchors { right: parent.right; top: parent.top; margins: Scaling.r(12) }
            anchors.topMargin: controls.removeClearance + Scaling.r(12)
            text: "\u2715"
            hoverEnabled: false
            HoverHandler { id: removeHover }
            ToolTip.visible: removeHover.hovered && visible
            ToolTip.text: "Remove Channel"
            onClicked: controls.remove()
        }
        Text {
            anchors { left: parent.left; right: audio.left; verticalCenter: audio.verticalCenter; margins: Scaling.w(16) }
            text: controls.channelName
            textFormat: Text.PlainText
            color: Theme.white
            font.bold: true
            font.pixelSize: Scaling.font(18)
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Rectangle {
            id: audio
            objectName: "audioButton"
            anchors { right: parent.right; bottom: parent.bottom; margins: Scaling.r(14) }
            width: Scaling.r(48); height: width; radius: width / 2
            color: controls.hasAudio ? Theme.blue : Theme.white25
            VectorIcon {
                objectName: "audioIcon"
                anchors.centerIn: parent
                width: Math.max(14, Scaling.r(26))
                name: controls.hasAudio ? "volume-up" : "volume-off"
                color: Theme.white
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: controls.toggleAudio()
            }
        }
    }
}
