#pragma once

// The libmpv names the playback layer uses, in one place: observed properties, properties it sets,
// commands and their named arguments.
namespace qorvex::mpvname {

// Observed properties.
inline constexpr char kPause[] = "pause";
inline constexpr char kPausedForCache[] = "paused-for-cache";
inline constexpr char kCoreIdle[] = "core-idle";
inline constexpr char kTimePos[] = "time-pos";
inline constexpr char kDuration[] = "duration";
inline constexpr char kVolume[] = "volume";
inline constexpr char kTrackList[] = "track-list";
inline constexpr char kSubText[] = "sub-text";
inline constexpr char kPictureWidth[] = "dwidth";
inline constexpr char kPictureHeight[] = "dheight";

// Properties set by the layer.
inline constexpr char kAid[] = "aid";
inline constexpr char kSid[] = "sid";
inline constexpr char kKeepAspect[] = "keepaspect";
inline constexpr char kPanScan[] = "panscan";
// No track of the current file is chosen (reset when the file ends).
inline constexpr char kFileNoTrackSelection[] = "file-local-options/track-auto-selection";

// Commands and the named arguments of loadfile.
inline constexpr char kLoadFile[] = "loadfile";
inline constexpr char kSeek[] = "seek";
inline constexpr char kCycle[] = "cycle";
inline constexpr char kStop[] = "stop";
// Run after a file's demuxer opened, before its tracks are selected and its decoders made.
inline constexpr char kHookPreloaded[] = "on_preloaded";
inline constexpr char kName[] = "name";
inline constexpr char kUrl[] = "url";
inline constexpr char kFlags[] = "flags";
inline constexpr char kOptions[] = "options";
inline constexpr char kReplace[] = "replace";
inline constexpr char kTarget[] = "target";
inline constexpr char kAbsoluteExact[] = "absolute+exact";
inline constexpr char kPlaylistEntryId[] = "playlist_entry_id";

// Track list keys and track types.
inline constexpr char kTrackId[] = "id";
inline constexpr char kTrackType[] = "type";
inline constexpr char kTrackTitle[] = "title";
inline constexpr char kTrackLang[] = "lang";
inline constexpr char kTypeAudio[] = "audio";
inline constexpr char kTypeSub[] = "sub";

// Log levels and modules whose errors reach the error stream.
inline constexpr char kLevelError[] = "error";
// The start of libmpv's error line when no audio output could be opened (it plays on without sound).
inline constexpr char kNoAudioDevice[] = "Could not open/initialize audio device";

} // namespace qorvex::mpvname
