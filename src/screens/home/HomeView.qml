import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Qorvex 1.0
import qorvex.ui

// The home hub: background glows, the header (brand, clock, settings and avatar buttons), the notice
// banner and the tile area. Every decision (figures, which tiles, layout thresholds) comes from the page.
Item {
    id: root
    objectName: "homeView"
    required property HomePage page
    readonly property HomeLayout lay: page.layout

    LayoutMirroring.enabled: L10n.rtl
    LayoutMirroring.childrenInherit: true

    onWidthChanged: if (lay) lay.setWindowSize(width, height)
    onHeightChanged: if (lay) lay.setWindowSize(width, height)
    Component.onCompleted: if (lay) lay.setWindowSize(width, height)

    // The hub's entrance animation, 0 -> 1 over 800 ms from the opening.
    property real entrance: 0
    NumberAnimation on entrance {
        objectName: "entranceAnimation"
        from: 0; to: 1
        duration: page.entranceMs
        running: true
    }

    // ---- background: the common dark colour and two strongly blurred glows
    Item {
        id: background
        objectName: "pageBackground"
        anchors.fill: parent
        Rectangle { anchors.fill: parent; color: Theme.background }
        RadialGradient {
            horizontalRadius: width / 2
            verticalRadius: height / 2
            x: -root.width * 0.25; y: -root.height * 0.35
            width: root.width * 0.8; height: root.height * 1.1
            opacity: 0.15
            gradient: Gradient {
                GradientStop { position: 0.0; color: Theme.accent }
                GradientStop { position: 0.5; color: Theme.hubBlue50 }
                GradientStop { position: 1.0; color: Theme.clear }
            }
        }
        RadialGradient {
            horizontalRadius: width / 2
            verticalRadius: height / 2
            x: root.width * 0.45; y: root.height * 0.3
            width: root.width * 0.8; height: root.height * 1.1
            opacity: 0.15
            gradient: Gradient {
                GradientStop { position: 0.0; color: Theme.purple }
                GradientStop { position: 0.5; color: Theme.hubPurple50 }
                GradientStop { position: 1.0; color: Theme.clear }
            }
        }
    }
    // What the tiles' glass shows of the page behind them.
    BlurredBackdrop {
        id: frost
        source: background
    }

    Item {
        id: content
        x: lay ? lay.marginH : 0
        y: lay ? lay.marginV : 0
        width: root.width - 2 * x
        height: root.height - 2 * y

        // ---- header
        Item {
            id: header
            objectName: "header"
            width: parent.width
            height: lay && lay.headerOnOneLine ? root.lay.h(120) : stacked.implicitHeight
            opacity: Math.min(1, root.entrance)

            Row {
                id: brand
                objectName: "brand"
                spacing: root.lay.w(14)
                anchors.horizontalCenter: parent.horizontalCenter
                y: lay && lay.headerOnOneLine ? (parent.height - height) / 2 : 0
                // The brand reads the same way in every language.
                LayoutMirroring.enabled: false
                ShimmerBrandLogo {
                    width: root.lay.w(100)
                    height: root.lay.h(100)
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: root.lay.h(2)
                    Text {
                        text: "QORVEX"
                        textFormat: Text.PlainText
                        color: Theme.white
                        font.family: Theme.fontFamily
                        font.bold: true
                        font.pixelSize: Math.max(12, root.lay.w(34))
                        font.letterSpacing: root.lay.w(6)
                    }
                    Text {
                        text: "PLAYER"
                        textFormat: Text.PlainText
                        color: Theme.white60
                        font.family: Theme.fontFamily
                        font.weight: Font.Light
                        font.pixelSize: Math.max(9, root.lay.w(18))
                        font.letterSpacing: root.lay.w(12)
                    }
                }
            }

            // One line: the controls at the end of the brand's line.
            Row {
                id: endControls
                visible: lay && lay.headerOnOneLine
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: root.lay.w(20)
                Loader { sourceComponent: clockComponent; anchors.verticalCenter: parent.verticalCenter }
                Loader { sourceComponent: settingsButtonComponent; anchors.verticalCenter: parent.verticalCenter }
                Loader { sourceComponent: avatarComponent; anchors.verticalCenter: parent.verticalCenter }
            }

            // Narrower: the brand, then the controls centred in a row that wraps.
            Column {
                id: stacked
                visible: !(lay && lay.headerOnOneLine)
                width: parent.width
                spacing: root.lay.h(18)
                Item { width: 1; height: brand.height }
                Flow {
                    id: wrapControls
                    readonly property real natural: clockW.width + settingsW.width + avatarW.width + 2 * spacing
                    width: Math.min(parent.width, natural)
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: root.lay.w(18)
                    Loader { id: clockW; sourceComponent: clockComponent }
                    Loader { id: settingsW; sourceComponent: settingsButtonComponent }
                    Loader { id: avatarW; sourceComponent: avatarComponent }
                }
            }
        }

        // ---- banner: only while a notice is set, otherwise it takes no space
        Rectangle {
            id: banner
            objectName: "banner"
            anchors.top: header.bottom
            width: parent.width
            visible: page.bannerVisible
            height: visible ? root.lay.h(56) : 0
            radius: root.lay.h(14)
            color: Theme.red90
            layer.enabled: visible
            layer.effect: DropShadow { radius: 12; samples: 25; verticalOffset: 3; color: Theme.black40 }
            Row {
                anchors.fill: parent
                anchors.leftMargin: root.lay.w(20)
                anchors.rightMargin: root.lay.w(20)
                spacing: root.lay.w(12)
                HubIcon {
                    name: "campaign"
                    size: root.lay.h(28)
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    width: parent.width - root.lay.h(28) - parent.spacing
                    anchors.verticalCenter: parent.verticalCenter
                    text: page.bannerMessage
                    textFormat: Text.PlainText
                    color: Theme.white
                    font.bold: true
                    font.pixelSize: Math.max(11, root.lay.w(20))
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }

        // ---- tile area: the rest of the height
        Item {
            id: tileArea
            objectName: "tileArea"
            anchors.top: banner.bottom
            anchors.topMargin: lay ? lay.bannerGap : 0
            width: parent.width
            height: parent.height - header.height - banner.height - (lay ? lay.bannerGap : 0)
            onWidthChanged: if (lay) lay.setTileArea(width, height)
            onHeightChanged: if (lay) lay.setTileArea(width, height)
            Component.onCompleted: if (lay) lay.setTileArea(width, height)

            Flickable {
                id: flick
                objectName: "tileFlick"
                anchors.fill: parent
                interactive: lay && lay.scrollTiles
                boundsBehavior: Flickable.DragAndOvershootBounds
                clip: interactive
                contentWidth: width
                contentHeight: Math.max(height, tiles.contentHeight)

                // While the figures load: the progress indicator alone (in a box of 55 % of the area's
                // height when the area scrolls).
                Item {
                    visible: page.countsLoading
                    width: flick.width
                    height: lay && lay.scrollTiles ? flick.height * 0.55 : flick.height
                    Spinner {
                        objectName: "countsProgress"
                        anchors.centerIn: parent
                        running: parent.visible
                    }
                }

                Item {
                    id: tiles
                    objectName: "tiles"
                    visible: !page.countsLoading
                    width: flick.width
                    readonly property var model: !page.countsLoading ? page.tiles : []
                    readonly property bool oneRow: lay ? lay.tilesInOneRow : true
                    readonly property real tw: lay ? lay.tileWidth : 380
                    readonly property real th: lay ? lay.tileHeight : 500
                    readonly property real gap: lay ? lay.tileSpacing : 30
                    readonly property real run: lay ? lay.tileRunSpacing : 18
                    readonly property real underline: root.lay.h(22)
                    readonly property int count: model.length
                    readonly property int perRow: oneRow ? Math.max(1, count)
                                                        : Math.max(1, Math.min(count, Math.floor((width + gap) / (tw + gap))))
                    readonly property int rows: count > 0 ? Math.ceil(count / perRow) : 0
                    readonly property real cellH: th + underline
                    readonly property real blockH: rows * cellH + Math.max(0, rows - 1) * run
                    readonly property real contentHeight: blockH + root.lay.h(24)
                    height: Math.max(flick.height, contentHeight)

                    Repeater {
                        model: tiles.model
                        delegate: HubGlassCard {
                            required property var modelData
                            required property int index
                            readonly property int rowIndex: Math.floor(index / tiles.perRow)
                            readonly property int column: index % tiles.perRow
                            readonly property int inRow: Math.min(tiles.perRow, tiles.count - rowIndex * tiles.perRow)
                            readonly property real rowWidth: inRow * tiles.tw + (inRow - 1) * tiles.gap
                            readonly property real startX: (tiles.width - rowWidth) / 2 + column * (tiles.tw + tiles.gap)
                            // Right-to-left languages lay the row out from the right.
                            x: L10n.rtl ? tiles.width - startX - tiles.tw : startX
                            y: Math.max(root.lay.h(12), (tiles.height - tiles.blockH) / 2) + rowIndex * (tiles.cellH + tiles.run)
                            tile: modelData
                            page: root.page
                            entrance: root.entrance
                            cardWidth: tiles.tw
                            cardHeight: tiles.th
                            backdrop: frost
                            moves: [flick.contentX, flick.contentY, content.x, content.y, tileArea.y]
                        }
                    }
                }
            }
        }
    }

    // ---- header controls
    Component {
        id: clockComponent
        Row {
            objectName: "clock"
            spacing: root.lay.w(8)
            Text {
                id: timeLabel
                text: page.timeText
                textFormat: Text.PlainText
                color: Theme.white
                font.family: Theme.fontFamily
                font.bold: true
                font.pixelSize: Math.max(12, root.lay.w(34))
            }
            Text {
                anchors.baseline: timeLabel.baseline
                text: page.dateText
                textFormat: Text.PlainText
                color: Theme.white70
                font.family: Theme.fontFamily
                font.pixelSize: Math.max(9, root.lay.w(18))
            }
        }
    }
    Component {
        id: settingsButtonComponent
        Rectangle {
            objectName: "settingsButton"
            width: Math.max(28, root.lay.w(64)); height: width; radius: width / 2
            color: settingsMouse.containsMouse ? Theme.white20 : Theme.white10
            border.color: Theme.white20
            border.width: 1
            HubIcon { anchors.centerIn: parent; name: "settings"; size: parent.width * 0.5 }
            MouseArea {
                id: settingsMouse
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: page._openSettings()
            }
        }
    }
    Component {
        id: avatarComponent
        Rectangle {
            objectName: "avatarButton"
            width: Math.max(28, root.lay.w(64)); height: width; radius: width / 2
            color: Theme.white10
            border.color: avatarMouse.containsMouse ? Theme.white50 : Theme.white20
            border.width: 1
            Image {
                id: avatarImage
                anchors.fill: parent
                anchors.margins: 2
                source: page.avatarImage
                fillMode: Image.PreserveAspectCrop
                visible: false
            }
            OpacityMask {
                anchors.fill: avatarImage
                visible: avatarImage.status === Image.Ready
                source: avatarImage
                maskSource: Rectangle { width: avatarImage.width; height: avatarImage.height; radius: width / 2 }
            }
            HubIcon {
                anchors.centerIn: parent
                visible: avatarImage.status !== Image.Ready
                name: "person"
                size: parent.width * 0.55
                color: Theme.white90
            }
            MouseArea {
                id: avatarMouse
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: page._openProfiles()
            }
        }
    }
}
