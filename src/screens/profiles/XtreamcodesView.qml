import QtQuick
import QtQuick.Controls
import Qorvex 1.0
import qorvex.ui

// The Xtream-codes account page.
FormPanel {
    id: root
    required property Xtreamcodes page
    readonly property XtreamController c: page.controller
    title: L10n.texts.editXtreamCode
    errorText: c.errorText
    onBack: { root.forceActiveFocus(); page._onBack() }
    onOutsideTapped: form.contentY = 0

    ProfileField {
        id: userField
        objectName: "usernameField"
        width: parent.width
        symbol: "👤"
        placeholderText: L10n.texts.usernameLabel
        text: root.c.username
        onTextEdited: root.c.username = text
        onActiveFocusChanged: if (activeFocus) form.contentY = root.c.scrollTargetFor(0) * Scaling.sv
        Component.onCompleted: forceActiveFocus()
    }
    ProfileField {
        objectName: "passwordField"
        width: parent.width
        symbol: "🔒"
        secret: true
        placeholderText: L10n.texts.passwordLabel
        text: root.c.password
        onTextEdited: root.c.password = text
        onActiveFocusChanged: if (activeFocus) form.contentY = root.c.scrollTargetFor(1) * Scaling.sv
    }
    ProfileField {
        objectName: "serverField"
        width: parent.width
        symbol: "🔗"
        placeholderText: L10n.texts.serverUrlHint
        text: root.c.serverUrl
        onTextEdited: root.c.serverUrl = text
        onActiveFocusChanged: if (activeFocus) form.contentY = root.c.scrollTargetFor(2) * Scaling.sv
        onConfirmed: form.contentY = 0
    }
    FormPanel.SaveButton {
        objectName: "saveButton"
        busy: root.c.isChecking
        busyLabel: L10n.texts.checkingLabel
        label: root.c && root.c.isEditMode ? L10n.texts.updateProfile : L10n.texts.createProfile
        onTapped: root.c._onSaveTap()
    }
}
