import QtQuick
import QtQuick.Controls
import Qorvex 1.0
import qorvex.ui

// The player page: the video filling the page (stretched), the subtitle lines, the buffering layer and
// the controls overlay. Every decision is the page's; this view lays out and forwards input. The video
// item is the page's black ground too (it is black until the first picture), so nothing is drawn under it.
Item {
    id: root
    required property WatchMoviePage page
    readonly property real sh: Scaling.sh // the design scaling of the window
    readonly property real sv: Scaling.sv

    // What the controls lie over: the picture (blurred by the video item beneath the controls' shades)
    // with its subtitles and the buffering layer.
    Item {
        id: picture
        anchors.fill: parent

        MpvVideoItem {
            id: video
            objectName: "video"
            anchors.fill: parent
            output: root.page ? root.page.controller : null
            // Blurred beneath the controls' shades for as long as any of them shows, their fades
            // included.
            blurredParts: controls.seen ? controls.shades : []
            blurredOpacity: controls.opacity
        }

        // Subtitles, drawn here from the player's sub-text.
        Rectangle {
            objectName: "subtitles"
            visible: subtitleText.text.length > 0
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 60 * root.sv
            width: Math.min(subtitleText.implicitWidth + 24 * root.sh, root.width * 0.9)
            height: subtitleText.implicitHeight + 8 * root.sv
            color: Theme.black67
            radius: 4
            Text {
                id: subtitleText
                anchors.centerIn: parent
                width: Math.min(implicitWidth, root.width * 0.9 - 24 * root.sh)
                text: root.page && root.page.controller ? root.page.controller.subtitleText : ""
                textFormat: Text.PlainText
                color: Theme.white
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                font.pixelSize: 32 * root.sh
            }
        }

        Rectangle {
            objectName: "bufferingLayer"
            anchors.fill: parent
            visible: root.page ? root.page.isBuffering : false
            color: Theme.black60
            BufferingRing {
                objectName: "bufferingIndicator"
                anchors.centerIn: parent
                width: 64 * root.sv; height: width
                stroke: 5 * root.sv
            }
        }
    }

    // Pointer movement anywhere on the page, over the controls too, reveals them and restarts their
    // hide time; a tap that no control takes toggles them.
    HoverHandler {
        onPointChanged: if (hovered) root.page.pointerMoved(point.scenePosition)
    }
    MouseArea {
        anchors.fill: parent
        onClicked: root.page._toggleControls()
    }

    PlayerControls {
        id: controls
        anchors.fill: parent
        page: root.page
        sh: root.sh
        sv: root.sv
    }
}
