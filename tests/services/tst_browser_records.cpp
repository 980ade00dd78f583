/*
 * Qt Test cases for the records kept in the preference store: account key suffixes, recently
 * watched lists, locked lists and favourites, plus a header clock. The helpers at the top build
 * accounts and channel maps, which the tests pass to the recently_watched functions. Results are
 * then read back as raw stored text or reparsed JSON, so the checks cover what is persisted and
 * not just what a call returns. Each test starts on a newly created store over a deleted file, so
 * no test depends on what another one saved.
 */
#include "platform/OrderedJson.h"
#include "platform/Preferences.h"
#include "platform/SecretMasker.h"
#include "models/AccountSuffix.h"
#include "services/LockedItems.h"
#include "services/RecentlyWatched.h"
#include "services/SideLoaders.h"
#include "services/UserDataManager.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QtTest>

using namespace qorvex;
using namespace qorvex::test;

namespace {

// The characters &, / and # change under percent-encoding, giving Pa55%26w%2Frd%23xyz, so the
// clear and the encoded form are different texts and both have to be searched for.
const QString kPassword = QStringLiteral("Pa55&w/rd#xyz");
const QString kAccessKey = QStringLiteral("KEY-7f3a9c21-gateway");

// The first four values are address, user name, password and profile id, in the order in which
// accountSuffix joins them. The closing false leaves the user name readable in the suffix; with
// true it is digested.
AccountParts xtreamAccount()
{
    return {QStringLiteral("http://panel.example:8080/"), QStringLiteral("alice"), kPassword,
            QStringLiteral("xtream_1_ab"), false};
}

QVariantMap channel(const QString &id, const QString &name, const QString &url = {})
{
    QVariantMap m{{QStringLiteral("name"), name}};
    // Null and empty differ here: a null id leaves the key out of the map, while an empty string
    // would be stored as an id. The same holds for the address, whose default is null.
    if (!id.isNull())
        m.insert(QStringLiteral("stream_id"), id);
    if (!url.isNull())
        m.insert(QStringLiteral("stream_url"), url);
    return m;
}

QJsonArray storedList(const Preferences &store, const QString &key)
{
    // Text that does not parse, or whose top level is not an array, gives an empty array, so a
    // damaged list shows up as a failed comparison in the caller.
    return QJsonDocument::fromJson(store.stringOr(key).toUtf8()).array();
}

QStringList ids(const QJsonArray &list)
{
    // List order is kept, so comparing the result checks positions as well as membership.
    QStringList out;
    for (const QJsonValue &v : list)
        out.append(jsonValueText(v.toObject().value(QStringLiteral("stream_id"))));
    return out;
}

// Every form in which a secret could stand in stored text.
QStringList secretForms(const QString &secret)
{
    // The keyed digest from secretDigest is left out on purpose of this list: accountSuffix puts
    // it into the stored key, where it is allowed to appear.
    return {secret, QString::fromLatin1(QUrl::toPercentEncoding(secret)),
            QString::fromLatin1(secret.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)),
            QString::fromLatin1(QCryptographicHash::hash(secret.toUtf8(), QCryptographicHash::Sha256).toHex())};
}

} // namespace

class TstBrowserRecords : public QObject
{
    Q_OBJECT

    TempDataDir data;
    // Rebuilt by init and released by cleanup, so a test may use it freely but must not keep a
    // pointer to it beyond its own end.
    std::unique_ptr<Preferences> prefs;

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so rows of one
    // test do not see each other's lists either.
    void init()
    {
        // The file goes before the new store is opened on the same path; the other way round the
        // store could start with the previous test's values.
        QFile::remove(data.path() + QStringLiteral("/p.ini"));
        prefs = std::make_unique<Preferences>(data.path() + QStringLiteral("/p.ini"));
    }
    // Runs even when a failed check has returned early from the test, so the old store is gone
    // before init removes its file.
    void cleanup() { prefs.reset(); }

