import QtQuick
import Qt5Compat.GraphicalEffects
import qorvex.screens.home

// One match card: status chip and tournament, the two team columns around the centre box (time, score,
// subtitle), and the channel. It does nothing when clicked.
Item {
    id: tile
    property var card
    property real unit: 1      // radii and paddings
    property real fontUnit: 1  // font sizes
    function u(n) { return n * unit }
    function f(n) { return n * fontUnit }
    objectName: "matchTile"
    height: content.implicitHeight + 2 * u(16)

    RectangularGlow {
        anchors.fill: frame
        anchors.topMargin: u(6)
        glowRadius: u(12)
        spread: 0.05
        cornerRadius: frame.radius + glowRadius
        color: "#40000000"
    }
    Rectangle {
        id: frame
        anchors.fill: parent
        radius: u(24)
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#1AFFFFFF" }
            GradientStop { position: 1.0; color: "#08FFFFFF" }
        }
        border.width: 1
        border.color: tile.card && tile.card.isLive ? "#593B82F6" : "#1FFFFFFF"
    }

    Column {
        id: content
        x: u(16)
        y: u(16)
        width: parent.width - 2 * u(16)

        Row {
            width: parent.width
            spacing: u(10)
            Rectangle {
                id: chip
                objectName: "statusChip"
                width: chipText.text === "" ? u(20) : chipText.implicitWidth + u(16)
                height: Math.max(chipText.implicitHeight, f(11)) + u(6)
                radius: height / 2
                color: tile.card && tile.card.isLive ? "#EB3D4D" : "#14FFFFFF"
                Text {
                    id: chipText
                    anchors.centerIn: parent
                    text: tile.card ? tile.card.statusLabel : ""
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: f(11)
                    font.bold: true
                }
            }
            Text {
                objectName: "tournamentText"
                anchors.verticalCenter: chip.verticalCenter
                width: parent.width - chip.width - parent.spacing
                text: tile.card ? tile.card.tournament : ""
                textFormat: Text.PlainText
                color: "#B3FFFFFF"
                font.pixelSize: f(12)
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }

        Item { width: 1; height: u(14) }

        Item {
            width: parent.width
            height: Math.max(home.height, centre.height, away.height)
            readonly property real side: (width - u(84) - 2 * u(12)) / 2

            TeamColumn {
                id: home
                width: parent.side
                name: tile.card ? tile.card.homeTeam : ""
                logo: tile.card ? tile.card.homeLogo : ""
                isHome: true
                unit: tile.unit
                fontUnit: tile.fontUnit
            }
            Rectangle {
                id: centre
                objectName: "centreBox"
                x: parent.side + u(12)
                width: u(84)
                height: centreColumn.implicitHeight + 2 * u(12)
                radius: u(18)
                color: "#33000000"
                Column {
                    id: centreColumn
                    anchors.centerIn: parent
                    width: parent.width
                    Text {
                        visible: tile.card && tile.card.matchTime !== ""
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: tile.card ? tile.card.matchTime : ""
                        textFormat: Text.PlainText
                        color: "#99FFFFFF"
                        font.pixelSize: f(12)
                        font.weight: Font.DemiBold
                    }
                    Item { visible: tile.card && tile.card.matchTime !== ""; width: 1; height: u(6) }
                    Text {
                        objectName: "scoreText"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: tile.card ? tile.card.score : ""
                        textFormat: Text.PlainText
                        color: "white"
                        font.pixelSize: f(20)
                        font.bold: true
                    }
                    Item { width: 1; height: u(4) }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: tile.card ? tile.card.subtitle : ""
                        textFormat: Text.PlainText
                        color: "#99FFFFFF"
                        font.pixelSize: f(11)
                    }
                }
            }
            TeamColumn {
                id: away
                x: parent.width - width
                width: parent.side
                name: tile.card ? tile.card.awayTeam : ""
                logo: tile.card ? tile.card.awayLogo : ""
                isHome: false
                unit: tile.unit
                fontUnit: tile.fontUnit
            }
        }

        Item { visible: tile.card && tile.card.channel !== ""; width: 1; height: u(12) }
        Text {
            objectName: "channelText"
            visible: tile.card && tile.card.channel !== ""
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: tile.card ? tile.card.channel : ""
            textFormat: Text.PlainText
            color: "#B3FFFFFF"
            font.pixelSize: f(13)
            font.bold: true
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
