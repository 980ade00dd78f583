/*
 * Reads per-profile catalogue data from the preferences store and derives the counts shown for it,
 * for an Xtream account and for an M3U file. The store readers throw on malformed data, while the
 * cached counts built on them turn every failure into 0. M3U counting runs line by line in one
 * function, which the coroutines move to a worker thread; its errors travel inside the returned
 * figures and are logged afterwards.
 */
#include "services/LocalDataService.h"

#include "platform/ConsoleLog.h"
#include "platform/Preferences.h"
#include "playlist/PlaylistText.h"
#include "services/ServiceError.h"
#include "services/XtreamClient.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <cstring>

namespace qorvex {

namespace {

Preferences &storeOr(Preferences *store)
{
    return store ? *store : Preferences::instance();
}

// An absent key is a normal "no data" result, but a key whose text does not parse, or parses to
// something like `[]`, throws. Callers can thus tell missing data from damaged data.
std::optional<QJsonObject> readObject(const QString &key, Preferences *store)
{
    const std::optional<QString> text = storeOr(store).getString(key);
    if (!text)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw ServiceError(error.errorString());
    if (!doc.isObject())
        throw ServiceError(QStringLiteral("the stored value under %1 is not an object").arg(key));
    return doc.object();
}

// Adds up the lengths of the arrays found directly under `inner`. For `{"1": [a, b], "2": [c],
// "x": 5}` the result is 2 + 1 = 3, the number being skipped. An item listed under two keys counts
// twice.
int cachedFigure(const QString &profileId, const QString &type, const QString &inner, Preferences *store)
{
    try {
        const std::optional<QJsonObject> data = LocalDataService::getLocalDataByType(profileId, type, store);
        if (!data)
            return 0;
        const QJsonValue value = data->value(inner);
        if (value.isUndefined())
            return 0;
        if (!value.isObject())
            return 0;
        int sum = 0;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (it.value().isArray())
                sum += int(it.value().toArray().size());
        }
        return sum;
    } catch (...) {
        // Also catches the ServiceError of a damaged record, so 0 can mean either nothing stored
        // or nothing readable.
        return 0;
    }
}

// ASCII lower-casing is enough: no other character lower-cases to the ASCII letters of the keywords.
bool containsWord(const char *line, qsizetype length, const char *word)
{
    // `word` must be given in lower case, because only the characters of the line are folded. This
    // is a plain substring search, so "film" also matches inside "Films". A line shorter than the
    // word never enters the loop, and the bound keeps every read within `length`.
    const qsizetype n = qsizetype(std::strlen(word));
    for (qsizetype i = 0; i + n <= length; ++i) {
        qsizetype k = 0;
        while (k < n) {
            char c = line[i + k];
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
            if (c != word[k])
                break;
            ++k;
        }
        if (k == n)
            return true;
    }
    return false;
}

void countLine(const char *line, qsizetype length, M3UFigures &figures)
{
    // Trimmed text begins with "#EXTINF:" (white space before it is allowed; the tag is case-sensitive).
    const char *b = line;
    const char *e = line + length;
    playlist::TextOps<char>::trim(b, e);
    // The length test comes first so that memcmp never reads past the end of a short line; 8 is
    // the length of "#EXTINF:".
    if (e - b < 8 || std::memcmp(b, "#EXTINF:", 8) != 0)
        return;
    // The whole line is searched, so a keyword inside an attribute such as a group title counts as
    // much as one in the entry's name.
    const bool movie = containsWord(line, length, "movie");
    const bool film = containsWord(line, length, "film");
    const bool series = containsWord(line, length, "series");
    const bool episode = containsWord(line, length, "episode");
    const bool season = containsWord(line, length, "season");
    if (series || episode || season)
        ++figures.series;
    if (movie || film)
        ++figures.movies;
    // "film" and "season" alone do not rule out a channel. "#EXTINF:-1,Film Classics" adds one to
    // movies and one to channels, while "#EXTINF:-1,Movie One" adds to movies only.
    if (!movie && !series && !episode)
        ++figures.channels;
}

} // namespace

std::optional<QJsonObject> LocalDataService::getLocalData(const QString &profileId, Preferences *store)
{
    return readObject(QStringLiteral("live_tv_data_") + profileId, store);
}

