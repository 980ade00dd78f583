pragma Singleton
import QtQuick

QtObject {
    readonly property color background: "#0F1E2E"
    readonly property color accent: "#1E88E5"
    readonly property color purple: "#8E24AA"
    readonly property color text: "#FFFFFF"
    readonly property string fontFamily: "Vozorova"
}
