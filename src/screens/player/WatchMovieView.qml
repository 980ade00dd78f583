import QtQuick
import QtQuick.Controls
import Qorvex 1.0
import qorvex.ui

// The player page: the video filling the page (stretched), the subtitle lines, the buffering layer and
// the controls overlay. Every decision is the page's; this view lays out and forwards input.
Rectangle {
    id: root
    required property WatchMoviePage page
    readonly property color accent: Theme.alertRed
    readonly property real sh: Scaling.sh // the design scaling of the window
    readonly property real sv: Scaling.sv
    color: Theme.black

    MpvVideoItem {
        id: video
        objectName: "video"
        anchors.fill: parent
        output: root.page ? root.page.controller : null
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

    // The whole page is one pointer area: movement reveals, a tap that no control takes toggles.
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        onPositionChanged: if (root.page) root.page._onHover()
        onClicked: if (root.page) root.page._toggleControls()
    }

    Rectangle {
        objectName: "bufferingLayer"
        anchors.fill: parent
        visible: root.page ? root.page.isBuffering : false
        color: Theme.black60
        BusyIndicator {
            anchors.centerIn: parent
            running: parent.visible
            palette.dark: root.accent
        }
    }

    PlayerControls {
        anchors.fill: parent
        page: root.page
        accent: root.accent
        sh: root.sh
        sv: root.sv
    }
}
