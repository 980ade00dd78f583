import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Qorvex 1.0
import qorvex.ui
import qorvex.screens.home

// Today's matches: header, summary card and the match cards. Fixed English texts; outside texts shown
// as plain text; logos only from the http/https addresses the page hands over.
Item {
    id: root
    objectName: "matchesView"
    required property MatchesPage page

    LinearGradient {
        anchors.fill: parent
        start: Qt.point(0, 0)
        end: Qt.point(width, height)
        gradient: Gradient {
            GradientStop { position: 0.0; color: Theme.matchesNight }
            GradientStop { position: 1.0; color: Theme.matchesNavy }
        }
    }

    Column {
        id: top
        width: parent.width

        // ---- header
        Item {
            width: parent.width
            height: Scaling.h(16) + Math.max(back.height, titles.height) + Scaling.h(10)
            Rectangle {
                id: back
                objectName: "backButton"
                anchors { left: parent.left; leftMargin: Scaling.w(20) }
                y: Scaling.h(16)
                width: Math.max(36, Scaling.r(46)); height: width; radius: width / 2
                color: Theme.white8
                HubIcon { anchors.centerIn: parent; name: L10n.rtl ? "arrow_forward" : "arrow_back"; size: parent.width * 0.5 }
                MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: page.goBack() }
            }
            Column {
                id: titles
                anchors.left: back.right
                anchors.leftMargin: Scaling.w(14)
                anchors.verticalCenter: back.verticalCenter
                Text {
                    anchors.left: parent.left
                    text: "Today's Match"
                    textFormat: Text.PlainText
                    color: Theme.white
                    font.pixelSize: Scaling.legibleFont(24)
                    font.bold: true
                }
                Text {
                    anchors.left: parent.left
                    text: "Live football moments"
                    textFormat: Text.PlainText
                    color: Theme.white70
                    font.pixelSize: Scaling.legibleFont(13)
                }
            }
        }

        // ---- summary card
        Item {
            width: parent.width
            height: summary.height + Scaling.h(16)
            RectangularGlow {
                anchors.fill: summary
                anchors.topMargin: Scaling.h(12)
                glowRadius: Scaling.r(24)
                spread: 0.05
                cornerRadius: summary.radius + glowRadius
                color: Theme.matchBlue33
            }
            Item {
                id: summary
                objectName: "summaryCard"
                readonly property real radius: Scaling.r(28)
                x: Scaling.w(20)
                width: parent.width - 2 * Scaling.w(20)
                height: summaryRow.implicitHeight + 2 * Scaling.r(18)
                DiagonalFill {
                    anchors.fill: parent
                    radius: summary.radius
                    gradient: Gradient {
                        GradientStop { position: 0.0; color: Theme.matchesBlue }
                        GradientStop { position: 0.5; color: Theme.matchBlue }
                        GradientStop { position: 1.0; color: Theme.matchesViolet }
                    }
                }
                Item {
                    id: summaryRow
                    anchors.fill: parent
                    anchors.margins: Scaling.r(18)
                    implicitHeight: Math.max(summaryText.implicitHeight, countsBox.height)
                    Column {
                        id: summaryText
                        anchors.left: parent.left // at the start edge, the counts at the end
                        width: parent.width - countsBox.width - Scaling.w(18)
                        spacing: Scaling.h(8)
                        Row {
                            anchors.left: parent.left
                            spacing: Scaling.w(8)
                            Rectangle {
                                width: todayText.implicitWidth + Scaling.w(16)
                                height: todayText.implicitHeight + Scaling.h(6)
                                radius: height / 2
                                color: Theme.white16
                                Text {
                                    id: todayText
                                    anchors.centerIn: parent
                                    text: "TODAY"
                                    textFormat: Text.PlainText
                                    color: Theme.white
                                    font.pixelSize: Scaling.legibleFont(11)
                                    font.bold: true
                                    font.letterSpacing: 1.2
                                }
                            }
                            HubIcon { name: "football"; size: Scaling.legibleFont(18); color: Theme.white70; anchors.verticalCenter: parent.verticalCenter }
                        }
                        Text {
                            width: parent.width
                            horizontalAlignment: Text.AlignLeft
                            text: "Today's Matches"
                            textFormat: Text.PlainText
                            color: Theme.white
                            font.pixelSize: Scaling.legibleFont(20)
                            font.bold: true
                        }
                        Text {
                            width: parent.width
                            horizontalAlignment: Text.AlignLeft
                            text: "Stay on top of every live kick-off and game in one elegant view."
                            textFormat: Text.PlainText
                            color: Theme.white70
                            font.pixelSize: Scaling.legibleFont(13)
                            lineHeight: 1.4
                            wrapMode: Text.Wrap
                        }
                    }
                    Rectangle {
                        id: countsBox
                        objectName: "countsBox"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: countsColumn.implicitWidth + 2 * Scaling.w(16)
                        height: countsColumn.implicitHeight + 2 * Scaling.h(12)
                        radius: Scaling.r(16)
                        color: Theme.white16
                        Column {
                            id: countsColumn
                            anchors.centerIn: parent
                            Text {
                                objectName: "liveCountText"
                                text: page.liveCount + " LIVE"
                                textFormat: Text.PlainText
                                color: Theme.white
                                font.pixelSize: Scaling.legibleFont(16)
                                font.bold: true
                            }
                            Text {
                                objectName: "upcomingCountText"
                                text: String(page.upcomingCount)
                                textFormat: Text.PlainText
                                color: Theme.white70
                                font.pixelSize: Scaling.legibleFont(12)
                            }
                        }
                    }
                }
            }
        }
    }

    // ---- body
    Item {
        id: body
        anchors.top: top.bottom
        anchors.topMargin: Scaling.h(16)
        anchors.bottom: parent.bottom
        width: parent.width
        readonly property string state: page.bodyState

        Spinner {
            objectName: "matchesSpinner"
            anchors.centerIn: parent
            visible: body.state === "loading"
            running: visible
        }
        Text {
            objectName: "bodyMessage"
            visible: body.state === "error" || body.state === "empty"
            anchors.centerIn: parent
            width: parent.width - 2 * Scaling.w(24)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: body.state === "error" ? page.errorText : "No matches available right now."
            textFormat: Text.PlainText
            color: Theme.white70
            font.pixelSize: Scaling.legibleFont(15)
        }
        ListView {
            id: list
            objectName: "matchList"
            visible: body.state === "list"
            anchors.fill: parent
            anchors.leftMargin: Scaling.w(20)
            anchors.rightMargin: Scaling.w(20)
            topMargin: Scaling.h(4)
            bottomMargin: Scaling.h(24)
            spacing: Scaling.h(12)
            clip: true
            model: visible ? page.cards : []
            delegate: MatchTile {
                required property var modelData
                width: list.width
                card: modelData
            }
        }
    }
}
