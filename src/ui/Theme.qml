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
    readonly property color white20: "#33FFFFFF"
    readonly property color white15: "#26FFFFFF"
    readonly property color white10: "#1AFFFFFF"
    readonly property color white8: "#14FFFFFF"
    readonly property color white5: "#0DFFFFFF"
    readonly property color black40: "#66000000"
    readonly property color clear: "#00000000"
    readonly property color blue: "#2196F3"
    // The player page's accent: the primary button, the sliders' filled parts, the buffering ring.
    readonly property color playerAccent: "#FF3333"
    readonly property string fontFamily: "Vozorova"
}
