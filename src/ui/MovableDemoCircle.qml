import QtQuick
import Qorvex 1.0

// The translucent red "DEMO" disc that drifts between (top 100, right 50) and (top 300, right 150) design
// units of its parent, 3 s each way. Lay it as the last child of a layout that stacks its children; it
// places itself from the parent's top and right edges, by x and y so that it keeps to the right edge in
// a mirrored (Arabic) layout too, and takes no input. Its drift holds while it is hidden (its page covered)
// and goes on from where it stood when it is shown again, drawing no frame meanwhile.
Item {
    id: root

    enabled: false
    z: 1000
    x: (parent ? parent.width : 0) - geometry.rightMargin - width
    y: geometry.topMargin
    width: geometry.diameter
    height: geometry.diameter

    DemoBadgeGeometry {
        id: geometry
        objectName: "badgeGeometry"
        scaling: Scaling
    }

    SequentialAnimation {
        objectName: "driftAnimation"
        loops: Animation.Infinite
        running: true
        paused: !root.visible
        // Ease-in-out both ways.
        NumberAnimation {
            objectName: "driftForward"
            target: geometry; property: "progress"; from: 0; to: 1; duration: 3000
            easing.type: Easing.BezierSpline; easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
        }
        NumberAnimation {
            objectName: "driftBack"
            target: geometry; property: "progress"; from: 1; to: 0; duration: 3000
            easing.type: Easing.BezierSpline; easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
        }
    }

    Rectangle {
        objectName: "badgeDisc"
        anchors.fill: parent
        radius: width / 2
        color: Theme.pureRed30
    }

    Text {
        objectName: "badgeText"
        anchors.centerIn: parent
        text: "DEMO"
        color: Theme.white
        font.family: Theme.fontFamily
        font.bold: true
        font.pixelSize: Scaling.font(12)
    }
}
