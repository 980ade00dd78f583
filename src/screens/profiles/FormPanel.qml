import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Qorvex 1.0
import qorvex.ui

// The frame of the two edit pages: dark background with soft discs, a round back button at the upper
// left and a form panel at the upper right holding a decorative disc, the title and the scrolling form.
Rectangle {
    id: panelRoot
    property string title: ""
    property string errorText: ""
    default property alias fields: column.data
    property alias form: form
    signal back()
    signal outsideTapped()
    color: Theme.background
    LayoutMirroring.enabled: L10n.rtl
    LayoutMirroring.childrenInherit: true

    SoftGlow {
        diameter: Scaling.w(1300)
        x: -diameter * 0.3; y: panelRoot.height - diameter * 0.6
        tint: Theme.accent30
    }
    SoftGlow {
        diameter: Scaling.w(900)
        x: panelRoot.width * 0.35; y: -diameter * 0.4
        tint: Theme.purple25
    }
    MouseArea { anchors.fill: parent; onClicked: { panelRoot.forceActiveFocus(); panelRoot.outsideTapped() } }

    Rectangle {
        objectName: "backButton"
        anchors { left: parent.left; top: parent.top; margins: 28 }
        width: 48; height: 48; radius: 24
        color: Theme.white12
        Text { anchors.centerIn: parent; text: L10n.rtl ? "→" : "←"; color: Theme.white; font.pixelSize: 22 }
        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: panelRoot.back() }
    }

    Rectangle {
        id: panel
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: Math.max(16, Scaling.w(60))
        width: Math.min(parent.width - 120, Math.max(320, Scaling.w(560)))
        height: parent.height - 2 * anchors.margins
        radius: 24
        color: Theme.white6
        border.color: Theme.white12

        Rectangle {
            id: avatar
            anchors.horizontalCenter: parent.horizontalCenter
            y: 24
            width: 72; height: 72; radius: 36
            gradient: Gradient {
                GradientStop { position: 0; color: Theme.accent }
                GradientStop { position: 1; color: Theme.purple }
            }
        }
        Text {
            id: heading
            anchors.top: avatar.bottom; anchors.topMargin: 14
            anchors.horizontalCenter: parent.horizontalCenter
            text: panelRoot.title
            textFormat: Text.PlainText
            color: Theme.white
            font.family: Theme.fontFamily
            font.pixelSize: 26
            font.bold: true
        }
        Flickable {
            id: form
            anchors.top: heading.bottom; anchors.topMargin: 20
            anchors.left: parent.left; anchors.right: parent.right; anchors.bottom: parent.bottom
            anchors.leftMargin: 28; anchors.rightMargin: 28
            contentHeight: column.implicitHeight + Scaling.h(300)
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            onMovementStarted: panelRoot.forceActiveFocus()
            Behavior on contentY { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }

            Column {
                id: column
                width: form.width
                spacing: 16
                Rectangle {
                    objectName: "errorBox"
                    visible: panelRoot.errorText !== ""
                    width: parent.width
                    height: visible ? errorLabel.implicitHeight + 20 : 0
                    radius: 10
                    color: Theme.red12
                    border.color: Theme.red
                    Text {
                        id: errorLabel
                        anchors.centerIn: parent
                        width: parent.width - 20
                        wrapMode: Text.Wrap
                        text: panelRoot.errorText
                        textFormat: Text.PlainText
                        color: Theme.brightRed
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                    }
                }
            }
        }
    }

    // The save button of a form: white with black bold text, or a busy label.
    component SaveButton: Rectangle {
        id: button
        property string label
        property string busyLabel
        property bool busy: false
        signal tapped()
        width: parent ? parent.width : 100
        height: 52; radius: 14
        color: busy ? Theme.clear : Theme.white
        Text {
            anchors.centerIn: parent
            text: button.busy ? button.busyLabel : button.label
            textFormat: Text.PlainText
            color: button.busy ? Theme.white : Theme.black
            font.family: Theme.fontFamily
            font.bold: !button.busy
            font.pixelSize: 17
        }
        MouseArea { anchors.fill: parent; enabled: !button.busy; cursorShape: Qt.PointingHandCursor; onClicked: button.tapped() }
    }
}
