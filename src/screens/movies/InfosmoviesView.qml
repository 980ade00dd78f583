import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Qorvex 1.0
import qorvex.ui

// The details page of one film: backdrop band, back button, title, the year / genre / rating line,
// "Play Now" and the plot. The values and what a key does are the page's; the view forwards the button's
// key-down events and its clicks.
FocusScope {
    id: root
    objectName: "infosmoviesView"
    required property Infosmovies page

    LayoutMirroring.enabled: L10n.rtl
    LayoutMirroring.childrenInherit: true

    Rectangle { anchors.fill: parent; color: Theme.black }

    // ---- backdrop, fading into the page
    Item {
        id: backdropBand
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: Scaling.h(480)
        Image {
            objectName: "backdropImage"
            anchors.fill: parent
            visible: root.page.backdrop !== ""
            source: root.page.backdrop
            fillMode: Image.PreserveAspectCrop
            verticalAlignment: Image.AlignTop
            horizontalAlignment: Image.AlignHCenter
            sourceSize.width: 1920
            asynchronous: true
        }
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0.0; color: Theme.clear }
                GradientStop { position: 0.5; color: Theme.black60 }
                GradientStop { position: 1.0; color: Theme.black }
            }
        }
    }

    // ---- content
    Flickable {
        id: content
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: parent.bottom
                  topMargin: Scaling.h(280); leftMargin: Scaling.w(30); rightMargin: Scaling.w(30) }
        contentWidth: width
        contentHeight: column.implicitHeight + Scaling.h(30)
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            width: content.width
            Text {
                objectName: "movieTitle"
                width: parent.width
                text: root.page.title
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft // mirrored with the layout, whatever the title's script
                wrapMode: Text.Wrap
                color: Theme.white; font.bold: true; font.pixelSize: Scaling.font(32)
                layer.enabled: true
                layer.effect: DropShadow { radius: 8; samples: 17; color: Theme.black60; verticalOffset: 2 }
            }
            Item { width: 1; height: Scaling.h(15) }
            Flow {
                id: metaLine
                objectName: "metaLine"
                width: parent.width
                spacing: Scaling.w(10)
                flow: Flow.LeftToRight
                Text { objectName: "metaYear"; text: root.page.year; textFormat: Text.PlainText; color: Theme.white80; font.pixelSize: Scaling.font(16); height: chip.height; verticalAlignment: Text.AlignVCenter }
                Text { text: "\u2022"; color: Theme.white50; font.pixelSize: Scaling.font(16); height: chip.height; verticalAlignment: Text.AlignVCenter }
                Text { objectName: "metaGenre"; text: root.page.genre; textFormat: Text.PlainText; color: Theme.white80; font.pixelSize: Scaling.font(16); height: chip.height; verticalAlignment: Text.AlignVCenter }
                Text { text: "\u2022"; color: Theme.white50; font.pixelSize: Scaling.font(16); height: chip.height; verticalAlignment: Text.AlignVCenter }
                Rectangle {
                    id: chip
                    objectName: "ratingChip"
                    width: chipRow.implicitWidth + Scaling.w(20); height: chipRow.implicitHeight + Scaling.h(10)
                    radius: height / 2
                    color: Theme.amber
                    Row {
                        id: chipRow
                        anchors.centerIn: parent
                        spacing: Scaling.w(5)
                        Text { text: "\u2605"; color: Theme.black; font.pixelSize: Scaling.font(14) }
                        Text { objectName: "metaRating"; text: root.page.rating; textFormat: Text.PlainText; color: Theme.black; font.bold: true; font.pixelSize: Scaling.font(14) }
                    }
                }
            }
            Item { width: 1; height: Scaling.h(30) }
            Button {
                id: playButton
                objectName: "playButton"
                anchors.left: parent.left
                width: Scaling.w(200)
                height: Scaling.h(56)
                focus: true
                background: Rectangle { radius: height / 2; color: playButton.down ? Theme.accentDark : Theme.accent }
                contentItem: Item {
                    Row {
                        spacing: Scaling.w(8)
                        anchors.centerIn: parent
                        Text { text: "\u25B6"; color: Theme.white; font.pixelSize: Scaling.font(18); anchors.verticalCenter: parent.verticalCenter }
                        Text { text: root.page.playText; color: Theme.white; font.bold: true; font.pixelSize: Scaling.font(16); anchors.verticalCenter: parent.verticalCenter }
                    }
                }
                // The page decides what a key does (the button's own Space handling is held back).
                Keys.onPressed: (event) => { event.accepted = root.page.playButtonKeyPressed(event.key, event.isAutoRepeat) }
                onClicked: root.page._playMovie()
                HoverHandler { cursorShape: Qt.PointingHandCursor }
            }
            Item { width: 1; height: Scaling.h(40) }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                text: "Plot Summary"
                color: Theme.white; font.bold: true; font.pixelSize: Scaling.font(20)
            }
            Item { width: 1; height: Scaling.h(20) }
            Text {
                objectName: "moviePlot"
                width: parent.width
                text: root.page.plot
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                color: Theme.white80; font.pixelSize: Scaling.font(14); lineHeight: 1.5
            }
        }
    }

    // ---- back button
    Rectangle {
        objectName: "backButton"
        anchors { left: parent.left; leftMargin: Scaling.w(20) }
        y: Scaling.h(40)
        width: Math.max(32, Scaling.r(48)); height: width; radius: width / 2
        color: Theme.white10; border.color: Theme.white20; border.width: 1
        Text {
            anchors.centerIn: parent
            text: L10n.rtl ? "\u2192" : "\u2190"
            color: Theme.white; font.pixelSize: Math.max(16, Scaling.font(24))
        }
        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: root.page.goBack() }
    }

    Component.onCompleted: Qt.callLater(function() { playButton.forceActiveFocus() })
}
