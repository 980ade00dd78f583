import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Qorvex 1.0
import qorvex.ui

// The local playlist file page: a name field, a file field that opens the system's file dialog
// (m3u, m3u8, txt) and hands the choice to the controller, and the save button.
FormPanel {
    id: root
    required property LocalPlaylistPage page
    readonly property LocalPlaylistController c: page.controller
    title: L10n.texts.editProfile
    errorText: c.errorMessage
    onBack: { root.forceActiveFocus(); page._onBack() }
    onOutsideTapped: form.contentY = 0

    FileDialog {
        id: fileDialog
        fileMode: FileDialog.OpenFile
        nameFilters: ["Playlists (*.m3u *.m3u8 *.txt)"]
        onAccepted: root.c.pickM3UFile(selectedFile.toString())
    }

    ProfileField {
        objectName: "nameField"
        width: parent.width
        symbol: "person"
        placeholderText: L10n.texts.enterProfileName
        text: root.c.name
        onTextEdited: root.c.name = text
        onActiveFocusChanged: if (activeFocus) form.contentY = root.c.scrollTargetFor(0) * Scaling.sv
        onConfirmed: form.contentY = 0
        Component.onCompleted: forceActiveFocus()
    }
    Rectangle {
        id: fileField
        objectName: "fileField"
        width: parent.width
        height: 54
        radius: 12
        color: Theme.white8
        border.color: activeFocus ? Theme.white : Theme.clear
        activeFocusOnTab: true
        onActiveFocusChanged: if (activeFocus) form.contentY = root.c.scrollTargetFor(1) * Scaling.sv
        Keys.onReturnPressed: fileDialog.open()
        Keys.onSpacePressed: fileDialog.open()
        // The symbol at the start edge and the name from there (mirrored with the layout).
        Text { anchors { left: parent.left; leftMargin: 14; verticalCenter: parent.verticalCenter } text: "⬆"; color: Theme.white70; font.pixelSize: 16 }
        Text {
            anchors { left: parent.left; leftMargin: 44; verticalCenter: parent.verticalCenter }
            width: parent.width - 58
            horizontalAlignment: Text.AlignLeft
            elide: Text.ElideRight
            text: root.c && root.c.selectedFileName !== "" ? root.c.selectedFileName : L10n.texts.selectAFile
            textFormat: Text.PlainText
            color: Theme.white
            font.family: Theme.fontFamily
            font.pixelSize: 16
        }
        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: { fileField.forceActiveFocus(); fileDialog.open() } }
    }
    FormPanel.SaveButton {
        objectName: "saveButton"
        busy: root.c.isProcessing
        busyLabel: L10n.texts.processingLabel
        label: root.c && root.c.isEditing ? L10n.texts.updateProfile : L10n.texts.createProfile
        onTapped: root.c._onSaveTap()
    }
}
