/*
 * Drives the live TV catalogue end to end and through its pure helpers: text hashing, account
 * keys, the live filters and the category order. A typical test builds an OpenedProfile for a
 * playlist file, an Xtream-codes panel, a gateway or the demo data, awaits the initial load, and
 * then selects categories or searches. The first category's channels may still be loading when
 * that await returns, so tests poll the loading flag before they read the grid. Network tests talk
 * to local fixture servers whose request counts show what came from the cache. Preferences and
 * ApiService are process-wide and are reset after each test. Film and series catalogues take part
 * where the three browsers are compared on playlist profiles.
 */
#include "models/AccountKey.h"
#include "models/CatalogueRecord.h"
#include "models/OpenedProfile.h"
#include "platform/Preferences.h"
#include "platform/SecretMasker.h"
#include "playlist/M3UParser.h"
#include "services/ApiService.h"
#include "services/catalogue/LiveTvCatalogue.h"
#include "services/catalogue/MovieCatalogue.h"
#include "services/catalogue/SeriesCatalogue.h"
#include "services/catalogue/PlaylistFileSource.h"
#include "support/AwaitTask.h"
#include "support/CatalogueProbe.h"
#include "support/FixtureServer.h"
#include "support/MakerServer.h"
#include "support/TestSupport.h"
#include "support/XtreamPanel.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace qorvex;
using namespace qorvex::test;
using namespace std::chrono_literals;

namespace {

// The id is passed as a raw JSON value so that a test can give the text "3" or the number 3, which
// ordering and hiding treat differently. The name is the same for all records because only ids are
// compared.
CategoryRecord category(const QJsonValue &id)
{
    return CategoryRecord{QJsonObject{{QStringLiteral("category_id"), id}, {QStringLiteral("category_name"), QStringLiteral("c")}},
                          std::nullopt};
}

M3UChannel entry(const QString &name, const QString &url, const QString &group)
{
    return M3UChannel(name, url, std::nullopt, group);
}

// Runs the task to its end (it may stay pending); true when it finished within boundMs.
bool settles(QCoro::Task<void> task, int boundMs)
{
    // The flag is shared rather than local because the runner may still be suspended when this
    // function returns, and it would then write to a stack variable that is gone.
    auto done = std::make_shared<bool>(false);
    // The lambda captures nothing and takes the task and the flag as parameters: coroutine
    // parameters live in the coroutine frame, while captures would live in the lambda object and
    // be lost with it.
    auto runner = [](QCoro::Task<void> t, std::shared_ptr<bool> d) -> QCoro::Task<> {
        co_await std::move(t);
        *d = true;
    };
    // A QCoro task starts at once, so the work is already under way when the wait below begins to
    // spin the event loop.
    auto running = runner(std::move(task), done);
    // False means that the task is still pending after boundMs, not that it failed.
    return waitFor([done] { return *done; }, boundMs);
}

// What the catalogue of one browser ("live", "films" or "series") shows of a profile after its first
// load (and the first category's entries), then a load of category and a search for text when given.
struct BrowserShows
{
    CategoryRecords categories;
    // Read after the last step that ran, so it reflects the category load or the search when one
    // was asked for, not necessarily the first load.
    StreamRecords items;
    StreamRecords found;
};

// The live catalogue has its own class and method names, while films and series share the
// BrowserCatalogue interface, hence the two branches. Any browser text other than "live" or
// "films" gives the series catalogue.
BrowserShows loadBrowser(const QString &browser, const OpenedProfile &profile, const QString &category = {},
                         const QString &text = {})
{
    if (browser == QLatin1String("live")) {
        LiveTvCatalogue catalogue(profile);
        await(catalogue._loadInitialData());
        // The initial load can return before the first category's channels have arrived. The
        // result of the wait is not checked here; a timeout shows up as wrong contents in the
        // calling test.
        waitFor([&] { return !catalogue.isLoadingChannels(); });
        if (!category.isEmpty())
            await(catalogue._loadChannelsForCategory(category));
        if (!text.isEmpty())
            await(catalogue._performSearch(text));
        // The result is filled while the catalogue still exists, so callers compare after the
        // catalogue has been destroyed.
        return {catalogue.categories(), catalogue.channels(), catalogue.searchResults()};
    }
    std::unique_ptr<BrowserCatalogue> catalogue;
    if (browser == QLatin1String("films"))
        catalogue = std::make_unique<MovieCatalogue>(profile);
    else
        catalogue = std::make_unique<SeriesCatalogue>(profile);
    await(catalogue->_loadInitialData());
    waitFor([&] { return !catalogue->isLoadingItems(); });
    if (!category.isEmpty())
        await(catalogue->loadItemsForCategory(category));
    if (!text.isEmpty())
        await(catalogue->_performSearch(text));
    return {catalogue->categories(), catalogue->items(), catalogue->searchResults()};
}

} // namespace

// Qt Test runs the private slots as tests and feeds each one the rows of the slot with the same
// name plus "_data". The server member is shared by the tests, so request counts are read through
// a panel or route that the test itself sets up.
class TstLiveTvCatalogue : public QObject
{
    Q_OBJECT

    FixtureServer server;

    OpenedProfile xtreamProfile(const XtreamPanel &panel) const
    {
        return OpenedProfile::xtream(panel.serverUrl(), panel.username(), panel.password(), QStringLiteral("xtream_1"));
    }

private Q_SLOTS:
    // Qt Test runs this once before the other slots and skips them all if it fails, so the tests
    // can take a running server for granted.
    void initTestCase() { QVERIFY(server.start()); }

    // Runs after every test and every data row. Saved category orders, hidden lists, the gateway
    // address and the request timeout outlive a catalogue, so leaving them in place would make
    // results depend on the order of the tests.
    void cleanup()
    {
        Preferences &store = Preferences::instance();
        for (const QString &key : store.keys())
            store.remove(key);
        ApiService::resetForTests();
    }

    // --- keys and ids

