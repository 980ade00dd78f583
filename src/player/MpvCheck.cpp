#include "player/MpvCheck.h"

#include "player/MpvLibrary.h"

namespace qorvex {

QString checkMpvInitialises()
{
    if (!MpvLibrary::load())
        return MpvLibrary::errorText();
    MpvLibrary &mpv = MpvLibrary::api();
    mpv_handle *handle = mpv.create();
    if (!handle)
        return QStringLiteral("mpv_create failed (is LC_NUMERIC \"C\"?)");
    for (const auto &[name, value] : {std::pair{"vo", "null"}, {"ao", "null"}, {"ytdl", "no"},
                                      {"load-scripts", "no"}, {"config", "no"}, {"terminal", "no"}}) {
        mpv.set_option_string(handle, name, value);
    }
    const int rc = mpv.initialize(handle);
    QString error;
    if (rc < 0)
        error = QStringLiteral("mpv_initialize failed: ") + QString::fromUtf8(mpv.error_string(rc));
    mpv.terminate_destroy(handle);
    return error;
}

} // namespace qorvex
