#pragma once

#include <QString>

namespace qorvex {

// Whether a view may load a picture from this address: from the network only over http or https (with a
// host), and otherwise only the application's own pictures: its resources (qrc:) and the demo media files
// (file:// inside DemoMedia::folder()). Every other file, and every other scheme, is refused.
bool isLoadablePicture(const QString &address);

} // namespace qorvex
