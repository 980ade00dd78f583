import QtQuick
import qorvex.ui

// A TV drawn from a few rectangles: a screen, a stand and two antenna strokes. Drawn, not a picture or a
// colour emoji, so a grid of cards without logos makes no texture and lays out no glyph for it.
Item {
    id: icon
    property color color: Theme.white60
    readonly property real stroke: Math.max(1.5, width * 0.065)
    width: 40; height: width

    Rectangle {
        // the antennas meet at the top of the screen
        x: icon.width * 0.5 - width; y: icon.height * 0.3 - height + icon.stroke
        width: icon.stroke; height: icon.height * 0.2
        radius: width / 2
        color: icon.color
        rotation: -40
        transformOrigin: Item.BottomRight
        antialiasing: true
    }
    Rectangle {
        x: icon.width * 0.5; y: icon.height * 0.3 - height + icon.stroke
        width: icon.stroke; height: icon.height * 0.24
        radius: width / 2
        color: icon.color
        rotation: 40
        transformOrigin: Item.BottomLeft
        antialiasing: true
    }
    Rectangle {
        x: icon.width * 0.1; y: icon.height * 0.3
        width: icon.width * 0.8; height: icon.height * 0.52
        radius: icon.width * 0.08
        color: Theme.clear
        border.color: icon.color
        border.width: icon.stroke
    }
    Rectangle {
        x: icon.width * 0.32; y: icon.height * 0.9
        width: icon.width * 0.36; height: icon.stroke
        radius: height / 2
        color: icon.color
    }
}
