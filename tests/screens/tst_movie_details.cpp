/*
 * Checks how film JSON becomes the text shown on a details screen, and how a watched film becomes
 * a record in a per-account list. The display tests feed rows of JSON through MovieDetails::from
 * and compare six strings. The list tests write through the save helper into the shared
 * Preferences store, then read the raw stored text back under the account's key. Because that
 * store outlives a single test, cleanup empties it between runs.
 */
#include "platform/Preferences.h"
#include "screens/movies/MovieDetails.h"
#include "models/AccountSuffix.h"
#include "services/RecentlyWatched.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace qorvex;
using namespace qorvex::test;

namespace {

// Text that doesn't parse, or whose top level isn't an object, gives an empty object instead of an
// error, so a typo in a test's JSON shows up as default values.
QJsonObject object(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// A missing key and unparsable text both come back as an empty array, so a test that must tell
// them apart has to read the raw string.
QJsonArray stored(const QString &key)
{
    return QJsonDocument::fromJson(Preferences::instance().getString(key).value_or(QString()).toUtf8()).array();
}

// Fixed so that results don't depend on the clock. Every save carries this same time, so the order
// checked in savedList comes from the order of the saves, not from timestamps.
const QDateTime kNow(QDate(2026, 3, 4), QTime(5, 6, 7));

} // namespace

class TstMovieDetails : public QObject
{
    Q_OBJECT

    AccountParts account{QStringLiteral("http://p.example/tv"), QStringLiteral("u"), QStringLiteral("pw"), QStringLiteral("x1")};

    // Not a slot, so Qt Test doesn't run it as a test of its own.
    void save(const QJsonObject &movieData, const std::optional<QString> &id, const QString &url)
    {
        recently_watched::saveRecentlyWatchedMovie(
            Preferences::instance(), RecentlyWatchedRecord::movie(movieData, id, url, account, kNow), account);
    }

private Q_SLOTS:
    // Qt Test calls this after every test function and every data row. It removes all keys, not
    // just the lists written here.
    void cleanup()
    {
        Preferences &store = Preferences::instance();
        for (const QString &key : store.keys())
            store.remove(key);
    }

    void shown_data()
    {
        QTest::addColumn<QByteArray>("movieData");
        QTest::addColumn<QStringList>("expected"); // backdrop, title, year, genre, rating, plot

        // cover_big wins over movie_image, and the date is cut to its first four characters.
        QTest::newRow("fetched") << QByteArray(R"({"info":{"name":"Road","cover_big":"C","movie_image":"M","releasedate":"2014-05-09","genre":"War","rating":7.5,"description":"D"}})")
                                 << QStringList{"C", "Road", "2014", "War", "7.5", "D"};
        QTest::newRow("defaults") << QByteArray(R"({"info":{}})")
                                  << QStringList{"", "Unknown Movie", "2023", "Drama", "0.0", "No description available."};
        // A cover_big that is present but empty still counts as the choice: neither movie_image
        // nor stream_icon replaces it.
        QTest::newRow("empty cover shows none") << QByteArray(R"({"info":{"cover_big":"","movie_image":"M"},"stream_icon":"S"})")
                                                << QStringList{"", "Unknown Movie", "2023", "Drama", "0.0", "No description available."};
        // "98" has fewer than four characters and is kept whole. The number 4 becomes "4", without
        // a decimal, unlike the "0.0" default.
        QTest::newRow("short year and number") << QByteArray(R"({"info":{"releasedate":"98","rating_5based":4,"plot":"P"}})")
                                               << QStringList{"", "Unknown Movie", "98", "Drama", "4", "P"};
        // A null releasedate is passed over for release_date, whose number 2011 is turned into
        // text.
        QTest::newRow("release_date number") << QByteArray(R"({"info":{"releasedate":null,"release_date":2011}})")
                                             << QStringList{"", "Unknown Movie", "2011", "Drama", "0.0", "No description available."};
        // With no cover in info, the top-level stream_icon is the backdrop.
        QTest::newRow("demo entry") << QByteArray(R"({"name":"Sintel","stream_icon":"S","info":{"genre":"Animation","releasedate":"N/A"}})")
                                    << QStringList{"S", "Sintel", "N/A", "Animation", "0.0", "No description available."};
        // An info that is a list is treated like an empty one, and the title then comes from
        // movie_data.
        QTest::newRow("name of movie_data, info a list") << QByteArray(R"({"info":[],"movie_data":{"name":"Own"}})")
                                                         << QStringList{"", "Own", "2023", "Drama", "0.0", "No description available."};
    }

    void shown()
    {
        QFETCH(QByteArray, movieData);
        QFETCH(QStringList, expected);
        const MovieDetails d = MovieDetails::from(object(movieData));
        // The order must match the expected column. The extra parentheses keep the commas inside
        // the braces from splitting the macro's arguments.
        QCOMPARE((QStringList{d.backdrop, d.title, d.year, d.genre, d.rating, d.plot}), expected);
    }

