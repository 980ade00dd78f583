import QtQuick
import QtQuick.Shapes
import Qorvex 1.0
import qorvex.ui

// The snackbar of the navigation service, one at a time, at the top or the bottom of the window.
Item {
    id: snackbarLayer
    readonly property var queue: Navigation.snackbars

    Rectangle {
        id: bar
        objectName: "snackbar"
        visible: snackbarLayer.queue.showing
        width: Math.min(snackbarLayer.width - 32, 720)
        anchors.horizontalCenter: parent.horizontalCenter
        y: snackbarLayer.queue.atBottom ? snackbarLayer.height - height - 24 : 24
        radius: 12
        color: snackbarLayer.queue.color
        height: column.implicitHeight + 24

        // The request's icon before the texts, drawn on a 24 x 24 grid: an error outline (a ring with an
        // exclamation mark) or a warning (a triangle with one).
        Item {
            id: icon
            objectName: "snackbarIcon"
            readonly property bool warning: snackbarLayer.queue.icon === "warning"
            visible: snackbarLayer.queue.icon === "errorOutline" || warning
            // At the start edge, the texts after it (mirrored with the layout).
            anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
            width: visible ? 28 : 0
            height: 28
            Shape {
                width: 24
                height: 24
                scale: icon.height / 24
                transformOrigin: Item.TopLeft
                layer.enabled: true
                layer.samples: 4
                layer.textureSize: Qt.size(56, 56)
                ShapePath {
                    strokeColor: snackbarLayer.queue.iconColor
                    strokeWidth: 2
                    fillColor: Theme.clear
                    PathAngleArc { centerX: 12; centerY: 12; radiusX: icon.warning ? 0 : 9; radiusY: icon.warning ? 0 : 9; startAngle: 0; sweepAngle: 360 }
                }
                ShapePath {
                    strokeColor: icon.warning ? snackbarLayer.queue.iconColor : Theme.clear
                    strokeWidth: 2
                    fillColor: Theme.clear
                    joinStyle: ShapePath.RoundJoin
                    startX: 12; startY: 3.5
                    PathLine { x: 21.5; y: 20 }
                    PathLine { x: 2.5; y: 20 }
                    PathLine { x: 12; y: 3.5 }
                }
                ShapePath {
                    strokeColor: snackbarLayer.queue.iconColor
                    strokeWidth: 2.2
                    fillColor: Theme.clear
                    capStyle: ShapePath.RoundCap
                    startX: 12; startY: 7.5
                    PathLine { x: 12; y: 13 }
                    PathMove { x: 12; y: 16.5 }
                    PathLine { x: 12; y: 16.6 }
                }
            }
        }

        Column {
            id: column
            anchors.left: icon.right
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: icon.visible ? 12 : 16
            anchors.rightMargin: 16
            spacing: 4
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                text: snackbarLayer.queue.title
                textFormat: Text.PlainText
                color: Theme.white
                font.bold: true
                font.pixelSize: 16
                wrapMode: Text.Wrap
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                text: snackbarLayer.queue.message
                textFormat: Text.PlainText
                color: Theme.white
                font.pixelSize: 14
                wrapMode: Text.Wrap
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: snackbarLayer.queue.closeCurrent()
        }
    }
}
