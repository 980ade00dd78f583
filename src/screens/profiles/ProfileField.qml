import QtQuick
import QtQuick.Controls
import Qorvex 1.0
import qorvex.ui

// A single-line field of the profile forms: a leading symbol, a hint, white text on a glass background,
// framed in white while it has the focus. Enter submits nothing: it only takes the focus away.
TextField {
    id: field
    property string symbol: ""
    property bool secret: false
    signal confirmed()
    height: Scaling.h(54) > 44 ? Scaling.h(54) : 44
    leftPadding: 44
    color: "white"
    placeholderTextColor: Qt.rgba(1, 1, 1, 0.5)
    echoMode: secret ? TextInput.Password : TextInput.Normal
    passwordCharacter: "•"
    font.family: Theme.fontFamily
    font.pixelSize: 16
    selectByMouse: true
    background: Rectangle {
        radius: 12
        color: Qt.rgba(1, 1, 1, 0.08)
        border.color: field.activeFocus ? "white" : "transparent"
        border.width: field.activeFocus ? 1.5 : 0
        Text {
            anchors.verticalCenter: parent.verticalCenter
            x: 14
            text: field.symbol
            color: Qt.rgba(1, 1, 1, 0.7)
            font.pixelSize: 16
        }
    }
    onAccepted: { focus = false; confirmed() }
}
