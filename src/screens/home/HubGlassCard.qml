import QtQuick
import Qt5Compat.GraphicalEffects
import qorvex.ui
import Qorvex 1.0

// One tile of the hub: a glass card with the accent bar, the icon ring, the title and the count chip,
// and an accent underline below it. It takes keyboard focus but has no key handler: only a click opens.
FocusScope {
    id: tileRoot
    property var tile
    required property HomePage page
    property real entrance: 1
    property real cardWidth: 380
    property real cardHeight: 500
    // The hub's blurred background, and the values outside the tile that move it over the background.
    property BlurredBackdrop backdrop
    property var moves: []

    readonly property int tileIndex: tile ? tile.index : -1
    readonly property color accent: tile ? tile.accent : Theme.white
    objectName: "tile" + tileIndex

    // The tile's own flags.
    property bool hoveredOrFocused: false
    property bool pressed: false
    readonly property bool highlighted: hoveredOrFocused || pressed || page.focusedIndex === tileIndex

    width: cardWidth
    height: cardHeight + tileRoot.page.layout.h(22)
    activeFocusOnTab: true

    onActiveFocusChanged: {
        hoveredOrFocused = activeFocus
        if (page)
            page.focusedIndex = activeFocus ? tileIndex : -1
    }

    // Shimmer (3 s, repeating) and pulse (1.2 s, forward and back), for as long as the tile exists; they
    // pause while the tile is hidden (the page stack hides a covered hub) and go on from where they
    // stood when it shows again.
    property real shimmer: 0
    NumberAnimation on shimmer {
        from: 0; to: 1; duration: 3000; loops: Animation.Infinite
        running: true
        paused: !tileRoot.visible
    }
    property real pulse: 0
    SequentialAnimation on pulse {
        loops: Animation.Infinite
        running: true
        paused: !tileRoot.visible
        NumberAnimation { from: 0; to: 1; duration: 1200; easing.type: Easing.InOutSine }
        NumberAnimation { from: 1; to: 0; duration: 1200; easing.type: Easing.InOutSine }
    }

    // Entrance: this tile's part of the hub's 800 ms, from 0.2 + 0.15 x index for 0.5 of the course.
    readonly property real enterStart: 0.2 + 0.15 * Math.max(0, tileIndex)
    readonly property real enterEnd: Math.min(enterStart + 0.5, 1)
    readonly property real enterT: Math.max(0, Math.min(1, (entrance - enterStart) / Math.max(0.0001, enterEnd - enterStart)))
    function easeOutBack(t) { const c1 = 1.2; const c3 = c1 + 1; return 1 + c3 * Math.pow(t - 1, 3) + c1 * Math.pow(t - 1, 2) }

    Item {
        id: body
        width: tileRoot.cardWidth
        height: tileRoot.cardHeight
        opacity: tileRoot.enterT * tileRoot.enterT
        transform: Translate { id: shift; y: (1 - tileRoot.easeOutBack(tileRoot.enterT)) * 0.3 * body.height }

        scale: tileRoot.pressed ? 0.98 : (tileRoot.highlighted ? 1.04 : 1.0)
        Behavior on scale { NumberAnimation { duration: 240; easing.type: Easing.OutCubic } }

        // Shadow, accent-tinted while highlighted.
        RectangularGlow {
            anchors.fill: card
            glowRadius: tileRoot.page.layout.w(26)
            spread: 0.1
            cornerRadius: card.radius + glowRadius
            color: tileRoot.highlighted ? Theme.alpha(tileRoot.accent, 0.35) : Theme.black33
            Behavior on color { ColorAnimation { duration: 240 } }
        }

        // Dark translucent glass over the blurred page, with the accent glow: drawn as one texture while
        // the tile stands still.
        FrostedGlass {
            anchors.fill: card
            backdrop: tileRoot.backdrop
            radius: card.radius
            moves: [tileRoot.x, tileRoot.y, body.scale, shift.y].concat(tileRoot.moves)
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    GradientStop { position: 0.0; color: Theme.inkBlue70 }
                    GradientStop { position: 1.0; color: Theme.deepNavy80 }
                }
            }
            // Radial accent glow, brighter while highlighted.
            RadialGradient {
                anchors.fill: parent
                horizontalOffset: 0
                verticalOffset: -parent.height * 0.2
                opacity: tileRoot.highlighted ? 0.5 : 0.18
                Behavior on opacity { NumberAnimation { duration: 240 } }
                gradient: Gradient {
                    GradientStop { position: 0.0; color: tileRoot.accent }
                    GradientStop { position: 0.55; color: Theme.clear }
                }
            }
        }

        Rectangle {
            id: card
            anchors.fill: parent
            radius: tileRoot.page.layout.w(30)
            clip: true
            color: Theme.clear
            border.width: tileRoot.highlighted ? 2 : 1
            border.color: tileRoot.highlighted ? Theme.alpha(tileRoot.accent, 0.95) : Theme.white12
            Behavior on border.color { ColorAnimation { duration: 240 } }

            // Accent bar (frequency bar) with its travelling band of light.
            Item {
                id: bar
                objectName: "frequencyBar"
                anchors.top: parent.top
                anchors.topMargin: tileRoot.page.layout.h(26)
                anchors.horizontalCenter: parent.horizontalCenter
                width: parent.width - 2 * tileRoot.page.layout.w(30)
                height: Math.max(2, tileRoot.page.layout.h(3))
                clip: true
                LinearGradient {
                    anchors.fill: parent
                    start: Qt.point(0, 0)
                    end: Qt.point(width, 0)
                    opacity: tileRoot.highlighted ? 1.0 : 0.6
                    gradient: Gradient {
                        GradientStop { position: 0.0; color: Theme.white8 }
                        GradientStop { position: 0.5; color: tileRoot.accent }
                        GradientStop { position: 1.0; color: Theme.white8 }
                    }
                }
                LinearGradient {
                    x: tileRoot.shimmer * bar.width
                    width: bar.width
                    height: bar.height
                    start: Qt.point(0, 0)
                    end: Qt.point(width, 0)
                    gradient: Gradient {
                        GradientStop { position: 0.0; color: Theme.clear }
                        GradientStop { position: 0.5; color: Theme.white70 }
                        GradientStop { position: 1.0; color: Theme.clear }
                    }
                }
            }

            Column {
                anchors.centerIn: parent
                anchors.verticalCenterOffset: tileRoot.page.layout.h(10)
                width: parent.width - 2 * tileRoot.page.layout.w(24)
                spacing: tileRoot.page.layout.h(26)

                // Icon ring.
                Item {
                    width: parent.width
                    height: tileRoot.page.layout.w(96)
                    Rectangle {
                        id: ring
                        objectName: "iconRing"
                        anchors.centerIn: parent
                        width: tileRoot.highlighted ? tileRoot.page.layout.w(96) : tileRoot.page.layout.w(88)
                        height: width
                        radius: width / 2
                        Behavior on width { NumberAnimation { duration: 240; easing.type: Easing.OutCubic } }
                        color: Theme.alpha(tileRoot.accent, tileRoot.highlighted ? 0.22 : 0.10)
                        border.width: 2
                        border.color: tileRoot.highlighted ? tileRoot.accent : Theme.white15
                        layer.enabled: tileRoot.highlighted
                        layer.effect: Glow { radius: 14; samples: 29; spread: 0.2; color: tileRoot.accent }

                        Image {
                            id: picture
                            anchors.centerIn: parent
                            width: parent.width * 0.56
                            height: width
                            source: tileRoot.tile ? tileRoot.tile.image : ""
                            fillMode: Image.PreserveAspectFit
                            visible: false
                        }
                        // The picture tinted white, or from the accent to white while highlighted.
                        ColorOverlay {
                            anchors.fill: picture
                            visible: picture.status === Image.Ready && !tileRoot.highlighted
                            source: picture
                            color: Theme.white
                        }
                        LinearGradient {
                            id: tintGradient
                            anchors.fill: picture
                            visible: false
                            start: Qt.point(0, 0)
                            end: Qt.point(width, height)
                            gradient: Gradient {
                                GradientStop { position: 0.0; color: tileRoot.accent }
                                GradientStop { position: 1.0; color: Theme.white }
                            }
                        }
                        OpacityMask {
                            anchors.fill: picture
                            visible: picture.status === Image.Ready && tileRoot.highlighted
                            source: tintGradient
                            maskSource: picture
                        }
                        HubIcon {
                            objectName: "fallbackIcon"
                            anchors.centerIn: parent
                            visible: picture.status !== Image.Ready
                            name: tileRoot.tile ? tileRoot.tile.icon : ""
                            size: parent.width * 0.5
                            color: Theme.white
                        }
                    }
                }

                Text {
                    objectName: "tileTitle"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: tileRoot.tile ? tileRoot.tile.title : ""
                    textFormat: Text.PlainText
                    color: Theme.white
                    font.family: "Sora"
                    font.bold: true
                    font.pixelSize: Math.max(12, tileRoot.page.layout.w(34))
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }

                // Count chip.
                Item {
                    width: parent.width
                    height: chip.height
                    Rectangle {
                        id: chip
                        objectName: "countChip"
                        anchors.horizontalCenter: parent.horizontalCenter
                        height: Math.max(22, tileRoot.page.layout.h(46))
                        width: chipRow.width + 2 * tileRoot.page.layout.w(22)
                        radius: height / 2
                        color: Theme.hubGlass40
                        border.width: 1
                        border.color: Theme.white15
                        Row {
                            id: chipRow
                            anchors.centerIn: parent
                            spacing: tileRoot.page.layout.w(8)
                            Rectangle {
                                objectName: "liveDot"
                                visible: tileRoot.tile ? tileRoot.tile.live : false
                                anchors.verticalCenter: parent.verticalCenter
                                width: Math.max(6, tileRoot.page.layout.w(10)); height: width; radius: width / 2
                                color: tileRoot.accent
                                opacity: 0.4 + 0.6 * tileRoot.pulse
                                layer.enabled: visible
                                layer.effect: Glow { radius: 6; samples: 13; color: tileRoot.accent }
                            }
                            Text {
                                objectName: "countText"
                                anchors.verticalCenter: parent.verticalCenter
                                text: tileRoot.tile ? tileRoot.tile.figureText : ""
                                textFormat: Text.PlainText
                                color: Theme.white
                                font.family: "JetBrains Mono"
                                font.weight: Font.DemiBold
                                font.pixelSize: Math.max(11, tileRoot.page.layout.w(24))
                                font.letterSpacing: 1
                            }
                        }
                    }
                }
            }
        }

        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onEntered: {
                tileRoot.hoveredOrFocused = true
                if (tileRoot.page) tileRoot.page.focusedIndex = tileRoot.tileIndex
            }
            onExited: {
                tileRoot.hoveredOrFocused = false
                if (tileRoot.page) tileRoot.page.focusedIndex = -1
            }
            onPressed: tileRoot.pressed = true
            onReleased: tileRoot.pressed = false
            onCanceled: tileRoot.pressed = false
            onClicked: if (tileRoot.page) tileRoot.page._onTileTap(tileRoot.tileIndex)
        }
    }

    // Accent underline below the card, shown while highlighted.
    Rectangle {
        objectName: "underline"
        anchors.horizontalCenter: parent.horizontalCenter
        y: tileRoot.cardHeight + tileRoot.page.layout.h(12)
        width: tileRoot.page.layout.w(44)
        height: Math.max(2, tileRoot.page.layout.h(4))
        radius: height / 2
        color: tileRoot.accent
        opacity: tileRoot.highlighted ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 220 } }
    }
}
