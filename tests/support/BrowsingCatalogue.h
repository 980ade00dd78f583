/*
 * Loads fixed JSON replies into a panel and a maker server, and counts the frames a window draws.
 * The picture addresses in those replies are built from the fixture server, and the same function
 * registers the routes that answer them, so a view can follow an entry to its picture without
 * leaving the process's own servers. Lists and details are tied together by ids, which have to
 * agree between the calls. The frame counter stands apart from the catalogue and needs only a
 * window.
 */
#pragma once

#include "support/FixtureServer.h"
#include "support/MakerServer.h"
#include "support/PosterPictures.h"
#include "support/XtreamPanel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickWindow>

#include <atomic>

namespace qorvex::test {

// A small catalogue to browse on a loopback panel, every picture served by the same server under
// /p/<n>.png: one live category of 12 channels with logos; two film categories, the first with 14 films
// with posters, the information of its first film; one series category with 14 series, the information
// of its first series (two seasons). Today's matches of the maker's server get team logos from there too.
inline void serveBrowsingCatalogue(XtreamPanel &panel, MakerServer &maker, FixtureServer &server)
{
    // Stream ids run from 101 to 112. The logos point at /p/1.png to /p/12.png, whose routes are
    // added only in the film loop further down.
    QJsonArray channels;
    for (int n = 1; n <= 12; ++n)
        channels.append(QJsonObject{{"num", n}, {"name", QStringLiteral("Loopback Channel %1").arg(n)}, {"stream_type", "live"},
                                    {"stream_id", 100 + n}, {"category_id", "1"},
                                    {"stream_icon", server.url(QStringLiteral("/p/%1.png").arg(n)).toString()}});
    panel.setList(QStringLiteral("get_live_categories"), QString(), QJsonArray{QJsonObject{{"category_id", "1"}, {"category_name", "News"}}});
    panel.setList(QStringLiteral("get_live_streams"), QStringLiteral("1"), channels);
    const QString logo = server.url(QStringLiteral("/p/2.png")).toString();
    // The two matches differ in shape: the first has a numeric id and a score, the second a string
    // id and no score fields, so whatever reads this reply meets both forms.
    maker.setMatchesReply(FixtureResponse::json(QJsonDocument(QJsonObject{{"status", "success"}, {"matches", QJsonArray{
        QJsonObject{{"id", 1}, {"home_team", "Al Ahly"}, {"away_team", "Zamalek"}, {"home_logo", logo}, {"away_logo", logo},
                    {"match_time", "20:00"}, {"tournament", "Egyptian League"}, {"channel", "beIN 1"}, {"status", "live"},
                    {"home_score", 2}, {"away_score", 1}},
        QJsonObject{{"id", "2"}, {"home_team", "Real Madrid"}, {"away_team", "Barcelona"}, {"home_logo", logo}, {"away_logo", logo},
                    {"match_time", "22:00"}, {"tournament", "La Liga"}, {"channel", "beIN 2"}, {"status", "not_started"}}}}}).toJson()));
    panel.setList(QStringLiteral("get_vod_categories"), QString(),
                  QJsonArray{QJsonObject{{"category_id", "10"}, {"category_name", "Drama"}},
                             QJsonObject{{"category_id", "11"}, {"category_name", "Comedy"}}});
    QJsonArray films, shows;
    // One loop serves films, shows and pictures. Its bound must not drop below the 12 channels, or
    // the last channel logos would have no route.
    for (int n = 1; n <= 14; ++n) {
        // Ratings are strings with two decimals and differ for each film: film 1 gets "5.35", film
        // 14 gets "9.90".
        films.append(QJsonObject{{"stream_id", 7000 + n}, {"name", QStringLiteral("Loopback Film %1").arg(n)},
                                 {"stream_icon", server.url(QStringLiteral("/p/%1.png").arg(n)).toString()},
                                 {"rating", QString::number(5 + n * 0.35, 'f', 2)}, {"container_extension", "mp4"}});
        // Here one decimal is kept: show 1 gets "6.2", show 14 gets "8.8".
        shows.append(QJsonObject{{"series_id", 800 + n}, {"name", QStringLiteral("Loopback Show %1").arg(n)},
                                 {"cover", server.url(QStringLiteral("/p/%1.png").arg(n)).toString()},
                                 {"rating", QString::number(6 + n * 0.2, 'f', 1)}, {"category_id", "30"}});
        server.route("GET", QStringLiteral("/p/%1.png").arg(n), FixtureResponse::text(posterPng(n), "image/png"));
    }
    panel.setList(QStringLiteral("get_vod_streams"), QStringLiteral("10"), films);
    // 7001 is 7000 + 1, the first film of the list. Its rating here is 7.8 against 5.35 in the
    // list, so the number on screen tells which reply it came from.
    panel.setObject(QStringLiteral("get_vod_info"), QStringLiteral("7001"),
                    QJsonObject{{"info", QJsonObject{{"name", "Loopback Film 1"}, {"genre", "Drama"}, {"releasedate", "2014-05-09"},
                                                     {"rating", "7.8"}, {"plot", "A film served by the loopback panel."},
                                                     {"cover_big", server.url(QStringLiteral("/p/1.png")).toString()}}},
                                {"movie_data", QJsonObject{{"stream_id", 7001}, {"name", "Loopback Film 1"}}}});
    panel.setList(QStringLiteral("get_series_categories"), QString(),
                  QJsonArray{QJsonObject{{"category_id", "30"}, {"category_name", "Crime"}}});
    panel.setList(QStringLiteral("get_series"), QStringLiteral("30"), shows);
    const auto episode = [](int id, int number, const QString &title) {
        return QJsonObject{{"id", QString::number(id)}, {"episode_num", number}, {"title", title},
                           {"container_extension", "mp4"}, {"info", QJsonObject{{"duration", "00:00:05"}}}};
    };
    // 801 is the first show of the list. Episodes are keyed by the season number as a string, so
    // "2" holds the two episodes of the season whose season_number is 2.
    panel.setObject(QStringLiteral("get_series_info"), QStringLiteral("801"),
                    QJsonObject{{"info", QJsonObject{{"name", "Loopback Show 1"}, {"genre", "Crime"}, {"releaseDate", "2021-03-01"},
                                                     {"rating", "8.1"}, {"plot", "Two seasons served by the loopback panel."},
                                                     {"cover", server.url(QStringLiteral("/p/1.png")).toString()}}},
                                {"seasons", QJsonArray{QJsonObject{{"season_number", 1}, {"name", "Season 1"}},
                                                       QJsonObject{{"season_number", 2}, {"name", "Season 2"}}}},
                                {"episodes", QJsonObject{{"1", QJsonArray{episode(9101, 1, "First of one")}},
                                                         {"2", QJsonArray{episode(9201, 1, "First of two"), episode(9202, 2, "Second of two")}}}}});
}

// Counts the frames a window swaps (on whichever thread renders it) from its making on.
class FrameCounter
{
public:
    // The connection ends with the window, not with the counter, and the lambda holds this: the
    // counter has to live as long as the window can still swap frames. A direct connection counts
    // on the emitting thread at once; a queued one would lag until the window's thread handled its
    // events.
    explicit FrameCounter(QQuickWindow *window)
    {
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [this] { ++count; }, Qt::DirectConnection);
    }
    int frames() const { return count.load(); }

private:
    // Atomic because a render thread may add to it while the test's thread reads it. It also makes
    // the class non-copyable, which suits a connection bound to this one object.
    std::atomic<int> count{0};
};

} // namespace qorvex::test
