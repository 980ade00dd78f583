/*
 * Makes small synthetic clips by running the ffmpeg program, which generates the picture and tone
 * itself, so no media needs to be supplied. The requested kind picks a fixed file name and an
 * argument list; ffmpeg then runs inside the target folder unless that file is already there. The
 * caller gets the file's path, or an empty string on failure.
 */
#include "support/TestMedia.h"

#include "platform/ConsoleLog.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace qorvex::test {

namespace {

bool runFfmpeg(const QStringList &arguments, const QString &workDir)
{
    QProcess p;
    p.setWorkingDirectory(workDir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The -y flag lets ffmpeg overwrite without asking; a prompt would stall the run until the
    // timeout.
    p.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                                                   QStringLiteral("error"), QStringLiteral("-y")} + arguments);
    // waitForFinished() also returns false when ffmpeg cannot be started, so a missing program
    // ends here as well as a run of over 60 seconds.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        logLine(QStringLiteral("❌ ffmpeg failed: ") + QString::fromUtf8(p.readAll()));
        return false;
    }
    return true;
}

// Gives two ffmpeg inputs in a fixed order, 0 the picture and 1 the 440 Hz tone. The stream maps
// of the two-audio clip count on these numbers.
QStringList videoAndAudio(int seconds, const QString &size = QStringLiteral("320x180"))
{
    const QString d = QString::number(seconds);
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc2=size=%1:rate=25:duration=").arg(size) + d,
            QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=440:sample_rate=48000:duration=") + d};
}

} // namespace

bool TestMedia::ffmpegAvailable()
{
    return !QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty();
}

QString TestMedia::make(Kind kind, const QString &folder)
{
    QDir().mkpath(folder);
    QString name;
    QStringList args;
    switch (kind) {
    case Kind::Clip:
    case Kind::LongClip:
    case Kind::FilmClip: {
        // FilmClip counts as longer too: it runs 20 seconds like LongClip and differs in its
        // 640x360 picture.
        const bool longer = kind != Kind::Clip;
        name = kind == Kind::FilmClip ? QStringLiteral("film.ts") : longer ? QStringLiteral("long.ts") : QStringLiteral("clip.ts");
        args = videoAndAudio(longer ? 20 : 3, kind == Kind::FilmClip ? QStringLiteral("640x360") : QStringLiteral("320x180"))
            + QStringList{QStringLiteral("-c:v"), QStringLiteral("mpeg2video"), QStringLiteral("-c:a"), QStringLiteral("mp2"), name};
        break;
    }
    case Kind::TwoAudio: {
        name = QStringLiteral("two-audio.mkv");
        const QString srt = folder + QStringLiteral("/subs.srt");
        QFile f(srt);
        if (f.open(QIODevice::WriteOnly))
            f.write("1\n00:00:00,000 --> 00:00:02,500\nHello\n");
        // Closing flushes the subtitles to disk before ffmpeg reads them as an input.
        f.close();
        // The second tone becomes input 2 and the subtitles input 3. The explicit maps are needed
        // because ffmpeg by default keeps just one audio stream.
        args = videoAndAudio(3)
            + QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                          QStringLiteral("sine=frequency=660:sample_rate=48000:duration=3"), QStringLiteral("-i"), srt,
                          QStringLiteral("-map"), QStringLiteral("0:v"), QStringLiteral("-map"), QStringLiteral("1:a"),
                          QStringLiteral("-map"), QStringLiteral("2:a"), QStringLiteral("-map"), QStringLiteral("3:s"),
                          QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-c:a"), QStringLiteral("mp2"),
                          QStringLiteral("-c:s"), QStringLiteral("srt"), QStringLiteral("-metadata:s:a:0"),
                          QStringLiteral("language=eng"), QStringLiteral("-metadata:s:a:1"), QStringLiteral("language=fra"),
                          name};
        break;
    }
    case Kind::HlsVod:
    case Kind::HlsLive: {
        const bool live = kind == Kind::HlsLive;
        name = live ? QStringLiteral("live.m3u8") : QStringLiteral("vod.m3u8");
        args = videoAndAudio(4) + QStringList{QStringLiteral("-c:v"), QStringLiteral("mpeg2video"), QStringLiteral("-c:a"),
                                              QStringLiteral("mp2"), QStringLiteral("-f"), QStringLiteral("hls"),
                                              QStringLiteral("-hls_time"), QStringLiteral("1"),
                                              QStringLiteral("-hls_segment_filename"),
                                              (live ? QStringLiteral("live") : QStringLiteral("vod")) + QStringLiteral("%03d.ts")};
        // omit_endlist leaves the end marker out of the playlist, so a player takes it for a
        // stream still running although its 4 seconds are complete.
        if (live)
            args += QStringList{QStringLiteral("-hls_playlist_type"), QStringLiteral("event"), QStringLiteral("-hls_flags"),
                                QStringLiteral("omit_endlist")};
        else
            args += QStringList{QStringLiteral("-hls_playlist_type"), QStringLiteral("vod")};
        // The output name comes last because ffmpeg applies options to the file that follows them.
        args += name;
        break;
    }
    }
    const QString path = folder + QLatin1Char('/') + name;
    // An existing file is returned as it is, whatever the arguments now say: after changing them,
    // use a fresh folder or delete the old clip.
    if (QFile::exists(path))
        return path;
    if (!runFfmpeg(args, folder))
        return {};
    return QFile::exists(path) ? path : QString();
}

} // namespace qorvex::test
