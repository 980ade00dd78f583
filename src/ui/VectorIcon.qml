import QtQuick
import qorvex.ui

// One of our icons (the white SVGs under assets/icon: "search", "search-off", "person", "lock", "key",
// "trash", "edit", "film-filled", "film-outline", "tv-filled", "tv-outline", "play", "plus", "close",
// "link", "volume-up", "volume-off") drawn in `color`. A picture made once per name, size and colour and shared, not a colour
// emoji (which would ignore the colour and decode a bitmap for every item that shows it).
Image {
    id: icon
    property string name
    property color color: Theme.white
    width: 24
    height: width
    sourceSize: Qt.size(Math.max(1, Math.ceil(width)), Math.max(1, Math.ceil(height)))
    source: name === "" ? "" : "image://icon/" + name + "/" + String(color).substring(1)
    fillMode: Image.PreserveAspectFit
    smooth: true
}
