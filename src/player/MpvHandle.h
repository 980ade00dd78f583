#pragma once

#include <QString>

#include <chrono>
#include <memory>
#include <span>

struct mpv_handle;

namespace qorvex {

// Where a player draws its video.
enum class VideoTarget {
    RenderApi, // into an OpenGL texture through the render API (the video item)
    None,      // nowhere (vo=null): headless playback
};

// How a player is made: the parts of its configuration that differ between players.
struct PlayerConfig
{
    VideoTarget video = VideoTarget::RenderApi;
    // libmpv's `ao`; empty leaves libmpv's own choice ("null" in tests and benchmarks).
    QString audioOutput;
    // With the render API: how long an open waits for the video item's render context before it fails.
    std::chrono::milliseconds renderContextBound{5000};
};

// The owning handle of one libmpv core. Shared by the player core and, while it draws, the renderer,
// so that the core outlives the render context made on it; the last owner destroys the core, once,
// through the run-time-loaded mpv_terminate_destroy.
using MpvHandle = std::shared_ptr<mpv_handle>;

// Creates and initialises a core with the default configuration. Null (with a console line) when
// libmpv is missing or refuses to start.
MpvHandle createMpvHandle(const PlayerConfig &config);

// The options every player is initialised with, name and value, in the order they are set.
struct MpvOption
{
    const char *name;
    const char *value;
};
std::span<const MpvOption> defaultMpvOptions();

} // namespace qorvex