    void accountSuffixForms()
    {
        const QString digest = secretDigest(kPassword);
        QCOMPARE(digest.size(), 64);
        // The digest is part of the list key, so a value that changed between calls would make a
        // saved list impossible to find again.
        QCOMPARE(secretDigest(kPassword), digest); // stable
        QVERIFY(secretDigest(kPassword + QLatin1Char('x')) != digest);
        // keyed: not the plain hash a guess could be checked against
        QVERIFY(digest != QString::fromLatin1(QCryptographicHash::hash(kPassword.toUtf8(), QCryptographicHash::Sha256).toHex()));

        QCOMPARE(accountSuffix(xtreamAccount()),
                 QStringLiteral("http://panel.example:8080/|alice|") + digest + QStringLiteral("|xtream_1_ab"));
        QCOMPARE(cleanedAccountSuffix(xtreamAccount()),
                 QStringLiteral("panel.example:8080_|alice|") + digest + QStringLiteral("|xtream_1_ab"));

        // Absent parts are filled with a placeholder: "null" by default, the second argument if
        // one is given, and "demo" in the cleaned form. The profile id is kept as it is in all
        // three.
        const AccountParts demo{std::nullopt, std::nullopt, std::nullopt, QStringLiteral("demo_profile"), false};
        QCOMPARE(accountSuffix(demo), QStringLiteral("null|null|null|demo_profile"));
        QCOMPARE(accountSuffix(demo, QString()), QStringLiteral("|||demo_profile"));
        QCOMPARE(cleanedAccountSuffix(demo), QStringLiteral("demo|demo|demo|demo_profile"));

        // Slashes are replaced in the user name and profile id too, so u/v gives u_v and p/q gives
        // p_q. The empty password counts as present, so it is digested and does not become a
        // placeholder.
        const AccountParts https{QStringLiteral("https://a.b/c/"), QStringLiteral("u/v"), QString(), QStringLiteral("p/q"), false};
        QCOMPARE(cleanedAccountSuffix(https),
                 QStringLiteral("a.b_c_|u_v|") + secretDigest(QString()) + QStringLiteral("|p_q"));

        // A gateway profile's user name is its access key: digested like the password.
        const AccountParts gateway{QStringLiteral("https://gw.example/api.php"), kAccessKey, QStringLiteral("quibtar"),
                                   QStringLiteral("firestore_profile"), true};
        // section counts from 0, so index 1 is the user name field; this works because the address
        // in front of it holds no bar.
        QCOMPARE(accountSuffix(gateway).section(QLatin1Char('|'), 1, 1), secretDigest(kAccessKey));
        QVERIFY(!accountSuffix(gateway).contains(kAccessKey));
    }

    void channelRecordForm()
    {
        QVariantMap c = channel(QStringLiteral("42"), QStringLiteral("News"), QStringLiteral("http://x/a.m3u8"));
        c.insert(QStringLiteral("stream_icon"), QStringLiteral("http://x/logo.png"));
        c.insert(QStringLiteral("info"), QVariantMap{{QStringLiteral("epg"), 1}});
        // The 250 milliseconds are there to show that the stored time keeps three decimals and
        // carries no zone suffix.
        const QDateTime now(QDate(2026, 12, 16), QTime(13, 5, 9, 250));
        const auto record = RecentlyWatchedRecord::channel(c, xtreamAccount(), std::nullopt, now);
        QStringList keys;
        for (const auto &item : record.json().items())
            keys.append(item.first);
        // The order of the keys is part of the stored form. The input is a QVariantMap, which
        // sorts by key, so this sequence can only come from the record itself.
        QCOMPARE(keys, (QStringList{"name", "stream_icon", "stream_id", "stream_url", "container_extension", "watched_at",
                                    "server_key", "user_id", "channel_info"}));
        QCOMPARE(record.json().value("watched_at").toString(), QStringLiteral("2026-12-16T13:05:09.250"));
        // The channel map names no extension, and "ts" is stored although the address ends in
        // .m3u8, so the value is a default and is not taken from the address.
        QCOMPARE(record.json().value("container_extension").toString(), QStringLiteral("ts"));
        // The account's user name is alice, yet this field holds a fixed text, so the name does
        // not reach the record through it.
        QCOMPARE(record.json().value("user_id").toString(), QStringLiteral("local_user"));
        QCOMPARE(record.json().value("channel_info").toObject().value("epg").toInt(), 1);

        // An empty map must still give a complete record: a substitute name, empty texts and an
        // empty info object.
        const auto bare = RecentlyWatchedRecord::channel({}, xtreamAccount(), std::nullopt, now);
        QCOMPARE(bare.name(), QStringLiteral("Unknown Channel"));
        QCOMPARE(bare.streamId(), QString());
        QCOMPARE(bare.json().value("stream_icon").toString(), QString());
        QVERIFY(bare.json().value("channel_info").toObject().isEmpty());
    }

