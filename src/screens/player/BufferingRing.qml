import QtQuick
import QtQuick.Shapes
import qorvex.ui

// The buffering indicator: an arc in the player's accent red turning over a faint ring of the same
// colour. Drawn from our own shapes, so it looks the same whatever the controls style.
Item {
    id: ring
    property real stroke: 5
    implicitWidth: 64; implicitHeight: 64

    Shape {
        anchors.fill: parent
        layer.enabled: true
        layer.samples: 4
        ShapePath {
            strokeColor: Theme.alpha(Theme.playerAccent, 0.25)
            strokeWidth: ring.stroke
            fillColor: Theme.clear
            PathAngleArc {
                centerX: ring.width / 2; centerY: ring.height / 2
                radiusX: (ring.width - ring.stroke) / 2; radiusY: radiusX
                startAngle: 0; sweepAngle: 360
            }
        }
        ShapePath {
            strokeColor: Theme.playerAccent
            strokeWidth: ring.stroke
            fillColor: Theme.clear
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: ring.width / 2; centerY: ring.height / 2
                radiusX: (ring.width - ring.stroke) / 2; radiusY: radiusX
                startAngle: -90; sweepAngle: 100
            }
        }
        RotationAnimator on rotation { from: 0; to: 360; duration: 1000; loops: Animation.Infinite; running: ring.visible }
    }
}
