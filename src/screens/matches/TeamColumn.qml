import QtQuick
import Qt5Compat.GraphicalEffects
import qorvex.screens.home
import Qorvex 1.0
import qorvex.ui

// A team: its logo in a rounded square (a football icon when there is no address or it cannot be
// loaded) and its name on at most two lines. The home side aligns to the start edge of the card, the away
// side to the end edge; both follow the card's mirroring.
Item {
    id: team
    property string name
    property string logo   // an http/https address or ""
    property bool isHome: true
    height: column.implicitHeight

    Column {
        id: column
        width: parent.width
        spacing: Scaling.r(8)
        Rectangle {
            id: square
            objectName: team.isHome ? "homeLogo" : "awayLogo"
            anchors.left: team.isHome ? parent.left : undefined
            anchors.right: team.isHome ? undefined : parent.right
            width: Scaling.r(48)
            height: Scaling.r(48)
            radius: Scaling.r(16)
            color: Theme.white8
            Image {
                id: picture
                anchors.fill: parent
                source: team.logo
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                visible: false
            }
            OpacityMask {
                anchors.fill: parent
                visible: picture.status === Image.Ready
                source: picture
                maskSource: Rectangle { width: square.width; height: square.height; radius: square.radius }
            }
            HubIcon {
                anchors.centerIn: parent
                visible: picture.status !== Image.Ready
                name: "football"
                size: parent.width * 0.55
                color: Theme.white54
            }
        }
        Text {
            width: parent.width
            horizontalAlignment: team.isHome ? Text.AlignLeft : Text.AlignRight
            text: team.name
            textFormat: Text.PlainText
            color: Theme.white
            font.pixelSize: Scaling.legibleFont(13)
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
}
