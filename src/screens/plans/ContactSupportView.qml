import QtQuick
import QtQuick.Controls
import Qorvex 1.0
import qorvex.ui
import qorvex.screens.home

// The contact dialog of the plans page: over a black veil at 80 %, the support number as selectable text.
Item {
    id: root
    objectName: "contactSupportView"
    property var overlay
    focus: true

    Rectangle { anchors.fill: parent; color: Theme.black80 }
    MouseArea { anchors.fill: parent }

    Rectangle {
        id: panel
        anchors.centerIn: parent
        width: Math.min(400, root.width - 40) + 60
        height: body.implicitHeight + 60
        radius: 20
        color: Theme.supportBack

        Column {
            id: body
            x: 30
            y: 30
            width: parent.width - 60
            HubIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "support_agent"; size: 60; color: Theme.blue }
            Item { width: 1; height: 20 }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "Contact Support"
                textFormat: Text.PlainText
                color: Theme.white
                font.family: Theme.fontFamily
                font.pixelSize: 24
                font.bold: true
            }
            Item { width: 1; height: 15 }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: "To upgrade your subscription, please contact our support team on WhatsApp:"
                textFormat: Text.PlainText
                color: Theme.white70
                font.pixelSize: 16
            }
            Item { width: 1; height: 25 }
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width, numberRow.implicitWidth + 40)
                height: numberRow.implicitHeight + 30
                radius: 15
                color: Theme.white5
                border.color: Theme.white10
                Row {
                    id: numberRow
                    anchors.centerIn: parent
                    spacing: 15
                    HubIcon { name: "phone"; size: 24; color: Theme.green; anchors.verticalCenter: parent.verticalCenter }
                    TextEdit {
                        objectName: "supportNumber"
                        anchors.verticalCenter: parent.verticalCenter
                        text: overlay ? overlay.supportNumber : ""
                        textFormat: TextEdit.PlainText
                        readOnly: true
                        selectByMouse: true
                        selectByKeyboard: true
                        color: Theme.white
                        selectionColor: Theme.blue
                        font.pixelSize: 22
                        font.bold: true
                        font.letterSpacing: 1.5
                    }
                }
            }
            Item { width: 1; height: 30 }
            Rectangle {
                objectName: "closeButton"
                anchors.horizontalCenter: parent.horizontalCenter
                width: closeText.implicitWidth + 80
                height: closeText.implicitHeight + 24
                radius: 15
                color: Theme.blue
                Text {
                    id: closeText
                    anchors.centerIn: parent
                    text: "Close"
                    textFormat: Text.PlainText
                    color: Theme.white
                    font.pixelSize: 16
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: overlay.goBack()
                }
            }
        }
    }
}
