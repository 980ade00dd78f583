import QtQuick
import Qt5Compat.GraphicalEffects
import Qorvex 1.0
import qorvex.ui
import qorvex.screens.home

// The plans page: three plan cards (a row from 900 px of width, else a column) under a top bar.
Item {
    id: root
    objectName: "upgradeView"
    required property UpgradeScreen page

    onWidthChanged: if (page) page.setAvailableWidth(width)
    Component.onCompleted: if (page) page.setAvailableWidth(width)

    Item {
        id: background
        objectName: "pageBackground"
        anchors.fill: parent
        LinearGradient {
            anchors.fill: parent
            start: Qt.point(0, 0)
            end: Qt.point(width, height)
            gradient: Gradient {
                GradientStop { position: 0.0; color: Theme.night }
                GradientStop { position: 0.5; color: Theme.midnight }
                GradientStop { position: 1.0; color: Theme.navy }
            }
        }
        RadialGradient {
            horizontalRadius: width / 2
            verticalRadius: height / 2
            x: root.width - width * 0.6; y: -height * 0.4
            width: Scaling.w(1000); height: width
            gradient: Gradient {
                GradientStop { position: 0.0; color: Theme.amber19 }
                GradientStop { position: 0.5; color: Theme.clear }
            }
        }
    }
    // What the cards' frosted glass shows of the page behind them.
    BlurredBackdrop {
        id: frost
        source: background
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, cards.height + 2 * Scaling.h(80))
        boundsBehavior: Flickable.DragAndOvershootBounds
        clip: true

        Grid {
            id: cards
            objectName: "planCards"
            readonly property bool inRow: page.plansInRow
            columns: inRow ? 3 : 1
            spacing: inRow ? Scaling.w(40) : Scaling.h(30)
            anchors.horizontalCenter: parent.horizontalCenter
            y: Math.max(Scaling.h(80), (scroller.height - height) / 2)

            Repeater {
                model: page.plans
                delegate: PlanCard {
                    required property var modelData
                    plan: modelData
                    backdrop: frost
                    moves: [x, y, cards.x, cards.y, scroller.contentX, scroller.contentY]
                    onChoose: page._contactSupport()
                }
            }
        }
    }

    // Top bar over the content.
    Row {
        anchors { left: parent.left; leftMargin: Scaling.w(24) }
        y: Scaling.h(20)
        spacing: Scaling.w(16)
        Item {
            objectName: "backButton"
            width: Math.max(32, Scaling.r(48)); height: width
            anchors.verticalCenter: parent.verticalCenter
            HubIcon { anchors.centerIn: parent; name: L10n.rtl ? "arrow_forward" : "arrow_back"; size: parent.width * 0.6 }
            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: page.goBack() }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "Premium Plans"
            textFormat: Text.PlainText
            color: Theme.white
            font.family: Theme.fontFamily
            font.pixelSize: Scaling.legibleFont(24)
            font.bold: true
        }
    }
}
