#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <chrono>
#include <initializer_list>
#include <optional>

namespace qorvex {

class Preferences;

// The three figures of an M3U playlist, counted over its `#EXTINF:` lines (they overlap: one entry can
// count in more than one).
struct M3UFigures
{
    int channels = 0;
    int movies = 0;
    int series = 0;
    QString error; // set when the file could not be read as UTF-8 text
};

struct XtreamQuickCounts
{
    int channels = 0;
    int movies = 0;
    int series = 0;
};

// Readers of catalogue data cached per profile in the preferences store, the figures the home hub shows
// for it, the estimated figures of an Xtream-codes account and the figures of an M3U playlist file.
class LocalDataService
{
public:
    // The object under "live_tv_data_" + profileId; none when absent. Throws ServiceError when the stored
    // value is not a JSON object.
    static std::optional<QJsonObject> getLocalData(const QString &profileId, Preferences *store = nullptr);
    // The object under type + "_data_" + profileId (type: series, movies, livetv).
    static std::optional<QJsonObject> getLocalDataByType(const QString &profileId, const QString &type,
                                                         Preferences *store = nullptr);

    static int getLocalSeriesCount(const QString &profileId, Preferences *store = nullptr);
    static int getLocalMoviesCount(const QString &profileId, Preferences *store = nullptr);
    static int getLocalChannelsCount(const QString &profileId, Preferences *store = nullptr);

    // Category counts of an account times 30 (live), 75 (films), 30 (series); each request bounded.
    static QCoro::Task<XtreamQuickCounts> getXtreamQuickCounts(QString serverUrl, QString username, QString password,
                                                               std::chrono::milliseconds timeout = std::chrono::seconds(5));

    // One streaming pass over the file, in the calling thread. An absent path or file gives zeros.
    static M3UFigures countM3UFigures(const QString &path);
    // The same off the UI thread.
    static QCoro::Task<M3UFigures> countM3UFiguresInBackground(QString path);

    // The console lines of a count that failed (figures.error set), one per figure, each naming it:
    // "Error counting M3U channels: ", "... movies: ", "... series: " followed by the error. Nothing when
    // the count did not fail.
    enum class M3UFigure { Channels, Movies, Series };
    static void logM3UCountFailure(const M3UFigures &figures,
                                   std::initializer_list<M3UFigure> which = {M3UFigure::Channels, M3UFigure::Movies,
                                                                             M3UFigure::Series});

    static QCoro::Task<int> getM3UChannelsCount(QString path);
    static QCoro::Task<int> getM3UMoviesCount(QString path);
    static QCoro::Task<int> getM3USeriesCount(QString path);
};

} // namespace qorvex
