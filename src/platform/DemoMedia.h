#pragma once

#include <QString>

namespace qorvex {

// The demo profile's own media: short clips and pictures that the build makes beside the player (a folder
// `demo-media` next to the executable) and installs in the application's data folder, so the demo plays with
// no network. Every function returns a file:// URL text; an index past the end wraps around, so callers can
// number their entries freely.
namespace DemoMedia {

// The folder that holds the media: QORVEX_DEMO_MEDIA_DIR when set, else folderFrom() the executable's folder.
QString folder();
// The media folder of an executable in `executableDir`: `demo-media` beside it (the build folder) when that
// is a folder, else the installed data folder, found from `executableDir` by the relative path from the
// installed executable's folder to it (`../share/qorvex-player/demo-media`), so a moved installation works.
QString folderFrom(const QString &executableDir);

// An HLS playlist (with its segments) for a demo live channel.
QString channelStream(int index);
int channelStreamCount();
// A short MP4 clip for a demo film.
QString filmClip(int index);
int filmClipCount();
// A short MP4 clip for a demo episode.
QString episodeClip(int index);
int episodeClipCount();
// The poster of a demo film (filmClip's index), titled with the film's name.
QString filmPoster(int index);
// A poster picture (series, episodes, the children's film) and a logo picture (channels).
QString poster(int index);
int posterCount();
QString logo(int index);
int logoCount();

} // namespace DemoMedia

} // namespace qorvex
