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
    onOutsideTapped: scroller.toTopSoon()

    // Each field comes into view when it gains the focus; a new error text brings the focused one back
    // into view; Enter takes the focus from a field and scrolls to the top.
    FormScroll {
        id: scroller
        form: root.form
        targetFor: function (index) { return root.c.scrollTargetFor(index) }
    }
    Timer {
        id: errorFollow
        interval: 100
        onTriggered: {
            const fields = [userField, passwordField, serverField]
            for (let i = 0; i < fields.length; ++i) {
                if (fields[i].activeFocus) { scroller.toField(i); return }
            }
        }
    }
    Connections {
        target: root.c
        function onErrorTextChanged() { errorFollow.restart() }
    }

    ProfileField {
        id: userField
        objectName: "usernameField"
        width: parent.width
        symbol: "person"
        placeholderText: L10n.texts.usernameLabel
        text: root.c.username
        onTextEdited: root.c.username = text
        onActiveFocusChanged: if (activeFocus) scroller.toField(0)
        onConfirmed: scroller.toTop()
        Component.onCompleted: forceActiveFocus()
    }
    ProfileField {
        id: passwordField
        objectName: "passwordField"
        width: parent.width
        symbol: "lock"
        secret: true
        placeholderText: L10n.texts.passwordLabel
        text: root.c.password
        onTextEdited: root.c.password = text
        onActiveFocusChanged: if (activeFocus) scroller.toField(1)
        onConfirmed: scroller.toTop()
    }
    ProfileField {
        id: serverField
        objectName: "serverField"
        width: parent.width
        symbol: "link"
        placeholderText: L10n.texts.serverUrlHint
        text: root.c.serverUrl
        onTextEdited: root.c.serverUrl = text
        onActiveFocusChanged: if (activeFocus) scroller.toField(2)
        onConfirmed: scroller.toTop()
    }
    FormPanel.SaveButton {
        objectName: "saveButton"
        busy: root.c.isChecking
        busyLabel: L10n.texts.checkingLabel
        label: root.c && root.c.isEditMode ? L10n.texts.updateProfile : L10n.texts.createProfile
        onTapped: root.c._onSaveTap()
    }
}
