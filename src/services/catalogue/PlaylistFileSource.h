#pragma once

#include "services/catalogue/CatalogueSource.h"

#include "playlist/M3UChannelGroups.h"

#include <QFuture>

#include <span>

namespace qorvex {

// One reading of a playlist file by the live rule: every entry in file order and the live categories
// sorted out of them.
struct PlaylistParse
{
    enum class Outcome { Ok, Missing, NoHeader, Failed };
    Outcome outcome = Outcome::Ok;
    QString path;
    QString error;                  // Failed: why the file could not be read or parsed
    QList<M3UChannel> entries;      // all entries (their texts in one shared store)
    CategoryRecords liveCategories; // the live groups with their channels and name index
};

// A playlist file's catalogue. The file is read and parsed once per source (so once per screen), as a
// one-shot background computation; every call reads that one parse (the live screen's parse(), or the
// films' or series' groups()). Its live categories are the groups
// of the entries that pass isLiveChannel, in order of first appearance, whose titles pass
// isLiveTvCategory; a category's id and name are the group title and it carries its channels.
class PlaylistFileSource : public CatalogueSource
{
public:
    explicit PlaylistFileSource(QString path);

    OpenedProfile::Kind profileKind() const override { return OpenedProfile::Kind::PlaylistFile; }
    // Live: the live categories, with the console lines of each reading of the list ("M3U file does
    // not exist: ", "Invalid M3U file format", "Found N M3U categories", "Error loading M3U categories: ").
    // Films and series have their own keyword rules: see groups().
    QCoro::Task<CategoryRecords> categories(CatalogueKind kind) override;
    // The channels of the first live category with that id (none: empty).
    QCoro::Task<StreamRecords> items(CatalogueKind kind, QString categoryId) override;

    // The one parse (started on the first call).
    QCoro::Task<std::shared_ptr<const PlaylistParse>> parse();

    // The computation itself, on the calling thread.
    static std::shared_ptr<const PlaylistParse> parseNow(const QString &path);

    // The films (entries isMovieChannel accepts) or series (isSeriesChannel) of the file, in file order,
    // grouped by group title in order of first appearance; each kind read once per source, off the
    // calling thread. The file is read as M3UParser::parseFile reads it (a text holding #EXTINF lines
    // needs no #EXTM3U header; a missing, unreadable or invalid file gives no entries and its console
    // line "Error parsing M3U file: ..."), not by the live rule of parse(). Live entries are not
    // grouped here (see categories()).
    QCoro::Task<std::shared_ptr<const M3UChannelGroups>> groups(CatalogueKind kind);
    static std::shared_ptr<const M3UChannelGroups> readGroups(const QString &path, CatalogueKind kind);
    static std::shared_ptr<const M3UChannelGroups> groupEntries(const QList<M3UChannel> &entries, CatalogueKind kind);

    // True when the lower-cased name, or else the lower-cased group title, holds one of the (lower-case)
    // words, tried in their order: a plain substring test.
    static bool nameOrGroupContains(const M3UChannel &entry, std::span<const QStringView> words);
    // A film: the name or group holds "movie", "فيلم", "أفلام", "cinema", "film", ... "sport", "news".
    static bool isMovieChannel(const M3UChannel &entry);
    // A series: the name or group holds "series", "مسلسل", "مسلسلات", "episode", "حلقة", "drama", "دراما",
    // "show", "netflix series", "korean drama", "مسلسلات تركية", "مسلسلات عربية", "anime" or "انمي".
    static bool isSeriesChannel(const M3UChannel &entry);

    // An address holding ".ts", ".m3u8", "rtmp://" or "udp://" (any case) is live; else a name or group
    // holding a film or series word ("movie", "film", "série", "episode", "season", "فيلم", "مسلسل",
    // "حلقة", "موسم") is not; else it is live.
    static bool isLiveChannel(const M3UChannel &entry);
    // False for titles holding any of the film, series, platform, show and radio words (any case).
    static bool isLiveTvCategory(QStringView title);

private:
    QString path;
    std::optional<QFuture<std::shared_ptr<const PlaylistParse>>> running;
    std::optional<QFuture<std::shared_ptr<const M3UChannelGroups>>> grouping[2]; // films, series
};

} // namespace qorvex
