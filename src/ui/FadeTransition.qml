import QtQuick

Transition {
    property real to: 1
    property int duration: 300
    NumberAnimation { property: "opacity"; from: 1 - to; to: to; duration: duration; easing.type: Easing.InOutQuad }
}
