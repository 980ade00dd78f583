import QtQuick
import QtQuick.Shapes
import qorvex.ui

// The player's icons, drawn as vector shapes on a 24 x 24 grid and scaled to `size`: back, play, pause,
// replay and forward (with the seconds inside the arrow), subtitles, audio track, volume up, volume off,
// and the check mark of a chosen track.
Item {
    id: icon
    property string name
    property color color: Theme.white
    property real size: 24
    // The seconds written inside the replay and forward arrows.
    property string seconds
    width: size
    height: size
    implicitWidth: size
    implicitHeight: size

    readonly property var shapes: ({
        "back": backShape, "play": playShape, "pause": pauseShape,
        "replay": turnShape, "forward": turnShape,
        "subtitles": subtitlesShape, "audio": audioShape,
        "volumeUp": volumeUpShape, "volumeOff": volumeOffShape, "check": checkShape
    })

    Loader {
        id: loader
        width: 24
        height: 24
        scale: icon.size / 24
        transformOrigin: Item.TopLeft
        sourceComponent: icon.shapes[icon.name] || null
        // Multisampled, so the curves and slants have smooth edges.
        layer.enabled: true
        layer.samples: 4
        layer.textureSize: Qt.size(Math.ceil(icon.size * 2), Math.ceil(icon.size * 2))
    }

    Text {
        visible: icon.seconds.length > 0 && (icon.name === "replay" || icon.name === "forward")
        anchors.centerIn: parent
        anchors.verticalCenterOffset: icon.size * 0.06
        text: icon.seconds
        color: icon.color
        font.bold: true
        font.pixelSize: Math.max(1, icon.size * 0.34)
    }

    Component {
        id: backShape
        Shape {
            ShapePath {
                strokeColor: icon.color
                strokeWidth: 2.4
                fillColor: Theme.clear
                capStyle: ShapePath.RoundCap
                joinStyle: ShapePath.RoundJoin
                startX: 19; startY: 12
                PathLine { x: 5.5; y: 12 }
                PathMove { x: 11.5; y: 5.5 }
                PathLine { x: 5; y: 12 }
                PathLine { x: 11.5; y: 18.5 }
            }
        }
    }

    Component {
        id: playShape
        Shape {
            ShapePath {
                strokeColor: Theme.clear
                fillColor: icon.color
                startX: 8; startY: 4.8
                PathLine { x: 8; y: 12 }
                PathLine { x: 8; y: 19.2 }
                PathLine { x: 19.2; y: 12 }
            }
        }
    }

    Component {
        id: pauseShape
        Shape {
            ShapePath {
                strokeColor: Theme.clear
                fillColor: icon.color
                startX: 6.5; startY: 5
                PathLine { x: 10; y: 5 }
                PathLine { x: 10; y: 19 }
                PathLine { x: 6.5; y: 19 }
                PathLine { x: 6.5; y: 5 }
                PathMove { x: 14; y: 5 }
                PathLine { x: 17.5; y: 5 }
                PathLine { x: 17.5; y: 19 }
                PathLine { x: 14; y: 19 }
                PathLine { x: 14; y: 5 }
            }
        }
    }

    // An arrow turning back (replay); mirrored, an arrow turning on (forward).
    Component {
        id: turnShape
        Shape {
            transform: Scale { origin.x: 12; xScale: icon.name === "forward" ? -1 : 1 }
            ShapePath {
                strokeColor: icon.color
                strokeWidth: 2
                fillColor: Theme.clear
                capStyle: ShapePath.RoundCap
                PathAngleArc { centerX: 12; centerY: 13; radiusX: 8; radiusY: 8; startAngle: -90; sweepAngle: 300 }
            }
            ShapePath {
                strokeColor: Theme.clear
                fillColor: icon.color
                startX: 12; startY: 1.5
                PathLine { x: 12; y: 8.5 }
                PathLine { x: 7.2; y: 5 }
                PathLine { x: 12; y: 1.5 }
            }
        }
    }

    Component {
        id: subtitlesShape
        Shape {
            ShapePath {
                strokeColor: icon.color
                strokeWidth: 2
                fillColor: Theme.clear
                joinStyle: ShapePath.RoundJoin
                startX: 5; startY: 5
                PathLine { x: 19; y: 5 }
                PathArc { x: 21; y: 7; radiusX: 2; radiusY: 2 }
                PathLine { x: 21; y: 17 }
                PathArc { x: 19; y: 19; radiusX: 2; radiusY: 2 }
                PathLine { x: 5; y: 19 }
                PathArc { x: 3; y: 17; radiusX: 2; radiusY: 2 }
                PathLine { x: 3; y: 7 }
                PathArc { x: 5; y: 5; radiusX: 2; radiusY: 2 }
            }
            // Two lines of caption text.
            ShapePath {
                strokeColor: icon.color
                strokeWidth: 2
                fillColor: Theme.clear
                capStyle: ShapePath.RoundCap
                startX: 6.5; startY: 11
                PathLine { x: 10; y: 11 }
                PathMove { x: 12.5; y: 11 }
                PathLine { x: 17.5; y: 11 }
                PathMove { x: 6.5; y: 15 }
                PathLine { x: 13; y: 15 }
                PathMove { x: 15.5; y: 15 }
                PathLine { x: 17.5; y: 15 }
            }
        }
    }

    // Three lines of a list and a note beside them.
    Component {
        id: audioShape
        Shape {
            ShapePath {
                strokeColor: icon.color
                strokeWidth: 2
                fillColor: Theme.clear
                capStyle: ShapePath.RoundCap
                startX: 3; startY: 6
                PathLine { x: 13; y: 6 }
                PathMove { x: 3; y: 10.5 }
                PathLine { x: 13; y: 10.5 }
                PathMove { x: 3; y: 15 }
                PathLine { x: 9; y: 15 }
                // The note's stem and flag.
                PathMove { x: 17; y: 17 }
                PathLine { x: 17; y: 5 }
                PathLine { x: 21; y: 6.5 }
            }
            ShapePath {
                strokeColor: Theme.clear
                fillColor: icon.color
                PathAngleArc { centerX: 14.6; centerY: 17.5; radiusX: 2.8; radiusY: 2.4; startAngle: 0; sweepAngle: 360 }
            }
        }
    }

    Component {
        id: volumeUpShape
        Shape {
            ShapePath {
                strokeColor: icon.color
                strokeWidth: 1
                fillColor: icon.color
                joinStyle: ShapePath.RoundJoin
                startX: 3; startY: 9
                PathLine { x: 7; y: 9 }
                PathLine { x: 12; y: 4.5 }
                PathLine { x: 12; y: 19.5 }
                PathLine { x: 7; y: 15 }
                PathLine { x: 3; y: 15 }
                PathLine { x: 3; y: 9 }
            }
            // Two waves of sound.
            ShapePath {
                strokeColor: icon.color
                strokeWidth: 2
                fillColor: Theme.clear
                capStyle: ShapePath.RoundCap
                PathAngleArc { centerX: 12; centerY: 12; radiusX: 4; radiusY: 4; startAngle: -45; sweepAngle: 90 }
                PathAngleArc { centerX: 12; centerY: 12; radiusX: 8; radiusY: 8; startAngle: -50; sweepAngle: 100; moveToStart: true }
            }
        }
    }

    Component {
        id: volumeOffShape
        Shape {
            ShapePath {
                strokeColor: icon.color
                strokeWidth: 1
                fillColor: icon.color
                joinStyle: ShapePath.RoundJoin
                startX: 3; startY: 9
                PathLine { x: 7; y: 9 }
                PathLine { x: 12; y: 4.5 }
                PathLine { x: 12; y: 19.5 }
                PathLine { x: 7; y: 15 }
                PathLine { x: 3; y: 15 }
                PathLine { x: 3; y: 9 }
            }
            // A cross where the sound would be.
            ShapePath {
                strokeColor: icon.color
                strokeWidth: 2
                fillColor: Theme.clear
                capStyle: ShapePath.RoundCap
                startX: 15; startY: 9
                PathLine { x: 21; y: 15 }
                PathMove { x: 21; y: 9 }
                PathLine { x: 15; y: 15 }
            }
        }
    }

    Component {
        id: checkShape
        Shape {
            ShapePath {
                strokeColor: icon.color
                strokeWidth: 2.6
                fillColor: Theme.clear
                capStyle: ShapePath.RoundCap
                joinStyle: ShapePath.RoundJoin
                startX: 4.5; startY: 12.5
                PathLine { x: 9.5; y: 17.5 }
                PathLine { x: 19.5; y: 6.5 }
            }
        }
    }
}
