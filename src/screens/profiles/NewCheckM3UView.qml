import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Qorvex 1.0
import qorvex.ui

// The source entry page: the brand logo on one half, the form card on the other.
Rectangle {
    id: root
    required property NewCheckM3UPage page
    readonly property M3UController c: page.controller
    readonly property bool narrow: root.width < 600
    color: Theme.background
    LayoutMirroring.enabled: L10n.rtl
    LayoutMirroring.childrenInherit: true

    SoftGlow {
        diameter: Scaling.w(1100)
        x: -diameter * 0.4; y: -diameter * 0.4
        tint: Theme.accent35
    }
    SoftGlow {
        diameter: Scaling.w(1100)
        x: root.width - diameter * 0.6; y: root.height - diameter * 0.6
        tint: Theme.purple35
    }
    MouseArea { anchors.fill: parent; onClicked: root.forceActiveFocus() }

    Connections {
        target: root.c
        function onClearFocusRequested() { root.forceActiveFocus(); scroller.toTopSoon() }
        // A new error line while the playlist field has the focus: that field is brought into view again.
        function onErrorMessageChanged() { errorFollow.restart() }
    }
    Timer {
        id: errorFollow
        interval: 100
        onTriggered: if (m3uField.activeFocus) scroller.toField(0)
    }
    FormScroll {
        id: scroller
        form: form
        targetFor: function (position) { return root.c.scrollTargetFor(position) }
    }

    // Close button.
    Rectangle {
        objectName: "closeButton"
        anchors.top: parent.top; anchors.right: parent.right
        anchors.margins: 24
        width: 44; height: 44; radius: 22
        color: Theme.white10
        VectorIcon { anchors.centerIn: parent; name: "close"; color: Theme.white; width: 22 }
        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: root.page._onClose() }
    }

    Row {
        id: halves
        anchors.fill: parent
        anchors.topMargin: 16; anchors.bottomMargin: 16
        anchors.leftMargin: root.narrow ? 24 : 12
        anchors.rightMargin: (root.narrow ? 24 : 12) + Scaling.w(140)
        readonly property real half: width / 2

        Item {
            width: halves.half; height: halves.height
            ShimmerBrandLogo {
                anchors.centerIn: parent
                readonly property real fit: Math.min(root.width * 0.4 / 220, root.height * 0.35 / 220)
                width: 220 * fit; height: width
            }
        }

        Item {
            width: halves.half; height: halves.height
            Rectangle {
                id: card
                anchors.centerIn: parent
                width: Math.min(parent.width, 520)
                height: Math.min(parent.height, column.implicitHeight + 56)
                radius: 24
                color: Theme.white6
                border.color: Theme.white12

                Flickable {
                    id: form
                    anchors.fill: parent
                    anchors.margins: 28
                    contentHeight: column.implicitHeight
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds

                    Column {
                        id: column
                        width: form.width
                        spacing: 18

                        Text {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: root.page.isEditing ? L10n.texts.editM3uProfile : L10n.texts.addProfile
                            textFormat: Text.PlainText
                            color: Theme.white
                            font.family: Theme.fontFamily
                            font.pixelSize: 28
                            font.bold: true
                        }

                        Rectangle {
                            objectName: "errorLine"
                            visible: root.c && root.c.errorMessage !== ""
                            width: parent.width
                            height: visible ? errorText.implicitHeight + 20 : 0
                            radius: 10
                            color: Theme.red15
                            Text {
                                id: errorText
                                anchors.centerIn: parent
                                width: parent.width - 20
                                horizontalAlignment: Text.AlignHCenter
                                wrapMode: Text.Wrap
                                text: root.c.errorMessage
                                textFormat: Text.PlainText
                                color: Theme.errorText
                                font.family: Theme.fontFamily
                                font.pixelSize: 14
                            }
                        }

                        // Mode toggle.
                        Rectangle {
                            id: toggle
                            width: parent.width; height: 48; radius: 24
                            color: Theme.white8
                            Rectangle {
                                width: parent.width / 2 - 4; height: parent.height - 8; radius: height / 2
                                y: 4
                                x: (root.c && root.c.isXtreamMode) !== L10n.rtl ? parent.width / 2 : 4
                                color: Theme.accent
                                Behavior on x { NumberAnimation { duration: 220 } }
                            }
                            Row {
                                anchors.fill: parent
                                Repeater {
                                    model: [false, true]
                                    Item {
                                        required property bool modelData
                                        width: toggle.width / 2; height: toggle.height
                                        readonly property bool current: root.c && root.c.isXtreamMode === modelData
                                        Text {
                                            anchors.centerIn: parent
                                            text: modelData ? L10n.texts.xtreamCodesTab : L10n.texts.m3uPlaylistTab
                                            textFormat: Text.PlainText
                                            color: parent.current ? Theme.white : Theme.white55
                                            font.family: Theme.fontFamily
                                            font.bold: parent.current
                                            font.pixelSize: 14
                                        }
                                        MouseArea { anchors.fill: parent; onClicked: root.c.setXtreamMode(modelData) }
                                    }
                                }
                            }
                        }

                        // Each field comes into view when it gains the focus (positions 0, 0, 1, 2).
                        ProfileField {
                            id: m3uField
                            objectName: "m3uField"
                            visible: root.c && !root.c.isXtreamMode
                            width: parent.width
                            symbol: "key"
                            placeholderText: L10n.texts.m3uUrl
                            text: root.c.m3uUrl
                            onTextEdited: root.c.m3uUrl = text
                            onActiveFocusChanged: if (activeFocus) scroller.toField(0)
                        }
                        ProfileField {
                            objectName: "serverUrlField"
                            visible: root.c && root.c.isXtreamMode
                            width: parent.width
                            symbol: "link"
                            placeholderText: L10n.texts.serverUrlHint
                            text: root.c.serverUrl
                            onTextEdited: root.c.serverUrl = text
                            onActiveFocusChanged: if (activeFocus) scroller.toField(0)
                        }
                        ProfileField {
                            objectName: "usernameField"
                            visible: root.c && root.c.isXtreamMode
                            width: parent.width
                            symbol: "person"
                            placeholderText: L10n.texts.usernameLabel
                            text: root.c.username
                            onTextEdited: root.c.username = text
                            onActiveFocusChanged: if (activeFocus) scroller.toField(1)
                        }
                        ProfileField {
                            objectName: "passwordField"
                            visible: root.c && root.c.isXtreamMode
                            width: parent.width
                            symbol: "lock"
                            secret: true
                            placeholderText: L10n.texts.passwordLabel
                            text: root.c.password
                            onTextEdited: root.c.password = text
                            onActiveFocusChanged: if (activeFocus) scroller.toField(2)
                        }

                        Rectangle {
                            objectName: "submitButton"
                            width: parent.width; height: 52; radius: 14
                            color: Theme.accent
                            Spinner {
                                objectName: "submitSpinner"
                                anchors.centerIn: parent
                                width: 24; height: 24
                                running: visible
                                visible: root.c && root.c.isLoading
                            }
                            Text {
                                anchors.centerIn: parent
                                visible: !(root.c && root.c.isLoading)
                                text: root.page.isEditing ? L10n.texts.updateProfile
                                      : (root.c && root.c.isXtreamMode ? L10n.texts.createAProfile : L10n.texts.createProfile)
                                textFormat: Text.PlainText
                                color: Theme.white
                                font.family: Theme.fontFamily
                                font.bold: true
                                font.pixelSize: 17
                            }
                            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: root.page._handleSubmit() }
                        }
                    }
                }
            }
        }
    }
}
