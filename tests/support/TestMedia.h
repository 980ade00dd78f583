#pragma once

#include <QString>

namespace qorvex::test {

// Short media files made by ffmpeg from its lavfi sources, for playback tests (nothing is downloaded).
class TestMedia
{
public:
    enum class Kind {
        Clip,        // 3 s testsrc2 video + sine audio, MPEG-TS
        LongClip,    // the same for 20 s, so that the pictures still move while a test looks at them
        FilmClip,    // the same at 640x360, the picture of a small film
        TwoAudio,    // 3 s video with two audio tracks (eng, fra) and a subtitle track, Matroska
        HlsVod,      // HLS media playlist with #EXT-X-ENDLIST
        HlsLive,     // HLS media playlist without #EXT-X-ENDLIST
    };

    // Makes the file (once per folder) and returns its path; the empty text when ffmpeg failed
    // (the reason is written to the console).
    static QString make(Kind kind, const QString &folder);
    static bool ffmpegAvailable();
};

} // namespace qorvex::test
