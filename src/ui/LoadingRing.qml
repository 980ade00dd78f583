import QtQuick
import qorvex.ui

// A thin light ring turning: a picture is on its way. Two rectangles and an animator on the render
// thread, light enough for every card of a grid that is loading its pictures. It turns only while it is
// shown: under a covering page (a picture's request still hanging) it keeps no frame being drawn.
Item {
    id: ring
    width: 28; height: width

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Theme.clear
        border.color: Theme.white20
        border.width: 2
    }
    Rectangle {
        x: (ring.width - width) / 2; y: 0
        width: Math.max(3, ring.width * 0.18); height: width; radius: width / 2
        color: Theme.white90
    }
    RotationAnimator on rotation {
        running: ring.visible
        from: 0; to: 360; duration: 900; loops: Animation.Infinite
    }
}
