/*
 * Turns one playlist file into live categories and into film or series groups. parseNow() does the
 * live reading on a worker thread and returns a PlaylistParse that records failure as an outcome;
 * parse() caches the future, and categories() and items() build on it. Films and series go another
 * way: groups() runs readGroups() once per slot, which parses the file by itself and keeps the
 * entries that pass a keyword test. The static functions touch no member, so the background work
 * depends only on its arguments. The cached futures are never reset, so a changed file is seen
 * only by a new source.
 */
#include "services/catalogue/PlaylistFileSource.h"

#include "platform/ConsoleLog.h"
#include "platform/LogCategories.h"
#include "playlist/M3UParser.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

namespace qorvex {

namespace {

// The words must already be lower-case, because only the caller's text has been lowered.
bool containsAny(const QString &lower, std::initializer_list<const char16_t *> words)
{
    for (const char16_t *w : words) {
        if (lower.contains(QStringView(w)))
            return true;
    }
    return false;
}

} // namespace

PlaylistFileSource::PlaylistFileSource(QString p)
    : path(std::move(p))
{
}

// The address is tested first and wins over the words: an entry in the group "Movies" whose
// address holds ".ts" is live, while one in the same group with an ".mp4" address goes on to the
// word test and is refused.
bool PlaylistFileSource::isLiveChannel(const M3UChannel &entry)
{
    const QString url = entry.urlView().toString().toLower();
    if (containsAny(url, {u".ts", u".m3u8", u"rtmp://", u"udp://"}))
        return true;
    const QString name = entry.nameView().toString().toLower();
    const QString group = entry.groupView().toString().toLower();
    for (const char16_t *word : {u"movie", u"film", u"série", u"episode", u"season", u"فيلم", u"مسلسل", u"حلقة", u"موسم"}) {
        if (name.contains(QStringView(word)) || group.contains(QStringView(word)))
            return false;
    }
    return true;
}

// The tests are plain substring tests on the whole title, so "Canal+ Sport" is refused for
// "canal+", while an empty title passes.
bool PlaylistFileSource::isLiveTvCategory(QStringView title)
{
    const QString lower = title.toString().toLower();
    if (containsAny(lower, {u"films", u"movies", u"séries", u"مسلسلات", u"أفلام", u"netflix", u"disney plus",
                            u"prime video", u"apple tv+", u"hbo max", u"starz", u"canal+", u"variety",
                            u"dessins animés", u"paramount+", u"documentaires", u"cartoon", u"k-drama",
                            u"spectacles", u"concert", u"karaoké"}))
        return false;
    return !containsAny(lower, {u"radio", u"podcast"});
}

std::shared_ptr<const PlaylistParse> PlaylistFileSource::parseNow(const QString &path)
{
    auto out = std::make_shared<PlaylistParse>();
    out->path = path;
    // isFile() is also false for a directory, so that too ends as Missing rather than as a read
    // error.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        out->outcome = PlaylistParse::Outcome::Missing;
        return out;
    }
    try {
        QFile file(path);
        // This throw is caught below in the same function, so a file that cannot be opened becomes
        // Failed with the system's text.
        if (!file.open(QIODevice::ReadOnly))
            throw M3UParseError(file.errorString());
        QByteArray bytes = file.readAll();
        // readAll() returns whatever it got when a read breaks off, so the error state must be
        // asked separately or a cut-off file would pass as complete.
        if (file.error() != QFileDevice::NoError)
            throw M3UParseError(file.errorString());
        // The marker may stand anywhere in the bytes, but its case must match.
        if (!bytes.contains("#EXTM3U")) {
            out->outcome = PlaylistParse::Outcome::NoHeader;
            return out;
        }
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        out->entries = M3UParser::parseDevice(buffer);
        buffer.close();
        // Drops this function's hold on the raw text before the sorting starts. The buffer works
        // directly on these bytes, so it has to be closed first.
        bytes = QByteArray();

        QList<M3UChannel> live;
        live.reserve(out->entries.size());
        for (const M3UChannel &e : std::as_const(out->entries)) {
            if (isLiveChannel(e))
                live.append(e);
        }
        const M3UChannelGroups groups = M3UParser::groupChannelsByCategory(live);
        for (const M3UChannelGroups::Group &g : groups) {
            if (!isLiveTvCategory(g.title))
                continue;
            CategoryRecord c;
            // The group title serves as the id as well, which is what lets items() find a category
            // by its title.
            c.fields = QJsonObject{{QStringLiteral("category_id"), g.title}, {QStringLiteral("category_name"), g.title}};
            StreamRecords channels;
            channels.reserve(g.channels.size());
            for (const M3UChannel &e : g.channels)
                channels.append(StreamRecord::playlistChannel(e));
            // The index has to be built before the next line moves the channels away.
            c.names = NameIndex::build(channels);
            c.channels = std::move(channels);
            out->liveCategories.append(std::move(c));
        }
    } catch (const M3UParseError &e) {
        // Entries and categories are emptied together on failure, so a reader never sees a
        // half-filled result beside the Failed outcome.
        out->outcome = PlaylistParse::Outcome::Failed;
        out->error = e.message();
        out->entries.clear();
        out->liveCategories.clear();
    } catch (const std::exception &e) {
        out->outcome = PlaylistParse::Outcome::Failed;
        out->error = QString::fromUtf8(e.what());
        out->entries.clear();
        out->liveCategories.clear();
    }
    return out;
}

