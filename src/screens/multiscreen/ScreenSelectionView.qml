import QtQuick
import QtQuick.Controls
import Qorvex 1.0
import qorvex.ui

// The layout chooser: an app bar with the back button and the title, the line above the two option
// cards, and the keyboard hint. The page decides which element has the focus and what a key does; the
// view holds the keyboard and forwards every key-down event.
Rectangle {
    id: root
    objectName: "screenSelectionView"
    required property ScreenSelectionPage page
    color: Theme.chooserBack
    focus: true

    Keys.onPressed: function(event) {
        if (root.page)
            event.accepted = root.page._onKey(event.key, event.modifiers, event.isAutoRepeat)
    }
    Component.onCompleted: root.forceActiveFocus()

    // App bar
    Item {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: Scaling.h(90)
        Rectangle {
            id: backButton
            objectName: "backButton"
            readonly property bool focused: root.page && root.page.focusedTarget === 0
            anchors { left: parent.left; leftMargin: Scaling.w(20); verticalCenter: parent.verticalCenter }
            width: Scaling.r(56); height: width; radius: width / 2
            color: focused ? Theme.white20 : Theme.clear
            border.width: focused ? 2 : 0
            border.color: Theme.blue
            Text {
                anchors.centerIn: parent
                text: L10n.rtl ? "\u2192" : "\u2190"
                color: Theme.white
                font.pixelSize: Scaling.font(30)
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: if (root.page) root.page.goBack()
            }
        }
        Text {
            anchors.centerIn: parent
            text: "Multi-View Configuration"
            textFormat: Text.PlainText
            color: Theme.white
            font.pixelSize: Scaling.font(28)
            font.weight: Font.DemiBold
        }
    }

    Column {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: bar.height / 2
        spacing: Scaling.h(40)

        Text {
            id: subtitle
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Select your preferred viewing layout"
            textFormat: Text.PlainText
            color: Theme.white70
            font.pixelSize: Scaling.font(24)
            opacity: 0
            transform: Translate { id: rise; y: subtitle.height * 0.2 }
            ParallelAnimation {
                running: true
                NumberAnimation { target: subtitle; property: "opacity"; to: 1; duration: 500 }
                NumberAnimation { target: rise; property: "y"; to: 0; duration: 500 }
            }
        }
        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            // Room for the active size, so a growing card does not move the page.
            width: cards.width; height: Scaling.h(540)
            Row {
                id: cards
                anchors.centerIn: parent
                spacing: Scaling.w(15)
                Repeater {
                    model: root.page ? root.page.layouts : []
                    LayoutOptionCard {
                        required property var modelData
                        required property int index
                        objectName: "layoutCard" + index
                        anchors.verticalCenter: parent.verticalCenter
                        layout: modelData
                        active: root.page ? (root.page.hoveredCards, root.page.focusedTarget, root.page.isCardActive(index)) : false
                        onHovered: function(on) { root.page.setCardHovered(index, on) }
                        onChosen: root.page.selectCard(index)
                    }
                }
            }
        }
        Rectangle {
            id: hint
            anchors.horizontalCenter: parent.horizontalCenter
            width: hintRow.implicitWidth + Scaling.w(40); height: hintRow.implicitHeight + Scaling.h(20)
            radius: Scaling.r(12)
            color: Theme.clear
            border.width: 1
            border.color: Theme.white10
            opacity: 0
            SequentialAnimation {
                running: true
                PauseAnimation { duration: 600 }
                NumberAnimation { target: hint; property: "opacity"; to: 1; duration: 500 }
            }
            Row {
                id: hintRow
                anchors.centerIn: parent
                spacing: Scaling.w(12)
                Text { text: "\u2328"; color: Theme.white50; font.pixelSize: Scaling.font(20) }
                Text {
                    text: "Use Arrow Keys to Navigate \u2022 Enter to Select"
                    textFormat: Text.PlainText
                    color: Theme.white50
                    font.pixelSize: Scaling.font(18)
                }
            }
        }
    }
}
