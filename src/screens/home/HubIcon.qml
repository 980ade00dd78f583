import QtQuick
import QtQuick.Shapes
import qorvex.ui

// A small vector icon by name, drawn in one colour on a 24 x 24 grid scaled to `size`.
Item {
    id: root
    property string name
    property color color: Theme.white
    property real size: 24
    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    // fill: filled shapes (even-odd); stroke: lines 1.8 wide with round ends.
    readonly property var paths: ({
        "football": { fill: "M12 2a10 10 0 1 0 0.01 0z M12 3.8a8.2 8.2 0 1 1 -0.01 0z M12 7.4l4 2.9-1.5 4.7h-5l-1.5-4.7z",
                      stroke: "M12 7.4V3.8 M16 10.3l3.6-1.3 M14.5 15l2.2 3.2 M9.5 15l-2.2 3.2 M8 10.3l-3.6-1.3" },
        "television": { fill: "M2.5 5h19v13h-19z M4.3 6.8v9.4h15.4V6.8z M8 19.6h8V21H8z", stroke: "M8.5 2.5l3.5 2.5 3.5-2.5" },
        "film": { fill: "M4 3h16v18H4z M5.6 4.8v2h1.8v-2z M5.6 8.8v2h1.8v-2z M5.6 12.8v2h1.8v-2z M5.6 16.8v2h1.8v-2z M16.6 4.8v2h1.8v-2z M16.6 8.8v2h1.8v-2z M16.6 12.8v2h1.8v-2z M16.6 16.8v2h1.8v-2z M9 4.8v14.4h6V4.8z", stroke: "" },
        "video_collection": { fill: "M6 2h16v16H6z M11 6.5v7l5.5-3.5z M2 6h2v14h14v2H2z", stroke: "" },
        "settings": { fill: "M19.30 9.90 L21.80 10.01 L21.80 13.99 L19.30 14.10 L18.65 15.68 L20.33 17.53 L17.53 20.33 L15.68 18.65 L14.10 19.30 L13.99 21.80 L10.01 21.80 L9.90 19.30 L8.32 18.65 L6.47 20.33 L3.67 17.53 L5.35 15.68 L4.70 14.10 L2.20 13.99 L2.20 10.01 L4.70 9.90 L5.35 8.32 L3.67 6.47 L6.47 3.67 L8.32 5.35 L9.90 4.70 L10.01 2.20 L13.99 2.20 L14.10 4.70 L15.68 5.35 L17.53 3.67 L20.33 6.47 L18.65 8.32z M12 8.6a3.4 3.4 0 1 0 0.01 0z", stroke: "" },
        "arrow_back": { fill: "M20 11H7.8l5.6-5.6L12 4l-8 8 8 8 1.4-1.4L7.8 13H20z", stroke: "" },
        "arrow_forward": { fill: "M4 11h12.2l-5.6-5.6L12 4l8 8-8 8-1.4-1.4 5.6-5.6H4z", stroke: "" },
        "campaign": { fill: "M3 9h4.5l6-4v14l-6-4H8l1 4.5H6.5L5.5 15H3z M15.5 8.8a3.5 3.5 0 0 1 0 6.4z", stroke: "M18.5 8l2.2-1.5 M19 12h2.5 M18.5 16l2.2 1.5" },
        "grid_view": { fill: "M3 3h8v8H3z M13 3h8v8h-8z M3 13h8v8H3z M13 13h8v8h-8z", stroke: "" },
        "dvr": { fill: "M2 4h20v13H2z M3.8 5.8v9.4h16.4V5.8z M8 18.6h8V20H8z M6 8h9v1.6H6z M6 11.2h9v1.6H6z M16.5 8h1.6v1.6h-1.6z M16.5 11.2h1.6v1.6h-1.6z", stroke: "" },
        "language": { fill: "", stroke: "M12 3a9 9 0 1 0 0.01 0z M3 12h18 M4.5 7.5h15 M4.5 16.5h15 M12 3c-3.6 3.5-3.6 14.5 0 18 M12 3c3.6 3.5 3.6 14.5 0 18" },
        "workspace_premium": { fill: "M12 5.6l1.3 2.7 3 .4-2.2 2.1.5 3-2.6-1.4-2.6 1.4.5-3-2.2-2.1 3-.4z", stroke: "M12 2.5a7 7 0 1 0 0.01 0z M8.2 15.2L7 22l5-2.4 5 2.4-1.2-6.8" },
        "lock_person": { fill: "M4.5 10h12v11h-12z M10.5 13.5a1.6 1.6 0 1 0 0.01 0z M18.8 13a2 2 0 1 0 0.01 0z M15.5 21.5c0-2.2 1.5-3.6 3.3-3.6s3.3 1.4 3.3 3.6z", stroke: "M7.5 10V7a3 3 0 0 1 6 0v3" },
        "play_circle": { fill: "M12 2a10 10 0 1 0 0.01 0z M9.8 7.8v8.4l6.6-4.2z", stroke: "" },
        "location_history": { fill: "M12 6.3a2.4 2.4 0 1 0 0.01 0z M7.8 14.8c.8-2.4 7.6-2.4 8.4 0z", stroke: "M12 2.5a7.5 7.5 0 0 1 7.5 7.5c0 5-7.5 11.5-7.5 11.5S4.5 15 4.5 10A7.5 7.5 0 0 1 12 2.5z" },
        "notifications_active": { fill: "M12 3c-3.3 0-5.5 2.6-5.5 6v4.8L4.5 17v1.2h15V17l-2-3.2V9c0-3.4-2.2-6-5.5-6z M9.8 19.4h4.4a2.2 2.2 0 0 1-4.4 0z", stroke: "M3.5 9c.3-2 1.2-3.8 2.6-5 M20.5 9c-.3-2-1.2-3.8-2.6-5" },
        "gavel": { fill: "M9.2 4.9l3.5-3.5 6.4 6.4-3.5 3.5z M11 10.5l2.4 2.4-8.1 8.1-2.4-2.4z M13 19.3h8.5v2H13z", stroke: "" },
        "support_agent": { fill: "M12 7.5a3.3 3.3 0 1 0 0.01 0z M3.2 11.5h2.8v5.5H3.2z M18 11.5h2.8v5.5H18z M7 21c.5-3 2.5-4.5 5-4.5s4.5 1.5 5 4.5z", stroke: "M4.6 12v-1a7.4 7.4 0 0 1 14.8 0v1 M19.4 17c0 1.8-1.6 3-4 3h-2" },
        "check_circle": { fill: "M12 2a10 10 0 1 0 0.01 0z M10.2 16.4l-4.3-4.3 1.4-1.4 2.9 2.9 6.5-6.5 1.4 1.4z", stroke: "" },
        "phone": { fill: "M5.2 3h3.6l1.6 5-2.4 1.6c1.2 2.6 3.4 4.8 6 6l1.6-2.4 5 1.6v3.6c0 1.1-.9 2-2 2C10.4 20.4 3.6 13.6 3.2 5c0-1.1.9-2 2-2z", stroke: "" },
        "person": { fill: "M12 3.5a4.2 4.2 0 1 0 0.01 0z M3.8 21c0-4.3 3.9-6.8 8.2-6.8s8.2 2.5 8.2 6.8z", stroke: "" }
    })
    readonly property var entry: paths[name] !== undefined ? paths[name] : paths["person"]

    // The layer is as large as the icon, so the scaled shape is drawn at full resolution, multisampled.
    Item {
        anchors.fill: parent
        layer.enabled: true
        layer.samples: 4
        layer.smooth: true

        Shape {
            width: 24
            height: 24
            scale: root.size / 24
            transformOrigin: Item.TopLeft

            ShapePath {
                fillColor: root.entry.fill !== "" ? root.color : Theme.clear
                fillRule: ShapePath.OddEvenFill
                strokeColor: Theme.clear
                strokeWidth: 0
                PathSvg { path: root.entry.fill !== "" ? root.entry.fill : "M0 0" }
            }
            ShapePath {
                fillColor: Theme.clear
                strokeColor: root.entry.stroke !== "" ? root.color : Theme.clear
                strokeWidth: 1.8
                capStyle: ShapePath.RoundCap
                joinStyle: ShapePath.RoundJoin
                PathSvg { path: root.entry.stroke !== "" ? root.entry.stroke : "M0 0" }
            }
        }
    }
}