QCoro::Task<std::shared_ptr<const PlaylistParse>> PlaylistFileSource::parse()
{
    // Callers that arrive while the parse is running, or after it, share the same future. The path
    // is copied into the task.
    if (!running)
        running = QtConcurrent::run(&PlaylistFileSource::parseNow, path);
    // A local copy of the future is awaited, so nothing after the wait reads a member of the
    // source.
    const QFuture<std::shared_ptr<const PlaylistParse>> future = *running;
    const std::shared_ptr<const PlaylistParse> result = co_await future;
    co_return result;
}

// Only the entry's texts are lowered here; a word with a capital letter in the list would never
// match.
bool PlaylistFileSource::nameOrGroupContains(const M3UChannel &entry, std::span<const QStringView> words)
{
    const QString name = entry.nameView().toString().toLower();
    const QString group = entry.groupView().toString().toLower();
    for (const QStringView word : words) {
        if (name.contains(word) || group.contains(word))
            return true;
    }
    return false;
}

// This list and the series list both hold "drama", so an entry in a group "Drama" is accepted as a
// film and as a series.
bool PlaylistFileSource::isMovieChannel(const M3UChannel &entry)
{
    static const QStringView words[] = {
        u"movie",     u"فيلم",      u"أفلام",      u"cinema",      u"film",     u"movies",  u"hollywood", u"bollywood",
        u"action",    u"comedy",    u"drama",      u"thriller",    u"horror",   u"romance", u"sci-fi",    u"adventure",
        u"animation", u"documentary", u"family",   u"fantasy",     u"mystery",  u"war",     u"western",   u"crime",
        u"biography", u"history",   u"music",      u"sport",       u"news",
    };
    return nameOrGroupContains(entry, words);
}

bool PlaylistFileSource::isSeriesChannel(const M3UChannel &entry)
{
    static const QStringView words[] = {
        u"series", u"مسلسل",          u"مسلسلات", u"episode",       u"حلقة",          u"drama", u"دراما",
        u"show",   u"netflix series", u"korean drama", u"مسلسلات تركية", u"مسلسلات عربية", u"anime", u"انمي",
    };
    return nameOrGroupContains(entry, words);
}

std::shared_ptr<const M3UChannelGroups> PlaylistFileSource::groupEntries(const QList<M3UChannel> &entries,
                                                                        CatalogueKind kind)
{
    // Every kind other than Series takes the film rule, in step with the slot choice in groups().
    const auto accepts = kind == CatalogueKind::Series ? &isSeriesChannel : &isMovieChannel;
    QList<M3UChannel> kept;
    for (const M3UChannel &e : entries) {
        if (accepts(e))
            kept.append(e);
    }
    return std::make_shared<const M3UChannelGroups>(kept);
}

std::shared_ptr<const M3UChannelGroups> PlaylistFileSource::readGroups(const QString &path, CatalogueKind kind)
{
    return groupEntries(M3UParser::parseFile(path), kind);
}

QCoro::Task<std::shared_ptr<const M3UChannelGroups>> PlaylistFileSource::groups(CatalogueKind kind)
{
    // Slot 1 is for series and slot 0 for the rest; each slot starts its own read of the file,
    // independent of parse().
    auto &slot = grouping[kind == CatalogueKind::Series ? 1 : 0];
    if (!slot)
        slot = QtConcurrent::run(&PlaylistFileSource::readGroups, path, kind);
    const QFuture<std::shared_ptr<const M3UChannelGroups>> future = *slot;
    const std::shared_ptr<const M3UChannelGroups> result = co_await future;
    co_return result;
}

QCoro::Task<CategoryRecords> PlaylistFileSource::categories(CatalogueKind kind)
{
    // Films and series return here before parse() is called, so asking for them does not start the
    // live reading.
    if (kind != CatalogueKind::Live)
        co_return CategoryRecords();
    auto parsing = parse();
    const std::shared_ptr<const PlaylistParse> p = co_await std::move(parsing);
    // The outcome is logged here and not in parseNow(), so each call writes its line again
    // although the file was read once.
    switch (p->outcome) {
    case PlaylistParse::Outcome::Missing:
        logLine(lcCatalogue(), QStringLiteral("M3U file does not exist: ") + p->path);
        co_return CategoryRecords();
    case PlaylistParse::Outcome::NoHeader:
        logLine(lcCatalogue(), QStringLiteral("Invalid M3U file format"));
        co_return CategoryRecords();
    case PlaylistParse::Outcome::Failed:
        logLine(lcCatalogue(), QStringLiteral("Error loading M3U categories: ") + p->error);
        co_return CategoryRecords();
    case PlaylistParse::Outcome::Ok:
        break;
    }
    logLine(lcCatalogue(), QStringLiteral("Found ") + QString::number(p->liveCategories.size()) + QStringLiteral(" M3U categories"));
    co_return p->liveCategories;
}

// Goes through categories(), so each lookup also writes that function's console line, and any kind
// but Live finds nothing.
QCoro::Task<StreamRecords> PlaylistFileSource::items(CatalogueKind kind, QString categoryId)
{
    auto listing = categories(kind);
    const CategoryRecords all = co_await std::move(listing);
    for (const CategoryRecord &c : all) {
        if (c.idText() == categoryId)
            co_return c.channels.value_or(StreamRecords());
    }
    co_return StreamRecords();
}

} // namespace qorvex
