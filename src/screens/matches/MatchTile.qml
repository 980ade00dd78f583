import QtQuick
import Qt5Compat.GraphicalEffects
import qorvex.screens.home
import Qorvex 1.0
import qorvex.ui

// One match card: status chip and tournament, the two team columns around the centre box (time, score,
// subtitle), and the channel. It does nothing when clicked.
Item {
    id: tile
    property var card
    objectName: "matchTile"
    height: content.implicitHeight + 2 * Scaling.r(16)

    component ScoreText: Text {
        textFormat: Text.PlainText
        color: Theme.white
        font.pixelSize: Scaling.legibleFont(20)
        font.bold: true
    }

    RectangularGlow {
        anchors.fill: frame
        anchors.topMargin: Scaling.r(6)
        glowRadius: Scaling.r(12)
        spread: 0.05
        cornerRadius: frame.radius + glowRadius
        color: Theme.black25
    }
    // A faint white light from the top-left corner to the bottom-right one.
    DiagonalFill {
        anchors.fill: parent
        radius: frame.radius
        gradient: Gradient {
            GradientStop { position: 0.0; color: Theme.white10 }
            GradientStop { position: 1.0; color: Theme.white3 }
        }
    }
    Rectangle {
        id: frame
        anchors.fill: parent
        radius: Scaling.r(24)
        color: Theme.clear
        border.width: 1
        border.color: tile.card && tile.card.isLive ? Theme.matchBlue35 : Theme.white12
    }

    Column {
        id: content
        x: Scaling.r(16)
        y: Scaling.r(16)
        width: parent.width - 2 * Scaling.r(16)

        Row {
            width: parent.width
            spacing: Scaling.r(10)
            Rectangle {
                id: chip
                objectName: "statusChip"
                width: chipText.text === "" ? Scaling.r(20) : chipText.implicitWidth + Scaling.r(16)
                height: Math.max(chipText.implicitHeight, Scaling.legibleFont(11)) + Scaling.r(6)
                radius: height / 2
                color: tile.card && tile.card.isLive ? Theme.roseRed : Theme.white8
                Text {
                    id: chipText
                    anchors.centerIn: parent
                    text: tile.card ? tile.card.statusLabel : ""
                    textFormat: Text.PlainText
                    color: Theme.white
                    font.pixelSize: Scaling.legibleFont(11)
                    font.bold: true
                }
            }
            Text {
                objectName: "tournamentText"
                anchors.verticalCenter: chip.verticalCenter
                width: parent.width - chip.width - parent.spacing
                horizontalAlignment: Text.AlignLeft // beside the chip, whatever the name's script
                text: tile.card ? tile.card.tournament : ""
                textFormat: Text.PlainText
                color: Theme.white70
                font.pixelSize: Scaling.legibleFont(12)
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }

        Item { width: 1; height: Scaling.r(14) }

        // Home, centre box and away from the start edge: mirrored with the card (home at the right in
        // Arabic), the home score on the home team's side.
        Row {
            id: teams
            objectName: "teamsRow"
            width: parent.width
            spacing: Scaling.r(12)
            readonly property real side: (width - Scaling.r(84) - 2 * spacing) / 2

            TeamColumn {
                id: home
                width: teams.side
                name: tile.card ? tile.card.homeTeam : ""
                logo: tile.card ? tile.card.homeLogo : ""
                isHome: true
            }
            Rectangle {
                id: centre
                objectName: "centreBox"
                width: Scaling.r(84)
                height: centreColumn.implicitHeight + 2 * Scaling.r(12)
                radius: Scaling.r(18)
                color: Theme.black20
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
                        color: Theme.white60
                        font.pixelSize: Scaling.legibleFont(12)
                        font.weight: Font.DemiBold
                    }
                    Item { visible: tile.card && tile.card.matchTime !== ""; width: 1; height: Scaling.r(6) }
                    Row {
                        objectName: "scoreRow"
                        anchors.horizontalCenter: parent.horizontalCenter
                        ScoreText { objectName: "homeScoreText"; text: tile.card ? tile.card.homeScore : "" }
                        ScoreText { text: tile.card ? tile.card.scoreJoin : "" }
                        ScoreText { objectName: "awayScoreText"; text: tile.card ? tile.card.awayScore : "" }
                    }
                    Item { width: 1; height: Scaling.r(4) }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: tile.card ? tile.card.subtitle : ""
                        textFormat: Text.PlainText
                        color: Theme.white60
                        font.pixelSize: Scaling.legibleFont(11)
                    }
                }
            }
            TeamColumn {
                id: away
                width: teams.side
                name: tile.card ? tile.card.awayTeam : ""
                logo: tile.card ? tile.card.awayLogo : ""
                isHome: false
            }
        }

        Item { visible: tile.card && tile.card.channel !== ""; width: 1; height: Scaling.r(12) }
        Text {
            objectName: "channelText"
            visible: tile.card && tile.card.channel !== ""
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: tile.card ? tile.card.channel : ""
            textFormat: Text.PlainText
            color: Theme.white70
            font.pixelSize: Scaling.legibleFont(13)
            font.bold: true
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
