import QtQuick
import Qt5Compat.GraphicalEffects
import Qorvex 1.0
import qorvex.ui
import qorvex.screens.home

// The settings page: a header with the back button and the title, and the grid of ten tiles. The grid's
// shape, the entries and what a tap does come from the page.
Item {
    id: root
    objectName: "settingsView"
    required property SettingsPage page

    LayoutMirroring.enabled: L10n.rtl
    LayoutMirroring.childrenInherit: true

    // Entrance, 0 -> 1 over 1200 ms, once.
    property real entrance: 0
    NumberAnimation on entrance { from: 0; to: 1; duration: page.entranceMs; running: true }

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
            x: root.width - width * 0.65; y: -height * 0.35
            width: Scaling.w(900); height: width
            gradient: Gradient {
                GradientStop { position: 0.0; color: Theme.blue25 }
                GradientStop { position: 0.5; color: Theme.clear }
            }
        }
        RadialGradient {
            horizontalRadius: width / 2
            verticalRadius: height / 2
            x: -width * 0.35; y: root.height - height * 0.65
            width: Scaling.w(900); height: width
            gradient: Gradient {
                GradientStop { position: 0.0; color: Theme.violet25 }
                GradientStop { position: 0.5; color: Theme.clear }
            }
        }
    }

    // What the tiles' frosted glass shows of the page behind them.
    BlurredBackdrop {
        id: frost
        source: background
    }

    // ---- header
    Row {
        id: header
        objectName: "settingsHeader"
        x: Scaling.w(50)
        y: Scaling.h(30)
        width: root.width - 2 * Scaling.w(50)
        spacing: Scaling.w(30)

        Rectangle {
            objectName: "backButton"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(32, Scaling.r(28) + 2 * Scaling.r(14)); height: width; radius: width / 2
            color: Theme.white10
            border.color: Theme.white20
            border.width: 1
            HubIcon { anchors.centerIn: parent; name: L10n.rtl ? "arrow_forward" : "arrow_back"; size: Math.max(18, Scaling.r(28)) }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: page.goBack()
            }
        }
        Text {
            objectName: "settingsTitle"
            anchors.verticalCenter: parent.verticalCenter
            text: page.title
            textFormat: Text.PlainText
            color: Theme.white
            font.family: Theme.fontFamily
            font.pixelSize: Math.max(20, Scaling.font(48))
            font.weight: Font.Light
            font.letterSpacing: 2
            style: Text.Raised
            styleColor: Theme.black40
        }
    }

    // ---- grid
    Flickable {
        id: grid
        objectName: "settingsGrid"
        anchors.top: header.bottom
        anchors.topMargin: Scaling.h(30)
        anchors.bottom: parent.bottom
        x: Scaling.w(40)
        width: root.width - 2 * Scaling.w(40)
        contentWidth: width
        contentHeight: cells.height + 2 * padV
        boundsBehavior: Flickable.DragAndOvershootBounds
        clip: false
        onWidthChanged: if (page) page.setGridWidth(width)
        Component.onCompleted: if (page) page.setGridWidth(width)

        readonly property int columns: page.columns
        readonly property int rows: Math.ceil(page.menuItems.length / columns)
        readonly property real gapH: Scaling.w(24)
        readonly property real gapV: Scaling.h(24)
        // The grid's own inset, inside the scrolled area: 16 at the sides, 20 above and below.
        readonly property real padH: Scaling.w(16)
        readonly property real padV: Scaling.h(20)
        readonly property real tileW: (width - 2 * padH - (columns - 1) * gapH) / columns
        readonly property real tileH: tileW / page.aspectRatio

        Item {
            id: cells
            x: grid.padH
            y: grid.padV
            width: grid.width - 2 * grid.padH
            height: grid.rows * grid.tileH + Math.max(0, grid.rows - 1) * grid.gapV

            Repeater {
                model: page.menuItems
                delegate: Item {
                    id: cell
                    required property var modelData
                    required property int index
                    objectName: "settingsTile" + index
                    readonly property bool locked: modelData.locked
                    readonly property bool hovered: page.hoveredIndex === index
                    readonly property real startX: (index % grid.columns) * (grid.tileW + grid.gapH)
                    x: L10n.rtl ? cells.width - startX - grid.tileW : startX
                    y: Math.floor(index / grid.columns) * (grid.tileH + grid.gapV)
                    width: grid.tileW
                    height: grid.tileH
                    z: hovered ? 2 : 1

                    // Entrance: from a = min(0.1 i, 1) to b = min(a + 0.4, 1) of the course.
                    readonly property real a: Math.min(0.1 * index, 1)
                    readonly property real b: Math.min(a + 0.4, 1)
                    readonly property real t: Math.max(0, Math.min(1, (root.entrance - a) / Math.max(0.0001, b - a)))
                    opacity: 1 - (1 - t) * (1 - t)
                    transform: Translate { id: shift; y: Math.pow(1 - cell.t, 3) * 0.2 * cell.height }

                    Item {
                        id: frame
                        width: parent.width
                        height: parent.height
                        transformOrigin: Item.TopLeft
                        scale: cell.hovered ? 1.05 : 1.0
                        Behavior on scale { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }

                        RectangularGlow {
                            anchors.fill: glass
                            anchors.topMargin: 10
                            anchors.bottomMargin: -10
                            glowRadius: 15
                            spread: 0.1
                            cornerRadius: glass.radius + glowRadius
                            color: Theme.black26
                            opacity: cell.hovered && !cell.locked ? 1 : 0
                            Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
                        }
                        // Frosted glass: the page behind the tile, blurred.
                        FrostedGlass {
                            anchors.fill: glass
                            backdrop: frost
                            radius: glass.radius
                            moves: [cell.x, cell.y, shift.y, frame.scale, cells.x, cells.y, grid.x, grid.y,
                                    grid.contentX, grid.contentY]
                        }
                        Rectangle {
                            id: glass
                            anchors.fill: parent
                            radius: Scaling.r(20)
                            color: cell.hovered ? Theme.white15 : Theme.white5
                            border.width: cell.hovered ? 2 : 1
                            border.color: cell.hovered ? Theme.white60 : Theme.white10
                            Behavior on color { ColorAnimation { duration: 250; easing.type: Easing.OutCubic } }
                            Behavior on border.color { ColorAnimation { duration: 250; easing.type: Easing.OutCubic } }
                            clip: true

                            // The content column, with an inner margin of 20.
                            Item {
                                id: tileContent
                                objectName: "settingsTileContent"
                                anchors.fill: parent
                                anchors.leftMargin: Scaling.w(20)
                                anchors.rightMargin: Scaling.w(20)
                                anchors.topMargin: Scaling.h(20)
                                anchors.bottomMargin: Scaling.h(20)
                                // Coming soon: the content blurred (sigma 8).
                                layer.enabled: cell.locked
                                layer.effect: GaussianBlur { radius: 16; samples: 33; deviation: 8 }
                                Column {
                                    anchors.centerIn: parent
                                    width: parent.width
                                    spacing: Scaling.h(25)
                                    Item {
                                        width: parent.width
                                        height: badge.height
                                        Rectangle {
                                            id: badge
                                            anchors.horizontalCenter: parent.horizontalCenter
                                            width: Math.max(30, Scaling.r(50) + 2 * Scaling.r(18)); height: width; radius: width / 2
                                            color: Theme.white10
                                            layer.enabled: true
                                            layer.effect: Glow {
                                                radius: 20; samples: 41; spread: 0.25
                                                color: Theme.alpha(Qt.color(cell.modelData.glow), 0.4)
                                            }
                                            HubIcon { anchors.centerIn: parent; name: cell.modelData.icon; size: Math.max(18, Scaling.r(50)) }
                                        }
                                    }
                                    Text {
                                        objectName: "settingsTileTitle"
                                        width: parent.width
                                        horizontalAlignment: Text.AlignHCenter
                                        text: cell.modelData.title
                                        textFormat: Text.PlainText
                                        color: Theme.white
                                        font.family: Theme.fontFamily
                                        font.pixelSize: Math.max(11, Scaling.font(22))
                                        font.letterSpacing: 1.1
                                        font.weight: cell.hovered ? Font.DemiBold : Font.Normal
                                        elide: Text.ElideRight
                                        maximumLineCount: 2
                                        wrapMode: Text.Wrap
                                    }
                                }
                            }
                            // ... and veiled, under the "SOON" ribbon.
                            Rectangle {
                                anchors.fill: parent
                                visible: cell.locked
                                color: Theme.black20
                            }
                        }
                        Rectangle {
                            objectName: "soonRibbon"
                            visible: cell.locked
                            anchors.centerIn: parent
                            width: soonText.implicitWidth + Scaling.w(40)
                            height: soonText.implicitHeight + Scaling.h(12)
                            rotation: -0.2 * 180 / Math.PI
                            radius: 10
                            color: Theme.brightRed90
                            border.color: Theme.white80
                            border.width: 2
                            layer.enabled: true
                            layer.effect: DropShadow { radius: 6; samples: 13; verticalOffset: 4; color: Theme.black40 }
                            Text {
                                id: soonText
                                anchors.centerIn: parent
                                text: "SOON"
                                textFormat: Text.PlainText
                                color: Theme.white
                                font.pixelSize: Math.max(12, Scaling.font(24))
                                font.bold: true
                                font.letterSpacing: 2
                            }
                        }
                        MouseArea {
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: cell.locked ? Qt.ForbiddenCursor : Qt.PointingHandCursor
                            onEntered: page._onHover(cell.index, true)
                            onExited: page._onHover(cell.index, false)
                            onClicked: page._onTileTap(cell.index)
                        }
                    }
                }
            }
        }
    }
}
