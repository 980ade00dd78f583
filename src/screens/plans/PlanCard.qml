import QtQuick
import Qt5Compat.GraphicalEffects
import qorvex.ui
import qorvex.screens.home
import Qorvex 1.0

// One plan: badge (highlighted plan only), icon, name, price, divider, features and "Choose Plan".
Item {
    id: card
    property var plan
    signal choose()
    // The page's blurred background, and the values that move the card over it.
    property BlurredBackdrop backdrop
    property var moves: []
    readonly property bool popular: plan ? plan.isPopular : false
    readonly property color accent: plan ? plan.accent : Theme.white
    objectName: "planCard_" + (plan ? plan.name : "")

    width: Scaling.w(300)
    height: Scaling.h(580)
    scale: popular ? 1.1 : 1.0
    z: popular ? 1 : 0

    RectangularGlow {
        anchors.fill: frame
        anchors.topMargin: Scaling.h(10)
        anchors.bottomMargin: -Scaling.h(10)
        glowRadius: 20
        spread: 0.05
        cornerRadius: frame.radius + glowRadius
        color: Theme.black26
    }
    // The highlighted plan's glow: a halo of its accent round the frame (not through the glass).
    Item {
        visible: card.popular
        anchors.fill: parent
        anchors.margins: -20
        Rectangle {
            id: haloSource
            anchors.fill: parent
            anchors.margins: 20
            radius: 20
            color: Theme.clear
            border.width: 6
            border.color: Theme.alpha(card.accent, 0.3)
            visible: false
        }
        Glow {
            anchors.fill: haloSource
            source: haloSource
            radius: 20
            samples: 41
            spread: 0.1
            color: Theme.alpha(card.accent, 0.3)
        }
    }
    // Frosted glass: the page behind the card, blurred.
    FrostedGlass {
        anchors.fill: frame
        backdrop: card.backdrop
        radius: frame.radius
        moves: card.moves.concat([card.scale])
    }
    Rectangle {
        id: frame
        anchors.fill: parent
        radius: 20
        color: Theme.white5
        border.width: card.popular ? 2 : 1
        border.color: card.popular ? card.accent : Theme.white10
    }

    Column {
        id: column
        x: Scaling.w(24)
        y: Scaling.h(24)
        width: parent.width - 2 * Scaling.w(24)

        Item {
            visible: card.popular
            width: parent.width
            height: visible ? badge.height + Scaling.h(20) : 0
            Rectangle {
                id: badge
                objectName: "popularBadge"
                anchors.horizontalCenter: parent.horizontalCenter
                width: badgeText.implicitWidth + 2 * Scaling.w(12)
                height: badgeText.implicitHeight + 2 * Scaling.h(4)
                radius: 20
                color: card.accent
                Text {
                    id: badgeText
                    anchors.centerIn: parent
                    text: "MOST POPULAR"
                    textFormat: Text.PlainText
                    color: Theme.black
                    font.pixelSize: Scaling.legibleFont(12)
                    font.bold: true
                }
            }
        }
        Item {
            width: parent.width
            height: Scaling.h(60)
            HubIcon { anchors.centerIn: parent; name: "workspace_premium"; size: Scaling.h(60); color: card.accent }
        }
        Item { width: 1; height: Scaling.h(20) }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: card.plan ? card.plan.name : ""
            textFormat: Text.PlainText
            color: Theme.white
            font.family: Theme.fontFamily
            font.pixelSize: Scaling.legibleFont(28)
            font.bold: true
        }
        Item { width: 1; height: Scaling.h(10) }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: card.plan ? card.plan.price : ""
            textFormat: Text.PlainText
            color: Theme.white70
            font.pixelSize: Scaling.legibleFont(22)
            font.weight: Font.Medium
        }
        Item { width: 1; height: Scaling.h(20) }
        Rectangle { width: parent.width; height: 1; color: Theme.white10 }
        Item { width: 1; height: Scaling.h(20) }
        Repeater {
            model: card.plan ? card.plan.features : []
            delegate: Item {
                required property var modelData
                width: column.width
                height: featureRow.height + 2 * Scaling.h(8)
                Row {
                    id: featureRow
                    anchors.left: parent.left // from the start edge, the mark first
                    y: Scaling.h(8)
                    spacing: Scaling.w(10)
                    HubIcon { name: "check_circle"; size: Math.max(12, Scaling.h(20)); color: card.accent; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData
                        textFormat: Text.PlainText
                        color: Theme.white70
                        font.pixelSize: Scaling.legibleFont(16)
                    }
                }
            }
        }
    }

    // "Choose Plan" at the bottom of the card.
    Rectangle {
        objectName: "choosePlanButton"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Scaling.h(24)
        width: chooseText.implicitWidth + 2 * Scaling.w(30)
        height: chooseText.implicitHeight + 2 * Scaling.h(15)
        radius: 30
        color: card.accent
        Text {
            id: chooseText
            anchors.centerIn: parent
            text: "Choose Plan"
            textFormat: Text.PlainText
            color: Theme.black
            font.pixelSize: Scaling.legibleFont(16)
            font.bold: true
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: card.choose()
        }
    }
}
