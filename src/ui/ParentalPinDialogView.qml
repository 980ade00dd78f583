import QtQuick
import QtQuick.Controls
import Qorvex 1.0
import qorvex.ui

// The parental PIN prompt: a red lock and the title, the sentence, the item's name in quotes, a field of
// four obscured characters, Cancel and Confirm. Enter confirms, Escape cancels. A focus scope, so the
// field holds the keyboard while the prompt shows.
FocusScope {
    id: root
    objectName: "parentalPinDialog"
    property var overlay
    focus: true
    Keys.onEscapePressed: (event) => { overlay.cancelParentalPin(); event.accepted = true }

    Connections {
        target: root.overlay
        function onFieldCleared() { pinField.text = "" }
    }

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(460, root.width - 40)
        height: body.implicitHeight + 48
        radius: 16
        color: Theme.background
        border.color: Theme.white15
        border.width: 1
        MouseArea { anchors.fill: parent }

        Column {
            id: body
            anchors.fill: parent
            anchors.margins: 24
            spacing: 16

            Row {
                spacing: 10
                VectorIcon {
                    objectName: "pinLockIcon"
                    name: "lock"
                    color: Theme.errorRed
                    width: 24
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    objectName: "pinTitle"
                    text: root.overlay.title
                    textFormat: Text.PlainText
                    color: Theme.white
                    font.pixelSize: 20
                    font.bold: true
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            Text {
                width: parent.width
                text: root.overlay.message
                textFormat: Text.PlainText
                color: Theme.white80
                font.pixelSize: 15
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
            Text {
                objectName: "pinItemName"
                width: parent.width
                text: "\"" + root.overlay.itemName + "\""
                textFormat: Text.PlainText
                color: Theme.orange
                font.pixelSize: 16
                font.bold: true
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
            TextField {
                id: pinField
                objectName: "pinField"
                width: parent.width
                focus: true
                echoMode: TextInput.Password
                passwordCharacter: "•"
                passwordMaskDelay: 0
                maximumLength: 4
                horizontalAlignment: TextInput.AlignHCenter
                font.letterSpacing: 12
                font.pixelSize: 20
                placeholderText: "••••"
                inputMethodHints: Qt.ImhPreferNumbers
                // The key symbol at the start edge (mirrored with the layout).
                readonly property bool mirrored: LayoutMirroring.enabled
                leftPadding: mirrored ? padding : 40
                rightPadding: mirrored ? 40 : padding
                color: Theme.white
                background: Rectangle {
                    radius: 10
                    color: Theme.white8
                    border.color: pinField.activeFocus ? Theme.accent : Theme.white20
                    VectorIcon {
                        objectName: "pinKeyIcon"
                        name: "key"
                        color: Theme.errorRed
                        width: 20
                        anchors { verticalCenter: parent.verticalCenter; left: parent.left; leftMargin: 12 }
                    }
                }
                onTextChanged: root.overlay.onParentalPinChanged(text)
                Keys.onReturnPressed: (event) => { root.overlay.confirmParentalPin(); event.accepted = true }
                Keys.onEnterPressed: (event) => { root.overlay.confirmParentalPin(); event.accepted = true }
            }
            Row {
                anchors.right: parent.right
                spacing: 12
                DialogButton {
                    objectName: "pinCancel"
                    text: root.overlay.cancelText
                    raised: false
                    tint: Theme.white
                    onClicked: root.overlay.cancelParentalPin()
                }
                DialogButton {
                    objectName: "pinConfirm"
                    text: root.overlay.confirmText
                    tint: Theme.accent
                    onClicked: root.overlay.confirmParentalPin()
                }
            }
        }
    }
}
