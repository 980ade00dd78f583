import QtQuick
import Qt5Compat.GraphicalEffects
import Qorvex 1.0
import qorvex.ui

// The language page: two soft blurred discs, the brand logo, the title and one tile per language.
// Sizes come from the page (LanguagePageLayout); a click hands the tile's record to the page.
Rectangle {
    id: root
    required property Choselang page
    readonly property var m: page.layoutFor(Scaling.windowWidth, Scaling.windowHeight)
    readonly property var languages: page.languages

    // Entrance progress of each piece, run once over 1.2 s.
    property real logoIn: 0
    property real titleSlide: 0
    property real titleFade: 0

    color: Theme.background

    ParallelAnimation {
        objectName: "entranceAnimation"
        running: true
        NumberAnimation { target: root; property: "logoIn"; from: 0; to: 1; duration: 1200 }
        NumberAnimation { target: root; property: "titleSlide"; from: 0; to: 1; duration: 600; easing.type: Easing.OutQuad }
        NumberAnimation { target: root; property: "titleFade"; from: 0; to: 1; duration: 600; easing.type: Easing.InQuad }
    }

    // A disc blurred with a Gaussian of the page's deviation. It is drawn and blurred at 1/k of its
    // size and shown k times larger: a blur that wide is smooth, so the enlargement cannot be seen.
    component BlurredDisc: Item {
        id: disc
        property color tint
        property real diameter: 0
        property real deviation: 100
        readonly property real k: Math.max(1, deviation / 8)
        readonly property real pad: 3 * deviation
        width: diameter + 2 * pad
        height: width

        Item {
            id: small
            width: disc.width / disc.k
            height: width
            visible: false
            Rectangle {
                anchors.centerIn: parent
                width: disc.diameter / disc.k
                height: width
                radius: width / 2
                color: disc.tint
            }
        }
        GaussianBlur {
            width: small.width
            height: small.height
            source: small
            deviation: disc.deviation / disc.k
            radius: Math.ceil(2.5 * deviation)
            samples: 2 * radius + 1
            cached: true
            transform: Scale { xScale: disc.k; yScale: disc.k }
        }
    }

    // Behind everything; placed from the corners, so they stay where they are in a mirrored layout.
    BlurredDisc {
        objectName: "blueDisc"
        tint: Theme.accent10
        diameter: root.m.discDiameter || 0
        deviation: root.m.discBlur || 100
        x: -(root.m.discOverhang || 0) - pad
        y: -(root.m.discOverhang || 0) - pad
    }
    BlurredDisc {
        objectName: "purpleDisc"
        tint: Theme.purple10
        diameter: root.m.discDiameter || 0
        deviation: root.m.discBlur || 100
        x: root.width - diameter + (root.m.discOverhang || 0) - pad
        y: root.height - diameter + (root.m.discOverhang || 0) - pad
    }

    Flickable {
        anchors.fill: parent
        anchors.leftMargin: root.m.sideMargin || 0
        anchors.rightMargin: root.m.sideMargin || 0
        contentWidth: width
        contentHeight: Math.max(height, column.height)
        boundsBehavior: Flickable.StopAtBounds
        interactive: column.height > height

        Column {
            id: column
            width: parent.width
            y: Math.max(0, (root.height - height) / 2)

            ShimmerBrandLogo {
                objectName: "languageLogo"
                anchors.horizontalCenter: parent.horizontalCenter
                width: root.m.logoSize || 0
                height: width
                opacity: root.logoIn
            }

            Item { width: 1; height: root.m.logoGap || 0 }

            Text {
                id: title
                objectName: "languageTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: L10n.texts.changeYourLanguage || "Choose Your Language"
                textFormat: Text.PlainText
                color: Theme.white
                font.family: Theme.fontFamily
                font.weight: Font.Light
                font.letterSpacing: root.m.titleLetterSpacing || 0
                font.pixelSize: Math.max(1, root.m.titleFontSize || 1)
                opacity: root.titleFade
                transform: Translate { y: -(1 - root.titleSlide) * title.height / 2 }
            }

            Item { width: 1; height: root.m.titleGap || 0 }

            // The tiles in table order, a centred row per line.
            Column {
                id: rows
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: root.m.tileSpacing || 0
                readonly property int perRow: Math.max(1, root.m.tilesPerRow || 1)

                Repeater {
                    model: Math.ceil(root.languages.length / rows.perRow)
                    Row {
                        id: line
                        required property int index
                        anchors.horizontalCenter: parent.horizontalCenter
                        spacing: root.m.tileSpacing || 0

                        Repeater {
                            model: root.languages.slice(line.index * rows.perRow, (line.index + 1) * rows.perRow)
                            LanguageBubble {
                                required property var modelData
                                required property int index
                                language: modelData
                                order: line.index * rows.perRow + index
                            }
                        }
                    }
                }
            }
        }
    }

    // One language tile: a flag in a circle and the native name; grows to 1.2 x under the mouse.
    component LanguageBubble: Item {
        id: bubble
        property var language
        property int order: 0
        property real entered: 0
        readonly property real tileWidth: root.m.tileWidth || 0
        objectName: "languageTile_" + (language ? language.code : "")
        width: tileWidth + 2 * (root.m.tileSideSpace || 0)
        height: content.height
        activeFocusOnTab: false

        // Tile i enters from 0.3 + 0.15 i of the 1.2 s entrance, over 0.4 of it (capped at the end).
        SequentialAnimation {
            running: true
            PauseAnimation { duration: 1200 * (0.3 + 0.15 * bubble.order) }
            NumberAnimation {
                target: bubble; property: "entered"; from: 0; to: 1
                duration: 1200 * (Math.min(1, 0.7 + 0.15 * bubble.order) - (0.3 + 0.15 * bubble.order))
                easing.type: Easing.OutBack
            }
        }

        Column {
            id: content
            objectName: "languageTileContent"
            anchors.horizontalCenter: parent.horizontalCenter
            width: bubble.tileWidth
            opacity: Math.max(0, Math.min(1, bubble.entered))
            scale: hover.containsMouse ? 1.2 : 1.0
            Behavior on scale { NumberAnimation { duration: 250; easing.type: Easing.InOutBack } }
            transform: Translate { y: (1 - bubble.entered) * content.height / 2 }

            Item {
                width: parent.width
                height: root.m.flagAreaHeight || 0

                Item {
                    id: flagCircle
                    anchors.centerIn: parent
                    width: root.m.flagCircle || 0
                    height: width
                    visible: false

                    Image {
                        anchors.fill: parent
                        source: bubble.language ? root.page.flagSource(bubble.language.flag) : ""
                        sourceSize: Qt.size(2 * width, 2 * height)
                        fillMode: Image.PreserveAspectCrop
                        smooth: true
                    }
                }
                Rectangle {
                    id: circleMask
                    anchors.fill: flagCircle
                    radius: width / 2
                    visible: false
                }
                OpacityMask {
                    id: flag
                    anchors.fill: flagCircle
                    source: flagCircle
                    maskSource: circleMask
                    visible: false
                }
                DropShadow {
                    anchors.fill: flagCircle
                    source: flag
                    color: Theme.black18
                    radius: root.m.shadowBlur || 0
                    samples: 2 * Math.ceil(radius) + 1
                    verticalOffset: root.m.shadowOffset || 0
                    transparentBorder: true
                }
                Rectangle {
                    anchors.fill: flagCircle
                    radius: width / 2
                    color: Theme.clear
                    border.color: Theme.white32
                    border.width: root.m.flagBorder || 0
                }
            }

            Item { width: 1; height: root.m.labelGap || 0 }

            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                maximumLineCount: 1
                text: bubble.language ? bubble.language.native : ""
                textFormat: Text.PlainText
                color: Theme.white
                font.family: Theme.fontFamily
                font.weight: Font.ExtraBold
                font.pixelSize: Math.max(1, root.m.labelFontSize || 1)
            }
        }

        MouseArea {
            id: hover
            anchors.fill: content
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: if (bubble.language) root.page._onLanguageSelected(bubble.language)
        }
    }
}