std::optional<QJsonObject> LocalDataService::getLocalDataByType(const QString &profileId, const QString &type,
                                                                Preferences *store)
{
    return readObject(type + QStringLiteral("_data_") + profileId, store);
}

int LocalDataService::getLocalSeriesCount(const QString &profileId, Preferences *store)
{
    return cachedFigure(profileId, QStringLiteral("series"), QStringLiteral("series"), store);
}

int LocalDataService::getLocalMoviesCount(const QString &profileId, Preferences *store)
{
    return cachedFigure(profileId, QStringLiteral("movies"), QStringLiteral("movies"), store);
}

int LocalDataService::getLocalChannelsCount(const QString &profileId, Preferences *store)
{
    // The key becomes "livetv_data_" + profileId, which is a different entry from the
    // "live_tv_data_" one that getLocalData reads.
    return cachedFigure(profileId, QStringLiteral("livetv"), QStringLiteral("channels"), store);
}

M3UFigures LocalDataService::countM3UFigures(const QString &path)
{
    M3UFigures figures;
    // A missing file is not an error: the figures are zero and `error` stays empty, so nothing is
    // logged. A file that exists but cannot be opened does set `error`.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return figures;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        figures.error = file.errorString();
        return figures;
    }
    playlist::Utf8LineReader reader(file, 4 << 20);
    const bool read = reader.run([&figures](const char *b, const char *e) { countLine(b, e - b, figures); });
    if (!read) {
        // Drops the counts gathered before the failure, so a partly read playlist reports zeros
        // with an error, not a partial figure.
        figures = {};
        figures.error = reader.errorText();
    }
    return figures;
}

QCoro::Task<XtreamQuickCounts> LocalDataService::getXtreamQuickCounts(QString serverUrl, QString username,
                                                                       QString password,
                                                                       std::chrono::milliseconds timeout)
{
    auto counting = XtreamClient::categoryCounts(XtreamAccount{serverUrl, username, password}, timeout);
    const XtreamCategoryCounts counts = co_await std::move(counting);
    // Estimates from category counts, not real totals: 12 live, 10 film and 4 series categories
    // give 360, 750 and 120.
    co_return XtreamQuickCounts{int(counts.live) * 30, int(counts.vod) * 75, int(counts.series) * 30};
}

// The count runs on Qt's global thread pool while this coroutine is suspended. The worker has its
// own copy of the path and hands its figures back through the future, so the two threads share no
// counters.
QCoro::Task<M3UFigures> LocalDataService::countM3UFiguresInBackground(QString path)
{
    // The future is made in a statement of its own: g++ 12 destroys the captures of a lambda made inside
    // a co_await expression twice.
    auto future = QtConcurrent::run([path] { return countM3UFigures(path); });
    const M3UFigures figures = co_await future;
    co_return figures;
}

void LocalDataService::logM3UCountFailure(const M3UFigures &figures, std::initializer_list<M3UFigure> which)
{
    if (figures.error.isEmpty())
        return;
    // The same error is written once for each requested figure, so callers wanting a single figure
    // pass just that one.
    for (const M3UFigure figure : which) {
        const char *name = figure == M3UFigure::Channels ? "channels" : figure == M3UFigure::Movies ? "movies" : "series";
        logLine(lcHome(), QStringLiteral("Error counting M3U %1: ").arg(QLatin1String(name)) + figures.error);
    }
}

// Each of these three single-figure calls reads the whole file again; when several figures are
// needed, one countM3UFiguresInBackground call gives them together. A failed count is logged and
// returned as 0.
QCoro::Task<int> LocalDataService::getM3UChannelsCount(QString path)
{
    const M3UFigures f = co_await countM3UFiguresInBackground(path);
    logM3UCountFailure(f, {M3UFigure::Channels});
    co_return f.channels;
}

QCoro::Task<int> LocalDataService::getM3UMoviesCount(QString path)
{
    const M3UFigures f = co_await countM3UFiguresInBackground(path);
    logM3UCountFailure(f, {M3UFigure::Movies});
    co_return f.movies;
}

// Includes lines that contain only "episode" or "season", as countLine puts all three words under
// series.
QCoro::Task<int> LocalDataService::getM3USeriesCount(QString path)
{
    const M3UFigures f = co_await countM3UFiguresInBackground(path);
    logM3UCountFailure(f, {M3UFigure::Series});
    co_return f.series;
}

} // namespace qorvex
