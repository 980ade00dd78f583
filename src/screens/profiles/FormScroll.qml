import QtQuick
import Qorvex 1.0

// The scrolling of a profile form: toField brings a field into view 100 ms after it is asked (the
// offset read then, from the controller, so an error line shown meanwhile counts), in 300 ms, easing in
// and out; toTop goes back to the start in 400 ms, easing out, at once or 100 ms later. A scroll that
// would fire after its form has gone does nothing: the timers go with the form.
Item {
    id: scroll
    visible: false // a helper, never drawn (it may stand inside a form's column)
    required property Flickable form
    // The offset in design units of height that shows the field at a position.
    property var targetFor: function (position) { return 0 }

    function toField(position) {
        pending = position
        topDelay.stop()
        fieldDelay.restart()
    }
    function toTop() {
        fieldDelay.stop()
        topDelay.stop()
        run(0, 400, [0, 0, 0.58, 1, 1, 1])
    }
    function toTopSoon() {
        fieldDelay.stop()
        topDelay.restart()
    }

    property int pending: 0
    function run(to, duration, curve) {
        motion.stop()
        motion.to = Math.max(0, Math.min(to, form.contentHeight - form.height))
        motion.duration = duration
        motion.easing.bezierCurve = curve
        motion.start()
    }

    Timer {
        id: fieldDelay
        interval: 100
        onTriggered: scroll.run(scroll.targetFor(scroll.pending) * Scaling.sv, 300, [0.42, 0, 0.58, 1, 1, 1])
    }
    Timer { id: topDelay; interval: 100; onTriggered: scroll.toTop() }
    NumberAnimation {
        id: motion
        target: scroll.form
        property: "contentY"
        easing.type: Easing.Bezier
    }
}