    void listKeepsNewestFirstOnceEach()
    {
        const AccountParts account = xtreamAccount();
        const QString key = recently_watched::channelsKey(account);
        QCOMPARE(key, QStringLiteral("recently_watched_channels_") + accountSuffix(account));
        LogCapture log;
        const QDateTime t0(QDate(2026, 1, 1), QTime(10, 0));
        recently_watched::updateRecentlyWatchedChannels(*prefs, channel("1", "One", "u1"), account, std::nullopt, t0);
        recently_watched::updateRecentlyWatchedChannels(*prefs, channel("2", "Two", "u2"), account, std::nullopt, t0);
        // Watching channel 1 again turns the list 2, 1 into 1, 2: the old entry is removed and a
        // new one with the later time goes to the front.
        recently_watched::updateRecentlyWatchedChannels(*prefs, channel("1", "One", "u1"), account, std::nullopt,
                                                        t0.addSecs(60));
        QJsonArray list = storedList(*prefs, key);
        QCOMPARE(ids(list), (QStringList{"1", "2"}));
        QCOMPARE(list.at(0).toObject().value("watched_at").toString(), QStringLiteral("2026-01-01T10:01:00.000"));
        QVERIFY(log.contains(QStringLiteral("Channel saved successfully: One")));

        // Same address and name, other id: the same item.
        recently_watched::updateRecentlyWatchedChannels(*prefs, channel("9", "Two", "u2"), account, std::nullopt, t0);
        // Entry 9 takes the place of entry 2. It also stands first although its time, 10:00, is
        // earlier than the 10:01 of entry 1, so the order follows the saving and not watched_at.
        QCOMPARE(ids(storedList(*prefs, key)), (QStringList{"9", "1"}));

        // An entry stored with a number as its id is matched by its text; other entries stay byte for byte.
        const QString handWritten = QStringLiteral(R"([{"zeta":1,"stream_id":7,"name":"Seven"},{"b":2,"a":1,"stream_id":"8"}])");
        // The first entry has no address, so only its id, the number 7, can link it to the channel
        // saved next, whose id is the text "7".
        prefs->setString(key, handWritten);
        recently_watched::updateRecentlyWatchedChannels(*prefs, channel("7", "Seven", "u7"), account, std::nullopt, t0);
        const QString stored = prefs->stringOr(key);
        // The raw text is compared because QJsonObject sorts its keys: an entry that went through
        // it would come back with "a" before "b".
        QVERIFY2(stored.endsWith(QStringLiteral(R"(,{"b":2,"a":1,"stream_id":"8"}])")), qPrintable(stored));
        QCOMPARE(ids(storedList(*prefs, key)), (QStringList{"7", "8"}));

        // A channel without an id replaces the stored entries whose id is "".
        recently_watched::updateRecentlyWatchedChannels(*prefs, channel(QString(), "A", "ua"), account, std::nullopt, t0);
        // A and B differ in name and address, so only the shared empty id makes B replace A.
        recently_watched::updateRecentlyWatchedChannels(*prefs, channel(QString(), "B", "ub"), account, std::nullopt, t0);
        list = storedList(*prefs, key);
        QCOMPARE(ids(list), (QStringList{"", "7", "8"}));
        QCOMPARE(list.at(0).toObject().value("name").toString(), QStringLiteral("B"));
    }

    void listHoldsTwentyAtMost()
    {
        const AccountParts account = xtreamAccount();
        // After 20 saves the list runs from 20 down to 1. The 21st goes to the front and pushes
        // out entry 1, which leaves 21 down to 2.
        for (int i = 1; i <= 21; ++i)
            recently_watched::updateRecentlyWatchedChannels(*prefs, channel(QString::number(i), QStringLiteral("C%1").arg(i)),
                                                            account, std::nullopt);
        const QStringList stored = ids(storedList(*prefs, recently_watched::channelsKey(account)));
        QCOMPARE(stored.size(), 20);
        QCOMPARE(stored.first(), QStringLiteral("21"));
        QCOMPARE(stored.last(), QStringLiteral("2")); // the oldest dropped out
    }

