import QtQuick
import Qt5Compat.GraphicalEffects

// A page's background blurred, for the frosted glass of the cards that lie over it (FrostedGlass). The
// background is copied at a quarter of its size, blurred there and kept: the copies are made again only
// when something in the background changes, never per frame, so `source` must hold nothing that moves
// (an animated item in it would blur the page again at every frame of its animation). A blur that wide
// is smooth, so the copy's small size cannot be seen when it is stretched back over the page.
Item {
    id: backdrop
    objectName: "blurredBackdrop"
    // The background layer (what lies behind the cards, and nothing of the cards themselves).
    property Item source
    // The standard deviation of the blur, in pixels of the page.
    property real deviation: 10
    // How many times smaller the blurred copy is than the page.
    readonly property real shrink: 4
    // The blurred page at the page's size: what a glass shows a part of.
    readonly property Item picture: blurred

    readonly property size copySize: source ? Qt.size(Math.max(1, Math.ceil(source.width / shrink)),
                                                      Math.max(1, Math.ceil(source.height / shrink)))
                                            : Qt.size(1, 1)

    ShaderEffectSource {
        id: copy
        visible: false
        sourceItem: backdrop.source
        width: backdrop.copySize.width
        height: backdrop.copySize.height
        textureSize: backdrop.copySize
        smooth: true
    }
    GaussianBlur {
        id: blur
        objectName: "backdropBlur"
        visible: false
        width: copy.width
        height: copy.height
        source: copy
        deviation: backdrop.deviation / backdrop.shrink
        radius: Math.ceil(3 * deviation)
        samples: 2 * radius + 1
    }
    ShaderEffectSource {
        id: blurred
        visible: false
        sourceItem: blur
        width: backdrop.source ? backdrop.source.width : 0
        height: backdrop.source ? backdrop.source.height : 0
        textureSize: backdrop.copySize
        smooth: true
    }
}
