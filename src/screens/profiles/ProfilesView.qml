import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Qorvex 1.0
import qorvex.ui

// The profiles screen: the brand logo, the title and one row of round tiles (add, demo, stored
// profiles). All decisions are the page's; the view lays out, animates and forwards clicks.
Rectangle {
    id: root
    required property Profiles page
    readonly property var rows: page.displayRows
    property real entrance: 0
    property real cards: 0
    readonly property color coral: "#FF7F50"

    color: Theme.background
    LayoutMirroring.enabled: L10n.rtl
    LayoutMirroring.childrenInherit: true

    NumberAnimation on entrance { from: 0; to: 1; duration: 1200; running: true }
    NumberAnimation { id: cardsAnimation; target: root; property: "cards"; from: 0; to: 1; duration: 1000 }
    Connections {
        target: root.page
        function onIsLoadingChanged() { if (!root.page.isLoading) cardsAnimation.restart() }
    }
    Component.onCompleted: if (!page.isLoading) cardsAnimation.restart()

    // Two soft colour glows as decor.
    SoftGlow {
        diameter: Scaling.w(1200)
        x: -diameter * 0.4; y: -diameter * 0.4
        tint: Qt.rgba(0x1E / 255, 0x88 / 255, 0xE5 / 255, 0.22)
    }
    SoftGlow {
        diameter: Scaling.w(1200)
        x: root.width - diameter * 0.6; y: root.height - diameter * 0.6
        tint: Qt.rgba(0x8E / 255, 0x24 / 255, 0xAA / 255, 0.22)
    }

    ShimmerBrandLogo {
        anchors.horizontalCenter: parent.horizontalCenter
        y: Scaling.h(60)
        width: Scaling.r(120)
        height: width
        opacity: root.entrance
    }

    Flickable {
        id: scroller
        anchors.centerIn: parent
        width: Math.min(root.width, content.width)
        height: content.height
        contentWidth: content.width
        contentHeight: content.height
        boundsBehavior: Flickable.StopAtBounds
        interactive: content.width > root.width

        Column {
            id: content
            spacing: Scaling.h(80)
            visible: !root.page.isLoading

            Text {
                id: title
                objectName: "profilesTitle"
                anchors.horizontalCenter: parent.horizontalCenter
                text: L10n.texts.chooseProfile
                textFormat: Text.PlainText
                color: "white"
                font.family: Theme.fontFamily
                font.pixelSize: Math.max(1, Scaling.font(40))
                font.weight: Font.Light
                font.letterSpacing: 1.5
                opacity: Math.min(1, root.entrance * 2)
                transform: Translate { y: -(1 - Math.min(1, root.entrance * 2)) * title.height / 2 }
            }

            Row {
                id: tiles
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 0

                Tile { kind: "add"; place: 0 }
                Item { width: Scaling.w(25); height: 1 }
                Repeater {
                    model: root.rows
                    Tile {
                        required property var modelData
                        required property int index
                        kind: modelData.isDemo === true ? "demo" : "profile"
                        row: modelData
                        screenPosition: index
                        place: index + 1
                    }
                }
            }
        }

        // The skeleton while loading: a title bar and three placeholder tiles.
        Column {
            visible: !content.visible
            spacing: Scaling.h(80)
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Scaling.w(220); height: Scaling.h(40); radius: 8
                color: Qt.rgba(1, 1, 1, 0.15)
            }
            Row {
                Repeater {
                    model: 3
                    Column {
                        leftPadding: Scaling.w(15); rightPadding: Scaling.w(15)
                        spacing: Scaling.h(20)
                        Rectangle { width: Scaling.r(150); height: width; radius: width / 2; color: Qt.rgba(1, 1, 1, 0.15) }
                        Rectangle { anchors.horizontalCenter: parent.horizontalCenter; width: Scaling.w(90); height: Scaling.h(18); radius: 4; color: Qt.rgba(1, 1, 1, 0.15) }
                    }
                }
            }
        }
    }

    // One tile: the add tile, the demo profile or a stored profile.
    component Tile: Item {
        id: tile
        property string kind: "profile"
        property var row: ({})
        property int screenPosition: -1
        property int place: 0
        readonly property real diameter: Scaling.r(150)
        readonly property real begin: root.page.entranceBegin(place)
        readonly property real end: root.page.entranceEnd(place)
        readonly property real t: end > begin ? Math.max(0, Math.min(1, (root.cards - begin) / (end - begin))) : (root.cards >= 1 ? 1 : 0)
        readonly property bool hovered: hover.containsMouse
        objectName: "tile_" + kind + "_" + screenPosition
        width: Math.max(diameter, label.implicitWidth) + (kind === "add" ? 0 : 2 * Scaling.w(15))
        height: column.height
        opacity: t
        transform: Translate { y: (1 - t) * tile.height / 2 }

        Column {
            id: column
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: Scaling.h(20)
            scale: tile.hovered ? 1.15 : 1.0
            Behavior on scale { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }

            Item {
                width: tile.diameter
                height: tile.diameter

                Rectangle {
                    id: circle
                    anchors.fill: parent
                    radius: width / 2
                    color: tile.kind === "demo" ? root.coral : tile.kind === "add" ? "transparent" : "#1F2B38"
                    border.color: tile.kind === "add" ? "transparent" : (tile.hovered ? "white" : Qt.rgba(1, 1, 1, 0.1))
                    border.width: tile.kind === "add" ? 0 : (tile.hovered ? 3 : 1)
                    layer.enabled: tile.kind !== "add"
                    layer.effect: Glow {
                        radius: tile.hovered ? 25 : 10
                        samples: 41
                        spread: 0.1
                        color: tile.hovered ? (tile.kind === "demo" ? Qt.rgba(1, 0.5, 0.31, 0.5) : Qt.rgba(0x1E / 255, 0x88 / 255, 0xE5 / 255, 0.3))
                                            : Qt.rgba(0, 0, 0, 0.3)
                        transparentBorder: true
                    }
                }
                // The add tile's dashed outline: dashes 10 long every 15.
                Canvas {
                    anchors.fill: parent
                    visible: tile.kind === "add"
                    property bool lit: tile.hovered
                    onLitChanged: requestPaint()
                    onPaint: {
                        const ctx = getContext("2d")
                        ctx.reset()
                        ctx.strokeStyle = lit ? "white" : Qt.rgba(1, 1, 1, 0.5)
                        ctx.lineWidth = 2
                        const r = width / 2 - 1
                        const length = 2 * Math.PI * r
                        for (let s = 0; s < length; s += 15) {
                            const e = Math.min(s + 10, length)
                            ctx.beginPath()
                            ctx.arc(width / 2, height / 2, r, s / r, e / r)
                            ctx.stroke()
                        }
                    }
                }
                Text {
                    anchors.centerIn: parent
                    visible: tile.kind !== "profile"
                    text: tile.kind === "add" ? "+" : "▶"
                    color: "white"
                    font.pixelSize: tile.kind === "add" ? Scaling.font(60) : Scaling.font(64)
                }
                Image {
                    anchors.fill: parent
                    anchors.margins: Scaling.r(25)
                    visible: tile.kind === "profile"
                    source: "qrc:/qorvex/assets/icon/logo qorvex.png"
                    fillMode: Image.PreserveAspectFit
                    smooth: true
                }
                MouseArea {
                    id: hover
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: {
                        if (!root.page) return
                        if (tile.kind === "add") root.page._onAddTap()
                        else root.page._onProfileTap(tile.screenPosition)
                    }
                }
                // Delete badge (always shown on stored profiles) and edit badge (while hovered).
                Badge {
                    visible: tile.kind === "profile"
                    objectName: "deleteBadge_" + tile.screenPosition
                    x: parent.width - width * 0.9; y: -height * 0.1
                    tint: "#E53935"; symbol: "🗑"
                    onTapped: root.page._showDeleteConfirmation(tile.screenPosition)
                }
                Badge {
                    visible: tile.kind === "profile"
                    objectName: "editBadge_" + tile.screenPosition
                    x: parent.width - width * 0.9; y: parent.height - height * 0.9
                    opacity: tile.hovered || hovering ? 1 : 0
                    Behavior on opacity { NumberAnimation { duration: 200 } }
                    tint: "#607D8B"; symbol: "✎"
                    onTapped: root.page.handleEditPress(tile.screenPosition)
                }
            }

            Text {
                id: label
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.max(tile.diameter, implicitWidth)
                horizontalAlignment: Text.AlignHCenter
                text: tile.kind === "add" ? L10n.texts.addProfile : (tile.row.name !== undefined ? tile.row.name : "Guest")
                textFormat: Text.PlainText
                color: "white"
                font.family: Theme.fontFamily
                font.pixelSize: Math.max(1, Scaling.font(24))
                font.weight: tile.kind === "add" ? Font.Medium : Font.DemiBold
                opacity: tile.hovered ? 1 : (tile.kind === "add" ? 0.6 : 0.7)
                Behavior on opacity { NumberAnimation { duration: 200 } }
            }
        }
    }

    component Badge: Rectangle {
        id: badge
        property color tint
        property string symbol
        property alias hovering: badgeArea.containsMouse
        signal tapped()
        width: Scaling.r(40); height: width; radius: width / 2
        color: tint
        Text { anchors.centerIn: parent; text: badge.symbol; color: "white"; font.pixelSize: parent.width * 0.5 }
        MouseArea {
            id: badgeArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: badge.tapped()
        }
    }
}