    void corruptStoredListIsLeftAsItWas_data()
    {
        // The rows cover JSON of the wrong kind, text cut off in the middle, and a bare number.
        // None of them can be read as a list.
        QTest::addColumn<QString>("stored");
        QTest::newRow("object") << QStringLiteral(R"({"a":1})");
        QTest::newRow("not json") << QStringLiteral("[{\"a\":");
        QTest::newRow("number") << QStringLiteral("12");
    }
    void corruptStoredListIsLeftAsItWas()
    {
        QFETCH(QString, stored);
        const QString key = recently_watched::channelsKey(xtreamAccount());
        prefs->setString(key, stored);
        LogCapture log;
        recently_watched::updateRecentlyWatchedChannels(*prefs, channel("1", "One"), xtreamAccount(), std::nullopt);
        // An update that cannot read the old list must not write a new one, since that would
        // destroy whatever the stored text still holds.
        QCOMPARE(prefs->stringOr(key), stored);
        QVERIFY(log.contains(QStringLiteral("Error updating recently watched channels: ")));
        QVERIFY(!log.contains(QStringLiteral("Channel saved successfully")));
    }

    // No password or access key in clear, percent-encoded, base64url or as a plain hash, in any stored key
    // or value, for every kind of profile.
    void noSecretIsStored_data()
    {
        // The number selects the case in the switch of the test; demo, the last one, is handled by
        // the default branch.
        QTest::addColumn<int>("kind");
        QTest::newRow("xtream") << 0;
        QTest::newRow("m3u with credentials in the address") << 1;
        QTest::newRow("gateway") << 2;
        QTest::newRow("demo") << 3;
    }
    void noSecretIsStored()
    {
        QFETCH(int, kind);
        AccountParts account = xtreamAccount();
        QVariantMap c = channel("5", "Five");
        std::optional<QString> played;
        const QString encodedPass = QString::fromLatin1(QUrl::toPercentEncoding(kPassword));
        switch (kind) {
        case 0:
            // Here the secret arrives only through the played address, passed separately from the
            // channel map, which has no address of its own.
            played = QStringLiteral("http://panel.example:8080/live/alice/") + encodedPass + QStringLiteral("/5.ts");
            break;
        case 1:
            // The account carries no user name or password, so the secret has to be recognised
            // from the address alone. It is encoded there because a raw & would end the query
            // value early.
            account = {std::nullopt, std::nullopt, std::nullopt, QStringLiteral("m3u_1_aa"), false};
            c.insert("stream_url", QStringLiteral("http://h.example/get.php?username=alice&password=") + encodedPass);
            break;
        case 2:
            account = {QStringLiteral("https://gw.example/api.php"), kAccessKey, kPassword, QStringLiteral("firestore_profile"), true};
            // The password stands unencoded in the path, so its slash splits it into two segments
            // and its # opens the fragment. Neither piece nor the key before it may leave the
            // whole secret in the stored text.
            c.insert("stream_url", QStringLiteral("http://src.example/live/") + kAccessKey + QLatin1Char('/') + kPassword + QStringLiteral("/5.ts"));
            break;
        default:
            account = {std::nullopt, std::nullopt, std::nullopt, QStringLiteral("demo_profile"), false};
            c.insert("stream_url", QStringLiteral("file:///demo/channel1/index.m3u8"));
            break;
        }
        recently_watched::updateRecentlyWatchedChannels(*prefs, c, account, played);
        QFile file(prefs->filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The keys are added as the store returns them, because a settings file may write special
        // characters of a key in another notation and so hide a match.
        const QString whole = QString::fromUtf8(file.readAll()) + prefs->keys().join(QLatin1Char('\n'));
        // Shows that something was really saved; without it the search below would also succeed on
        // an empty file.
        QVERIFY(whole.contains(QStringLiteral("recently_watched_channels_")));
        for (const QString &secret : {kPassword, kAccessKey}) {
            for (const QString &form : secretForms(secret))
                QVERIFY2(!whole.contains(form), qPrintable(form));
        }
        if (kind == 3)
            QVERIFY(storedList(*prefs, recently_watched::channelsKey(account)).at(0).toObject().value("stream_url").toString()
                        .endsWith(QStringLiteral("channel1/index.m3u8")));
    }

    // A stored address loses its account parts and nothing else: a registered secret that is a word of an
    // unrelated address changes no byte of it, and the record's other fields and the list's other entries
    // stay as they were.
    void storedAddressKeepsAllButTheAccount_data()
    {
        // This column selects the save path: true goes through the movie record and its list,
        // false through the channel update.
        QTest::addColumn<bool>("film");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("expected");
        const QString gw = QStringLiteral("http://gw.example:8080/stream/");
        // Base64url without padding contains no slash, so a whole address fits into a single path
        // segment of the proxy address.
        const auto b64 = [](const char *text) {
            return QString::fromLatin1(QByteArray(text).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        };
        // The registered word is a plain folder name here, with no account pair in front of the
        // file, so the address must come back unchanged.
        QTest::newRow("channel: unrelated address") << false << "http://h/news/index.m3u8" << "http://h/news/index.m3u8";
        QTest::newRow("channel: account in the path")
            << false << "http://h:8080/ann/news/12345.ts" << "http://h:8080/***/***/12345.ts";
        QTest::newRow("film: proxy of an unrelated address")
            << true << gw + b64("http://h/news/index.m3u8") << gw + b64("http://h/news/index.m3u8");
        // The account sits inside the encoded segment, so the inner address has to be decoded,
        // masked and encoded again, while the proxy part in front stays as it is.
        QTest::newRow("film: proxy of an account address")
            << true << gw + b64("http://h/movie/ann/news/7.mp4") << gw + b64("http://h/movie/***/***/7.mp4");
    }
    void storedAddressKeepsAllButTheAccount()
    {
        QFETCH(bool, film);
        QFETCH(QString, address);
        QFETCH(QString, expected);
        SecretMasker::addSecret(QStringLiteral("news"));
        // The registered secrets outlive this function, and a failed QCOMPARE returns from it at
        // once. The guard clears them on each way out, so later tests do not run with "news"
        // registered.
        const auto forget = qScopeGuard([] { SecretMasker::clearSecrets(); });
        const AccountParts account{std::nullopt, std::nullopt, std::nullopt, QStringLiteral("m3u_news"), false};
        const QString key = film ? recently_watched::moviesKey(account) : recently_watched::channelsKey(account);
        // This neighbour has an address of the very shape that is masked on saving, so finding it
        // unchanged afterwards proves that existing entries are not rewritten. Its id and address
        // differ from the new record's, so it is not replaced as a duplicate.
        const QString other = QStringLiteral("{\"name\":\"news\",\"stream_id\":\"1\",\"stream_url\":\"http://h/jo/news/1.ts\"}");
        prefs->setString(key, QLatin1Char('[') + other + QLatin1Char(']'));
        const QString icon = QStringLiteral("http://h/news/logo.png");
        QJsonObject fields;
        if (film) {
            const QJsonObject movie{{"name", "news"}, {"stream_icon", icon}, {"info", QJsonObject{{"plot", "news"}}}};
            // Films take two steps, building the record from the address and then saving it,
            // whereas the channel call below does both.
            recently_watched::saveRecentlyWatchedMovie(
                *prefs, RecentlyWatchedRecord::movie(movie, QStringLiteral("2"), address, account, QDateTime::currentDateTime()), account);
        } else {
            QVariantMap c = channel("2", "news", address);
            c.insert(QStringLiteral("stream_icon"), icon);
            c.insert(QStringLiteral("info"), QVariantMap{{QStringLiteral("plot"), QStringLiteral("news")}});
            recently_watched::updateRecentlyWatchedChannels(*prefs, c, account, std::nullopt);
        }
        const QString stored = prefs->stringOr(key);
        // The leading comma shows that the new record was placed in front of the old entry.
        QVERIFY2(stored.endsWith(QLatin1Char(',') + other + QLatin1Char(']')), qPrintable(stored));
        const QJsonObject record = storedList(*prefs, key).at(0).toObject();
        QCOMPARE(record.value("stream_url").toString(), expected);
        QCOMPARE(record.value("name").toString(), QStringLiteral("news"));
        QCOMPARE(record.value("stream_icon").toString(), icon);
        QCOMPARE(record.value(film ? "movie_info" : "channel_info").toObject().value("plot").toString(), QStringLiteral("news"));
    }

    void lockedLists()
    {
        // The repeated "2" collapses, because the result is a set. The profile id is part of this
        // key, so p2 finds nothing, while the series key below has no profile part.
        prefs->setStringList(QStringLiteral("locked_channels_p1"), {"1", "2", "2"});
        prefs->setStringList(QStringLiteral("locked_series"), {"s"});
        prefs->setString(QStringLiteral("locked_m3u_series"), QStringLiteral("not a list"));
        QCOMPARE(locked::loadLockedChannels(*prefs, "p1"), (QSet<QString>{"1", "2"}));
        QVERIFY(locked::loadLockedChannels(*prefs, "p2").isEmpty());
        QCOMPARE(locked::loadLockedSeries(*prefs), QSet<QString>{"s"});
        LogCapture log;
        // A value that is not a list gives no result at all, whereas a missing list, checked last,
        // gives an empty set. Callers can thus tell an unreadable list from one with nothing
        // locked.
        QVERIFY(!locked::loadLockedM3USeries(*prefs).has_value());
        QVERIFY(log.contains(QStringLiteral("Error getting locked M3U series: ")));
        QCOMPARE(locked::loadLockedM3UMovies(*prefs, "p1").value(), QSet<QString>());
    }

    void favouritesTable()
    {
        // The manager gets a plain pointer to the store. It is local to the test, so it is gone
        // before cleanup releases the store.
        UserDataManager users(prefs.get());
        // Spaces only: the manager reads "default_profile"; rows without a usable id add no id.
        prefs->setStringList(QStringLiteral("favorites_channels_default_profile"),
                             {R"({"stream_id":3,"name":"A"})", R"({"name":"no id"})", R"({"stream_id":"","name":"empty"})",
                              "not json", "{}"});
        LogCapture log;
        FavoriteSet set = favorites::loadFavorites(users, *prefs, QStringLiteral("   "));
        // Five stored texts yield three rows but a single id, the number 3 read as text. One that
        // does not parse is logged without costing the others.
        QCOMPARE(set.ids, QSet<QString>{"3"});
        QCOMPARE(set.rows.size(), 3);
        QVERIFY(log.contains(QStringLiteral("Error decoding local favorite: ")));

        // The fallback lists use the profile id with its spaces.
        prefs->setStringList(QStringLiteral("favorite_channels_   "), {"7", "8"});
        prefs->setStringList(QStringLiteral("favorite_channels_data_   "), {R"({"stream_id":"7"})", "12"});
        set = favorites::loadLocalFavorites(*prefs, LocalFavoriteKeys::channels(QStringLiteral("   ")));
        // The ids come from the id list and not from the data rows: 8 is included although no row
        // describes it. The bare 12 is valid JSON, so it is kept as a row.
        QCOMPARE(set.ids, (QSet<QString>{"7", "8"}));
        QCOMPARE(set.rows.size(), 2);
        QCOMPARE(set.rows.at(1).toInt(), 12);

        // A data text that is not JSON: the ids stand, the rows keep what they had.
        prefs->setStringList(QStringLiteral("favorite_series_p"), {"s1"});
        prefs->setStringList(QStringLiteral("favorite_series_data_p"), {R"({"series_id":"s1"})", "{broken"});
        log.clear();
        // The last argument holds the rows the caller already has. One broken text rejects the
        // whole data list, so even the valid s1 row is not taken and the earlier rows stay.
        set = favorites::loadLocalFavorites(*prefs, LocalFavoriteKeys::series(QStringLiteral("p")), {QVariant(1)});
        QCOMPARE(set.ids, QSet<QString>{"s1"});
        QCOMPARE(set.rows, QList<QVariant>{QVariant(1)});
        QVERIFY(log.contains(QStringLiteral("Error loading local favorites: ")));
    }

    void headerClock()
    {
        const QDateTime t(QDate(2026, 12, 16), QTime(9, 7));
        QCOMPARE(HeaderClock::formatHeaderClock(t), (QStringList{"09:07", "Wednesday, Dec 16"}));
        HeaderClock clock;
        // The spy has to be attached before start, because the first tick is sent during that call
        // and would otherwise be missed.
        QSignalSpy ticks(&clock, &HeaderClock::tick);
        clock.start();
        QCOMPARE(ticks.size(), 1); // once at opening
        // Waiting runs the event loop, which lets a further tick arrive, and fails if none comes
        // within 1.5 seconds.
        QVERIFY(ticks.wait(1500));
        clock.stop();
        QVERIFY(!clock.isRunning());
    }
};

// The guiless variant creates a QCoreApplication, enough for signals and timers without a display.
// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_GUILESS_MAIN(TstBrowserRecords)
#include "tst_browser_records.moc"
