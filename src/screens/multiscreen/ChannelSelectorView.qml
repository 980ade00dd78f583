import QtQuick
import QtQuick.Controls
import Qorvex 1.0
import qorvex.ui

// The channel selector: the categories on the left, the search field and the channel grid of the
// selected category on the right. Every decision is the dialog's; this view lays out its state and
// forwards taps and the field's edits. A click beside the panel reaches the backdrop (which closes it).
Item {
    id: root
    property var overlay
    readonly property color accent: Theme.blue

    Rectangle {
        id: panel
        objectName: "selectorPanel"
        anchors.centerIn: parent
        width: Math.min(Scaling.w(900), root.width - Scaling.w(40))
        height: Math.min(Scaling.h(600), root.height - Scaling.h(40))
        radius: Scaling.r(20)
        color: Theme.selectorBack
        border.width: 1
        border.color: Theme.white10
        clip: true
        // Clicks on the panel stay on it.
        MouseArea { anchors.fill: parent }

        Item {
            id: header
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: Scaling.h(64)
            Row {
                anchors { left: parent.left; leftMargin: Scaling.w(20); verticalCenter: parent.verticalCenter }
                spacing: Scaling.w(12)
                VectorIcon {
                    objectName: "selectorTitleIcon"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(16, Scaling.r(26))
                    name: "tv-filled"
                    color: root.accent
                }
                Text {
                    text: "Select Channel"
                    textFormat: Text.PlainText
                    color: Theme.white
                    font.pixelSize: Scaling.font(22)
                    font.bold: true
                }
            }
            RoundButton {
                objectName: "closeButton"
                anchors { right: parent.right; rightMargin: Scaling.w(12); verticalCenter: parent.verticalCenter }
                text: "\u2715"
                flat: true
                onClicked: root.overlay.closeWithoutPick()
            }
            Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 1; color: Theme.white8 }
        }

        // Categories
        Item {
            id: left
            anchors { left: parent.left; top: header.bottom; bottom: parent.bottom }
            width: Scaling.w(250)
            Spinner {
                objectName: "categoriesSpinner"
                anchors.centerIn: parent
                running: root.overlay ? root.overlay.isLoadingCategories : false
                visible: running
            }
            ListView {
                id: categoryList
                objectName: "categoryList"
                anchors.fill: parent
                visible: root.overlay ? !root.overlay.isLoadingCategories : false
                clip: true
                model: root.overlay ? root.overlay.categoriesModel : null
                delegate: Rectangle {
                    required property int index
                    required property string title
                    required property bool isSelected
                    objectName: "category" + index
                    width: categoryList.width
                    height: Scaling.h(52)
                    color: isSelected ? Theme.blue12 : (rowHover.containsMouse ? Theme.white4 : Theme.clear)
                    // The selection bar at the start edge, the name from there (mirrored with the layout).
                    Rectangle { visible: parent.isSelected; anchors.left: parent.left; width: 3; height: parent.height; color: root.accent }
                    Text {
                        anchors { left: parent.left; right: parent.right; leftMargin: Scaling.w(18); rightMargin: Scaling.w(8); verticalCenter: parent.verticalCenter }
                        text: parent.title
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignLeft
                        elide: Text.ElideRight
                        color: parent.isSelected ? root.accent : Theme.white80
                        font.weight: parent.isSelected ? Font.DemiBold : Font.Normal
                        font.pixelSize: Scaling.font(16)
                    }
                    MouseArea {
                        id: rowHover
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.overlay.selectCategory(parent.index)
                    }
                }
            }
            Rectangle { anchors { right: parent.right; top: parent.top; bottom: parent.bottom } width: 1; color: Theme.white8 }
        }

        // Channels
        Item {
            id: right
            anchors { left: left.right; right: parent.right; top: header.bottom; bottom: parent.bottom; margins: Scaling.r(16) }
            readonly property bool selected: root.overlay ? root.overlay.hasSelectedCategory : false

            TextField {
                id: search
                objectName: "searchField"
                visible: right.selected
                anchors { left: parent.left; right: parent.right; top: parent.top }
                placeholderText: root.overlay ? root.overlay.searchHint : ""
                // The magnifier at the start edge, the query from there (mirrored with the layout).
                readonly property bool mirrored: LayoutMirroring.enabled
                leftPadding: mirrored ? padding : Scaling.w(40)
                rightPadding: mirrored ? Scaling.w(40) : padding
                horizontalAlignment: TextInput.AlignLeft
                color: Theme.white
                background: Rectangle { radius: Scaling.r(10); color: Theme.white6 }
                VectorIcon {
                    objectName: "selectorSearchIcon"
                    anchors { left: parent.left; leftMargin: Scaling.w(12); verticalCenter: parent.verticalCenter }
                    width: Math.max(14, Scaling.r(20))
                    name: "search"
                    color: Theme.white50
                }
                onTextEdited: root.overlay._onSearchChanged(text)
                Connections {
                    target: root.overlay
                    function onSearchTextReset() { search.text = root.overlay.searchText }
                }
            }

            Item {
                id: body
                anchors { left: parent.left; right: parent.right; top: search.bottom; bottom: parent.bottom; topMargin: Scaling.h(16) }

                Column {
                    objectName: "emptyState"
                    anchors.centerIn: parent
                    visible: !right.selected
                    spacing: Scaling.h(12)
                    Text { anchors.horizontalCenter: parent.horizontalCenter; text: "\u25A6"; color: Theme.white25; font.pixelSize: Scaling.font(48) }
                    Text {
                        text: "Select a category to browse channels"
                        textFormat: Text.PlainText
                        color: Theme.white50
                        font.pixelSize: Scaling.font(16)
                    }
                }

                // Loading: 12 shimmering placeholder tiles, 4 columns, 16 apart.
                Grid {
                    id: placeholders
                    visible: right.selected && root.overlay.isLoadingChannels
                    columns: 4
                    spacing: Scaling.r(16)
                    readonly property real tileWidth: (body.width - spacing * 3) / 4
                    property real shine: 0
                    NumberAnimation on shine { running: placeholders.visible; from: 0; to: 1; duration: 1200; loops: Animation.Infinite }
                    Repeater {
                        model: 12
                        Rectangle {
                            width: placeholders.tileWidth; height: width / 0.9
                            radius: Scaling.r(12)
                            color: Theme.alpha(Theme.white, 0.04 + 0.05 * Math.abs(Math.sin((placeholders.shine + index / 12) * Math.PI)))
                        }
                    }
                }

                GridView {
                    id: channelGrid
                    objectName: "channelGrid"
                    anchors.fill: parent
                    visible: right.selected && !root.overlay.isLoadingChannels
                    clip: true
                    model: root.overlay ? root.overlay.channelsModel : null
                    readonly property real gap: Scaling.r(12)
                    cellWidth: width / 4
                    cellHeight: (cellWidth - gap) / 0.9 + gap
                    delegate: Item {
                        required property int index
                        required property string name
                        required property string image
                        objectName: "channelTile" + index
                        width: channelGrid.cellWidth; height: channelGrid.cellHeight
                        Rectangle {
                            anchors { fill: parent; rightMargin: channelGrid.gap; bottomMargin: channelGrid.gap }
                            radius: Scaling.r(12)
                            color: tileHover.containsMouse ? Theme.white10 : Theme.white5
                            clip: true
                            Item {
                                id: pictureArea
                                anchors { left: parent.left; right: parent.right; top: parent.top }
                                height: parent.height * 0.75
                                Image {
                                    id: picture
                                    anchors { fill: parent; margins: Scaling.r(12) }
                                    source: parent.parent.parent.image
                                    fillMode: Image.PreserveAspectFit
                                    asynchronous: true
                                    visible: status === Image.Ready
                                }
                                TvIcon {
                                    anchors.centerIn: parent
                                    visible: picture.status !== Image.Ready
                                    width: Math.max(18, Scaling.r(40))
                                    color: Theme.white38
                                }
                            }
                            Rectangle {
                                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                                height: parent.height * 0.25
                                color: Theme.black25
                                Text {
                                    anchors { fill: parent; leftMargin: Scaling.w(8); rightMargin: Scaling.w(8) }
                                    text: parent.parent.parent.name
                                    textFormat: Text.PlainText
                                    horizontalAlignment: Text.AlignHCenter
                                    verticalAlignment: Text.AlignVCenter
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    color: Theme.white
                                    font.pixelSize: Scaling.font(14)
                                }
                            }
                            MouseArea {
                                id: tileHover
                                anchors.fill: parent
                                hoverEnabled: true
                                cursorShape: Qt.PointingHandCursor
                                onClicked: root.overlay._onChannelTap(parent.parent.index)
                            }
                        }
                    }
                }
                Text {
                    objectName: "noChannels"
                    anchors.centerIn: parent
                    visible: root.overlay ? root.overlay.showsNoChannels : false
                    text: "No channels found"
                    textFormat: Text.PlainText
                    color: Theme.white50
                    font.pixelSize: Scaling.font(16)
                }
            }
        }
    }
}
