import QtQuick
import Qt5Compat.GraphicalEffects
import Qorvex 1.0
import qorvex.ui

// One layout option: its drawing, title and slot count. Large and lit while active (the page says when:
// under the pointer or holding the keyboard focus); its size, colours, border and glow change over 200 ms
// with an ease-out cubic curve (the title's weight switches).
Item {
    id: card
    property var layout
    property int index
    property bool active: false
    signal hovered(bool on)
    signal chosen()

    readonly property color accent: Theme.blue
    width: Scaling.w(active ? 440 : 400)
    height: Scaling.h(active ? 540 : 500)
    Behavior on width { Ease {} }
    Behavior on height { Ease {} }

    // Entrance: after index x 100 ms, fades in while sliding in from 20 % of its width to the right.
    opacity: 0
    transform: Translate { id: slide; x: card.width * 0.2 }
    SequentialAnimation {
        running: true
        PauseAnimation { duration: card.index * 100 }
        ParallelAnimation {
            NumberAnimation { target: card; property: "opacity"; to: 1; duration: 500; easing.type: Easing.OutQuad }
            NumberAnimation { target: slide; property: "x"; to: 0; duration: 500; easing.type: Easing.OutQuad }
        }
    }

    component Ease: NumberAnimation { duration: 200; easing.type: Easing.OutCubic }
    component ColourEase: ColorAnimation { duration: 200; easing.type: Easing.OutCubic }

    RectangularGlow {
        objectName: "cardGlow"
        anchors.fill: face
        opacity: card.active ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { Ease {} }
        glowRadius: Scaling.r(20)
        spread: 0.1
        color: Theme.blue40
        cornerRadius: face.radius + glowRadius
    }
    Rectangle {
        id: face
        objectName: "cardFace" + card.index
        anchors.fill: parent
        radius: Scaling.r(24)
        color: card.active ? Theme.white : Theme.white6
        border.width: card.active ? 2 : 1
        border.color: card.active ? card.accent : Theme.white12
        Behavior on color { ColourEase {} }
        Behavior on border.width { Ease {} }
        Behavior on border.color { ColourEase {} }

        Column {
            anchors.centerIn: parent
            spacing: Scaling.h(30)

            Item {
                id: iconBox
                anchors.horizontalCenter: parent.horizontalCenter
                width: Scaling.w(160); height: Scaling.h(120)
                clip: true
                scale: card.active ? 1.1 : 1.0
                Behavior on scale { NumberAnimation { duration: 300 } }
                LayoutIcon {
                    objectName: "cardIcon"
                    anchors.fill: parent
                    type: card.layout ? card.layout.type : ""
                    color: card.active ? card.accent : Theme.white50
                    Behavior on color { ColourEase {} }
                    line: Scaling.r(5)
                }
                // The shimmer: a half-transparent white band sweeping across the drawing.
                Rectangle {
                    id: shimmer
                    visible: card.active
                    width: parent.width * 0.35; height: parent.height * 1.6
                    y: -parent.height * 0.3
                    rotation: 20
                    x: -width
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0.0; color: Theme.clear }
                        GradientStop { position: 0.5; color: Theme.white50 }
                        GradientStop { position: 1.0; color: Theme.clear }
                    }
                    NumberAnimation on x {
                        running: card.active
                        from: -shimmer.width; to: iconBox.width + shimmer.width
                        duration: 1000
                    }
                }
            }
            Text {
                objectName: "cardTitle"
                anchors.horizontalCenter: parent.horizontalCenter
                text: card.layout ? card.layout.title : ""
                textFormat: Text.PlainText
                color: card.active ? Theme.cardInk : Theme.lightGrey
                Behavior on color { ColourEase {} }
                font.pixelSize: Scaling.font(30)
                font.weight: card.active ? Font.Bold : Font.Medium
            }
            Rectangle {
                objectName: "cardChip"
                anchors.horizontalCenter: parent.horizontalCenter
                width: chip.implicitWidth + Scaling.w(28); height: chip.implicitHeight + Scaling.h(12)
                radius: height / 2
                color: card.active ? Theme.charcoal : Theme.white8
                Behavior on color { ColourEase {} }
                Text {
                    id: chip
                    objectName: "cardChipText"
                    anchors.centerIn: parent
                    text: (card.layout ? card.layout.screens : 0) + " Screens"
                    textFormat: Text.PlainText
                    color: card.active ? Theme.white : Theme.white60
                    font.pixelSize: Scaling.font(16)
                    Behavior on color { ColourEase {} }
                }
            }
        }
    }
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onEntered: card.hovered(true)
        onExited: card.hovered(false)
        onClicked: card.chosen()
    }
}
