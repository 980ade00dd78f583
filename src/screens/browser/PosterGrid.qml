import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Qorvex 1.0
import qorvex.ui
import qorvex.screens.livetv

// Three poster cards a row over a list model: only the rows in view have delegates. Which card has the
// focused look is the page's (highlightIndex, -1 for none); hover counts only when the pointer really
// moved, so a card that comes under a resting pointer while the grid scrolls does not steal the selection.
GridView {
    id: grid
    required property PosterBrowser page
    property int highlightIndex: -1
    // A new list leaves the grid where it stood (within the new list's reach), for the page's scroll.
    property bool keepsOffsetAcrossLists: false
    signal cardHovered(int index)
    signal cardClicked(int index)

    readonly property real posterHeight: Scaling.h(380)
    readonly property real titleHeight: Math.max(14, Scaling.font(16)) * 1.4
    // The band above the first row that holds the focused card's growth and glow.
    readonly property real growthRoom: Scaling.h(24)

    // Clipped by the frame it stands in, which leaves room at the sides for the focused card's growth.
    clip: false
    cellWidth: width / 3
    cellHeight: posterHeight + Scaling.h(15) + titleHeight + Scaling.h(5) + Scaling.h(25)
    boundsBehavior: Flickable.StopAtBounds
    footer: Item { width: 1; height: Scaling.h(50) }
    keyNavigationEnabled: false
    currentIndex: -1
    header: Item { width: 1; height: grid.growthRoom }

    // Brings the selected row toward the upper part of the window, from the row's real extent. Offsets
    // count from the list's start (originY), so the first row keeps the header's room above it.
    function scrollToSelection() {
        if (count === 0) return
        topScroll.stop()
        gridScroll.to = originY + page.gridScrollTarget(cellHeight, Window.height, Math.max(0, contentHeight - height))
        gridScroll.restart()
    }
    function scrollToTop() {
        gridScroll.stop()
        topScroll.to = originY
        topScroll.restart()
    }
    // To the selection eased out, back to the top eased in and out.
    NumberAnimation { id: gridScroll; target: grid; property: "contentY"; duration: 300; easing.type: Easing.OutCubic }
    NumberAnimation { id: topScroll; target: grid; property: "contentY"; duration: 300; easing.type: Easing.InOutQuad }
    ListOffsetKeeper { view: grid; enabled: grid.keepsOffsetAcrossLists }

    delegate: Item {
        id: cell
        required property int index
        required property string name
        required property string image
        required property string rating
        readonly property bool focused: grid.highlightIndex === index
        objectName: "posterCard" + index
        width: grid.cellWidth
        height: grid.cellHeight

        Column {
            id: card
            x: Scaling.w(10)
            width: parent.width - 2 * Scaling.w(10)
            spacing: 0
            scale: cell.focused ? 1.08 : 1.0
            z: cell.focused ? 1 : 0
            Behavior on scale { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }

            Rectangle {
                id: posterBox
                objectName: "posterBox"
                width: parent.width
                height: grid.posterHeight
                radius: Scaling.r(16)
                color: Theme.posterBack
                border.color: cell.focused ? Theme.cyan30 : Theme.white8
                border.width: cell.focused ? 2 : 1
                layer.enabled: cell.focused
                layer.effect: Glow { radius: 14; samples: 17; color: Theme.cyan50; spread: 0.25 }

                // The poster, decoded 400 pixels high, cropped to cover the box and rounded like it when it
                // is decoded (image://rounded), so a card draws one plain texture: no mask, no shader.
                Image {
                    id: poster
                    objectName: "posterImage"
                    anchors.fill: parent
                    anchors.margins: 1
                    readonly property real decodeScale: height > 0 ? 400 / height : 1
                    sourceSize: Qt.size(Math.max(1, Math.round(width * decodeScale)), 400)
                    source: cell.image === "" || width <= 0 ? ""
                            : "image://rounded/" + Math.round((posterBox.radius - 1) * decodeScale) + "/" + encodeURIComponent(cell.image)
                    fillMode: Image.Stretch
                    asynchronous: true
                    cache: true
                }
                // Made only while the poster loads.
                Loader {
                    objectName: "posterLoadingIndicator"
                    anchors.centerIn: parent
                    active: poster.status === Image.Loading
                    visible: active
                    sourceComponent: LoadingRing { width: Math.max(14, Scaling.r(30)) }
                }
                // A film strip: a picture decoded once and shared by every card.
                Image {
                    objectName: "posterErrorIcon"
                    anchors.centerIn: parent
                    visible: poster.status === Image.Error || poster.status === Image.Null
                    width: Math.round(Scaling.r(50)); height: width
                    source: "qrc:/qorvex/assets/icon/film.svg"
                    asynchronous: true
                    sourceSize: Qt.size(width, height)
                    opacity: 0.3
                }
                // The shade over the lower part of the poster.
                Rectangle {
                    anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 1 }
                    height: Scaling.h(120)
                    radius: posterBox.radius
                    gradient: Gradient {
                        GradientStop { position: 0.0; color: Theme.clear }
                        GradientStop { position: 1.0; color: Theme.black90 }
                    }
                }
                // Made only on the focused card.
                Loader {
                    anchors.centerIn: parent
                    active: cell.focused
                    sourceComponent: Rectangle {
                        objectName: "playMark"
                        width: Scaling.r(64); height: width; radius: width / 2
                        color: Theme.cyan80
                        Text { anchors.centerIn: parent; anchors.horizontalCenterOffset: 3; text: "\u25B6"; color: Theme.white; font.pixelSize: Scaling.font(26) }
                    }
                }
                Rectangle {
                    objectName: "ratingChip"
                    anchors { top: parent.top; right: parent.right; margins: Scaling.r(10) }
                    width: chipRow.implicitWidth + Scaling.w(16); height: chipRow.implicitHeight + Scaling.h(8)
                    radius: Scaling.r(8)
                    color: Theme.black70
                    border.color: Theme.amber; border.width: 1
                    Row {
                        id: chipRow
                        anchors.centerIn: parent
                        spacing: Scaling.w(4)
                        LayoutMirroring.enabled: false
                        Text { text: "\u2605"; color: Theme.amber; font.pixelSize: Math.max(10, Scaling.font(14)) }
                        Text {
                            objectName: "ratingText"
                            text: cell.rating
                            color: Theme.white; font.bold: true; font.pixelSize: Math.max(10, Scaling.font(14))
                        }
                    }
                }
            }
            Item { width: 1; height: Scaling.h(15) }
            Text {
                objectName: "posterTitle"
                width: parent.width
                height: grid.titleHeight
                // Start-aligned follows the layout's direction, whatever the title's script.
                horizontalAlignment: grid.page.cardStartAligned ? Text.AlignLeft : Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: cell.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: cell.focused ? Theme.white : Theme.white80
                font.weight: cell.focused ? Font.Bold : Font.Medium
                font.pixelSize: Math.max(12, Scaling.font(16))
                layer.enabled: cell.focused
                layer.effect: Glow { radius: 8; samples: 17; color: Theme.accent50; spread: 0.1 }
            }
            Item { width: 1; height: Scaling.h(5) }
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
            onEntered: last = Qt.point(-1, -1)
            onExited: last = Qt.point(-1, -1)
            onClicked: grid.cardClicked(cell.index)
        }
    }
}
