import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Qorvex 1.0
import qorvex.ui

// A grid of five channel cards a row over a list model: only the rows in view have delegates. The
// selected card is the page's; hover selects only when the pointer really moved.
GridView {
    id: grid
    required property LiveTvScreen page
    property bool highlightSelection: false
    // A new list leaves the grid where it stood (within the new list's reach), for the page's scroll.
    property bool keepsOffsetAcrossLists: false
    signal cardHovered(int index)
    signal cardClicked(int index)

    // Clipped by the frame it stands in, which leaves room at the sides for the focused card's growth.
    clip: false
    cellWidth: width / 5
    // The logo box, the name and the lock under it, and the gap under the row.
    cellHeight: Scaling.h(120) + Scaling.h(10) + Math.max(11, Scaling.font(16)) * 1.6 + Scaling.h(10)
                + Math.max(10, Scaling.r(16)) * 1.15 + Scaling.h(25)
    boundsBehavior: Flickable.StopAtBounds
    footer: Item { width: 1; height: Scaling.h(50) }
    keyNavigationEnabled: false
    // Room above the first row for the focused card's growth and glow.
    topMargin: Scaling.h(12) + 12
    currentIndex: -1

    // Back to the list's start, with the room above the first row, eased over 300 ms.
    function scrollToStart() {
        gridScroll.to = originY - topMargin
        gridScroll.restart()
    }
    // Brings the selected row toward the middle of the window, from the row's real extent, eased over
    // 300 ms; a row near the start shows the room above the first row.
    function scrollToSelection() {
        if (count === 0) return
        const target = page.channelScrollTarget(cellHeight, Window.height, Math.max(0, contentHeight - height))
        gridScroll.to = originY + (target > 0 ? target : -topMargin)
        gridScroll.restart()
    }
    NumberAnimation { id: gridScroll; target: grid; property: "contentY"; duration: 300; easing.type: Easing.InOutQuad }
    ListOffsetKeeper { view: grid; enabled: grid.keepsOffsetAcrossLists }

    delegate: Item {
        id: cell
        required property int index
        required property string name
        required property string image
        required property bool locked
        readonly property bool focused: grid.highlightSelection && grid.page.selectedChannelIndex === index
        objectName: "channelCard" + index
        width: grid.cellWidth
        height: grid.cellHeight

        Column {
            id: card
            objectName: "cardBody"
            x: Scaling.w(10)
            width: parent.width - 2 * Scaling.w(10)
            spacing: Scaling.h(10)
            scale: cell.focused ? 1.08 : 1.0
            Behavior on scale { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }

            Rectangle {
                id: logoBox
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width, Scaling.w(150)); height: Scaling.h(120)
                radius: Scaling.r(14)
                color: Theme.logoBox
                border.color: cell.focused ? Theme.accent : Theme.white10
                border.width: cell.focused ? 2 : 1
                layer.enabled: cell.focused
                layer.effect: Glow { radius: 12; samples: 17; color: Theme.accent50; spread: 0.2 }
                Image {
                    id: logo
                    anchors.fill: parent
                    anchors.margins: Scaling.r(10)
                    source: cell.image
                    sourceSize: Qt.size(150, 120)
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                    cache: true
                }
                // A thin light ring turning while the logo loads (made only then).
                Loader {
                    objectName: "logoLoadingIndicator"
                    anchors.centerIn: parent
                    active: logo.status === Image.Loading
                    sourceComponent: LoadingRing { width: Math.max(14, Scaling.r(28)) }
                }
                // The TV icon, made only for a card whose logo is missing or failed.
                Loader {
                    anchors.centerIn: parent
                    active: logo.status === Image.Error || logo.status === Image.Null
                    sourceComponent: TvIcon { objectName: "logoFallbackIcon"; width: Math.max(18, Scaling.r(40)) }
                }
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: cell.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: cell.focused ? Theme.white : Theme.white70
                font.weight: cell.focused ? Font.Bold : Font.Medium
                font.pixelSize: Math.max(11, Scaling.font(16))
                // Room for the descenders inside the item: the glow's layer draws only what lies inside it.
                bottomPadding: Math.ceil(font.pixelSize * 0.25)
                layer.enabled: cell.focused
                layer.effect: Glow { radius: 8; samples: 17; color: Theme.accent60; spread: 0.1 }
            }
            // A small red padlock (a shackle over a body), made only for a locked channel.
            Loader {
                anchors.horizontalCenter: parent.horizontalCenter
                active: cell.locked
                visible: active
                sourceComponent: Item {
                    objectName: "lockIcon"
                    width: Math.max(10, Scaling.r(16)); height: width * 1.15
                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: parent.width * 0.66; height: parent.height * 0.62; radius: width / 2
                        color: Theme.clear; border.color: Theme.errorRed; border.width: Math.max(1.5, parent.width * 0.14)
                    }
                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width; height: parent.height * 0.58; radius: Math.max(1, width * 0.12)
                        color: Theme.errorRed
                    }
                }
            }
        }
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            property point last: Qt.point(-1, -1)
            onPositionChanged: (mouse) => {
                if (last.x >= 0 && (mouse.x !== last.x || mouse.y !== last.y)) grid.cardHovered(cell.index)
                last = Qt.point(mouse.x, mouse.y)
            }
            onExited: last = Qt.point(-1, -1)
            onClicked: grid.cardClicked(cell.index)
        }
    }
}
