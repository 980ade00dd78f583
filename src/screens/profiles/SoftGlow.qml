import QtQuick
import QtQuick.Shapes
import qorvex.ui

// A large soft colour glow for the background decor: the colour in the middle fading out to nothing
// at the rim.
Shape {
    id: glow
    property color tint
    property real diameter: 600
    width: diameter
    height: diameter
    ShapePath {
        strokeWidth: -1
        strokeColor: Theme.clear
        fillGradient: RadialGradient {
            centerX: glow.width / 2; centerY: glow.height / 2; centerRadius: glow.width / 2
            focalX: centerX; focalY: centerY
            GradientStop { position: 0.0; color: glow.tint }
            GradientStop { position: 0.55; color: Theme.alpha(glow.tint, glow.tint.a * 0.4) }
            GradientStop { position: 1.0; color: Theme.clear }
        }
        startX: 0; startY: 0
        PathLine { x: glow.width; y: 0 }
        PathLine { x: glow.width; y: glow.height }
        PathLine { x: 0; y: glow.height }
        PathLine { x: 0; y: 0 }
    }
}
