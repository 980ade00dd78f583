import QtQuick
import Qt5Compat.GraphicalEffects

// A rounded box filled with a gradient from its top-left corner (position 0) to its bottom-right corner
// (position 1), its lines of one colour square to that diagonal. LinearGradient turns its direction in
// the box's own 0..1 coordinates, not in pixels, so in a box that is not square the corner-to-corner end
// point would tilt the lines and stop short of the far corner; this end point undoes that.
Item {
    id: fill
    property real radius
    property alias gradient: effect.gradient

    Rectangle {
        id: shape
        anchors.fill: parent
        radius: fill.radius
        visible: false
    }
    LinearGradient {
        id: effect
        anchors.fill: parent
        source: shape
        readonly property real w2: width * width
        readonly property real h2: height * height
        readonly property real k: w2 + h2 > 0 ? Math.sqrt((w2 + h2) / (w2 * w2 + h2 * h2)) : 1
        start: Qt.point(0, 0)
        end: Qt.point(k * w2, k * h2)
    }
}
