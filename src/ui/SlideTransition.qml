import QtQuick

// The page stack's own page change (the one the toolkit's StackView gives when nothing overrides it):
// the page slides along the width, from `from` to `to` times the stack's width, over 400 ms easing out.
// (The style animates x on the render thread; here it moves on the page's own thread, so the page's x
// is where it is drawn while it moves.)
Transition {
    id: slide
    property Item stack
    property real from: 0
    property real to: 0
    readonly property real direction: stack && stack.mirrored ? -1 : 1
    NumberAnimation {
        property: "x"
        from: slide.direction * slide.from * (slide.stack ? slide.stack.width : 0)
        to: slide.direction * slide.to * (slide.stack ? slide.stack.width : 0)
        duration: 400
        easing.type: Easing.OutCubic
    }
}
