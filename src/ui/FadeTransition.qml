import QtQuick

Transition {
    id: fade
    property real targetOpacity: 1
    property int ms: 300
    NumberAnimation { property: "opacity"; from: 1 - fade.targetOpacity; to: fade.targetOpacity; duration: fade.ms; easing.type: Easing.InOutQuad }
}
