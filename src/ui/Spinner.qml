import QtQuick
import QtQuick.Templates as T
import qorvex.ui

// The busy indicator of every page: a ring of dots turning, drawn in `color` whatever the Controls style
// (Fusion paints its own with the palette's text colour, Basic with its dark colour, both dark on these
// pages). It turns only while it runs and is shown: a running spinner that is hidden, or whose page is,
// keeps no animation going and so no frames being drawn.
T.BusyIndicator {
    id: control

    property color color: Theme.white
    // Running and shown (visible is false as well when an item above it is hidden).
    readonly property bool spinning: running && visible

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 4

    contentItem: Item {
        id: ring
        implicitWidth: 40
        implicitHeight: 40
        opacity: control.running ? 1 : 0
        Behavior on opacity { OpacityAnimator { duration: 250 } }

        readonly property real side: Math.min(width, height)
        readonly property real dot: Math.max(2, side * 0.2)

        Repeater {
            model: 8
            Rectangle {
                required property int index
                readonly property real angle: -index * Math.PI / 4
                x: (ring.width - width) / 2 + (ring.side - ring.dot) / 2 * Math.sin(angle)
                y: (ring.height - height) / 2 - (ring.side - ring.dot) / 2 * Math.cos(angle)
                width: ring.dot
                height: width
                radius: width / 2
                color: control.color
                // The leading dot whole, the ones behind it (counter-clockwise) fading.
                opacity: 1 - index * 0.11
            }
        }

        RotationAnimator on rotation {
            running: control.spinning
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
        }
    }
}
