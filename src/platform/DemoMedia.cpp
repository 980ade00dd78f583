#include "platform/DemoMedia.h"

#include "platform/build_config.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace qorvex::DemoMedia {

namespace {

// The file names the build writes (assets/demo-media/CMakeLists.txt makes them with ffmpeg).
constexpr int kChannels = 3;
constexpr int kFilms = 5;
constexpr int kEpisodes = 2;
constexpr int kPosters = 4;
constexpr int kLogos = 3;

int wrap(int index, int count)
{
    // In C++ the remainder of a negative index is negative or zero, so count is added back: with
    // count 3, index -1 gives -1 and then 2.
    const int r = index % count;
    return r < 0 ? r + count : r;
}

QString fileUrl(const QString &relative)
{
    return QUrl::fromLocalFile(QDir(folder()).filePath(relative)).toString();
}

} // namespace

QString folder()
{
    const QString env = qEnvironmentVariable("QORVEX_DEMO_MEDIA_DIR");
    // An empty variable counts as unset; a set one is taken without checking that the folder
    // exists.
    if (!env.isEmpty())
        return env;
    return folderFrom(QCoreApplication::applicationDirPath());
}

QString folderFrom(const QString &executableDir)
{
    const QDir dir(executableDir);
    const QString beside = dir.filePath(QStringLiteral("demo-media"));
    if (QFileInfo(beside).isDir())
        return beside;
    return QDir::cleanPath(dir.filePath(QStringLiteral(QORVEX_DEMO_MEDIA_FROM_BINDIR)));
}

QString channelStream(int index)
{
    return fileUrl(QStringLiteral("channel%1/index.m3u8").arg(wrap(index, kChannels) + 1));
}
int channelStreamCount() { return kChannels; }

QString filmClip(int index) { return fileUrl(QStringLiteral("film%1.mp4").arg(wrap(index, kFilms) + 1)); }
int filmClipCount() { return kFilms; }

QString filmPoster(int index)
{
    // Wraps by the same count as filmClip(), so clip and poster stay paired: index 6 gives film2
    // for both.
    return fileUrl(QStringLiteral("film%1-poster.png").arg(wrap(index, kFilms) + 1));
}

QString episodeClip(int index)
{
    return fileUrl(QStringLiteral("episode%1.mp4").arg(wrap(index, kEpisodes) + 1));
}
int episodeClipCount() { return kEpisodes; }

QString poster(int index) { return fileUrl(QStringLiteral("poster%1.png").arg(wrap(index, kPosters) + 1)); }
int posterCount() { return kPosters; }

QString logo(int index) { return fileUrl(QStringLiteral("logo%1.png").arg(wrap(index, kLogos) + 1)); }
int logoCount() { return kLogos; }

} // namespace qorvex::DemoMedia
