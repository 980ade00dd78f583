import QtQuick
import Qt5Compat.GraphicalEffects
import Qorvex 1.0
import qorvex.ui

// The splash screen: two faint background circles, a pulsing blue glow, the brand logo growing in with
// an elastic scale and three bouncing dots. Sizes come from the page (SplashLayout).
Rectangle {
    id: root
    required property SplashScreen page
    readonly property var m: page.layoutFor(Scaling.windowWidth, Scaling.windowHeight)

    // Entrance (2 s, once): the logo's scale and opacity, the dots' opacity.
    property real logoScale: 0
    property real logoOpacity: 0
    property real dotsOpacity: 0
    // 0 -> 1 -> 0, one second each way, for as long as the page lives.
    property real glow: 0

    color: Theme.background

    ParallelAnimation {
        id: entrance
        objectName: "entranceAnimation"
        running: true
        NumberAnimation { target: root; property: "logoScale"; from: 0; to: 1; duration: 2000; easing.type: Easing.OutElastic }
        NumberAnimation { target: root; property: "logoOpacity"; from: 0; to: 1; duration: 1000; easing.type: Easing.InQuad }
        SequentialAnimation {
            PauseAnimation { duration: 1400 }
            NumberAnimation { target: root; property: "dotsOpacity"; from: 0; to: 1; duration: 600; easing.type: Easing.InQuad }
        }
    }

    SequentialAnimation {
        objectName: "glowAnimation"
        running: true
        loops: Animation.Infinite
        NumberAnimation { target: root; property: "glow"; from: 0; to: 1; duration: 1000; easing.type: Easing.InOutQuad }
        NumberAnimation { target: root; property: "glow"; from: 1; to: 0; duration: 1000; easing.type: Easing.InOutQuad }
    }

    // Background decoration: white at 2 %, radii in logical pixels.
    Repeater {
        model: [{ cx: 0.2, cy: 0.2, r: 100 }, { cx: 0.8, cy: 0.8, r: 150 }]
        Rectangle {
            required property var modelData
            x: root.width * modelData.cx - modelData.r
            y: root.height * modelData.cy - modelData.r
            width: 2 * modelData.r
            height: width
            radius: modelData.r
            color: Theme.white2
        }
    }

    RadialGradient {
        objectName: "glow"
        anchors.centerIn: parent
        width: root.m.glowSize || 0
        height: width
        horizontalRadius: width / 2
        verticalRadius: height / 2
        gradient: Gradient {
            GradientStop { position: 0.0; color: Theme.alpha(Theme.accent, 0.05 + 0.05 * root.glow) }
            GradientStop { position: 1.0; color: Theme.accent0 }
        }
    }

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.height)
        boundsBehavior: Flickable.StopAtBounds
        interactive: column.height > height

        Column {
            id: column
            anchors.horizontalCenter: parent.horizontalCenter
            y: Math.max(0, (root.height - height) / 2)
            spacing: root.m.logoDotsGap || 0

            ShimmerBrandLogo {
                objectName: "splashLogo"
                anchors.horizontalCenter: parent.horizontalCenter
                width: root.m.logoSize || 0
                height: width
                scale: root.logoScale
                opacity: root.logoOpacity
            }

            Row {
                id: dots
                objectName: "bouncingDots"
                anchors.horizontalCenter: parent.horizontalCenter
                opacity: root.dotsOpacity

                Repeater {
                    model: 3
                    Item {
                        id: slot
                        required property int index
                        property real lift: 0
                        width: (root.m.dotSize || 0) + 2 * (root.m.dotMargin || 0)
                        height: (root.m.dotSize || 0) + (root.m.dotLift || 0)

                        Rectangle {
                            x: root.m.dotMargin || 0
                            y: (root.m.dotLift || 0) + slot.lift
                            width: root.m.dotSize || 0
                            height: width
                            radius: width / 2
                            color: Theme.white40
                        }

                        SequentialAnimation {
                            id: bounce
                            loops: Animation.Infinite
                            NumberAnimation { target: slot; property: "lift"; from: 0; to: -(root.m.dotLift || 0); duration: 500; easing.type: Easing.InOutQuad }
                            NumberAnimation { target: slot; property: "lift"; from: -(root.m.dotLift || 0); to: 0; duration: 500; easing.type: Easing.InOutQuad }
                        }
                        // Dot i starts i x 150 ms after the dots were made.
                        Timer {
                            interval: Math.max(1, slot.index * 150)
                            running: true
                            onTriggered: bounce.start()
                        }
                    }
                }
            }
        }
    }
}
