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
        tint: Theme.accent22
    }
    SoftGlow {
        diameter: Scaling.w(1200)
        x: root.width - diameter * 0.6; y: root.height - diameter * 0.6
        tint: Theme.purple22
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
                color: Theme.white
                font.family: Theme.fontFamily
                font.pixelSize: Math.max(1, Scaling.font(40))
                font.weight: Font.Light
                font.letterSpacing: 1.5
                opacity: root.page.titleFade(root.entrance)
                transform: Translate { y: -(1 - root.page.titleSlide(root.entrance)) * title.height / 2 }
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
                color: Theme.white15
            }
            Row {
                Repeater {
                    model: 3
                    Column {
                        leftPadding: Scaling.w(15); rightPadding: Scaling.w(15)
                        spacing: Scaling.h(20)
                        Rectangle { width: Scaling.r(150); height: width; radius: width / 2; color: Theme.white15 }
                        Rectangle { anchors.horizontalCenter: parent.horizontalCenter; width: Scaling.w(90); height: Scaling.h(18); radius: 4; color: Theme.white15 }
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
        readonly property bool hovered: hover.containsMouse || deleteBadge.hovering || editBadge.hovering
        objectName: "tile_" + kind + "_" + screenPosition
        width: Math.max(diameter, label.implicitWidth) + (kind === "add" ? 0 : 2 * Scaling.w(15))
        height: column.height
        opacity: root.page.tileFade(place, root.cards)
        transform: Translate { y: (1 - root.page.tileSlide(place, root.cards)) * tile.height / 2 }

        // The whole tile, its name included, is one target; the badges above it take their own clicks.
        MouseArea {
            id: hover
            objectName: "tileArea"
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: {
                if (tile.kind === "add") root.page._onAddTap()
                else root.page._onProfileTap(tile.screenPosition)
            }
        }

        Column {
            id: column
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: Scaling.h(20)
            scale: tile.hovered ? 1.15 : 1.0
            Behavior on scale { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }

            Item {
                anchors.horizontalCenter: parent.horizontalCenter // over the middle of a name wider than it
                width: tile.diameter
                height: tile.diameter

                Rectangle {
                    id: circle
                    objectName: "tileCircle"
                    anchors.fill: parent
                    radius: width / 2
                    color: tile.kind === "demo" ? Theme.coral : tile.kind === "add" ? Theme.clear : Theme.slate
                    border.color: tile.kind === "add" ? Theme.clear : (tile.hovered ? Theme.white : Theme.white10)
                    border.width: tile.kind === "add" ? 0 : (tile.hovered ? 3 : 1)
                    // Hovered: a coloured glow all round; otherwise a drop shadow 5 below.
                    layer.enabled: tile.kind !== "add"
                    layer.effect: tile.hovered ? hoverGlow : restingShadow
                    Component {
                        id: hoverGlow
                        Glow {
                            radius: 25
                            samples: 41
                            spread: 0.1
                            color: tile.kind === "demo" ? Theme.coral50 : Theme.accent30
                            transparentBorder: true
                        }
                    }
                    Component {
                        id: restingShadow
                        DropShadow {
                            verticalOffset: 5
                            radius: 10
                            samples: 21
                            color: Theme.black30
                            transparentBorder: true
                        }
                    }
                }
                // The add tile's dashed outline: dashes 10 long every 15; a soft white glow while hovered.
                Canvas {
                    anchors.fill: parent
                    visible: tile.kind === "add"
                    property bool lit: tile.hovered
                    onLitChanged: requestPaint()
                    layer.enabled: visible && lit
                    layer.effect: Glow { radius: 20; samples: 41; spread: 0.1; color: Theme.white10; transparentBorder: true }
                    onPaint: {
                        const ctx = getContext("2d")
                        ctx.reset()
                        ctx.strokeStyle = lit ? Theme.white : Theme.white50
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
                VectorIcon {
                    anchors.centerIn: parent
                    visible: tile.kind !== "profile"
                    name: tile.kind === "add" ? "plus" : "play"
                    color: Theme.white
                    width: tile.kind === "add" ? Scaling.font(60) : Scaling.font(72)
                }
                BrandLogoImage {
                    anchors.fill: parent
                    anchors.margins: Scaling.r(25)
                    visible: tile.kind === "profile"
                }
                // Delete badge (always shown on stored profiles) and edit badge (while hovered).
                Badge {
                    id: deleteBadge
                    visible: tile.kind === "profile"
                    objectName: "deleteBadge_" + tile.screenPosition
                    x: parent.width - width * 0.9; y: -height * 0.1
                    tint: Theme.red; symbol: "trash"
                    onTapped: root.page._showDeleteConfirmation(tile.screenPosition)
                }
                Badge {
                    id: editBadge
                    visible: tile.kind === "profile"
                    objectName: "editBadge_" + tile.screenPosition
                    x: parent.width - width * 0.9; y: parent.height - height * 0.9
                    opacity: tile.hovered ? 1 : 0
                    Behavior on opacity { NumberAnimation { duration: 200 } }
                    tint: Theme.blueGrey; symbol: "edit"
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
                color: Theme.white
                font.family: Theme.fontFamily
                font.pixelSize: Math.max(1, Scaling.font(24))
                font.weight: tile.kind === "add" ? Font.Medium : Font.DemiBold
                opacity: tile.hovered ? 1 : (tile.kind === "add" ? 0.6 : 0.7)
                Behavior on opacity { NumberAnimation { duration: 200 } }
                // A soft shadow under a hovered profile's name.
                layer.enabled: tile.hovered && tile.kind !== "add"
                layer.effect: DropShadow { verticalOffset: 2; radius: 8; samples: 17; color: Theme.black50; transparentBorder: true }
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
        VectorIcon { anchors.centerIn: parent; name: badge.symbol; color: Theme.white; width: parent.width * 0.55 }
        MouseArea {
            id: badgeArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: badge.tapped()
        }
    }
}
