import QtQuick
import Qt5Compat.GraphicalEffects
import qorvex.ui

// The brand logo with a light band turning over it. The caller gives width and height; the logo is fit
// inside without cropping. Over the logo's opaque pixels only, a white linear gradient from the top-left
// to the bottom-right corner, turned about the centre by phase x 2 pi, is laid source-atop: opaque white
// shows the logo as a white silhouette, the translucent band lets its own colours through.
Item {
    id: root

    // 0..1, one full turn of the gradient every 2.5 s.
    property real phase: 0
    readonly property real angle: phase * 2 * Math.PI

    NumberAnimation on phase {
        objectName: "shimmerAnimation"
        from: 0
        to: 1
        duration: 2500
        loops: Animation.Infinite
        running: root.visible
    }

    BrandLogoImage {
        id: logo
        objectName: "logoImage"
        anchors.fill: parent
        visible: false
    }

    // The logo with the gradient drawn over its whole box ...
    Item {
        id: tinted
        anchors.fill: parent
        visible: false

        BrandLogoImage {
            anchors.fill: parent
        }

        LinearGradient {
            anchors.fill: parent
            cached: false
            // The top-left -> bottom-right diagonal, turned about the centre.
            readonly property real cx: width / 2
            readonly property real cy: height / 2
            readonly property real dx: (width / 2) * Math.cos(root.angle) - (height / 2) * Math.sin(root.angle)
            readonly property real dy: (width / 2) * Math.sin(root.angle) + (height / 2) * Math.cos(root.angle)
            start: Qt.point(cx - dx, cy - dy)
            end: Qt.point(cx + dx, cy + dy)
            gradient: Gradient {
                GradientStop { position: 0.0; color: Theme.white }
                GradientStop { position: 0.3; color: Theme.white }
                GradientStop { position: 0.45; color: Theme.white20 }
                GradientStop { position: 0.55; color: Theme.white80 }
                GradientStop { position: 0.7; color: Theme.white }
                GradientStop { position: 1.0; color: Theme.white }
            }
        }
    }

    // ... kept only where the logo itself is opaque.
    OpacityMask {
        anchors.fill: parent
        source: tinted
        maskSource: logo
        cached: false
    }
}