    void record()
    {
        const QJsonObject data = object(R"({"info":{"cover_big":"C","plot":"p"},"name":"Top","stream_id":5,"container_extension":"mkv"})");
        const RecentlyWatchedRecord r = RecentlyWatchedRecord::movie(data, QStringLiteral("55"), QStringLiteral("http://p.example/movie/u/pw/55.mkv"),
                                                                      account, kNow);
        QStringList keys;
        for (const auto &item : r.json().items())
            keys.append(item.first);
        // Compares the order of the keys as well as their names, so adding or moving a field in
        // the record breaks this check.
        QCOMPARE(keys, (QStringList{"name", "stream_icon", "stream_id", "stream_url", "container_extension", "watched_at",
                                    "server_key", "user_id", "movie_info"}));
        QCOMPARE(r.name(), QStringLiteral("Top"));
        QCOMPARE(r.json().value(QStringLiteral("stream_icon")).toString(), QStringLiteral("C"));
        // The id passed in wins over the stream_id of 5 in the data.
        QCOMPARE(r.streamId(), QStringLiteral("55"));
        QCOMPARE(r.json().value(QStringLiteral("container_extension")).toString(), QStringLiteral("mkv"));
        QCOMPARE(r.json().value(QStringLiteral("movie_info")).toObject(), data.value(QStringLiteral("info")).toObject());
        QVERIFY(r.json().value(QStringLiteral("server_key")).toString().startsWith(QStringLiteral("p.example_tv|u|")));

        // Without an id the record falls back to stream_id, and the number 9 becomes the string
        // "9".
        const RecentlyWatchedRecord bare = RecentlyWatchedRecord::movie(object(R"({"stream_id":9})"), std::nullopt, QString(), account, kNow);
        QCOMPARE(bare.name(), QStringLiteral("Untitled Movie"));
        QCOMPARE(bare.streamId(), QStringLiteral("9"));
        QCOMPARE(bare.json().value(QStringLiteral("container_extension")).toString(), QStringLiteral("mp4"));
        QCOMPARE(bare.json().value(QStringLiteral("movie_info")).toObject(), QJsonObject());
    }

    // One entry per film, newest first, at most 20; the list of another account has its own key.
    void savedList()
    {
        const QString key = recently_watched::moviesKey(account);
        QVERIFY(key.startsWith(QStringLiteral("recently_watched_movies_p.example_tv|u|")));
        // 21 saves, F0 to F20, are one more than the list holds, so F0 drops out and F1 ends up
        // last.
        for (int i = 0; i < 21; ++i)
            save(QJsonObject{{QStringLiteral("name"), QStringLiteral("F%1").arg(i)}}, QString::number(i), QStringLiteral("a%1").arg(i));
        QJsonArray list = stored(key);
        QCOMPARE(list.size(), 20);
        QCOMPARE(list.first().toObject().value(QStringLiteral("name")).toString(), QStringLiteral("F20"));
        QCOMPARE(list.last().toObject().value(QStringLiteral("name")).toString(), QStringLiteral("F1"));

        // The first save repeats an earlier id with a new URL, the second an earlier URL with a
        // new id. Each replaces its old entry and moves to the front, so the size stays 20, with
        // F7 first and F5 second.
        save(QJsonObject{{QStringLiteral("name"), QStringLiteral("F5")}}, QStringLiteral("5"), QStringLiteral("other"));
        save(QJsonObject{{QStringLiteral("name"), QStringLiteral("F7")}}, QStringLiteral("new id"), QStringLiteral("a7"));
        list = stored(key);
        QCOMPARE(list.size(), 20);
        QCOMPARE(list.at(0).toObject().value(QStringLiteral("stream_id")).toString(), QStringLiteral("new id"));
        QCOMPARE(list.at(1).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("F5"));
        int sevens = 0;
        for (const QJsonValue &v : list)
            sevens += v.toObject().value(QStringLiteral("name")).toString() == QLatin1String("F7") ? 1 : 0;
        QCOMPARE(sevens, 1);

        const AccountParts other{QStringLiteral("https://q.example"), QStringLiteral("u"), QStringLiteral("pw"), QStringLiteral("x1")};
        QVERIFY(recently_watched::moviesKey(other) != key);
    }

    // A stored list that can't be parsed must survive a save: the error is logged and the old text
    // isn't overwritten by a new one-entry list.
    void unreadableListIsKept()
    {
        const QString key = recently_watched::moviesKey(account);
        Preferences::instance().setString(key, QStringLiteral("[not json"));
        LogCapture log;
        save(QJsonObject{{QStringLiteral("name"), QStringLiteral("F")}}, QStringLiteral("1"), QStringLiteral("a"));
        QVERIFY(log.contains(QStringLiteral("Error saving recently watched movie: ")));
        // Reads the raw string because stored() would turn the broken text into an empty array.
        QCOMPARE(Preferences::instance().getString(key).value_or(QString()), QStringLiteral("[not json"));
    }
};

// Runs the tests on a QCoreApplication, so no display is needed. The moc include after it is
// required because a Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TstMovieDetails)
#include "tst_movie_details.moc"
