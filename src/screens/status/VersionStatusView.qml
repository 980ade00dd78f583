import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Qorvex 1.0
import qorvex.ui

// The update / system notice page. Fixed logical sizes (no design scaling).
Item {
    id: root
    required property VersionStatusPage page

    // The background runs diagonally, from the top left corner to the bottom right one.
    Shape {
        objectName: "statusBackground"
        anchors.fill: parent
        ShapePath {
            strokeWidth: -1
            fillGradient: LinearGradient {
                x1: 0; y1: 0
                x2: root.width; y2: root.height
                GradientStop { position: 0; color: Theme.statusNavy }
                GradientStop { position: 1; color: Theme.statusNight }
            }
            startX: 0; startY: 0
            PathLine { x: root.width; y: 0 }
            PathLine { x: root.width; y: root.height }
            PathLine { x: 0; y: root.height }
            PathLine { x: 0; y: 0 }
        }
    }

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, card.height + 48)
        clip: true

        Rectangle {
            id: card
            width: Math.min(520, root.width - 48)
            height: column.implicitHeight + 64
            anchors.centerIn: parent
            radius: 20
            color: Theme.statusDeep
            border.color: Theme.white15
            border.width: 1

            Column {
                id: column
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 32
                spacing: 18

                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 76; height: 76; radius: 38
                    color: Theme.statusBright10
                    Text {
                        anchors.centerIn: parent
                        text: page.statusIcon
                        font.pixelSize: 38
                        color: Theme.statusSky
                    }
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: page.statusTitle
                    textFormat: Text.PlainText
                    color: Theme.white
                    font.pixelSize: 24
                    font.bold: true
                    wrapMode: Text.Wrap
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: page.statusMessage
                    textFormat: Text.PlainText
                    color: Theme.mist
                    font.pixelSize: 16
                    lineHeight: 1.6
                    wrapMode: Text.Wrap
                }
                Button {
                    id: action
                    width: parent.width
                    height: 48
                    onClicked: page.onAction()
                    background: Rectangle { radius: 12; color: action.down ? Theme.statusBlue : Theme.statusBright }
                    contentItem: Text {
                        text: page.actionLabel + "  →"
                        textFormat: Text.PlainText
                        color: Theme.white
                        font.pixelSize: 16
                        font.bold: true
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                }
            }
        }
    }
}
