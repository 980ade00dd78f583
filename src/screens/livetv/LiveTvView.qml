import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Qorvex 1.0
import qorvex.ui

// The live TV browser: the category panel, the header with the search field and the person button, and
// the channel grid or the search view. Every decision is the page's; this view lays out its state,
// follows its focus pane and forwards keys, pointer moves and clicks. A focus scope: the pane the page
// names holds the keyboard inside it.
FocusScope {
    id: root
    objectName: "liveTvView"
    required property LiveTvScreen page

    LayoutMirroring.enabled: L10n.rtl
    LayoutMirroring.childrenInherit: true

    // A magnifier drawn in one colour; struck out for "nothing found".
    component SearchGlyph: Item {
        property real size: 20
        property color color: Theme.white
        property bool struckOut: false
        width: size; height: size
        Rectangle {
            width: parent.size * 0.68; height: width; radius: width / 2
            color: Theme.clear; border.color: parent.color; border.width: Math.max(1.5, parent.size * 0.1)
        }
        Rectangle {
            x: parent.size * 0.6; y: parent.size * 0.52
            width: Math.max(2, parent.size * 0.13); height: parent.size * 0.42; radius: width / 2
            color: parent.color
            transformOrigin: Item.Top
            rotation: -45
        }
        Rectangle {
            visible: parent.struckOut
            anchors.centerIn: parent
            width: Math.max(2, parent.size * 0.1); height: parent.size * 1.25; radius: width / 2
            color: parent.color
            rotation: 45
        }
    }

    // How far the grids' drawing frame reaches past the panel's content on each side.
    readonly property real gridBleed: Scaling.w(20)

    // The page's focus pane decides which item holds the keyboard focus.
    function applyFocus() {
        if (page.focusPane === 0) categoryList.forceActiveFocus()
        else if (page.focusPane === 1) (page.isSearchMode ? resultsGrid : channelGrid).forceActiveFocus()
        else searchField.forceActiveFocus()
    }
    Connections {
        target: root.page
        function onFocusPaneChanged() { root.applyFocus() }
        function onSearchTextReset() { searchField.text = root.page.searchText }
        function onCategoryScrollRequested(row) { categoryList.scrollToRow(row) }
        function onChannelScrollRequested() { Qt.callLater(function() { (root.page.isSearchMode ? resultsGrid : channelGrid).scrollToSelection() }) }
        function onChannelsScrollReset() { Qt.callLater(function() { channelGrid.scrollToStart() }) }
    }
    Component.onCompleted: applyFocus()

    // ---- background: a dark diagonal gradient with a blue and a purple glow
    LinearGradient {
        anchors.fill: parent
        start: Qt.point(0, 0)
        end: Qt.point(width, height)
        gradient: Gradient {
            GradientStop { position: 0.0; color: Theme.night }
            GradientStop { position: 0.5; color: Theme.midnight }
            GradientStop { position: 1.0; color: Theme.navy }
        }
    }
    RadialGradient {
        x: root.width - width * 0.65; y: -height * 0.35
        width: Scaling.w(900); height: width
        gradient: Gradient {
            GradientStop { position: 0.0; color: Theme.blue25 }
            GradientStop { position: 0.5; color: Theme.clear }
        }
    }
    RadialGradient {
        x: -width * 0.35; y: root.height - height * 0.65
        width: Scaling.w(900); height: width
        gradient: Gradient {
            GradientStop { position: 0.0; color: Theme.violet25 }
            GradientStop { position: 0.5; color: Theme.clear }
        }
    }

    // ---- left panel: back arrow, title, categories
    Item {
        id: leftPanel
        objectName: "categoryPanel"
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        width: Scaling.w(280)

        Rectangle {
            anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
            width: 1
            color: Theme.white10
        }
        Row {
            id: panelHeader
            // Anchored, so that in Arabic the row stands at the right edge as mirroring reverses it.
            anchors { left: parent.left; leftMargin: Scaling.w(20); top: parent.top; topMargin: Scaling.h(24) }
            spacing: Scaling.w(14)
            Rectangle {
                objectName: "backButton"
                width: Math.max(32, Scaling.r(48)); height: width; radius: width / 2
                color: Theme.white10; border.color: Theme.white20; border.width: 1
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    anchors.centerIn: parent
                    text: L10n.rtl ? "\u2192" : "\u2190"
                    color: Theme.white; font.pixelSize: Math.max(16, Scaling.font(24))
                }
                MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: root.page.popPage() }
            }
            Text {
                text: "Live TV"
                color: Theme.white; font.bold: true; font.pixelSize: Math.max(16, Scaling.font(26))
                anchors.verticalCenter: parent.verticalCenter
            }
        }

        ListView {
            id: categoryList
            objectName: "categoryList"
            focus: true
            anchors { left: parent.left; right: parent.right; top: panelHeader.bottom; bottom: parent.bottom
                      topMargin: Scaling.h(20); rightMargin: 1 }
            clip: true
            model: root.page.categoriesModel
            spacing: Scaling.h(8)
            // Room above the first row and below the last for a highlighted row's growth.
            topMargin: Scaling.h(6)
            bottomMargin: Scaling.h(6)
            boundsBehavior: Flickable.StopAtBounds
            // The page moves the selection and the scroll; the list's own keys (a held arrow's repeats
            // among them) neither move nor scroll it.
            keyNavigationEnabled: false
            currentIndex: -1
            onActiveFocusChanged: if (activeFocus) root.page.paneFocused(0)
            Keys.onPressed: (event) => { event.accepted = root.page.categoryKey(event.key, event.isAutoRepeat) }

            // One row and the gap under it.
            readonly property real rowPitch: Scaling.h(72) + spacing
            // The selected row goes to the top, at once, eased out over 300 ms.
            function scrollToRow(row) {
                const start = originY - topMargin
                const end = Math.max(start, originY + contentHeight + bottomMargin - height)
                categoryScroll.to = Math.min(end, start + row * rowPitch)
                categoryScroll.restart()
            }
            NumberAnimation { id: categoryScroll; target: categoryList; property: "contentY"; duration: 300; easing.type: Easing.OutQuad }

            delegate: Item {
                id: row
                objectName: "categoryRow" + index
                required property int index
                required property string title
                required property bool isSelected
                required property bool isFlag
                required property string symbol
                property bool hovered: rowMouse.containsMouse
                readonly property bool highlighted: hovered || isSelected
                width: categoryList.width
                height: Scaling.h(72)
                Rectangle {
                    objectName: "categoryBox"
                    // Inset so that the highlighted row's growth stays inside the panel.
                    anchors { fill: parent; leftMargin: Scaling.w(12); rightMargin: Scaling.w(12) }
                    radius: Scaling.r(14)
                    scale: row.highlighted ? 1.05 : 1.0
                    color: row.isSelected ? Theme.accent20 : (row.hovered ? Theme.white8 : Theme.clear)
                    border.color: row.isSelected ? Theme.accent40 : Theme.clear
                    Behavior on scale { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
                    Row {
                        anchors { left: parent.left; leftMargin: Scaling.w(12); verticalCenter: parent.verticalCenter }
                        width: parent.width - Scaling.w(24)
                        spacing: Scaling.w(12)
                        Item {
                            objectName: "categorySymbol"
                            width: Scaling.r(row.highlighted ? 60 : 50); height: width
                            anchors.verticalCenter: parent.verticalCenter
                            Behavior on width { NumberAnimation { duration: 200 } }
                            Image {
                                id: flag
                                anchors.fill: parent
                                visible: false
                                source: row.isFlag ? "qrc:/qorvex/assets/flags/" + row.symbol + ".svg" : ""
                                sourceSize: Qt.size(120, 120)
                                fillMode: Image.PreserveAspectCrop
                            }
                            Rectangle { id: flagMask; anchors.fill: parent; radius: width / 2; visible: false }
                            OpacityMask { anchors.fill: parent; source: flag; maskSource: flagMask; visible: row.isFlag }
                            Text {
                                anchors.centerIn: parent
                                visible: !row.isFlag
                                text: row.symbol
                                font.family: "Noto Color Emoji"
                                font.pixelSize: Math.max(12, Scaling.font(row.highlighted ? 22 : 18))
                                Behavior on font.pixelSize { NumberAnimation { duration: 200 } }
                            }
                        }
                        Text {
                            objectName: "categoryTitle"
                            width: parent.width - Scaling.r(60) - Scaling.w(12)
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.title
                            textFormat: Text.PlainText
                            horizontalAlignment: Text.AlignLeft // mirrored with the layout, whatever the name's script
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            color: row.highlighted ? Theme.white : Theme.white70
                            font.weight: row.highlighted ? Font.Bold : Font.Normal
                            font.pixelSize: Math.max(11, Scaling.font(row.highlighted ? 18 : 16))
                            Behavior on color { ColorAnimation { duration: 200 } }
                            Behavior on font.weight { NumberAnimation { duration: 200 } }
                            Behavior on font.pixelSize { NumberAnimation { duration: 200 } }
                        }
                    }
                }
                MouseArea {
                    id: rowMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.page.categoryTapped(row.index)
                }
            }
        }
    }

    // ---- right panel: header, then the grid or the search view
    Item {
        id: rightPanel
        anchors { left: leftPanel.right; right: parent.right; top: parent.top; bottom: parent.bottom
                  leftMargin: Scaling.w(24); rightMargin: Scaling.w(24) }

        Row {
            id: header
            y: Scaling.h(24)
            width: parent.width
            height: Scaling.h(65)
            spacing: Scaling.w(16)

            Rectangle {
                id: searchBox
                width: parent.width - personButton.width - parent.spacing
                height: parent.height
                radius: 12
                color: Theme.white10
                border.color: searchField.activeFocus ? Theme.accent50 : Theme.white15
                SearchGlyph {
                    id: searchIcon
                    anchors { left: parent.left; leftMargin: Scaling.w(16); verticalCenter: parent.verticalCenter }
                    size: Math.max(14, Scaling.r(22)); color: Theme.white70
                }
                TextField {
                    id: searchField
                    objectName: "searchField"
                    anchors { left: searchIcon.right; right: clearButton.left; verticalCenter: parent.verticalCenter
                              leftMargin: Scaling.w(8); rightMargin: Scaling.w(8) }
                    horizontalAlignment: TextInput.AlignHCenter
                    color: Theme.white
                    font.pixelSize: Math.max(12, Scaling.font(16))
                    background: null
                    onTextEdited: root.page.searchTextEdited(text)
                    onActiveFocusChanged: if (activeFocus) root.page.paneFocused(2)
                    Keys.onPressed: (event) => { event.accepted = root.page.searchFieldKey(event.key, event.isAutoRepeat) }
                }
                Text {
                    id: clearButton
                    objectName: "clearSearchButton"
                    anchors { right: parent.right; rightMargin: Scaling.w(16); verticalCenter: parent.verticalCenter }
                    visible: root.page.showsClearButton
                    text: "\u2715"; color: Theme.white70; font.pixelSize: Math.max(12, Scaling.font(18))
                    MouseArea { anchors.fill: parent; anchors.margins: -8; cursorShape: Qt.PointingHandCursor; onClicked: root.page._cancelSearch() }
                }
            }
            Rectangle {
                id: personButton
                objectName: "personButton"
                width: Scaling.r(60); height: width
                anchors.verticalCenter: parent.verticalCenter
                radius: Scaling.r(14)
                color: Theme.white10; border.color: Theme.white20
                VectorIcon { anchors.centerIn: parent; width: Math.max(16, Scaling.r(28)); name: "person"; color: Theme.white }
                MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: root.page.openProfilesPage() }
            }
        }

        Item {
            id: content
            anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom; topMargin: Scaling.h(24) }

            Spinner {
                objectName: "channelsSpinner"
                anchors.centerIn: parent
                running: visible
                visible: root.page.isLoadingChannels && !root.page.isSearchMode
                color: Theme.accent
            }

            // The grids draw inside a frame a little wider than the panel's content, so the focused card's
            // growth at the first and last columns is not cut off.
            Item {
                id: gridArea
                objectName: "channelGridArea"
                anchors { fill: parent; leftMargin: -root.gridBleed; rightMargin: -root.gridBleed }
                clip: true

                ChannelGrid {
                    id: channelGrid
                    objectName: "channelGrid"
                    anchors { fill: parent; leftMargin: root.gridBleed; rightMargin: root.gridBleed }
                    visible: !root.page.isSearchMode && !root.page.isLoadingChannels
                    page: root.page
                    model: root.page.channelsModel
                    keepsOffsetAcrossLists: true
                    highlightSelection: !root.page.isCategoriesFocused
                    onActiveFocusChanged: if (activeFocus) root.page.paneFocused(1)
                    Keys.onPressed: (event) => { event.accepted = root.page.gridKey(event.key, event.isAutoRepeat) }
                    onCardHovered: (i) => root.page.channelHovered(i)
                    onCardClicked: (i) => root.page.channelClicked(i)
                }
            }

            Item {
                id: searchView
                objectName: "searchView"
                anchors.fill: parent
                visible: root.page.isSearchMode

                Item {
                    objectName: "searchResultsArea"
                    anchors { fill: parent; leftMargin: -root.gridBleed; rightMargin: -root.gridBleed }
                    clip: true

                    ChannelGrid {
                        id: resultsGrid
                        objectName: "searchResultsGrid"
                        anchors { fill: parent; leftMargin: root.gridBleed; rightMargin: root.gridBleed }
                        visible: root.page.searchViewState === 2
                        page: root.page
                        model: root.page.searchModel
                        highlightSelection: true
                        onActiveFocusChanged: if (activeFocus) root.page.paneFocused(1)
                        Keys.onPressed: (event) => { event.accepted = root.page.searchResultsKey(event.key, event.isAutoRepeat) }
                        onCardHovered: (i) => root.page.searchResultHovered(i)
                        onCardClicked: (i) => root.page.searchResultClicked(i)
                    }
                }
                Text {
                    objectName: "searchLoading"
                    anchors.centerIn: parent
                    visible: root.page.searchViewState === 0
                    text: root.page.searchingText
                    textFormat: Text.PlainText
                    color: Theme.white70; font.pixelSize: Math.max(10, Scaling.font(10))
                }
                Column {
                    objectName: "searchNoResults"
                    anchors.centerIn: parent
                    spacing: Scaling.h(14)
                    visible: root.page.searchViewState === 1
                    SearchGlyph {
                        anchors.horizontalCenter: parent.horizontalCenter
                        size: Math.max(24, Scaling.r(56)); color: Theme.white50; struckOut: true
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: root.page.noChannelsText
                        color: Theme.white; font.pixelSize: Math.max(10, Scaling.font(10))
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "\"" + root.page.searchQuery + "\""
                        textFormat: Text.PlainText
                        color: Theme.orange; font.bold: true; font.pixelSize: Math.max(12, Scaling.font(12))
                    }
                    Rectangle {
                        objectName: "backToChannels"
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: backLabel.implicitWidth + Scaling.w(40)
                        height: Math.max(32, Scaling.h(48))
                        radius: Scaling.r(10)
                        color: backMouse.pressed ? Theme.accentDark : Theme.accent
                        Row {
                            id: backLabel
                            anchors.centerIn: parent
                            spacing: Scaling.w(8)
                            Text { text: L10n.rtl ? "\u2192" : "\u2190"; color: Theme.white; font.pixelSize: Math.max(12, Scaling.font(16)) }
                            Text { text: "Back to Channels"; color: Theme.white; font.pixelSize: Math.max(12, Scaling.font(14)) }
                        }
                        MouseArea { id: backMouse; anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: root.page._cancelSearch() }
                    }
                }
                Column {
                    objectName: "searchPlaceholder"
                    anchors.centerIn: parent
                    spacing: Scaling.h(12)
                    visible: root.page.searchViewState === 3
                    SearchGlyph {
                        anchors.horizontalCenter: parent.horizontalCenter
                        size: Math.max(20, Scaling.font(30)); color: Theme.grey
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: root.page.placeholderText
                        color: Theme.grey; font.pixelSize: Math.max(10, Scaling.font(10))
                    }
                }
            }
        }
    }
}
