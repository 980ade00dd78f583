import QtQuick
import QtQuick.Shapes
import Qorvex 1.0
import qorvex.ui

// The playlist download page: black, a white circular progress indicator in the centre. After a failed
// download it shows the failure text; a click then leaves the page.
Rectangle {
    id: root
    required property DownloadPlaylistPage page
    readonly property bool failed: page.failed
    color: Theme.black

    Shape {
        id: spinner
        objectName: "spinner"
        visible: !root.failed
        anchors.centerIn: parent
        width: 40
        height: 40
        layer.enabled: true
        layer.samples: 4

        ShapePath {
            strokeColor: Theme.white
            strokeWidth: 3
            fillColor: Theme.clear
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: spinner.width / 2
                centerY: spinner.height / 2
                radiusX: spinner.width / 2 - 2
                radiusY: spinner.height / 2 - 2
                startAngle: 0
                sweepAngle: 270
            }
        }

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: spinner.visible
        }
    }

    Text {
        objectName: "failureText"
        visible: root.failed
        anchors.centerIn: parent
        width: parent.width * 0.8
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: page.failureText
        textFormat: Text.PlainText
        color: Theme.white
        font.pixelSize: 18
    }

    MouseArea {
        anchors.fill: parent
        enabled: root.failed
        onClicked: page._onFailedTap()
    }
}
