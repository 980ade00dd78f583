import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Qorvex 1.0
import qorvex.ui

// The local playlist file page: a name field, a file field that opens the system's file dialog
// (m3u, m3u8, txt) and hands the choice to the controller, and the save button. Where the focus goes and
// when the form scrolls are the controller's (its focus table); the view tells it and follows.
FormPanel {
    id: root
    required property LocalPlaylistPage page
    readonly property LocalPlaylistController c: page.controller
    readonly property LocalPlaylistFocus table: c.form
    title: L10n.texts.editProfile
    errorText: c.errorMessage
    onBack: { root.forceActiveFocus(); page._onBack() }
    onOutsideTapped: root.table._clearAllFocus()
    // Shown once the page stack has made it the current page and focused it (after that frame).
    StackView.onActivated: Qt.callLater(root.table.pageShown)

    Connections {
        target: root.table
        function onScrollRequested(offset, durationMs, curve) { scroller.run(offset * Scaling.sv, durationMs, curve) }
        function onFocusRequested(field) { (field === LocalPlaylistFocus.NameField ? nameField : fileField).forceActiveFocus() }
        function onFocusCleared() { if (nameField.activeFocus || fileField.activeFocus) root.forceActiveFocus() }
        function onFileDialogRequested() { fileDialog.open() }
    }
    FormScroll { id: scroller; form: root.form }

    FileDialog {
        id: fileDialog
        objectName: "fileDialog"
        fileMode: FileDialog.OpenFile
        nameFilters: ["Playlists (*.m3u *.m3u8 *.txt)"]
        onAccepted: root.c.pickM3UFile(selectedFile.toString())
    }

    ProfileField {
        id: nameField
        objectName: "nameField"
        width: parent.width
        symbol: "person"
        placeholderText: L10n.texts.enterProfileName
        text: root.c.name
        onTextEdited: root.c.name = text
        onActiveFocusChanged: root.table.fieldFocusChanged(LocalPlaylistFocus.NameField, activeFocus)
        onPressed: root.table.nameFieldClicked()
        onConfirmed: root.table.nameEditingFinished()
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
        onActiveFocusChanged: root.table.fieldFocusChanged(LocalPlaylistFocus.FileField, activeFocus)
        Keys.onPressed: (event) => { if (!event.isAutoRepeat) event.accepted = root.table.fileFieldKey(event.key) }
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
        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: { fileField.forceActiveFocus(); root.table.activateFileField() } }
    }
    FormPanel.SaveButton {
        objectName: "saveButton"
        busy: root.c.isProcessing
        busyLabel: L10n.texts.processingLabel
        label: root.c && root.c.isEditing ? L10n.texts.updateProfile : L10n.texts.createProfile
        onTapped: root.c._onSaveTap()
    }
}
