import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Qorvex 1.0
import qorvex.ui

// The films and series browsers: the category panel, the header with the search field and the person
// button, and the poster grid or the search view. Every decision is the page's; this view lays out its
// state, follows its focus pane and forwards keys, pointer moves and clicks. A focus scope: the item the
// page names holds the keyboard inside it.
FocusScope {
    id: root
    required property PosterBrowser page

    LayoutMirroring.enabled: L10n.rtl
    LayoutMirroring.childrenInherit: true

    // How far the grids' drawing frame reaches past the panel's content on each side.
    readonly property real gridBleed: Scaling.w(20)

    function applyFocus() {
        switch (page.focusPane) {
        case 0: categoryList.forceActiveFocus(); break
        case 1: itemsGrid.forceActiveFocus(); break
        case 2: searchField.forceActiveFocus(); break
        default: resultsGrid.forceActiveFocus(); break
        }
    }
    Connections {
        target: root.page
        function onFocusPaneChanged() { root.applyFocus() }
        function onSearchTextReset() { searchField.text = root.page.searchText }
        function onCategoryScrollRequested(row) { Qt.callLater(categoryList.scrollToRow, row) }
        function onCategoryScrollReset() { Qt.callLater(categoryList.scrollToTop) }
        function onGridScrollRequested() { Qt.callLater(itemsGrid.scrollToSelection) }
        function onGridScrollReset() { Qt.callLater(itemsGrid.scrollToTop) }
    }
    Component.onCompleted: applyFocus()

    // ---- background, as the kind of browser has it, drawn once into a texture (the shader effects would
    // otherwise run over the whole window at every frame)
    Loader {
        objectName: "browserBackdrop"
        anchors.fill: parent
        layer.enabled: true
        sourceComponent: root.page.backdrop === PosterBrowser.PlainWithGlows ? plainWithGlows : diagonalGradient
    }
    // A dark diagonal gradient, a blue glow partly beyond the top right corner and a purple one partly
    // beyond the bottom left corner.
    Component {
        id: diagonalGradient
        Item {
            objectName: "diagonalBackdrop"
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
            BackdropGlow { x: root.width - width * 0.65; y: -height * 0.35; tint: Theme.blue25 }
            BackdropGlow { x: -width * 0.35; y: root.height - height * 0.65; tint: Theme.violet25 }
        }
    }
    // The background colour, a blurred blue glow at the top left and a purple one at the bottom right.
    Component {
        id: plainWithGlows
        Rectangle {
            objectName: "plainBackdrop"
            color: Theme.background
            BackdropGlow { x: -width * 0.3; y: -height * 0.3; tint: Theme.blue25 }
            BackdropGlow { x: root.width - width * 0.7; y: root.height - height * 0.7; tint: Theme.violet25 }
        }
    }
    component BackdropGlow: RadialGradient {
        property color tint
        width: Scaling.w(900); height: width
        gradient: Gradient {
            GradientStop { position: 0.0; color: tint }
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
            spacing: Scaling.w(15)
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
                objectName: "browserTitle"
                text: root.page.title
                color: Theme.white; font.bold: true; font.pixelSize: Math.max(16, Scaling.font(24))
                font.family: Theme.fontFamily
                anchors.verticalCenter: parent.verticalCenter
            }
        }

        ListView {
            id: categoryList
            objectName: "categoryList"
            focus: true
            anchors { left: parent.left; right: parent.right; top: panelHeader.bottom; bottom: parent.bottom
                      topMargin: Scaling.h(20); leftMargin: Scaling.w(12); rightMargin: Scaling.w(12) }
            clip: true
            model: root.page.categoriesModel
            spacing: Scaling.h(root.page.categorySpacing)
            boundsBehavior: Flickable.StopAtBounds
            // The page moves the selection and the scroll; the list's own keys (a held arrow's repeats
            // among them) neither move nor scroll it.
            keyNavigationEnabled: false
            currentIndex: -1
            onActiveFocusChanged: if (activeFocus) root.page.paneFocused(0)
            Keys.onPressed: (event) => { event.accepted = root.page.categoryKey(event.key, event.isAutoRepeat) }

            function scrollToRow(row) {
                categoryScroll.to = root.page.categoryScrollTarget(row, Scaling.h(1), Window.height, Math.max(0, contentHeight - height))
                categoryScroll.restart()
            }
            function scrollToTop() {
                categoryScroll.to = 0
                categoryScroll.restart()
            }
            NumberAnimation { id: categoryScroll; target: categoryList; property: "contentY"; duration: 300; easing.type: Easing.InOutQuad }

            delegate: Item {
                id: row
                objectName: "categoryRow" + index
                required property int index
                required property string title
                required property bool isSelected
                readonly property bool focused: isSelected && root.page.isCategoriesFocused
                width: categoryList.width
                height: Scaling.h(root.page.categoryRowHeight)
                Rectangle {
                    id: box
                    anchors.fill: parent
                    radius: Scaling.r(12)
                    scale: row.focused ? 1.05 : 1.0
                    color: row.isSelected ? Theme.white12 : Theme.clear
                    border.color: row.isSelected ? Theme.white25 : Theme.clear
                    border.width: 1
                    layer.enabled: row.focused
                    layer.effect: Glow { radius: 10; samples: 17; color: Theme.accent40; spread: 0.2 }
                    Behavior on scale { NumberAnimation { duration: 200 } }
                    Behavior on color { ColorAnimation { duration: 200 } }
                    Row {
                        anchors { left: parent.left; leftMargin: Scaling.w(12); verticalCenter: parent.verticalCenter }
                        width: parent.width - Scaling.w(24)
                        spacing: Scaling.w(10)
                        VectorIcon {
                            id: icon
                            objectName: "categoryIcon"
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.max(14, Scaling.r(22))
                            name: root.page.categoryIcon + (row.isSelected ? "-filled" : "-outline")
                            color: row.isSelected ? Theme.blue : Theme.paleGrey
                        }
                        Text {
                            width: parent.width - icon.width - parent.spacing
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.title
                            textFormat: Text.PlainText
                            horizontalAlignment: Text.AlignLeft // mirrored with the layout, whatever the name's script
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            color: row.isSelected ? Theme.white : Theme.white70
                            font.bold: row.isSelected
                            font.pixelSize: Math.max(11, Scaling.font(16))
                            Behavior on color { ColorAnimation { duration: 200 } }
                        }
                    }
                }
                MouseArea {
                    anchors.fill: parent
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
                  leftMargin: Scaling.w(20); rightMargin: Scaling.w(20) }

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
                radius: Scaling.r(14)
                color: Theme.white10
                border.color: searchField.activeFocus ? Theme.accent50 : Theme.white15
                VectorIcon {
                    id: searchIcon
                    anchors { left: parent.left; leftMargin: Scaling.w(16); verticalCenter: parent.verticalCenter }
                    width: Math.max(14, Scaling.r(22))
                    name: "search"; color: Theme.white70
                }
                TextField {
                    id: searchField
                    objectName: "searchField"
                    anchors { left: searchIcon.right; right: clearButton.left; verticalCenter: parent.verticalCenter
                              leftMargin: Scaling.w(8); rightMargin: Scaling.w(8) }
                    placeholderText: root.page.searchHint
                    placeholderTextColor: Theme.white50
                    color: Theme.white
                    font.pixelSize: Math.max(12, Scaling.font(16))
                    background: null
                    onTextEdited: root.page.searchTextEdited(text)
                    onActiveFocusChanged: if (activeFocus) root.page.paneFocused(2)
                    Keys.onPressed: (event) => { event.accepted = root.page.searchFieldKey(event.key, event.isAutoRepeat) }
                }
                VectorIcon {
                    id: clearButton
                    objectName: "clearSearchButton"
                    anchors { right: parent.right; rightMargin: Scaling.w(16); verticalCenter: parent.verticalCenter }
                    visible: root.page.showsClearButton
                    width: visible ? Math.max(12, Scaling.r(20)) : 0
                    name: "close"; color: Theme.white70
                    MouseArea { anchors.fill: parent; anchors.margins: -8; cursorShape: Qt.PointingHandCursor; onClicked: root.page._cancelSearch() }
                }
            }
            Rectangle {
                id: personButton
                objectName: "personButton"
                width: Scaling.r(65); height: width
                anchors.verticalCenter: parent.verticalCenter
                radius: Scaling.r(14)
                color: Theme.red
                VectorIcon { anchors.centerIn: parent; width: Math.max(16, Scaling.r(30)); name: "person"; color: Theme.white }
                MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: root.page.openProfilesPage() }
            }
        }

        Item {
            id: content
            anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom; topMargin: Scaling.h(16) }

            Spinner {
                objectName: "itemsSpinner"
                anchors.centerIn: parent
                running: visible
                visible: root.page.showsLoadingSpinner && !root.page.isSearchMode
            }

            // The grids draw inside a frame a little wider than the panel's content, so the focused card's
            // growth at the first and last columns is not cut off.
            Item {
                objectName: "itemsGridArea"
                anchors { fill: parent; leftMargin: -root.gridBleed; rightMargin: -root.gridBleed }
                clip: true

                PosterGrid {
                    id: itemsGrid
                    objectName: "itemsGrid"
                    anchors { fill: parent; leftMargin: root.gridBleed; rightMargin: root.gridBleed }
                    visible: !root.page.isSearchMode && !root.page.showsLoadingSpinner
                    page: root.page
                    model: root.page.itemsModel
                    keepsOffsetAcrossLists: true
                    highlightIndex: !root.page.isCategoriesFocused ? root.page.selectedIndex : -1
                    onActiveFocusChanged: if (activeFocus) root.page.paneFocused(1)
                    Keys.onPressed: (event) => { event.accepted = root.page.gridKey(event.key, event.isAutoRepeat) }
                    onCardHovered: (i) => root.page.cardHovered(i)
                    onCardClicked: (i) => root.page.cardClicked(i)
                }
            }

            Item {
                id: searchView
                objectName: "searchView"
                anchors.fill: parent
                visible: root.page.isSearchMode

                Item {
                    objectName: "searchResultsArea"
                    // The first row stands at the page's distance from the top; the band the grid keeps above
                    // it for the focused card's growth is part of that distance.
                    anchors { fill: parent; leftMargin: -root.gridBleed; rightMargin: -root.gridBleed
                              topMargin: Math.max(0, Scaling.h(root.page.resultsTopInset) - resultsGrid.growthRoom) }
                    clip: true

                    PosterGrid {
                        id: resultsGrid
                        objectName: "searchResultsGrid"
                        anchors { fill: parent; leftMargin: root.gridBleed; rightMargin: root.gridBleed }
                        visible: root.page.searchViewState === 2
                        page: root.page
                        model: root.page.searchModel
                        highlightIndex: (activeFocus || !root.page.resultLookNeedsFocus) ? root.page.selectedSearchIndex : -1
                        onActiveFocusChanged: if (activeFocus) root.page.paneFocused(3)
                        Keys.onPressed: (event) => { event.accepted = root.page.searchResultsKey(event.key, event.isAutoRepeat) }
                        onCardHovered: (i) => root.page.resultHovered(i)
                        onCardClicked: (i) => root.page.resultClicked(i)
                    }
                }
                Spinner {
                    objectName: "searchLoading"
                    anchors.centerIn: parent
                    running: visible
                    visible: root.page.searchViewState === 0
                }
                Column {
                    objectName: "searchNoResults"
                    anchors.centerIn: parent
                    spacing: Scaling.h(12)
                    visible: root.page.searchViewState === 1
                    VectorIcon { objectName: "noResultsIcon"; visible: root.page.searchStateSymbols; anchors.horizontalCenter: parent.horizontalCenter; width: Math.max(24, Scaling.r(48)); name: "search-off"; color: Theme.grey }
                    Text {
                        objectName: "noResultsText"
                        anchors.horizontalCenter: parent.horizontalCenter
                        visible: !root.page.searchStateSymbols
                        text: root.page.noResultsText
                        color: Theme.white70; font.pixelSize: Math.max(10, Scaling.font(16))
                    }
                }
                Column {
                    objectName: "searchPlaceholder"
                    anchors.centerIn: parent
                    spacing: Scaling.h(12)
                    visible: root.page.searchViewState === 3
                    VectorIcon { objectName: "placeholderIcon"; visible: root.page.searchStateSymbols; anchors.horizontalCenter: parent.horizontalCenter; width: Math.max(24, Scaling.r(48)); name: "search"; color: Theme.grey }
                    Text {
                        objectName: "placeholderText"
                        anchors.horizontalCenter: parent.horizontalCenter
                        visible: !root.page.searchStateSymbols
                        text: root.page.placeholderText
                        color: Theme.grey; font.pixelSize: Math.max(10, Scaling.font(16))
                    }
                }
            }
        }
    }

    MovableDemoCircle {
        objectName: "demoBadge"
        visible: root.page.isDemo
    }
}
