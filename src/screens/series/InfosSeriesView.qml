import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Qorvex 1.0
import qorvex.ui

// The series details page: backdrop, title, facts line, plot, season chips and the selected season's
// episodes. The page decides everything, what a key does and where the focus is included; this view
// lays it out, shows the focus, scrolls the focused chip or row into view and forwards taps and key-down
// events. A focus scope: the content holds the keyboard.
FocusScope {
    id: root
    objectName: "infosSeriesView"
    required property InfosSeries page

    // Brings the focused chip, or the focused row, into view.
    function showFocus() {
        if (!page)
            return
        let target = chips
        if (page.focusPane === 1)
            target = episodeRepeater.itemAt(page.focusedEpisodeIndex)
        else if (page.selectedSeasonIndex < chips.count)
            chips.positionViewAtIndex(page.selectedSeasonIndex, ListView.Contain)
        if (!target || !target.visible)
            return
        const top = target.mapToItem(column, 0, 0).y
        scroller.contentY = page.scrollToShow(top, top + target.height, Scaling.h(24), scroller.contentY,
                                              scroller.height, scroller.contentHeight)
    }
    Connections {
        target: root.page
        function onKeyFocusChanged() { Qt.callLater(root.showFocus) }
        function onSelectedSeasonChanged() { Qt.callLater(root.showFocus) }
    }

    LayoutMirroring.enabled: L10n.rtl
    LayoutMirroring.childrenInherit: true

    Rectangle { anchors.fill: parent; color: Theme.black }

    Item {
        id: backdrop
        objectName: "seriesBackdrop"
        width: parent.width
        height: Scaling.h(480)
        Image {
            anchors.fill: parent
            visible: root.page.backdrop !== ""
            source: root.page.backdrop
            fillMode: Image.PreserveAspectCrop
            verticalAlignment: Image.AlignTop
            horizontalAlignment: Image.AlignHCenter
            asynchronous: true
            clip: true
        }
        LinearGradient {
            anchors.fill: parent
            start: Qt.point(0, 0)
            end: Qt.point(0, height)
            gradient: Gradient {
                GradientStop { position: 0.0; color: Theme.clear }
                GradientStop { position: 0.5; color: Theme.black60 }
                GradientStop { position: 1.0; color: Theme.black }
            }
        }
    }

    Flickable {
        id: scroller
        objectName: "seriesContent"
        anchors.fill: parent
        anchors.topMargin: Scaling.h(280)
        anchors.leftMargin: Scaling.w(30)
        anchors.rightMargin: Scaling.w(30)
        contentWidth: width
        contentHeight: column.height
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        focus: true
        Keys.onPressed: (event) => { event.accepted = root.page.detailsKey(event.key, event.isAutoRepeat) }
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        Column {
            id: column
            width: scroller.width
            spacing: Scaling.h(16)

            Text {
                objectName: "seriesTitle"
                width: parent.width
                text: root.page.title
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                color: Theme.white
                font.pixelSize: Scaling.font(48)
                font.bold: true
                wrapMode: Text.Wrap
                layer.enabled: true
                layer.effect: DropShadow { radius: 8; samples: 17; color: Theme.black80; verticalOffset: 2 }
            }

            Flow {
                id: facts
                objectName: "seriesFacts"
                readonly property bool oneRow: root.page.factsInOneRow(column.width)
                width: oneRow ? Math.max(column.width, implicitRowWidth) : column.width
                readonly property real implicitRowWidth: yearText.width + genreText.width + countText.width + chip.width
                                                         + 4 * dot1.width + 6 * spacing
                spacing: Scaling.w(10)
                Text { id: yearText; text: root.page.year; textFormat: Text.PlainText; color: Theme.white80; font.pixelSize: Scaling.font(20) }
                Text { id: dot1; text: "•"; color: Theme.white60; font.pixelSize: Scaling.font(20) }
                Text { id: genreText; text: root.page.genre; textFormat: Text.PlainText; color: Theme.white80; font.pixelSize: Scaling.font(20) }
                Text { text: "•"; color: Theme.white60; font.pixelSize: Scaling.font(20) }
                Text { id: countText; objectName: "seasonCount"; text: root.page.seasonCount; color: Theme.white80; font.pixelSize: Scaling.font(20) }
                Rectangle {
                    id: chip
                    objectName: "ratingChip"
                    color: Theme.amber
                    radius: Scaling.r(6)
                    width: ratingRow.width + Scaling.w(16)
                    height: ratingRow.height + Scaling.h(8)
                    Row {
                        id: ratingRow
                        anchors.centerIn: parent
                        spacing: Scaling.w(4)
                        Text { text: "★"; color: Theme.black; font.pixelSize: Scaling.font(18) }
                        Text { text: root.page.rating; textFormat: Text.PlainText; color: Theme.black; font.bold: true; font.pixelSize: Scaling.font(18) }
                    }
                }
            }

            Text { width: parent.width; horizontalAlignment: Text.AlignLeft; text: "Plot Summary"; color: Theme.white; font.pixelSize: Scaling.font(26); font.bold: true }
            Text {
                objectName: "seriesPlot"
                width: parent.width
                text: root.page.plot
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                color: Theme.white80
                font.pixelSize: Scaling.font(20)
                wrapMode: Text.Wrap
                lineHeight: 1.3
            }

            Text {
                visible: root.page.seasonLabels.length > 0
                width: parent.width; horizontalAlignment: Text.AlignLeft
                text: "Seasons"; color: Theme.white; font.pixelSize: Scaling.font(26); font.bold: true
            }
            ListView {
                id: chips
                objectName: "seasonChips"
                visible: root.page.seasonLabels.length > 0
                width: parent.width
                height: visible ? Scaling.h(56) : 0
                orientation: ListView.Horizontal
                spacing: Scaling.w(12)
                clip: true
                model: root.page.seasonLabels
                delegate: Rectangle {
                    required property int index
                    required property string modelData
                    readonly property bool selected: index === root.page.selectedSeasonIndex
                    readonly property bool focused: selected && root.page.focusPane === 0
                    objectName: "seasonChip" + index
                    height: chips.height
                    width: chipText.width + Scaling.w(40)
                    radius: height / 2
                    color: selected ? Theme.accent : Theme.white10
                    border.width: focused ? Math.max(2, Scaling.r(3)) : (selected ? 0 : 1)
                    border.color: focused ? Theme.white : Theme.white20
                    Text {
                        id: chipText
                        anchors.centerIn: parent
                        text: modelData
                        textFormat: Text.PlainText
                        color: Theme.white
                        font.pixelSize: Scaling.font(20)
                        font.bold: parent.selected
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.page.selectSeason(parent.index)
                    }
                }
            }

            Text {
                objectName: "noEpisodes"
                visible: root.page.showsEpisodeBlock && root.page.episodeRows.length === 0
                width: parent.width; horizontalAlignment: Text.AlignLeft
                text: "No episodes found for this season."
                color: Theme.white60
                font.pixelSize: Scaling.font(20)
            }
            Text {
                visible: root.page.showsEpisodeBlock && root.page.episodeRows.length > 0
                width: parent.width; horizontalAlignment: Text.AlignLeft
                text: "Episodes"; color: Theme.white; font.pixelSize: Scaling.font(26); font.bold: true
            }
            Repeater {
                id: episodeRepeater
                model: root.page.showsEpisodeBlock ? root.page.episodeRows : []
                delegate: Rectangle {
                    required property int index
                    required property var modelData
                    readonly property bool focused: root.page.focusPane === 1 && index === root.page.focusedEpisodeIndex
                    objectName: "episodeRow" + index
                    width: column.width
                    height: Scaling.h(96)
                    radius: Scaling.r(12)
                    color: focused ? Theme.white20 : (rowArea.containsMouse ? Theme.white15 : Theme.white8)
                    border.width: focused ? Math.max(2, Scaling.r(3)) : 0
                    border.color: Theme.accent
                    Rectangle {
                        id: thumb
                        anchors.left: parent.left
                        anchors.leftMargin: Scaling.w(12)
                        anchors.verticalCenter: parent.verticalCenter
                        width: Scaling.w(120)
                        height: Scaling.h(70)
                        radius: Scaling.r(8)
                        color: Theme.charcoal
                        clip: true
                        Image {
                            id: picture
                            anchors.fill: parent
                            source: modelData.thumbnail
                            sourceSize.height: 150
                            fillMode: Image.PreserveAspectCrop
                            asynchronous: true
                            visible: status === Image.Ready
                        }
                        Text {
                            anchors.centerIn: parent
                            visible: picture.status !== Image.Ready
                            text: "▷"
                            color: Theme.white60
                            font.pixelSize: Scaling.font(30)
                        }
                    }
                    Column {
                        anchors.left: thumb.right
                        anchors.leftMargin: Scaling.w(16)
                        anchors.right: playMark.left
                        anchors.rightMargin: Scaling.w(16)
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: Scaling.h(6)
                        Text {
                            width: parent.width
                            text: modelData.title
                            textFormat: Text.PlainText
                            horizontalAlignment: Text.AlignLeft
                            color: Theme.white
                            font.bold: true
                            font.pixelSize: Scaling.font(20)
                            elide: Text.ElideRight
                        }
                        Row {
                            anchors.left: parent.left
                            spacing: Scaling.w(6)
                            Text { text: "🕒"; color: Theme.white60; font.pixelSize: Scaling.font(16) }
                            Text { text: modelData.duration; textFormat: Text.PlainText; color: Theme.white60; font.pixelSize: Scaling.font(16) }
                        }
                    }
                    Rectangle {
                        id: playMark
                        anchors.right: parent.right
                        anchors.rightMargin: Scaling.w(16)
                        anchors.verticalCenter: parent.verticalCenter
                        width: Scaling.r(44); height: width; radius: width / 2
                        color: Theme.accent
                        Text { anchors.centerIn: parent; text: "▶"; color: Theme.white; font.pixelSize: Scaling.font(18) }
                    }
                    MouseArea {
                        id: rowArea
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.page.episodeTapped(parent.index)
                    }
                }
            }
            Item { width: 1; height: Scaling.h(40) }
        }
    }

    Rectangle {
        id: back
        objectName: "seriesBackButton"
        anchors.left: parent.left
        anchors.leftMargin: Scaling.w(20)
        y: Scaling.h(40)
        width: Scaling.r(56); height: width; radius: width / 2
        color: Theme.black40
        border.color: Theme.white20
        border.width: 1
        Text {
            anchors.centerIn: parent
            text: L10n.rtl ? "→" : "←"
            color: Theme.white
            font.pixelSize: Scaling.font(28)
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: root.page.goBack()
        }
    }

    // The page's own notice ("Invalid episode ID").
    Rectangle {
        objectName: "pageNotice"
        visible: root.page.pageNotice !== ""
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Scaling.h(30)
        width: noticeText.width + Scaling.w(48)
        height: noticeText.height + Scaling.h(24)
        radius: Scaling.r(8)
        color: Theme.snackGrey93
        Text { id: noticeText; anchors.centerIn: parent; text: root.page.pageNotice; color: Theme.white; font.pixelSize: Scaling.font(18) }
        Timer {
            running: parent.visible
            interval: 3000
            onTriggered: root.page.clearPageNotice()
        }
    }
}
