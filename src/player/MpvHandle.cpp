#include "player/MpvHandle.h"

#include "player/MpvLibrary.h"
#include "player/PlayerLog.h"

#include <array>

namespace qorvex {

namespace {

// libmpv's own profile already has config=no and no terminal; the rest makes a player that takes
// addresses from untrusted catalogues: no external downloader after a failed http open, no scripts,
// no key bindings or keyboard input of its own, no on-screen display of its own. Subtitles are drawn
// by the view from `sub-text`: libmpv still decodes them (so `sub-text` follows the track) but draws
// them fully transparent (sub-visibility=no would also empty `sub-text`).
constexpr std::array kDefaults{
    MpvOption{"config", "no"},
    MpvOption{"terminal", "no"},
    MpvOption{"ytdl", "no"},
    MpvOption{"load-scripts", "no"},
    MpvOption{"input-default-bindings", "no"},
    MpvOption{"input-vo-keyboard", "no"},
    MpvOption{"osc", "no"},
    MpvOption{"osd-level", "0"},
    MpvOption{"osd-bar", "no"},
    MpvOption{"idle", "yes"},
    MpvOption{"hwdec", "auto-safe"},
    // A demuxer buffer for live streams: read ahead and keep some seconds behind.
    MpvOption{"cache", "yes"},
    MpvOption{"demuxer-max-bytes", "64MiB"},
    MpvOption{"demuxer-max-back-bytes", "16MiB"},
    MpvOption{"demuxer-readahead-secs", "20"},
    // The page stretches the picture to the whole window.
    MpvOption{"keepaspect", "no"},
    MpvOption{"sub-ass-override", "strip"},
    MpvOption{"sub-color", "0.0/0.0/0.0/0.0"},
    MpvOption{"sub-border-color", "0.0/0.0/0.0/0.0"},
    MpvOption{"sub-back-color", "0.0/0.0/0.0/0.0"},
    MpvOption{"sub-shadow-offset", "0"},
};

void destroyCore(mpv_handle *core)
{
    if (core && MpvLibrary::isLoaded())
        MpvLibrary::api().terminate_destroy(core);
}

} // namespace

std::span<const MpvOption> defaultMpvOptions()
{
    return kDefaults;
}

MpvHandle createMpvHandle(const PlayerConfig &config)
{
    if (!MpvLibrary::load()) {
        playerLogLine(QStringLiteral("libmpv is not available: ") + MpvLibrary::errorText());
        return {};
    }
    MpvLibrary &mpv = MpvLibrary::api();
    mpv_handle *raw = mpv.create();
    if (!raw) {
        playerLogLine(QStringLiteral("libmpv could not make a player"));
        return {};
    }
    MpvHandle core(raw, &destroyCore);
    for (const MpvOption &option : kDefaults) {
        if (const int rc = mpv.set_option_string(raw, option.name, option.value); rc < 0)
            qCWarning(lcPlayer) << "option" << option.name << "refused:" << mpv.error_string(rc);
    }
    mpv.set_option_string(raw, "vo", config.video == VideoTarget::RenderApi ? "libmpv" : "null");
    if (!config.audioOutput.isEmpty())
        mpv.set_option_string(raw, "ao", config.audioOutput.toUtf8().constData());
    if (const int rc = mpv.initialize(raw); rc < 0) {
        playerLogLine(QStringLiteral("libmpv could not start a player: ") + QString::fromUtf8(mpv.error_string(rc)));
        return {};
    }
    return core;
}

} // namespace qorvex
