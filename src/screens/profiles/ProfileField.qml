import QtQuick
import QtQuick.Controls
import Qorvex 1.0
import qorvex.ui

// A single-line field of the profile forms: a leading symbol, a hint, white text on a glass background,
// framed in white while it has the focus. Enter submits nothing: it only takes the focus away. Mirrored
// with the layout: the symbol at the start edge and the text from there, whatever its script.
TextField {
    id: field
    property string symbol: "" // the name of a VectorIcon
    property bool secret: false
    signal confirmed()
    height: Scaling.h(54) > 44 ? Scaling.h(54) : 44
    readonly property bool mirrored: LayoutMirroring.enabled
    leftPadding: mirrored ? padding + 4 : 44
    rightPadding: mirrored ? 44 : padding
    horizontalAlignment: TextInput.AlignLeft
    color: Theme.white
    placeholderTextColor: Theme.white50
    echoMode: secret ? TextInput.Password : TextInput.Normal
    passwordCharacter: "•"
    font.family: Theme.fontFamily
    font.pixelSize: 16
    selectByMouse: true
    background: Rectangle {
        radius: 12
        color: Theme.white8
        border.color: field.activeFocus ? Theme.white : Theme.clear
        border.width: field.activeFocus ? 1.5 : 0
        VectorIcon {
            anchors { verticalCenter: parent.verticalCenter; left: parent.left; leftMargin: 14 }
            width: 18
            name: field.symbol
            color: Theme.white70
        }
    }
    onAccepted: { focus = false; confirmed() }
}
