import QtQuick
import QtQuick.Controls
import Qorvex 1.0
import qorvex.ui

// The picture of one filled slot: the video of its player (fitted or covering, as the slot says), the
// spinner while it buffers, the LIVE / time-shift badge and the play symbol while paused. A click on
// the video toggles play and pause; a click on the time-shift badge goes back to the live edge.
Rectangle {
    id: view
    // The badge keeps its corner in every language, as the slot's controls do.
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    property var player
    // Where the badge may start from the top (clear of what the screen lays over this slot's corner).
    property real topClearance: 0
    color: Theme.black
    clip: true

    MpvVideoItem {
        id: video
        objectName: "slotVideo"
        anchors.fill: parent
        output: view.player ? view.player.controller : null
    }
    MouseArea {
        anchors.fill: parent
        onClicked: if (view.player) view.player._togglePlayPause()
    }
    Spinner {
        objectName: "slotSpinner"
        anchors.centerIn: parent
        running: view.player ? view.player.isBuffering : false
        visible: running
    }
    Rectangle {
        objectName: "playSymbol"
        anchors.centerIn: parent
        visible: view.player ? view.player.showsPlaySymbol : false
        width: Scaling.r(80); height: width; radius: width / 2
        color: Theme.black60
        Text { anchors.centerIn: parent; text: "\u25B6"; color: Theme.white; font.pixelSize: Scaling.font(36) }
    }
    Rectangle {
        id: badge
        objectName: "statusBadge"
        readonly property bool live: view.player ? view.player.isLive : true
        // At the slot's top-left corner, above Change Channel.
        anchors { left: parent.left; top: parent.top; leftMargin: Scaling.w(12); topMargin: view.topClearance + Scaling.h(12) }
        width: badgeText.implicitWidth + Scaling.w(16); height: badgeText.implicitHeight + Scaling.h(8)
        radius: Scaling.r(4)
        color: live ? Theme.red : Theme.shimmerGrey
        Text {
            id: badgeText
            anchors.centerIn: parent
            text: badge.live ? "LIVE" : "\u27F2 TIME SHIFT \u2022 GO LIVE"
            textFormat: Text.PlainText
            color: Theme.white
            font.pixelSize: Scaling.font(12)
            font.bold: true
        }
        MouseArea {
            anchors.fill: parent
            enabled: !badge.live
            cursorShape: badge.live ? Qt.ArrowCursor : Qt.PointingHandCursor
            onClicked: view.player._goLive()
        }
    }
}
