import QtQuick

// A page that tells its page object about the keys and clicks it receives.
FocusScope {
    id: root
    property var page
    MouseArea {
        anchors.fill: parent
        onClicked: root.page.clicked()
    }
    Rectangle {
        objectName: "keyProbe"
        anchors.centerIn: parent
        width: 200; height: 100
        color: activeFocus ? "#2B6CFF" : "#444444"
        focus: true
        Keys.onPressed: (event) => {
            if (event.key !== Qt.Key_Escape && event.key !== Qt.Key_Back) {
                root.page.keyPressed(event.key)
                event.accepted = true
            }
        }
    }
}
