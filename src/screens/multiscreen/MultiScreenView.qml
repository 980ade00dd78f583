import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Qorvex 1.0
import qorvex.ui

// The multi-view screen: the slots of the layout fill the window, 2 design units of black between them.
// One video view per player of the page (made when the page makes the player, gone when it goes), the
// empty slots' "Add Channel" buttons and the controls over the filled ones above them, and the back
// button. Every decision is the page's.
Rectangle {
    id: root
    objectName: "multiScreenView"
    required property MultiScreenLayout page
    color: Theme.black

    readonly property int columns: page ? page.columns : 1
    readonly property int rows: page ? page.rows : 1
    readonly property real gap: Scaling.w(2)
    readonly property real cellWidth: (width - gap * (columns - 1)) / columns
    readonly property real cellHeight: (height - gap * (rows - 1)) / rows
    // Slots are counted from the start edge (the right one in a mirrored layout).
    readonly property bool mirrored: LayoutMirroring.enabled
    function cellX(n) {
        const column = (n - 1) % columns
        return (mirrored ? columns - 1 - column : column) * (cellWidth + gap)
    }
    function cellY(n) { return Math.floor((n - 1) / columns) * (cellHeight + gap) }
    // How far a slot's top control moves down: past the back button's lower edge when the page says the
    // button covers it, nothing otherwise.
    function clearance(n, control) {
        return page && page.clearsBackButton(n, control, mirrored) ? Math.max(0, backButton.y + backButton.height - cellY(n)) : 0
    }

    Repeater {
        model: root.page ? root.page.players : null
        StreamPlayerSlotView {
            required property int slotNumber
            required property var model
            objectName: "slotPlayer" + slotNumber
            player: model.player
            topClearance: root.clearance(slotNumber, "statusBadge")
            x: root.cellX(slotNumber); y: root.cellY(slotNumber)
            width: root.cellWidth; height: root.cellHeight
        }
    }

    Repeater {
        model: root.page ? root.page.slotNumbers : []
        Item {
            id: cell
            required property int modelData
            readonly property int number: modelData
            readonly property bool filled: root.page ? (root.page.revision, root.page.isFilled(number)) : false
            objectName: "slot" + number
            x: root.cellX(number); y: root.cellY(number)
            width: root.cellWidth; height: root.cellHeight

            // Empty: the pulsing "+" button.
            Item {
                anchors.fill: parent
                visible: !cell.filled
                Rectangle { anchors.fill: parent; color: Theme.slotBlack }
                Column {
                    anchors.centerIn: parent
                    spacing: Scaling.h(14)
                    Item {
                        id: addButton
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: Scaling.r(90); height: width
                        property real pulse: 0
                        SequentialAnimation on pulse {
                            running: addButton.visible
                            loops: Animation.Infinite
                            NumberAnimation { from: 0; to: 1; duration: 300 }
                            NumberAnimation { from: 1; to: 0; duration: 300 }
                        }
                        RectangularGlow {
                            anchors.fill: disc
                            glowRadius: Scaling.r(8 + 16 * addButton.pulse)
                            spread: 0.2
                            color: Theme.alpha(Theme.blue, 0.2 + 0.4 * addButton.pulse)
                            cornerRadius: disc.radius + glowRadius
                        }
                        Rectangle {
                            id: disc
                            objectName: "addChannel" + cell.number
                            anchors.fill: parent
                            radius: width / 2
                            color: Theme.slotGrey
                            border.width: 2
                            border.color: Theme.blue
                            Text { anchors.centerIn: parent; text: "+"; color: Theme.white; font.pixelSize: Scaling.font(44) }
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: root.page._openChannelPicker(cell.number)
                        }
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "Add Channel"
                        textFormat: Text.PlainText
                        color: Theme.white70
                        font.pixelSize: Scaling.font(18)
                    }
                }
            }

            SlotOverlayControls {
                anchors.fill: parent
                visible: cell.filled
                changeClearance: root.clearance(cell.number, "changeChannel")
                removeClearance: root.clearance(cell.number, "removeChannel")
                channelName: root.page ? (root.page.revision, root.page.channelName(cell.number)) : ""
                hasAudio: root.page ? (root.page.revision, root.page.hasAudio(cell.number)) : false
                onToggleAudio: root.page.onToggleAudio(cell.number)
                onChange: root.page.onChange(cell.number)
                onRemove: root.page.onRemove(cell.number)
            }
        }
    }

    Rectangle {
        id: backButton
        objectName: "backButton"
        anchors { left: parent.left; leftMargin: Scaling.w(20) }
        y: Scaling.h(20)
        width: Scaling.r(48); height: width; radius: width / 2
        color: Theme.black50
        border.width: 1
        border.color: Theme.white20
        Text { anchors.centerIn: parent; text: root.mirrored ? "\u2192" : "\u2190"; color: Theme.white; font.pixelSize: Scaling.font(24) }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: root.page.goBack()
        }
    }
}
