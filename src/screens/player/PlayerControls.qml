import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Qorvex 1.0
import qorvex.ui

// The controls overlay: top bar, LIVE badge, paused sign, seek bar and the row of buttons. A hidden
// overlay still takes presses; the page decides whether a press only reveals or also acts.
// Media controls read left to right in every language: the overlay is never mirrored (the title starts
// after the back button whatever its script).
Item {
    id: controls
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    required property WatchMoviePage page
    // Where the shades lie, in the controls' coordinates, which are the page's and the picture's (all
    // three fill the page): the video item blurs the picture there, beneath the subtitles and the
    // buffering layer, for as long as the shades can be seen, and fades the blurred parts with them.
    readonly property var shades: [Qt.rect(topShade.x, topShade.y, topShade.width, topShade.height),
                                   Qt.rect(bottomShade.x, bottomShade.y, bottomShade.width, bottomShade.height)]
    readonly property color accent: Theme.playerAccent
    property real sh: 1
    property real sv: 1
    readonly property bool live: page.isLiveStream
    opacity: page.controlsVisible ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
    // Some part of the layer can be seen. A layer faded out moves nothing: what only the eye follows
    // (the position, the badge's pulse) holds still until it shows again, so it draws no frames.
    readonly property bool seen: opacity > 0

    component GlassButton: Rectangle {
        id: button
        property string icon
        property string seconds
        property string label
        property string action
        property bool primary: false
        height: (primary ? 64 : 52) * controls.sv
        width: row.implicitWidth + 28 * controls.sh
        radius: height / 2
        color: primary ? controls.accent : Theme.white12
        border.color: primary ? Theme.clear : Theme.white35
        border.width: 1
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6 * controls.sh
            PlayerIcon {
                name: button.icon
                seconds: button.seconds
                size: (button.primary ? 36 : 28) * controls.sv
                anchors.verticalCenter: parent.verticalCenter
            }
            Text { visible: button.label.length > 0; text: button.label; color: Theme.white; font.pixelSize: 18 * controls.sh; anchors.verticalCenter: parent.verticalCenter }
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: controls.page.pressGlassButton(button.action)
        }
    }

    // A slider's track: filled from the slider's start up to the thumb, translucent white after it.
    component SliderTrack: Item {
        id: track
        required property Slider slider
        property color fill
        x: slider.leftPadding
        y: slider.topPadding + slider.availableHeight / 2 - height / 2
        implicitWidth: 200
        implicitHeight: 6 * controls.sv
        width: slider.availableWidth
        height: implicitHeight
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: Theme.white30
        }
        Rectangle {
            objectName: "sliderFill"
            x: track.slider.mirrored ? track.slider.visualPosition * parent.width : 0
            width: (track.slider.mirrored ? 1 - track.slider.visualPosition : track.slider.visualPosition) * parent.width
            height: parent.height
            radius: height / 2
            color: track.fill
        }
    }
    component SliderThumb: Rectangle {
        required property Slider slider
        x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
        y: slider.topPadding + slider.availableHeight / 2 - height / 2
        implicitWidth: 18 * controls.sv
        implicitHeight: implicitWidth
        radius: width / 2
    }

    // A shade: over the picture, which the video item blurs beneath the band (see `shades`), a gradient
    // that is darkest at the band's outer edge.
    component Shade: Item {
        id: shade
        property color edge
        property bool atTop
        visible: controls.seen
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: shade.atTop ? shade.edge : Theme.clear }
                GradientStop { position: 1; color: shade.atTop ? Theme.clear : shade.edge }
            }
        }
    }

    // Top and bottom shades.
    Shade {
        id: topShade
        objectName: "topShade"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 160 * controls.sv
        atTop: true
        edge: Theme.black75
    }
    Shade {
        id: bottomShade
        objectName: "bottomShade"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 220 * controls.sv
        edge: Theme.black85
    }

    // Top bar: the back button, then the title, which reads from the button's side in every language
    // (the bar is never mirrored; the title's own direction still shapes its letters) and ends before the
    // LIVE badge of a live page.
    Rectangle {
        id: backButton
        objectName: "backButton"
        anchors { left: parent.left; top: parent.top; margins: 32 * controls.sh }
        width: 56 * controls.sh; height: width; radius: width / 2
        color: Theme.white15
        PlayerIcon { anchors.centerIn: parent; name: "back"; size: 30 * controls.sh }
        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: controls.page._handleBack() }
    }
    Text {
        objectName: "playerTitle"
        visible: controls.page.showsTitle
        anchors { left: backButton.right; leftMargin: 20 * controls.sh; verticalCenter: backButton.verticalCenter
                  right: controls.live ? liveBadge.left : parent.right; rightMargin: (controls.live ? 24 : 32) * controls.sh }
        text: controls.page.title
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignLeft
        elide: Text.ElideRight
        maximumLineCount: 1
        color: Theme.white
        font.family: Theme.fontFamily
        font.bold: true
        font.pixelSize: 30 * controls.sh
        style: Text.Raised
        styleColor: Theme.black80
    }

    // LIVE badge.
    Rectangle {
        id: liveBadge
        objectName: "liveBadge"
        visible: controls.live
        anchors { right: parent.right; top: parent.top; margins: 40 * controls.sh }
        width: liveRow.implicitWidth + 24 * controls.sh
        height: 40 * controls.sv
        radius: 8
        color: controls.page.isPlaying ? controls.accent : Theme.grey
        property real pulse: 0
        SequentialAnimation on pulse {
            running: liveBadge.visible && controls.seen
            loops: Animation.Infinite
            NumberAnimation { from: 0; to: 1; duration: 900 }
            NumberAnimation { from: 1; to: 0; duration: 900 }
        }
        // The soft glow of the badge's own colour, pulsing with its dot.
        RectangularGlow {
            objectName: "liveGlow"
            z: -1
            anchors.fill: parent
            glowRadius: 16 * controls.sh
            spread: 0.3
            cornerRadius: liveBadge.radius + glowRadius
            color: liveBadge.color
            opacity: 0.35 + 0.45 * liveBadge.pulse
        }
        Row {
            id: liveRow
            anchors.centerIn: parent
            spacing: 8 * controls.sh
            Rectangle { width: 10 * controls.sh; height: width; radius: width / 2; color: Theme.white; opacity: liveBadge.pulse; anchors.verticalCenter: parent.verticalCenter }
            Text { text: "LIVE"; color: Theme.white; font.bold: true; font.pixelSize: 18 * controls.sh }
        }
        MouseArea { anchors.fill: parent; onClicked: controls.page.jumpToLive() }
    }

    // Paused sign (not a button: taps go to the page).
    Rectangle {
        visible: !controls.page.isPlaying && !controls.page.isBuffering
        anchors.centerIn: parent
        width: 140 * controls.sh; height: width; radius: width / 2
        color: Theme.black45
        PlayerIcon { anchors.centerIn: parent; anchors.horizontalCenterOffset: 6 * controls.sh; name: "play"; size: 84 * controls.sh }
    }

    Column {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 32 * controls.sh }
        spacing: 16 * controls.sv

        // Seek bar (films and episodes): a press outside the slider toggles play and pause.
        Item {
            visible: !controls.live
            width: parent.width
            height: 40 * controls.sv
            MouseArea { anchors.fill: parent; onClicked: controls.page._togglePlayPause() }
            Text {
                id: positionLabel
                anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                text: controls.seen ? controls.page.positionText : text
                color: Theme.white70
                font.pixelSize: 18 * controls.sh
            }
            Slider {
                id: seekSlider
                objectName: "seekBar"
                anchors { left: positionLabel.right; right: durationLabel.left; verticalCenter: parent.verticalCenter; margins: 16 * controls.sh }
                from: 0
                to: controls.page.sliderMaximum
                value: !pressed && controls.seen ? controls.page.sliderValue : value
                focusPolicy: Qt.NoFocus
                hoverEnabled: false // the page and the pill see the pointer over it
                onPressedChanged: pressed ? controls.page.seekBarDragStarted() : controls.page.seekBarDragEnded()
                onMoved: controls.page.seekBarMoved(Math.floor(value))
                // The part before the thumb and the thumb in the accent red, the rest translucent white.
                background: SliderTrack { slider: seekSlider; fill: controls.accent }
                handle: SliderThumb { slider: seekSlider; color: controls.accent }
            }
            Text {
                id: durationLabel
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                text: controls.page.durationText
                color: Theme.white70
                font.pixelSize: 18 * controls.sh
            }
        }

        Item {
            width: parent.width
            height: 64 * controls.sv
            Row {
                anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                spacing: 14 * controls.sh
                GlassButton { icon: "replay"; seconds: "10"; action: "rewind10"; anchors.verticalCenter: parent.verticalCenter }
                GlassButton { icon: "replay"; seconds: "5"; label: "5s"; action: "rewind5"; anchors.verticalCenter: parent.verticalCenter }
                GlassButton {
                    objectName: "playPause"
                    primary: true
                    icon: controls.page.isPlaying ? "pause" : "play"
                    action: "playPause"
                    anchors.verticalCenter: parent.verticalCenter
                }
                GlassButton { icon: "forward"; seconds: "5"; label: "5s"; action: "forward5"; anchors.verticalCenter: parent.verticalCenter }
                GlassButton { icon: "forward"; seconds: "10"; action: "forward10"; anchors.verticalCenter: parent.verticalCenter }
            }
            Row {
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                spacing: 14 * controls.sh
                GlassButton { visible: !controls.live; icon: "subtitles"; label: "Subs"; action: "subtitles"; anchors.verticalCenter: parent.verticalCenter }
                GlassButton { visible: !controls.live; icon: "audio"; label: "Audio"; action: "audio"; anchors.verticalCenter: parent.verticalCenter }
                // Volume pill: widens while the pointer is over it (the slider included) or while paused.
                // A press on the pill outside the slider goes to its press area; the slider, drawn
                // above that area, takes its own presses and drags.
                Rectangle {
                    id: volumePill
                    objectName: "volume"
                    readonly property bool expanded: controls.page.volumeExpanded
                    height: 52 * controls.sv
                    width: (expanded ? 220 : 56) * controls.sh
                    radius: height / 2
                    clip: true
                    color: Theme.white12
                    anchors.verticalCenter: parent.verticalCenter
                    Behavior on width { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }
                    HoverHandler {
                        onHoveredChanged: controls.page.setVolumeHovered(hovered)
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: controls.page.pressVolume()
                    }
                    PlayerIcon {
                        objectName: "volumeIcon"
                        x: 14 * controls.sh
                        anchors.verticalCenter: parent.verticalCenter
                        name: controls.page.volume === 0 ? "volumeOff" : "volumeUp"
                        size: 28 * controls.sv
                    }
                    Slider {
                        id: volumeSlider
                        objectName: "volumeSlider"
                        visible: volumePill.expanded
                        focusPolicy: Qt.NoFocus
                        hoverEnabled: false // the page and the pill see the pointer over it
                        x: 56 * controls.sh
                        width: parent.width - 72 * controls.sh
                        anchors.verticalCenter: parent.verticalCenter
                        from: 0; to: 100
                        value: Math.max(0, Math.min(100, controls.page.volume))
                        onMoved: controls.page.setVolumeFromSlider(value)
                        // The part before the thumb in the accent red, a white thumb.
                        background: SliderTrack { slider: volumeSlider; fill: controls.accent }
                        handle: SliderThumb { slider: volumeSlider; color: Theme.white }
                    }
                }
            }
        }
    }
}