    void textHash_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("hash");
        QTest::newRow("abc") << "abc" << 756227931u;
        // With no code units the mixing steps leave 0, and a final 0 is replaced by 1, so even an
        // empty text has a non-zero hash.
        QTest::newRow("empty") << "" << 1u;
    }

    void textHash()
    {
        QFETCH(QString, text);
        QFETCH(quint32, hash);
        QCOMPARE(stableTextHash(text), hash);
        // The id is the hash written in decimal, so "abc" has the id "756227931".
        QCOMPARE(stableTextId(text), QString::number(hash));
    }

    // The hash follows the one-at-a-time steps over UTF-16 code units (checked against a plain
    // reimplementation over the units, including units above U+00FF and a surrogate pair).
    void textHashOverCodeUnits()
    {
        const auto reference = [](const QString &s) {
            // A 64-bit accumulator masked back to 32 bits after each addition gives the
            // wrap-around of 32-bit unsigned arithmetic explicitly.
            quint64 h = 0;
            for (const QChar c : s) {
                h = (h + c.unicode()) & 0xFFFFFFFFu;
                // For the single unit "a" (97) the three steps of the loop give 97, then 97 +
                // 99328 = 99425, then 99425 ^ 1553 = 98928.
                h = (h + (h << 10)) & 0xFFFFFFFFu;
                // No mask is needed here: a right shift and an exclusive or of a 32-bit value
                // cannot exceed 32 bits.
                h ^= h >> 6;
            }
            h = (h + (h << 3)) & 0xFFFFFFFFu;
            h ^= h >> 11;
            h = (h + (h << 15)) & 0xFFFFFFFFu;
            // Keeps the low 30 bits, so the largest possible hash is 1073741823 and it fits a
            // signed 32-bit integer.
            h &= 0x3FFFFFFFu;
            return quint32(h ? h : 1);
        };
        // The samples cover a plain address, Arabic letters above U+00FF and a character outside
        // the basic plane, which counts as the two units D83D and DCFA. A hash over UTF-8 bytes or
        // over code points would differ from the reference here.
        for (const QString s : {QStringLiteral("http://127.0.0.1/live/u/p/1.ts"), QStringLiteral("قناة"),
                                QStringLiteral("\U0001F4FA tv"), QStringLiteral("é")}) {
            QCOMPARE(stableTextHash(s), reference(s));
            QVERIFY(stableTextHash(s) <= 0x3FFFFFFFu);
        }
        // The hash depends on the order of the units, not just on which ones occur.
        QVERIFY(stableTextHash(u"ab") != stableTextHash(u"ba"));
    }

    void accountSuffix_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("expected"); // "<pw>" stands for the digest of the password
        // "-" stands for a missing value.
        QTest::newRow("all given") << "http://p.example:8080" << "u" << "s3cret" << "xtream_1" << "http://p.example:8080|u|<pw>|xtream_1";
        // Each missing part becomes the word "null", the password included, so it gets no digest.
        // The number of separators stays the same.
        QTest::newRow("missing") << "-" << "-" << "-" << "-" << "null|null|null|null";
        // Nothing is trimmed or normalised: the trailing slash and the spaces stay in the key, so
        // two spellings of a server are two accounts. An empty profile gives an empty last part,
        // unlike a missing one, which gives "null".
        QTest::newRow("kept as it stands") << "p.example/ " << " u" << "pw" << "" << "p.example/ | u|<pw>|";
    }

    void accountSuffix()
    {
        QFETCH(QString, server);
        QFETCH(QString, user);
        QFETCH(QString, pass);
        QFETCH(QString, profile);
        QFETCH(QString, expected);
        // Turns the "-" marker of the data rows into an absent optional, while an empty text stays
        // a present, empty value.
        const auto given = [](const QString &v) { return v == QLatin1String("-") ? std::nullopt : std::optional<QString>(v); };
        // The qualification is needed because this test slot has the same name as the function and
        // would hide it.
        const QString suffix = qorvex::accountSuffix(AccountParts{given(server), given(user), given(pass), given(profile), false});
        // In the "missing" row this is the digest of "-", but it is not used there, since the
        // expected text has no placeholder to replace.
        const QString digest = secretDigest(pass);
        QCOMPARE(suffix, QString(expected).replace(QStringLiteral("<pw>"), digest));
        // Looks for the plain password followed by the separator, which is how it would stand in
        // its place in the key.
        if (pass != QLatin1String("-"))
            QVERIFY(!suffix.contains(pass + QLatin1Char('|')));
        QVERIFY(secretDigest(QStringLiteral("a")) != secretDigest(QStringLiteral("b")));
    }

    // --- playlist-file filters

    void isLiveChannel_data()
    {
        // The rows describe a rule in two steps. An address ending in .m3u8 or .ts in any letter
        // case, or one with an rtmp or udp scheme, is live whatever the texts say. For other
        // addresses a film or series word in the name or the group makes the entry not live.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("live");
        QTest::newRow("m3u8 named movie") << "Movie Night" << "http://h/x.m3u8" << "News" << true;
        // The extension is compared without regard to case, and it outweighs the film word in the
        // group.
        QTest::newRow("ts in film group") << "X" << "http://h/X.TS" << "Films" << true;
        QTest::newRow("rtmp") << "film" << "RTMP://h/app" << "" << true;
        QTest::newRow("udp") << "season" << "udp://239.0.0.1:1234" << "" << true;
        QTest::newRow("mkv without words") << "Evening Bulletin" << "http://h/a.mkv" << "News" << true;
        QTest::newRow("mkv with film") << "Late Film Review" << "http://h/a.mkv" << "News" << false;
        // The group counts as much as the name, and the word is matched in any letter case.
        QTest::newRow("word in group") << "X" << "http://h/a.mp4" << "Best EPISODES" << false;
        QTest::newRow("accented") << "Série noire" << "http://h/a.mp4" << "" << false;
        QTest::newRow("arabic") << "فيلم السهرة" << "http://h/a.mp4" << "" << false;
        // Words are looked for in the name and the group but not in the address, so a "movie" path
        // segment alone does not exclude an entry.
        QTest::newRow("word only in address") << "X" << "http://h/movie/a.mp4" << "" << true;
    }

    void isLiveChannel()
    {
        QFETCH(QString, name);
        QFETCH(QString, url);
        QFETCH(QString, group);
        QFETCH(bool, live);
        QCOMPARE(LiveTvCatalogue::_isLiveChannel(entry(name, url, group)), live);
    }

    void isLiveTvCategory_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("live");
        QTest::newRow("films any case") << "Action FILMS" << false;
        // The plural "films" excludes a category while the singular does not. The playlist tests
        // rely on this when they expect "Film Classics" among the live categories.
        QTest::newRow("singular film") << "Film Classics" << true;
        QTest::newRow("radio") << "World Radio" << false;
        QTest::newRow("podcast") << "Podcasts" << false;
        QTest::newRow("cartoons") << "Cartoons" << false;
        QTest::newRow("concerts") << "Concerts live" << false;
        QTest::newRow("apple tv+") << "Apple TV+ originals" << false;
        QTest::newRow("arabic series") << "مسلسلات رمضان" << false;
        QTest::newRow("news") << "News" << true;
        // The Arabic title for uncategorised entries must stay live, so that channels without a
        // real group are not lost.
        QTest::newRow("uncategorised") << "غير مصنف" << true;
    }

    void isLiveTvCategory()
    {
        QFETCH(QString, title);
        QFETCH(bool, live);
        QCOMPARE(LiveTvCatalogue::_isLiveTVCategory(title), live);
    }

    // --- playlist file

    void playlistFileCatalogue()
    {
        // Works on a copy because the test deletes the file later on.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("list.m3u"));
        QVERIFY(QFile::copy(catalogueFixture(QStringLiteral("live.m3u")), path));
        LogCapture log;
        LiveTvCatalogue catalogue(OpenedProfile::playlistFile(path, QStringLiteral("local_1")));
        await(catalogue._loadInitialData());
        // Waits for a non-empty grid as well as for the flag, so that a catalogue that has not
        // shown anything yet does not count as loaded.
        QVERIFY(waitFor([&] { return !catalogue.isLoadingChannels() && !catalogue.channels().isEmpty(); }));
        // Categories of a playlist have no ids of their own: the group title serves as the id, and
        // the selection and later loads use that title.
        QCOMPARE(ids(catalogue.categories()), (QStringList{"News", "Sports", "Film Classics", "Kids"}));
        QCOMPARE(catalogue.selectedCategoryId(), QStringLiteral("News"));
        QCOMPARE(names(catalogue.channels()), (QStringList{"Morning News", "Movie Talk", "Evening Bulletin"}));
        const StreamRecord first = catalogue.channels().first();
        // A playlist entry carries no stream id, so the id is derived from the address. It stays
        // the same across loads as long as the address does.
        QCOMPARE(first.text(QLatin1StringView("stream_id")), stableTextId(u"http://127.0.0.1/live/n1.ts"));
        QCOMPARE(first.text(QLatin1StringView("stream_icon")), QStringLiteral("http://127.0.0.1/n1.png"));
        QCOMPARE(first.text(QLatin1StringView("category_name")), QStringLiteral("News"));
        // An entry without a logo gives an empty icon text.
        QCOMPARE(catalogue.channels().at(1).text(QLatin1StringView("stream_icon")), QString());
        QVERIFY(log.contains(QStringLiteral("Found 4 M3U categories")));
        QVERIFY(log.contains(QStringLiteral("First category has 3 channels")));
        QVERIFY(log.contains(QStringLiteral("Fetched channels for News: 3 channels")));

        // The file is read once per catalogue: a later change of the file is not seen.
        QFile::remove(path);
        // The file is gone by now, so these channels can come only from what was parsed during the
        // initial load.
        await(catalogue._loadChannelsForCategory(QStringLiteral("Sports")));
        const StreamRecords sports = catalogue.channels();
        QCOMPARE(sports.size(), 2);
        // Two entries with the same address share one id, so within a category a stream_id does
        // not identify a single record.
        QCOMPARE(sports.at(0).text(QLatin1StringView("stream_id")), sports.at(1).text(QLatin1StringView("stream_id")));
        // News was loaded by the initial load, so coming back to it is served from the cache and
        // logged as such.
        await(catalogue._loadChannelsForCategory(QStringLiteral("News")));
        QVERIFY(log.contains(QStringLiteral("Using cached channels for News: 3 channels")));
    }

    void playlistFileFailures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("line");
        QTest::newRow("no header") << catalogueFixture(QStringLiteral("no-header.m3u")) << "Invalid M3U file format";
        QTest::newRow("missing") << QStringLiteral("/nonexistent/list.m3u") << "M3U file does not exist: /nonexistent/list.m3u";
    }

    // A file that cannot be used ends the load before any selection: there are no categories, no
    // selected id, and no attempt to fetch channels.
    void playlistFileFailures()
    {
        QFETCH(QString, file);
        QFETCH(QString, line);
        LogCapture log;
        LiveTvCatalogue catalogue(OpenedProfile::playlistFile(file));
        await(catalogue._loadInitialData());
        QVERIFY(catalogue.categories().isEmpty());
        QVERIFY(catalogue.selectedCategoryId().isEmpty());
        QVERIFY2(log.contains(line), qPrintable(log.joined()));
        QVERIFY(!log.contains(QStringLiteral("Fetched channels")));
    }

    // The live screen wants "#EXTM3U" in the text; films and series read the file as the playlist reader
    // does, so a text of #EXTINF lines without the header has films and series. A missing file or a text
    // that is not a playlist gives each browser its own console line and no categories.
    void playlistReadByBrowser_data()
    {
        QTest::addColumn<QString>("browser");
        QTest::addColumn<QByteArray>("text"); // null: no file
        QTest::addColumn<QStringList>("categories");
        QTest::addColumn<QString>("line"); // %1: the path
        // Holds one film, one series episode and one live channel, each in a group of its own, so
        // each browser's choice can be read off the category list.
        const QByteArray headerless = "#EXTINF:-1 group-title=\"Cinema\",Red Planet 2019\n"
                                      "http://127.0.0.1/movie/red.mkv\n"
                                      "#EXTINF:-1 group-title=\"Series\",Harbour S01E01\n"
                                      "http://127.0.0.1/series/h1.mkv\n"
                                      "#EXTINF:-1 group-title=\"News\",Morning News\n"
                                      "http://127.0.0.1/live/n1.ts\n";
        const QByteArray notPlaylist = "just some words\nhttp://127.0.0.1/a.ts\n";
        const QString invalid = QStringLiteral("Error parsing M3U file: ") + M3UParser::invalidHeaderMessage();
        const QString missing = QStringLiteral("Error parsing M3U file: M3U file not found at: %1");
        QTest::newRow("live, no header") << "live" << headerless << QStringList() << "Invalid M3U file format";
        // Films keep both "Cinema" and "News": an entry that is not recognised as a series stays
        // with the films, even though its address ends in .ts.
        QTest::newRow("films, no header") << "films" << headerless << QStringList{"Cinema", "News"} << QString();
        QTest::newRow("series, no header") << "series" << headerless << QStringList{"Series"} << QString();
        QTest::newRow("live, not a playlist") << "live" << notPlaylist << QStringList() << "Invalid M3U file format";
        QTest::newRow("films, not a playlist") << "films" << notPlaylist << QStringList() << invalid;
        QTest::newRow("series, not a playlist") << "series" << notPlaylist << QStringList() << invalid;
        // The same missing file is worded differently by the live browser and by the other two,
        // and the path is filled in once the temporary folder is known.
        QTest::newRow("live, missing") << "live" << QByteArray() << QStringList() << "M3U file does not exist: %1";
        QTest::newRow("films, missing") << "films" << QByteArray() << QStringList() << missing;
        QTest::newRow("series, missing") << "series" << QByteArray() << QStringList() << missing;
    }

    void playlistReadByBrowser()
    {
        QFETCH(QString, browser);
        QFETCH(QByteArray, text);
        QFETCH(QStringList, categories);
        QFETCH(QString, line);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("list.m3u"));
        // Tests for null rather than empty, since a null text means that no file is to be created.
        // The QFile closes at the end of the block, which flushes the text before a catalogue
        // reads it.
        if (!text.isNull()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
        }
        const OpenedProfile profile = OpenedProfile::playlistFile(path, QStringLiteral("p_1"));
        LogCapture log;
        const BrowserShows shown = loadBrowser(browser, profile);
        // Only the first category's entries are loaded, and each group of the sample holds one
        // entry, so films show 1 item although two categories are expected.
        QCOMPARE(shown.items.size(), categories.isEmpty() ? 0 : 1);
        QCOMPARE(ids(shown.categories), categories);
        // A row without a message demands that the console says nothing about M3U at all. The
        // other rows look for the message with the path filled in.
        if (line.isEmpty())
            QVERIFY2(!log.contains(QStringLiteral("M3U")), qPrintable(log.joined()));
        else
            QVERIFY2(log.lines().contains(line.arg(path)), qPrintable(log.joined()));
    }

    // A playlist profile without a file has no catalogue in any of the three browsers: no category, no
    // entry, no search result, and not one request to the account's panel or to the gateway it also holds.
    void playlistFlagWithoutPath_data()
    {
        QTest::addColumn<QString>("browser");
        QTest::addColumn<bool>("gateway");
        // Each browser is tried with both kinds of account, which makes six rows.
        for (const char *browser : {"live", "films", "series"}) {
            QTest::addRow("%s, panel account", browser) << QString::fromLatin1(browser) << false;
            QTest::addRow("%s, gateway account", browser) << QString::fromLatin1(browser) << true;
        }
    }

    void playlistFlagWithoutPath()
    {
        QFETCH(QString, browser);
        QFETCH(bool, gateway);
        // A server of its own, so that its request list holds nothing but what this row causes.
        // The shared server also carries the traffic of other tests.
        FixtureServer own;
        QVERIFY(own.start());
        XtreamPanel panel(own);
        MakerServer maker(own);
        ApiService::setBaseUrl(maker.apiUrl());
        // Starts from a complete account that could load over the network, and then turns the
        // playlist flag on without giving a path. The flag has to win over the account data.
        OpenedProfile profile = gateway ? OpenedProfile::gateway(panel.username(), panel.password(), QStringLiteral("g_1"))
                                        : xtreamProfile(panel);
        // The gateway profile also gets a reachable server address, so a wrong turn to either
        // service would reach this server and be counted.
        if (gateway)
            profile.serverUrl = maker.apiUrl();
        profile.isM3U = true;
        LogCapture log;

        // Passing a category and a search text exercises the initial load, the category load and
        // the search in turn. None of them may fall back to the account.
        const BrowserShows shown = loadBrowser(browser, profile, QStringLiteral("1"), QStringLiteral("a"));
        QVERIFY(shown.categories.isEmpty());
        QVERIFY(shown.items.isEmpty());
        QVERIFY(shown.found.isEmpty());
        // Counts all requests the server received, whichever service they were meant for. On
        // failure the message lists the targets seen by the panel.
        QVERIFY2(own.requests().isEmpty(), qPrintable(QString::fromUtf8(panel.targets().join(' '))));
        QVERIFY2(!log.contains(QStringLiteral("Error")), qPrintable(log.joined()));
    }

    void iptvOrgCorpus()
    {
        const QString root = corpusPath(QStringLiteral("m3u/iptv-org"));
        const QStringList files = QDir(root).entryList({QStringLiteral("*.m3u")}, QDir::Files);
        // The playlists are an optional set of real files, so their absence skips the test instead
        // of failing it.
        if (files.isEmpty())
            QSKIP("the iptv-org playlists of the corpus are not on this machine");
        for (const QString &name : files) {
            // Parses on the spot without a catalogue or an event loop, which lets the test compare
            // the parsed categories with the raw entries.
            const auto parse = PlaylistFileSource::parseNow(root + QLatin1Char('/') + name);
            QVERIFY2(parse->outcome == PlaylistParse::Outcome::Ok, qPrintable(name + QStringLiteral(": ") + parse->error));
            QVERIFY2(!parse->liveCategories.isEmpty(), qPrintable(name));
            qsizetype channels = 0;
            for (const CategoryRecord &c : parse->liveCategories) {
                QVERIFY(LiveTvCatalogue::_isLiveTVCategory(c.name()));
                // The name list runs parallel to the channel list, so the two must have the same
                // length for an index in one to be valid in the other.
                QCOMPARE(c.names->size(), c.channels->size());
                for (const StreamRecord &r : *c.channels) {
                    QCOMPARE(r.text(QLatin1StringView("category_id")), c.idText());
                    // The id must be derivable from the record's own address, the same rule that
                    // the single playlist test checks on one entry.
                    QCOMPARE(r.text(QLatin1StringView("stream_id")), stableTextId(r.text(QLatin1StringView("stream_url"))));
                }
                channels += c.channels->size();
            }
            // The filters can only drop entries, so the live total is at most the number parsed. A
            // larger total would mean that an entry landed in more than one category.
            QVERIFY(channels > 0 && channels <= parse->entries.size());
        }
    }

    // --- saved order and hidden categories

    void orderAndFilter_data()
    {
        QTest::addColumn<QByteArray>("order");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QStringList>("expected");
        // Fetched: "1", "2", 3 (a number), "4".
        QTest::newRow("none") << QByteArray("[]") << QStringList() << QStringList{"1", "2", "3", "4"};
        // Saved ids come first in their saved order, "4" and "2". The ones not mentioned, "1" and
        // "3", follow in the order in which they were fetched.
        QTest::newRow("saved order") << QByteArray(R"([{"category_id":"4"},{"category_id":"2"}])") << QStringList() << QStringList{"4", "2", "1", "3"};
        // Id "99" is not among the fetched categories and is skipped. "1" was first already, so
        // the result equals the source's order.
        QTest::newRow("unknown ids ignored") << QByteArray(R"([{"category_id":"99"},{"category_id":"1"}])") << QStringList() << QStringList{"1", "2", "3", "4"};
        // "1" stands at positions 0 and 2, and the later one replaces the earlier. With "2" at
        // position 1, "2" comes before "1", and the unlisted "3" and "4" follow.
        QTest::newRow("later position counts") << QByteArray(R"([{"category_id":"1"},{"category_id":"2"},{"category_id":"1"}])") << QStringList() << QStringList{"2", "1", "3", "4"};
        // The saved number 3 matches the fetched number 3 and moves it to the front.
        QTest::newRow("numeric id ordered by number") << QByteArray(R"([{"category_id":3}])") << QStringList() << QStringList{"3", "1", "2", "4"};
        QTest::newRow("hidden") << QByteArray("[]") << QStringList{"2", "99"} << QStringList{"1", "3", "4"};
        // The hidden list holds texts while this category's id is a number, so the text "3" does
        // not hide it.
        QTest::newRow("numeric id not hidden by text") << QByteArray("[]") << QStringList{"3"} << QStringList{"1", "2", "3", "4"};
        // The three text ids are hidden. The category with the numeric id stays, for the reason
        // shown by the row above.
        QTest::newRow("all hidden") << QByteArray("[]") << QStringList{"1", "2", "4"} << QStringList{"3"};
    }

    void orderAndFilter()
    {
        QFETCH(QByteArray, order);
        QFETCH(QStringList, hidden);
        QFETCH(QStringList, expected);
        // The third id is deliberately a number. The comparison below prints ids as text, so it
        // appears there as "3".
        const CategoryRecords fetched{category(QStringLiteral("1")), category(QStringLiteral("2")), category(3), category(QStringLiteral("4"))};
        const CategoryRecords out = LiveTvCatalogue::orderAndFilter(fetched, QJsonDocument::fromJson(order).array(),
                                                                    QSet<QString>(hidden.cbegin(), hidden.cend()));
        QCOMPARE(ids(out), expected);
    }

    // The stored order and hidden list are read under the account's keys; unreadable ones are logged
    // and leave the source's order.
    void storedOrderAndHidden_data()
    {
        QTest::addColumn<QString>("order");     // stored text, "-" for none
        QTest::addColumn<bool>("hiddenAsText"); // the hidden key holds a plain text instead of a list
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("line");
        // The panel offers "1", "2" and "3". "1" is hidden, and the saved order puts "3" ahead of
        // "2".
        QTest::newRow("order and hidden") << R"([{"category_id":"3"},{"category_id":2}])" << false << QStringList{"3", "2"} << "";
        // An order that cannot be parsed costs only the order: the hidden "1" is still left out,
        // and the rest keeps the panel's sequence.
        QTest::newRow("corrupt order") << "[{\"category_id\":" << false << QStringList{"2", "3"} << "Error loading saved live categories order: ";
        // Valid JSON of the wrong shape, texts where objects are wanted, is handled like broken
        // JSON.
        QTest::newRow("order not maps") << R"(["3"])" << false << QStringList{"2", "3"} << "Error loading saved live categories order: ";
        // The hidden entry is a plain text where a list is expected. It cannot be read, so nothing
        // is hidden.
        QTest::newRow("hidden unreadable") << "-" << true << QStringList{"1", "2", "3"} << "Error loading hidden categories: ";
    }

    void storedOrderAndHidden()
    {
        QFETCH(QString, order);
        QFETCH(bool, hiddenAsText);
        QFETCH(QStringList, expected);
        QFETCH(QString, line);
        XtreamPanel panel(server);
        LiveTvCatalogue catalogue(xtreamProfile(panel));
        Preferences &store = Preferences::instance();
        // The key begins with a purpose prefix followed by the account suffix, so two accounts
        // keep separate orders. The next check makes sure that the password is not in it as plain
        // text.
        QVERIFY(catalogue.orderKey().startsWith(QStringLiteral("live_categories_order_") + panel.serverUrl() + QStringLiteral("|user|")));
        QVERIFY(!catalogue.orderKey().contains(QStringLiteral("|pass|")));
        // The catalogue is created first because its keys are needed here, but the values must be
        // stored before the initial load, which is what reads them.
        if (order != QLatin1String("-"))
            store.setString(catalogue.orderKey(), order);
        if (hiddenAsText)
            store.setString(catalogue.hiddenKey(), QStringLiteral("1"));
        else
            store.setStringList(catalogue.hiddenKey(), {QStringLiteral("1")});
        LogCapture log;
        await(catalogue._loadInitialData());
        QCOMPARE(ids(catalogue.categories()), expected);
        if (line.isEmpty())
            QVERIFY(!log.contains(QStringLiteral("Error loading")));
        else
            QVERIFY2(log.contains(line), qPrintable(log.joined()));
    }

    // --- Xtream-codes loading and caching

    void xtreamCachingByRequestCounts()
    {
        XtreamPanel panel(server);
        // The fault hits the channel list of category 3 alone; categories 1 and 2 answer normally.
        panel.setFault(QStringLiteral("get_live_streams"), QStringLiteral("3"), XtreamPanel::Fault::Status500);
        LiveTvCatalogue catalogue(xtreamProfile(panel));
        LogCapture log;
        await(catalogue._loadInitialData());
        QVERIFY(waitFor([&] { return !catalogue.isLoadingChannels(); }));
        QCOMPARE(names(catalogue.channels()), (QStringList{"BBC News", "CNN International", "Al Jazeera News"}));
        // Category 1 came with the initial load, so of the three selections 2, 1, 2 only the first
        // one needs a request. The counts below are therefore 1 for each category.
        await(catalogue._loadChannelsForCategory(QStringLiteral("2")));
        await(catalogue._loadChannelsForCategory(QStringLiteral("1")));
        await(catalogue._loadChannelsForCategory(QStringLiteral("2")));
        QCOMPARE(panel.count(QStringLiteral("get_live_streams"), QStringLiteral("1")), 1);
        QCOMPARE(panel.count(QStringLiteral("get_live_streams"), QStringLiteral("2")), 1);
        QCOMPARE(names(catalogue.channels()), (QStringList{"beIN Sports 1", "Sky Sports News"}));

        // A failed category is not cached: it is asked again on the next selection.
        await(catalogue._loadChannelsForCategory(QStringLiteral("3")));
        // A failed load empties the grid rather than leaving the previous category's channels
        // under the new selection, and it also ends the loading state.
        QVERIFY(catalogue.channels().isEmpty());
        QVERIFY(!catalogue.isLoadingChannels());
        await(catalogue._loadChannelsForCategory(QStringLiteral("3")));
        QCOMPARE(panel.count(QStringLiteral("get_live_streams"), QStringLiteral("3")), 2);
        QVERIFY(!catalogue.isCached(QStringLiteral("3")));
        QVERIFY(log.contains(QStringLiteral("Error loading channels for category: Failed to load channels")));
        // Switching between categories never asks for the category list again.
        QCOMPARE(panel.count(QStringLiteral("get_live_categories")), 1);
    }

    void xtreamCategoryFailures_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("line");
        QTest::newRow("500") << int(XtreamPanel::Fault::Status500) << "Error loading initial data: Failed to load live categories";
        QTest::newRow("object") << int(XtreamPanel::Fault::Object) << "Error loading initial data: The get_live_categories reply is not a JSON array";
        QTest::newRow("not json") << int(XtreamPanel::Fault::NotJson) << "Error loading initial data: Invalid JSON";
    }

    void xtreamCategoryFailures()
    {
        QFETCH(int, fault);
        // The fault travels through the data table as an int and is turned back into the enum when
        // it is set on the panel.
        QFETCH(QString, line);
        XtreamPanel panel(server);
        panel.setFault(QStringLiteral("get_live_categories"), QString(), XtreamPanel::Fault(fault));
        LiveTvCatalogue catalogue(xtreamProfile(panel));
        LogCapture log;
        await(catalogue._loadInitialData());
        QVERIFY(catalogue.categories().isEmpty());
        QVERIFY2(log.contains(line), qPrintable(log.joined()));
        // Without categories there is nothing to select, so the load must stop before it asks for
        // any channels.
        QCOMPARE(panel.count(QStringLiteral("get_live_streams"), QStringLiteral("1")), 0);
    }

    // A panel that never answers leaves the load pending while the event loop goes on; closing the
    // screen meanwhile is safe.
    void hangingPanel()
    {
        XtreamPanel panel(server);
        panel.setFault(QStringLiteral("get_live_categories"), QString(), XtreamPanel::Fault::Hang);
        auto catalogue = std::make_unique<LiveTvCatalogue>(xtreamProfile(panel));
        // The load is expected not to finish, so the bound is also the time this step takes: 600
        // ms here and 300 ms for the category further down.
        QVERIFY(!settles(catalogue->_loadInitialData(), 600));
        QVERIFY(catalogue->categories().isEmpty());
        // The category loads of a hanging panel do not block others either.
        panel.setFault(QStringLiteral("get_live_streams"), QStringLiteral("1"), XtreamPanel::Fault::Hang);
        // Categories can be loaded directly, even though the category list itself has not arrived.
        QVERIFY(!settles(catalogue->_loadChannelsForCategory(QStringLiteral("1")), 300));
        QVERIFY(catalogue->isLoadingChannels());
        // Category 2 must finish and be shown while the request for category 1 is still open, so
        // loads may not queue behind one another.
        QVERIFY(settles(catalogue->_loadChannelsForCategory(QStringLiteral("2")), 3000));
        QCOMPARE(names(catalogue->channels()), (QStringList{"beIN Sports 1", "Sky Sports News"}));
        // Destroys the catalogue while the initial load and the load of category 1 are both still
        // suspended.
        catalogue.reset();
        // Gives the event loop time to resume whatever is left, so that a continuation touching
        // the destroyed catalogue would surface in this test and not in a later one.
        QTest::qWait(50);
    }

    // Category A answers late, B at once: the grid shows B, and A's answer is cached for later.
    void lateCategoryDropped()
    {
        XtreamPanel panel(server);
        panel.setFault(QStringLiteral("get_live_streams"), QStringLiteral("1"), XtreamPanel::Fault::Delay, 400);
        LiveTvCatalogue catalogue(xtreamProfile(panel));
        // The spies are attached before the load starts, so their counts cover every change of the
        // grid.
        QSignalSpy shown(&catalogue, &LiveTvCatalogue::channelsChanged);
        QSignalSpy scrolled(&catalogue, &LiveTvCatalogue::channelsScrollReset);
        // Held without awaiting it, because the test has to act while category 1 is still on its
        // way.
        auto initial = catalogue._loadInitialData();
        // Waits until the initial load has selected category 1. Choosing category 2 before that
        // moment could be undone by the automatic first selection.
        QVERIFY(waitFor([&] { return catalogue.selectedCategoryId() == QLatin1String("1"); }));
        await(catalogue._loadChannelsForCategory(QStringLiteral("2")));
        QCOMPARE(scrolled.count(), 1);
        // The late answer still goes into the cache, which also marks the moment at which a wrong
        // update of the grid would happen.
        QVERIFY(waitFor([&] { return catalogue.isCached(QStringLiteral("1")); }));
        // A short extra wait lets signals that follow the caching arrive before the counts are
        // compared.
        QTest::qWait(20);
        QCOMPARE(catalogue.selectedCategoryId(), QStringLiteral("2"));
        QCOMPARE(names(catalogue.channels()), (QStringList{"beIN Sports 1", "Sky Sports News"}));
        // The one change is category 2 being shown: neither the pending selection of category 1
        // nor its late answer published anything.
        QCOMPARE(shown.count(), 1);
        QCOMPARE(scrolled.count(), 1); // the late answer does not move B's grid
        QVERIFY(!catalogue.isLoadingChannels());
        QCOMPARE(catalogue.cachedChannels(QStringLiteral("1")).size(), 3);
    }

    // --- demo

    void demoCatalogue()
    {
        LiveTvCatalogue catalogue(OpenedProfile::demo());
        LogCapture log;
        await(catalogue._loadInitialData());
        QCOMPARE(ids(catalogue.categories()), (QStringList{"demo_cat_1", "demo_cat_2", "demo_cat_3"}));
        QVERIFY(log.contains(QStringLiteral("Demo categories loaded: 3")));
        QVERIFY(log.contains(QStringLiteral("First category has 3 channels")));
        QVERIFY(waitFor([&] { return catalogue.channels().size() == 3; }));
        QSet<QString> streamIds;
        for (const QString id : {QStringLiteral("demo_cat_1"), QStringLiteral("demo_cat_2"), QStringLiteral("demo_cat_3")}) {
            // Fetches the list directly, without selecting the category, so all three can be
            // checked without going through the grid.
            const StreamRecords channels = await(catalogue._fetchChannelsByCategory(id));
            for (const StreamRecord &r : channels) {
                QVERIFY(r.text(QLatin1StringView("stream_url")).endsWith(QStringLiteral(".m3u8")));
                QCOMPARE(r.text(QLatin1StringView("category_id")), id);
                streamIds.insert(r.text(QLatin1StringView("stream_id")));
            }
        }
        // Six distinct ids over the three categories: no id is reused between them, and the first
        // category accounts for three of the six.
        QCOMPARE(streamIds.size(), 6);
    }

    // --- search

    void searchDemoAcrossCategories_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("found");
        QTest::newRow("all three categories") << "qorvex" << 6;
        // The outer spaces are removed and the case is ignored, so this finds the same as
        // "sports".
        QTest::newRow("case and outer spaces") << "  SPORTS " << 1;
        // The text may match anywhere in a name, not just at the start of a word.
        QTest::newRow("middle of a name") << "ine" << 1;
        // The word occurs in the category ids but in none of the names, so nothing is found.
        QTest::newRow("group is not searched") << "demo" << 0;
    }

    void searchDemoAcrossCategories()
    {
        QFETCH(QString, text);
        QFETCH(int, found);
        LiveTvCatalogue catalogue(OpenedProfile::demo());
        await(catalogue._loadInitialData());
        await(catalogue._performSearch(text));
        QCOMPARE(catalogue.searchResults().size(), found);
        // While a search is active the grid itself shows the results, so both lists have the same
        // size.
        QCOMPARE(catalogue.channels().size(), found);
        // The query is kept trimmed but in the letter case the user typed.
        QCOMPARE(catalogue.searchQuery(), text.trimmed());
        QVERIFY(!catalogue.isSearching());
        // Only the row that finds all six channels reaches all three categories. Each result still
        // carries the id of the category it came from.
        if (found == 6) {
            QSet<QString> categories;
            for (const StreamRecord &r : catalogue.searchResults())
                categories.insert(r.text(QLatin1StringView("category_id")));
            QCOMPARE(categories.size(), 3);
        }
    }

    void blankSearchClears()
    {
        LiveTvCatalogue catalogue(OpenedProfile::demo());
        await(catalogue._loadInitialData());
        await(catalogue._performSearch(QStringLiteral("qorvex")));
        QCOMPARE(catalogue.searchResults().size(), 6);
        // Three spaces are empty after trimming, which ends the current search and clears its
        // query and results instead of matching everything.
        await(catalogue._performSearch(QStringLiteral("   ")));
        QVERIFY(catalogue.searchResults().isEmpty());
        QVERIFY(catalogue.searchQuery().isEmpty());
        QVERIFY(!catalogue.isSearching());
    }

    void searchPlaylistThroughCache()
    {
        LiveTvCatalogue catalogue(OpenedProfile::playlistFile(catalogueFixture(QStringLiteral("live.m3u"))));
        await(catalogue._loadInitialData());
        await(catalogue._performSearch(QStringLiteral("match")));
        QCOMPARE(names(catalogue.searchResults()), (QStringList{"Match Day", "Match Day (backup)"}));
        // The search visits every category and leaves each one cached, including those without a
        // match, so a later selection needs no new load.
        for (const QString id : {QStringLiteral("News"), QStringLiteral("Sports"), QStringLiteral("Film Classics"), QStringLiteral("Kids")})
            QVERIFY(catalogue.isCached(id));
        // Words that only the address or group hold are not found; an upper-case key matches.
        await(catalogue._performSearch(QStringLiteral("KIDS")));
        QVERIFY(catalogue.searchResults().isEmpty());
        // Both sides are compared without regard to case, so "O" finds the "o" in "Morning News".
        // Results follow the order of the categories and, within one, the order of the list.
        await(catalogue._performSearch(QStringLiteral("O")));
        QCOMPARE(names(catalogue.searchResults()), (QStringList{"Morning News", "Movie Talk", "Old Station", "Cartoon Hour"}));
    }

    // The gateway search asks once for the whole list. A transport failure of that request is an error
    // reply of the gateway client (nothing found, no fallback); a whole list whose data is not a list
    // fails the request, and the search goes through the categories instead.
    void searchGateway()
    {
        MakerServer maker(server);
        ApiService::setBaseUrl(maker.apiUrl());
        // Keeps the deliberate transport failure below from holding up the test for long.
        ApiService::setRequestTimeout(500ms);
        // The counters are shared pointers because the route handler copies them and is kept by
        // the server, which outlives this function's locals.
        auto wholeListFails = std::make_shared<std::atomic_int>(0); // 1: transport, 2: data not a list
        auto categoryRequests = std::make_shared<std::atomic_int>(0);
        auto wholeRequests = std::make_shared<std::atomic_int>(0);
        server.route("POST", QStringLiteral("/qorvex/api.php"), [=](const FixtureRequest &req) {
            const QJsonObject body = QJsonDocument::fromJson(req.body).object();
            const QString action = body.value(QStringLiteral("action")).toString();
            if (action == QLatin1String("get_categories"))
                return MakerServer::success(QJsonArray{QJsonObject{{QStringLiteral("category_id"), QStringLiteral("1")}, {QStringLiteral("category_name"), QStringLiteral("A")}},
                                                       QJsonObject{{QStringLiteral("category_id"), QStringLiteral("2")}, {QStringLiteral("category_name"), QStringLiteral("B")}}});
            // A request for the whole list is recognised by the absence of a category_id.
            const bool whole = !body.contains(QStringLiteral("category_id"));
            (whole ? *wholeRequests : *categoryRequests) += 1;
            if (whole && wholeListFails->load() == 1) {
                FixtureResponse r = FixtureResponse::json("[]");
                // Cutting the reply off at 0 makes the request fail in transport instead of
                // delivering an empty list.
                r.truncateAfter = 0;
                return r;
            }
            // A well-formed success reply whose data is an object, which is the case that sends
            // the search through the categories.
            if (whole && wholeListFails->load() == 2)
                return MakerServer::success(QJsonObject{{QStringLiteral("rows"), 1}});
            // Empty for the whole list, so that reply's address ends in "/s/" and its name is
            // "Sport all", which tells it apart from the category replies.
            const QString cat = body.value(QStringLiteral("category_id")).toString();
            QJsonArray rows{QJsonObject{{QStringLiteral("name"), QStringLiteral("Sport ") + (whole ? QStringLiteral("all") : cat)},
                                        {QStringLiteral("url"), QStringLiteral("http://127.0.0.1/s/") + cat}},
                            QJsonObject{{QStringLiteral("logo"), QStringLiteral("http://127.0.0.1/l.png")}, {QStringLiteral("stream_id"), 9}}};
            return MakerServer::success(rows);
        });
        LiveTvCatalogue catalogue(OpenedProfile::gateway(QStringLiteral("gu"), QStringLiteral("gp"), QStringLiteral("g_1")));
        await(catalogue._loadInitialData());
        QVERIFY(waitFor([&] { return !catalogue.isLoadingChannels(); }));
        const int afterLoad = categoryRequests->load();
        // The initial load fetches the channels of the first category alone, so category 2 is not
        // cached yet. The fallback count further down depends on this.
        QCOMPARE(afterLoad, 1);
        // The second row has neither a name nor an address: it is kept, with "Unknown" as its name
        // and an empty address.
        QCOMPARE(catalogue.channels().at(1).name(), QStringLiteral("Unknown"));
        QCOMPARE(catalogue.channels().at(1).text(QLatin1StringView("stream_url")), QString());
        // The first row has no stream_id of its own, so the id is derived from the address, as for
        // playlist entries.
        QCOMPARE(catalogue.channels().at(0).text(QLatin1StringView("stream_id")), stableTextId(u"http://127.0.0.1/s/1"));

        await(catalogue._performSearch(QStringLiteral("sport")));
        QCOMPARE(wholeRequests->load(), 1);
        // Category 2 is still not cached, yet no category request was made: the single whole list
        // was enough.
        QCOMPARE(categoryRequests->load(), afterLoad);
        QCOMPARE(names(catalogue.searchResults()), QStringList{"Sport all"});
        // The whole list does not say which category a row belongs to, and the record leaves the
        // field out rather than holding an empty one.
        QVERIFY(!catalogue.searchResults().first().contains(QLatin1StringView("category_id")));

        wholeListFails->store(1);
        LogCapture log;
        await(catalogue._performSearch(QStringLiteral("sport")));
        // No fallback is logged in this mode, and the unchanged category count below confirms that
        // none took place.
        QVERIFY(!log.contains(QStringLiteral("Global search failed")));
        QVERIFY(catalogue.searchResults().isEmpty());
        QCOMPARE(wholeRequests->load(), 2);
        QCOMPARE(categoryRequests->load(), afterLoad);

        wholeListFails->store(2);
        await(catalogue._performSearch(QStringLiteral("sport")));
        QVERIFY(log.contains(QStringLiteral("Global search failed, falling back to category iteration: Streams data is not a list")));
        QCOMPARE(wholeRequests->load(), 3);
        QCOMPARE(categoryRequests->load(), afterLoad + 1); // category 1 is cached, category 2 is fetched
        QCOMPARE(names(catalogue.searchResults()), (QStringList{"Sport 1", "Sport 2"}));
        // Results gathered category by category do carry their category id, unlike those of the
        // whole list.
        QCOMPARE(catalogue.searchResults().at(1).text(QLatin1StringView("category_id")), QStringLiteral("2"));
    }

    // An Xtream-codes search that fails part-way: the whole search fails, the grid keeps its content,
    // the categories fetched before the failure stay cached.
    void searchXtreamFailsPartWay()
    {
        XtreamPanel panel(server);
        panel.setFault(QStringLiteral("get_live_streams"), QStringLiteral("3"), XtreamPanel::Fault::Status500);
        SecretMasker::addSecret(panel.password());
        LiveTvCatalogue catalogue(xtreamProfile(panel));
        await(catalogue._loadInitialData());
        QVERIFY(waitFor([&] { return catalogue.channels().size() == 3; }));
        // Attached after the initial load, so the one signal counted below belongs to the search.
        QSignalSpy failed(&catalogue, &LiveTvCatalogue::searchFailed);
        LogCapture log;
        await(catalogue._performSearch(QStringLiteral("news")));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("Search Error"));
        // The message grows on its way up: "Failed to load channels" from the category load, then
        // "Search failed: " from the search over all channels, then "Failed to search channels: "
        // for the user.
        QCOMPARE(failed.at(0).at(1).toString(), QStringLiteral("Failed to search channels: Search failed: Failed to load channels"));
        QVERIFY(log.contains(QStringLiteral("Error in _searchAllChannels: Failed to load channels")));
        QVERIFY(log.contains(QStringLiteral("Search error: Search failed: Failed to load channels")));
        QVERIFY(catalogue.searchResults().isEmpty());
        // The three channels of category 1 are still on screen, since a failed search does not
        // touch the grid.
        QCOMPARE(catalogue.channels().size(), 3);
        QVERIFY(catalogue.isCached(QStringLiteral("2")));
        // Category 1 was cached by the initial load, so the search reused it and the count stays
        // at 1.
        QCOMPARE(panel.count(QStringLiteral("get_live_streams"), QStringLiteral("1")), 1);

        // Without the fault the search finds across the categories, each fetched once.
        panel.setFault(QStringLiteral("get_live_streams"), QStringLiteral("3"), XtreamPanel::Fault::None);
        await(catalogue._performSearch(QStringLiteral("news")));
        QCOMPARE(names(catalogue.searchResults()), (QStringList{"BBC News", "Al Jazeera News", "Sky Sports News"}));
        // Category 2 was fetched by the failed search, and the second search takes it from the
        // cache. Only category 3 has to be asked again.
        QCOMPARE(panel.count(QStringLiteral("get_live_streams"), QStringLiteral("2")), 1);
    }

    // A search whose results come after a newer search, or after it was dropped, shows nothing.
    void lateSearchDropped()
    {
        XtreamPanel panel(server);
        // Category 1 is cached by the initial load, so the delay on category 2 is what holds a
        // search open long enough to be overtaken.
        panel.setFault(QStringLiteral("get_live_streams"), QStringLiteral("2"), XtreamPanel::Fault::Delay, 400);
        LiveTvCatalogue catalogue(xtreamProfile(panel));
        await(catalogue._loadInitialData());
        QVERIFY(waitFor([&] { return catalogue.channels().size() == 3; }));
        // The search runs at once up to its first suspension, so it already counts as searching on
        // the next line.
        auto slow = catalogue._performSearch(QStringLiteral("sports"));
        QVERIFY(catalogue.isSearching());
        // Ends the searching state at once but does not stop the requests: the old search goes on
        // through the categories, and its results are discarded at the end.
        catalogue.dropPendingSearches();
        QVERIFY(!catalogue.isSearching());
        // Category 3 is the last one, so once it is cached the dropped search has all its data and
        // is about to finish. The short wait after this gives it the chance to show results
        // wrongly.
        QVERIFY(waitFor([&] { return catalogue.isCached(QStringLiteral("3")); }, 3000));
        QTest::qWait(30);
        QVERIFY(catalogue.searchResults().isEmpty());
        QCOMPARE(names(catalogue.channels()), (QStringList{"BBC News", "CNN International", "Al Jazeera News"}));

        // A new catalogue starts with an empty cache, so category 2 is fetched again and the delay
        // takes effect once more.
        LiveTvCatalogue second(xtreamProfile(panel));
        await(second._loadInitialData());
        QVERIFY(waitFor([&] { return second.channels().size() == 3; }));
        auto older = second._performSearch(QStringLiteral("sports"));
        // The newer search starts while the older one is waiting for category 2. Whichever
        // finishes last, the query, the results and the grid must belong to "bbc".
        await(second._performSearch(QStringLiteral("bbc")));
        QVERIFY(waitFor([&] { return second.isCached(QStringLiteral("3")); }, 3000));
        QTest::qWait(30);
        QCOMPARE(second.searchQuery(), QStringLiteral("bbc"));
        QCOMPARE(names(second.searchResults()), QStringList{"BBC News"});
        QCOMPARE(names(second.channels()), QStringList{"BBC News"});
    }
};

// Runs with a QCoreApplication, which provides the event loop that the network and coroutine tests
// need without a display. The moc file is included below because the Q_OBJECT class is defined in
// this source file and not in a header.
QTEST_GUILESS_MAIN(TstLiveTvCatalogue)
#include "tst_live_tv_catalogue.moc"
