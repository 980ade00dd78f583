import QtQuick
import Qt5Compat.GraphicalEffects

// Frosted glass: the part of a page's blurred background (a BlurredBackdrop) that lies behind this item,
// in a rounded shape, under the glass's own tint (its children). What it shows is made into a texture
// only when it changes and drawn from there at every frame: the glass follows its place over the page
// through `moves`, the values that move it (its own place and those of the items that carry it: a
// scale, an entrance's shift, a scroll), and reads its part again when one of them changes.
Item {
    id: glass
    objectName: "frostedGlass"
    property BlurredBackdrop backdrop
    property real radius: 0
    property var moves: []
    // Drawn over the blurred part, inside the shape.
    default property alias tint: tintLayer.data

    // Where the glass lies over the background, in the background's coordinates.
    readonly property rect place: {
        // Read so that a move, or a new size, places the glass again.
        glass.moves; glass.width; glass.height
        return backdrop && backdrop.source ? glass.mapToItem(backdrop.source, 0, 0, glass.width, glass.height)
                                           : Qt.rect(0, 0, 0, 0)
    }

    Item {
        id: face
        anchors.fill: parent
        visible: false
        ShaderEffectSource {
            objectName: "glassPicture"
            anchors.fill: parent
            sourceItem: glass.backdrop ? glass.backdrop.picture : null
            sourceRect: glass.place
            // The blurred copy is small already: its part is taken at the copy's own scale.
            textureSize: glass.backdrop ? Qt.size(Math.max(1, Math.ceil(glass.place.width / glass.backdrop.shrink)),
                                                  Math.max(1, Math.ceil(glass.place.height / glass.backdrop.shrink)))
                                        : Qt.size(1, 1)
            smooth: true
        }
        Item {
            id: tintLayer
            anchors.fill: parent
        }
    }
    Rectangle {
        id: shape
        anchors.fill: parent
        visible: false
        radius: glass.radius
    }
    OpacityMask {
        anchors.fill: parent
        source: face
        maskSource: shape
        cached: true
    }
}
