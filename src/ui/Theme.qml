pragma Singleton
import QtQuick

QtObject {
    readonly property color background: "#0F1E2E"
    readonly property color accent: "#1E88E5"
    readonly property color purple: "#8E24AA"
    readonly property color text: "#FFFFFF"
    // White and black at the opacities the views use (alpha first: #AARRGGBB).
    readonly property color white: "#FFFFFFFF"
    readonly property color white80: "#CCFFFFFF"
    readonly property color white70: "#B3FFFFFF"
    readonly property color white60: "#99FFFFFF"
    readonly property color white50: "#80FFFFFF"
    readonly property color white20: "#33FFFFFF"
    readonly property color white15: "#26FFFFFF"
    readonly property color white10: "#1AFFFFFF"
    readonly property color white8: "#14FFFFFF"
    readonly property color white5: "#0DFFFFFF"
    readonly property color black50: "#80000000"
    readonly property color black40: "#66000000"
    readonly property color black30: "#4D000000"
    readonly property color clear: "#00000000"
    readonly property color blue: "#2196F3"
    // The dark slate of profile tiles and dialogs, and the warm accents.
    readonly property color slate: "#1F2B38"
    readonly property color coral: "#FF7F50"
    readonly property color red: "#E53935"
    readonly property color errorRed: "#F44336"
    readonly property color orange: "#FF9800"
    readonly property color amber: "#FFC107"
    readonly property color blueGrey: "#607D8B"
    readonly property color grey: "#808080"
    readonly property color paleGrey: "#9E9E9E"
    readonly property color coral50: "#80FF7F50"
    readonly property color accent30: "#4D1E88E5"
    readonly property color accent22: "#381E88E5"
    readonly property color purple22: "#388E24AA"
    readonly property string fontFamily: "Vozorova"

    // A theme colour at another opacity (for opacities that move, such as a pulsing glow).
    function alpha(colour, opacity) { return Qt.rgba(colour.r, colour.g, colour.b, opacity) }
}
