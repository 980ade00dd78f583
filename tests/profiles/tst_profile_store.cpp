/*
 * Exercises the profile list that ProfileStore keeps as JSON text under "local_profiles" in a
 * preferences file, with secrets sealed through DataProtection. Each test gets a fresh temporary
 * folder, preferences file and in-memory secret store from init(), then writes through a store and
 * judges the outcome twice: on the raw text and file bytes, with small regular-expression helpers,
 * and on the records a newly made store reads back. The data-driven tests run all the write
 * operations against the same checks. Others cover records stored in clear, secrets that cannot be
 * opened, records looked up after later writes, text that is not a list, and new names and ids.
 */
#include "models/ProfileRecord.h"
#include "platform/DataProtection.h"
#include "platform/Preferences.h"
#include "services/ProfileStore.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace qorvex;
using namespace std::chrono_literals;

// Lets a record travel through a QVariant, which QTest::addColumn and QFETCH need for a column of
// this type. The macro has to stand at global scope, outside any namespace.
Q_DECLARE_METATYPE(qorvex::ProfileRecord)

namespace {

// A secret store in memory that answers at once, so the data-protection key lives in it.
class MemorySecretStore final : public SecretStore
{
public:
    // Hands back a request that is already finished, so a caller must be able to take an outcome
    // that was there before it could connect to anything. A key that was never written gives
    // NotFound, which is what the first read in each test meets, as init() builds an empty store.
    SecretStoreRequest *read(const QString &service, const QString &key) override
    {
        auto *request = new SecretStoreRequest;
        // The separator keeps pairs apart that would otherwise join to the same text: "ab" with
        // "c" gives "ab|c", while "a" with "bc" gives "a|bc".
        const auto it = entries.constFind(service + QLatin1Char('|') + key);
        if (it == entries.cend())
            request->finish(SecretStoreRequest::Outcome::NotFound);
        else
            request->finish(SecretStoreRequest::Outcome::Found, *it);
        return request;
    }
    // Inserting under a key already present replaces its data, so a later read returns the newest
    // value. The outcome is Stored in every case; a failing write is not simulated.
    SecretStoreRequest *write(const QString &service, const QString &key, const QByteArray &data) override
    {
        entries.insert(service + QLatin1Char('|') + key, data);
        auto *request = new SecretStoreRequest;
        request->finish(SecretStoreRequest::Outcome::Stored);
        return request;
    }

private:
    QHash<QString, QByteArray> entries;
};

// The order matters as much as the members: keysInOrder() gives a list that is compared element by
// element, so a key written in another place fails the test. A record of the second kind has
// "serverUrl" and "createdAt" where the first has "url" and "updatedAt".
const QStringList kUpsertKeys{"profileId", "name", "url", "username", "password", "type", "updatedAt"};
const QStringList kXtreamKeys{"name", "username", "password", "serverUrl", "type", "profileId", "createdAt"};

// Distinctive secrets: none of them may appear in the stored text or the preferences file.
const QString kPw1 = QStringLiteral("pw-Quartz-7781");
const QString kPw2 = QStringLiteral("pw-Basalt-3302");
const QString kPw3 = QStringLiteral("pw-Garnet-5519");
// Used both as the user name and as the key of a key-access record, so a leak through either field
// shows up as the same text.
const QString kAccessKey = QStringLiteral("KEY-Obsidian-4471");
// Placed inside a url behind "password=", to prove that a secret embedded in an otherwise ordinary
// field is sealed too.
const QString kUrlPw = QStringLiteral("urlpw-Onyx-9090");

// The builders take constants instead of the clock, so a record read back can be compared field by
// field with the one that went in.
ProfileRecord m3uWithCredentials(const QString &name, const QString &password, const QString &id)
{
    return ProfileRecord::forUpsert(name, QStringLiteral("http://panel.example:8080"), QStringLiteral("alice"),
                                    password, id, QStringLiteral("m3u_with_credentials"), 1700000000001);
}

ProfileRecord m3uWithoutCredentials(const QString &name, const QString &url, const QString &id)
{
    return ProfileRecord::forUpsert(name, url, QString(), QString(), id, QStringLiteral("m3u_without_credentials"),
                                    1700000000002);
}

ProfileRecord keyAccess(const QString &name, const QString &id)
{
    // The access key goes in twice, as user name and as key. The "va9ze" type is what makes
    // mustBeProtected() demand a sealed user name here, while the other builders' user names stay
    // in clear.
    return ProfileRecord::forUpsert(name, QStringLiteral("https://api.example/qorvex/api.php"), kAccessKey,
                                    QStringLiteral("quibtar"), id, QStringLiteral("va9ze"), 1700000000003, kAccessKey,
                                    true, true);
}

ProfileRecord xtreamAccount(const QString &name, const QString &password, const QString &id)
{
    return ProfileRecord::forXtreamAccount(name, QStringLiteral("bob"), password,
                                           QStringLiteral("http://xtream.example:80"), id, 1700000000004);
}

// Derives the key order a stored record should have. "createdAt" marks the account kind, whose
// order is fixed. Otherwise the optional keys that are present follow the seven base keys, so a
// key-access record ends in "updatedAt", "isKeyAccess", "key", "isHiddenKey".
QStringList expectedKeys(const ProfileRecord &record)
{
    if (record.contains(QStringLiteral("createdAt")))
        return kXtreamKeys;
    QStringList keys = kUpsertKeys;
    for (const char *extra : {"isKeyAccess", "key", "isHiddenKey"}) {
        if (record.contains(QString::fromLatin1(extra)))
            keys.append(QString::fromLatin1(extra));
    }
    return keys;
}

// The objects of a stored list, split without the store's own decoder: records hold no nested objects.
QStringList storedObjects(const QString &raw)
{
    QStringList out;
    // Matches from an opening brace to the next closing one and does not know about strings. A
    // brace inside a name, url or password would cut an object short, so test values must not
    // contain one.
    static const QRegularExpression object(QStringLiteral("\\{[^{}]*\\}"));
    for (auto it = object.globalMatch(raw); it.hasNext();)
        out.append(it.next().captured(0));
    return out;
}

// Finds quoted runs of letters followed directly by a colon. A string value is followed by a comma
// or a closing brace, so it is not taken for a key. A key with a digit or underscore, or a space
// before its colon, would be missed.
QStringList keysInOrder(const QString &object)
{
    QStringList keys;
    static const QRegularExpression key(QStringLiteral("\"([A-Za-z]+)\":"));
    for (auto it = key.globalMatch(object); it.hasNext();)
        keys.append(it.next().captured(1));
    return keys;
}

// The raw text of a string member of one stored object.
QString rawString(const QString &object, const QString &key)
{
    // The inner group accepts either a plain character or a backslash with whatever follows it, so
    // an escaped quote does not end the value. The captured text is not unescaped, and a missing
    // or non-string member gives an empty string. Comparing it with a clear value therefore works
    // just for values that JSON writes without escapes.
    const QRegularExpression member(QLatin1Char('"') + key + QStringLiteral("\":\"((?:[^\"\\\\]|\\\\.)*)\""));
    const auto match = member.match(object);
    return match.hasMatch() ? match.captured(1) : QString();
}

// Walks the text once, tracking whether it is inside a string, and fails at the first white space
// outside one. For example, [{"name":"Profile 1"}] passes because its space lies within quotes,
// but a space after the colon would fail.
bool isCompact(const QString &raw)
{
    // Outside strings, a compact text has no white space.
    bool inString = false;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (inString) {
            // Skips the escaped character as well. Without this, the quote in \" would be read as
            // the end of the string and the rest of the value would be judged as if it lay
            // outside.
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == QLatin1Char('"'))
                inString = false;
        } else if (c == QLatin1Char('"')) {
            inString = true;
        } else if (c.isSpace()) {
            return false;
        }
    }
    return true;
}

// The fields that must never be stored in clear, by this test's own reading of the rule.
bool mustBeProtected(const ProfileRecord &record, const QString &key)
{
    // Kept apart from the store's own rule on purpose of comparison: password and key are
    // protected for every type of record, the user name for "va9ze" alone, and an address when it
    // contains "password=". So "get.php?username=u&password=..." is sealed, while
    // "list.m3u?type=m3u_plus" stays readable.
    if (key == QLatin1String("password") || key == QLatin1String("key"))
        return true;
    if (key == QLatin1String("username"))
        return record.type() == QLatin1String("va9ze");
    if (key == QLatin1String("url") || key == QLatin1String("serverUrl"))
        return record.text(key).contains(QStringLiteral("password="));
    return false;
}

// Selects the write under test in a data row, so one test body can run the same checks over each
// way of changing the list.
enum class Op { Upsert, PutAt, Delete, ReplaceAll };

} // namespace

// Makes the enum usable as a test data column, as with the record type above.
Q_DECLARE_METATYPE(Op)

class TstProfileStore : public QObject
{
    Q_OBJECT

private:
    // init() fills these and cleanup() empties them around each test function and each data row.
    // The store receives plain pointers to the second and third, so both must outlive any store
    // made from them.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<DataProtection> protection;

    // Makes a new store object at each call over the shared preferences and protection. Reading
    // back through a second object shows that the data came from there and not from something the
    // writing object still held.
    ProfileStore store() { return ProfileStore(prefs.get(), protection.get()); }
    // A missing entry and an empty one both come out as an empty string here, which verifyStored()
    // rejects because it expects at least the brackets of a list.
    QString raw() const { return prefs->getString(QStringLiteral("local_profiles")).value_or(QString()); }
    QStringList names()
    {
        QStringList out;
        for (const ProfileRecord &r : store().readAll().records)
            out << r.name();
        return out;
    }
    // Takes the bytes from disk instead of asking Preferences, so a secret that reached the file
    // by any route is seen.
    QByteArray iniFile() const { return test::readFile(prefs->filePath()); }

    // Every check on the stored text and the values read back for an expected list.
    void verifyStored(const QList<ProfileRecord> &expected)
    {
        // A failed check in here returns from this helper, not from the test that called it. The
        // callers therefore make it their last step, so that nothing runs on after a failure.
        const QString text = raw();
        QVERIFY2(text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']')), qPrintable(text));
        QVERIFY2(isCompact(text), qPrintable(text));
        const QStringList objects = storedObjects(text);
        QCOMPARE(objects.size(), expected.size());
        const QByteArray ini = iniFile();
        for (int i = 0; i < expected.size(); ++i) {
            const ProfileRecord &want = expected.at(i);
            QCOMPARE(keysInOrder(objects.at(i)), expectedKeys(want));
            // Judges each non-empty string by the key it sits under. Numbers, booleans and empty
            // strings are passed over: they are not searched for in the text, and an empty string
            // would be found in any text.
            for (const QString &key : want.keys()) {
                const QJsonValue value = want.value(key);
                if (!value.isString() || value.toString().isEmpty())
                    continue;
                const QString stored = rawString(objects.at(i), key);
                if (mustBeProtected(want, key)) {
                    // The tag proves that the value was stored in sealed form. The next two checks
                    // search the whole text and the whole file, so the same secret copied into
                    // another member or another entry is caught as well.
                    QVERIFY2(stored.startsWith(QStringLiteral("qpv1:")), qPrintable(key + QLatin1String(": ") + stored));
                    QVERIFY2(!text.contains(value.toString()), qPrintable(key));
                    QVERIFY2(!ini.contains(value.toString().toUtf8()), qPrintable(key));
                } else {
                    QCOMPARE(stored, value.toString());
                }
            }
        }
        // Covers all the distinctive secrets, not just those of the expected records. A password
        // that belonged to a replaced or deleted record must also be gone from the file after the
        // write.
        for (const QString &secret : {kPw1, kPw2, kPw3, kAccessKey, kUrlPw})
            QVERIFY2(!ini.contains(secret.toUtf8()), qPrintable(secret));

        const ProfileListResult back = store().readAll();
        QVERIFY2(back.ok(), qPrintable(back.error));
        QCOMPARE(back.records.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            // Key order is compared separately because a QVariantMap sorts its keys and would hide
            // a change of order. The map comparison after it then covers the values.
            QCOMPARE(back.records.at(i).keys(), expected.at(i).keys());
            QCOMPARE(back.records.at(i).toVariantMap(), expected.at(i).toVariantMap());
        }
    }

private Q_SLOTS:
    // Qt Test calls this before each test function, and before each row of a data-driven one. Rows
    // thus never share a list or a key: the secret store starts empty and the folder is new.
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        prefs = std::make_unique<Preferences>(dir->path() + QStringLiteral("/preferences.ini"));
        protection = std::make_unique<DataProtection>(std::make_unique<MemorySecretStore>());
        protection->setKeyFilePath(dir->path() + QStringLiteral("/data-protection.key"));
        protection->setKeychainTimeout(200ms);
    }

    void cleanup()
    {
        // Takes things down in the reverse order of init(). The folder goes last because its
        // destructor deletes the files in it, among them the preferences file that the other
        // objects were set up with.
        protection.reset();
        prefs.reset();
        dir.reset();
    }

    // Qt Test builds the rows before init() has run for them, so they may hold records but must
    // not touch the store or the preferences. The position is ignored by upsert and replace-all
    // rows, and the replaced flag is checked just for upsert and put.
    void writePaths_data()
    {
        QTest::addColumn<QList<ProfileRecord>>("initial");
        QTest::addColumn<Op>("op");
        QTest::addColumn<int>("position");
        QTest::addColumn<ProfileRecord>("argument");
        QTest::addColumn<QList<ProfileRecord>>("expected");
        QTest::addColumn<bool>("replaced");

        const ProfileRecord a = m3uWithCredentials(QStringLiteral("Profile 1"), kPw1, QStringLiteral("m3u_1_00000001"));
        const ProfileRecord b = keyAccess(QStringLiteral("Profile 2"), QStringLiteral("m3u_2_00000002"));
        const ProfileRecord c = xtreamAccount(QStringLiteral("Profile 3"), kPw3, QStringLiteral("xtream_3_00000003"));
        const ProfileRecord withUrlPassword = m3uWithoutCredentials(
            QStringLiteral("Profile 4"), QStringLiteral("https://cdn.example/get.php?username=u&password=") + kUrlPw,
            QStringLiteral("m3u_4_00000004"));
        const ProfileRecord plainUrl = m3uWithoutCredentials(
            QStringLiteral("Profile 4"), QStringLiteral("https://cdn.example/list.m3u?type=m3u_plus"),
            QStringLiteral("m3u_4_00000005"));
        // Same name as b, another kind: replaces b whole, its key-access keys do not survive.
        const ProfileRecord bRenewed = m3uWithCredentials(QStringLiteral("Profile 2"), kPw2, QStringLiteral("m3u_9_00000009"));
        const QList<ProfileRecord> abc{a, b, c};

        QTest::newRow("upsert into an empty list") << QList<ProfileRecord>{} << Op::Upsert << 0 << a
                                                   << QList<ProfileRecord>{a} << false;
        QTest::newRow("upsert of a key-access record") << QList<ProfileRecord>{a} << Op::Upsert << 0 << b
                                                       << QList<ProfileRecord>{a, b} << false;
        QTest::newRow("upsert replaces the record of that name") << abc << Op::Upsert << 0 << bRenewed
                                                                 << QList<ProfileRecord>{a, bRenewed, c} << true;
        QTest::newRow("upsert of a url carrying a password") << abc << Op::Upsert << 0 << withUrlPassword
                                                             << QList<ProfileRecord>{a, b, c, withUrlPassword} << false;
        QTest::newRow("upsert of a url without a password") << abc << Op::Upsert << 0 << plainUrl
                                                            << QList<ProfileRecord>{a, b, c, plainUrl} << false;
        // Shares its id and name with c but has another password. Putting it at position 0 leaves
        // [cEdited, b, c], which shows that putAt() goes by position alone and does not drop the
        // other record of the same name.
        const ProfileRecord cEdited = xtreamAccount(QStringLiteral("Profile 3"), kPw1, QStringLiteral("xtream_3_00000003"));
        QTest::newRow("put at the first position") << abc << Op::PutAt << 0 << cEdited
                                                   << QList<ProfileRecord>{cEdited, b, c} << true;
        QTest::newRow("put at the last position") << abc << Op::PutAt << 2 << cEdited
                                                  << QList<ProfileRecord>{a, b, cEdited} << true;
        // Position 3 in a list of three is one past the last index, so the record is appended and
        // reported at index 3 as not replaced. A negative position is handled the same way,
        // whereas deleteAt() treats both as errors.
        QTest::newRow("put past the end appends") << abc << Op::PutAt << 3 << cEdited
                                                  << QList<ProfileRecord>{a, b, c, cEdited} << false;
        QTest::newRow("put at a negative position appends") << abc << Op::PutAt << -1 << cEdited
                                                            << QList<ProfileRecord>{a, b, c, cEdited} << false;
        QTest::newRow("put into an empty list") << QList<ProfileRecord>{} << Op::PutAt << 0 << c
                                                << QList<ProfileRecord>{c} << false;
        QTest::newRow("delete the first") << abc << Op::Delete << 0 << ProfileRecord() << QList<ProfileRecord>{b, c}
                                          << false;
        QTest::newRow("delete the middle") << abc << Op::Delete << 1 << ProfileRecord() << QList<ProfileRecord>{a, c}
                                           << false;
        QTest::newRow("delete the last") << abc << Op::Delete << 2 << ProfileRecord() << QList<ProfileRecord>{a, b}
                                         << false;
        // The demo row is passed first, ahead of c and a, and must not be stored. The expected
        // order c, a also differs from the initial a, b, c, so it shows that the caller's order is
        // kept.
        ProfileRecord demoRow = ProfileRecord::fromVariantMap(
            {{"name", "Demo"}, {"type", "demo"}, {"isDemo", true}, {"profileId", "demo_profile_1"}});
        QTest::newRow("replace all leaves the demo row out")
            << abc << Op::ReplaceAll << 0 << demoRow << QList<ProfileRecord>{c, a} << false;
    }

    void writePaths()
    {
        QFETCH(QList<ProfileRecord>, initial);
        QFETCH(Op, op);
        QFETCH(int, position);
        QFETCH(ProfileRecord, argument);
        QFETCH(QList<ProfileRecord>, expected);
        QFETCH(bool, replaced);

        ProfileStore profiles = store();
        // With an empty initial list nothing is written at all, so those rows start from a missing
        // entry, not from a stored "[]".
        if (!initial.isEmpty())
            QVERIFY(profiles.replaceAll(initial).ok());

        ProfileWriteResult result;
        switch (op) {
        case Op::Upsert:
            result = profiles.upsertByName(argument);
            break;
        case Op::PutAt:
            result = profiles.putAt(position, argument);
            break;
        case Op::Delete:
            result = profiles.deleteAt(position);
            break;
        case Op::ReplaceAll:
            // Builds the input from the expected result with the demo row in front: {demo, c, a}
            // goes in and {c, a} must come out.
            result = profiles.replaceAll({argument, expected.at(0), expected.at(1)});
            break;
        }
        QVERIFY2(result.ok(), qPrintable(result.error));
        if (op == Op::Upsert || op == Op::PutAt) {
            QCOMPARE(result.replaced, replaced);
            // The reported position must be where the record now stands. For the replacing upsert
            // it is 1: bRenewed has another id than b but the same name, and it takes b's place.
            QCOMPARE(result.position, int(expected.indexOf(argument)));
        }
        verifyStored(expected);
    }

    void deleteOutOfRangeChangesNothing()
    {
        ProfileStore profiles = store();
        QVERIFY(profiles.replaceAll({m3uWithCredentials(QStringLiteral("Profile 1"), kPw1, QStringLiteral("m3u_1_a"))}).ok());
        const QString before = raw();
        // With one record stored, 0 is the sole valid position; 1 equals the size and is already
        // out of range. The unchanged text means no write took place, since rewriting the list
        // would seal the password anew and alter it.
        for (int position : {-1, 1, 7}) {
            const ProfileWriteResult result = profiles.deleteAt(position);
            QVERIFY(!result.ok());
            QVERIFY2(result.error.contains(QString::number(position)), qPrintable(result.error));
            QCOMPARE(raw(), before);
        }
    }

    void saveProfileLocallyBuildsTheUpsertRecord()
    {
        // The store stamps the record itself, so the exact time is unknown here. The two clock
        // readings bracket both calls, and each record's time must lie between them, ends
        // included.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        store().saveProfileLocally(QStringLiteral("Profile 1"), QStringLiteral("https://api.example/api.php"), kAccessKey,
                                   QStringLiteral("quibtar"), QStringLiteral("m3u_5_abcdef01"), QStringLiteral("va9ze"),
                                   kAccessKey, true, true);
        // Leaves out the three key-access arguments. The stored record must then lack those keys
        // entirely instead of carrying them as empty or false, which the key-order check below
        // shows.
        store().saveProfileLocally(QStringLiteral("Profile 2"), QStringLiteral("http://h:80"), QStringLiteral("u"), kPw2,
                                   QStringLiteral("m3u_6_abcdef02"), QStringLiteral("m3u_with_credentials"));
        const qint64 after = QDateTime::currentMSecsSinceEpoch();

        const QStringList objects = storedObjects(raw());
        QCOMPARE(objects.size(), 2);
        QCOMPARE(keysInOrder(objects.at(0)), (kUpsertKeys + QStringList{"isKeyAccess", "key", "isHiddenKey"}));
        QCOMPARE(keysInOrder(objects.at(1)), kUpsertKeys);
        QVERIFY(objects.at(0).contains(QStringLiteral("\"isKeyAccess\":true")));
        QVERIFY(objects.at(0).contains(QStringLiteral("\"isHiddenKey\":true")));
        // The key-access record's user name is its key: protected too.
        QVERIFY(rawString(objects.at(0), QStringLiteral("username")).startsWith(QStringLiteral("qpv1:")));
        QVERIFY(rawString(objects.at(0), QStringLiteral("key")).startsWith(QStringLiteral("qpv1:")));
        QCOMPARE(rawString(objects.at(1), QStringLiteral("username")), QStringLiteral("u"));
        QVERIFY(!iniFile().contains(kAccessKey.toUtf8()));
        QVERIFY(!iniFile().contains(kPw2.toUtf8()));

        const ProfileListResult back = store().readAll();
        QVERIFY(back.ok());
        QCOMPARE(back.records.at(0).username(), kAccessKey);
        QCOMPARE(back.records.at(0).key(), kAccessKey);
        QCOMPARE(back.records.at(0).password(), QStringLiteral("quibtar"));
        QVERIFY(back.records.at(0).isKeyAccess() && back.records.at(0).isHiddenKey());
        QCOMPARE(back.records.at(1).password(), kPw2);
        for (const ProfileRecord &record : back.records)
            QVERIFY(record.updatedAt() >= before && record.updatedAt() <= after);
    }

    // The put and the delete aim at position 2, the one record without secrets. The first two
    // records are thus merely carried along by the write, and it is their sealing that the test
    // looks at.
    void legacyClearRecordsAreReadAndProtectedOnTheNextWrite_data()
    {
        QTest::addColumn<Op>("op");
        QTest::newRow("upsert of another record") << Op::Upsert;
        QTest::newRow("put of another record") << Op::PutAt;
        QTest::newRow("delete of another record") << Op::Delete;
        QTest::newRow("replace all") << Op::ReplaceAll;
    }

    void legacyClearRecordsAreReadAndProtectedOnTheNextWrite()
    {
        QFETCH(Op, op);
        // Written before protection existed: clear secrets, and a key order of its own with an extra key.
        const QString legacy = QStringLiteral(
            "[{\"name\":\"Profile 1\",\"type\":\"m3u_with_credentials\",\"profileId\":\"m3u_1_aaaaaaaa\","
            "\"url\":\"http://old.example:80\",\"username\":\"carol\",\"password\":\"") + kPw1 + QStringLiteral("\","
            "\"updatedAt\":1600000000000,\"note\":\"kept\"},"
            "{\"profileId\":\"m3u_2_bbbbbbbb\",\"name\":\"Profile 2\",\"url\":\"https://api.example/api.php\","
            "\"username\":\"") + kAccessKey + QStringLiteral("\",\"password\":\"quibtar\",\"type\":\"va9ze\","
            "\"updatedAt\":1600000000001,\"isKeyAccess\":true,\"key\":\"") + kAccessKey + QStringLiteral("\","
            "\"isHiddenKey\":true},"
            "{\"profileId\":\"m3u_3_cccccccc\",\"name\":\"Profile 3\",\"url\":\"http://x:80\",\"username\":\"\","
            "\"password\":\"\",\"type\":\"m3u_without_credentials\",\"updatedAt\":1600000000002}]");
        // Written through Preferences and not through the store, as the store would seal the
        // secrets at once.
        QVERIFY(prefs->setString(QStringLiteral("local_profiles"), legacy));

        ProfileStore profiles = store();
        const ProfileListResult read = profiles.readAll();
        QVERIFY2(read.ok(), qPrintable(read.error));
        QCOMPARE(read.records.size(), 3);
        // Values without the "qpv1:" tag are handed over as they stand, so a list in clear needs
        // no separate conversion before it can be read.
        QCOMPARE(read.records.at(0).password(), kPw1);
        QCOMPARE(read.records.at(1).username(), kAccessKey);
        QCOMPARE(read.records.at(1).key(), kAccessKey);
        QCOMPARE(read.records.at(0).keys(), (QStringList{"name", "type", "profileId", "url", "username", "password",
                                                         "updatedAt", "note"}));

        const ProfileRecord other = m3uWithCredentials(QStringLiteral("Profile 9"), kPw3, QStringLiteral("m3u_9_dddddddd"));
        ProfileWriteResult result;
        switch (op) {
        case Op::Upsert:
            result = profiles.upsertByName(other);
            break;
        case Op::PutAt:
            result = profiles.putAt(2, other);
            break;
        case Op::Delete:
            result = profiles.deleteAt(2);
            break;
        case Op::ReplaceAll:
            // Gives back exactly the records that were read, so the write changes the form of
            // their secrets and nothing else.
            result = profiles.replaceAll(read.records);
            break;
        }
        QVERIFY2(result.ok(), qPrintable(result.error));

        const QString text = raw();
        const QByteArray ini = iniFile();
        for (const QString &secret : {kPw1, kAccessKey, kPw3}) {
            QVERIFY2(!text.contains(secret), qPrintable(secret));
            QVERIFY2(!ini.contains(secret.toUtf8()), qPrintable(secret));
        }
        const QStringList objects = storedObjects(text);
        // The count depends on the operation: four after the upsert, three after put or
        // replace-all, two after the delete. The first two objects exist in each case, and the
        // checks below rely on just those.
        QVERIFY(objects.size() >= 2);
        // The legacy record keeps its own key order and its extra key; only its secrets changed form.
        QCOMPARE(keysInOrder(objects.at(0)), read.records.at(0).keys());
        QVERIFY(rawString(objects.at(0), QStringLiteral("password")).startsWith(QStringLiteral("qpv1:")));
        QCOMPARE(rawString(objects.at(0), QStringLiteral("username")), QStringLiteral("carol"));
        QVERIFY(rawString(objects.at(1), QStringLiteral("username")).startsWith(QStringLiteral("qpv1:")));

        const ProfileListResult back = store().readAll();
        QVERIFY(back.ok());
        // Sealing must not alter what a reader sees: the values read before the write, when they
        // were in clear, equal those opened after it.
        QCOMPARE(back.records.at(0).toVariantMap(), read.records.at(0).toVariantMap());
        QCOMPARE(back.records.at(1).toVariantMap(), read.records.at(1).toVariantMap());
    }

    void unopenableSecretIsKeptAsStored()
    {
        // Tagged, but sealed under a key this machine does not have.
        const QString foreign = QStringLiteral("qpv1:") + QString::fromLatin1(QByteArray(40, 'x').toBase64());
        const QString text = QStringLiteral(
            "[{\"profileId\":\"m3u_1_aaaaaaaa\",\"name\":\"Profile 1\",\"url\":\"") + foreign + QStringLiteral("\",\"username\":\"dave\","
            "\"password\":\"") + foreign + QStringLiteral("\",\"type\":\"m3u_with_credentials\",\"updatedAt\":1},"
            "{\"profileId\":\"m3u_2_bbbbbbbb\",\"name\":\"Profile 2\",\"url\":\"http://g:80\",\"username\":\"\","
            "\"password\":\"\",\"type\":\"m3u_without_credentials\",\"updatedAt\":2}]");
        QVERIFY(prefs->setString(QStringLiteral("local_profiles"), text));

        ProfileStore profiles = store();
        const ProfileListResult read = profiles.readAll();
        QVERIFY(read.ok());
        // A value that cannot be opened reads as empty without failing the whole list, and the
        // record keeps the stored text beside it. That sealed form is what tells this state apart
        // from a password that really is empty.
        QCOMPARE(read.records.at(0).password(), QString());
        QCOMPARE(read.records.at(0).sealedFormOf(QStringLiteral("password")), std::optional<QString>(foreign));

        // The url is sealed here too. Once unopened it reads as empty, so its content can no
        // longer show that it needs protection; the kept sealed form is what must be written back.
        QCOMPARE(read.records.at(0).url(), QString());

        // Two routes have to preserve the sealed text. deleteAt() rewrites records the store has
        // read itself, while replaceAll() gets them from the caller, so the sealed form must
        // travel inside the ProfileRecord.
        QVERIFY(profiles.deleteAt(1).ok());
        QCOMPARE(rawString(storedObjects(raw()).at(0), QStringLiteral("password")), foreign);
        QCOMPARE(rawString(storedObjects(raw()).at(0), QStringLiteral("url")), foreign);
        QVERIFY(profiles.replaceAll(read.records).ok());
        QCOMPARE(rawString(storedObjects(raw()).at(0), QStringLiteral("password")), foreign);
        QCOMPARE(rawString(storedObjects(raw()).at(0), QStringLiteral("url")), foreign);

        // A new password given for the record replaces the unopened one.
        ProfileRecord edited = read.records.at(0);
        // Setting a value must drop the sealed form kept for that key. Otherwise the next write
        // would store the old text again and the new password would be lost.
        edited.set(QStringLiteral("password"), kPw2);
        QVERIFY(profiles.putAt(0, edited).ok());
        QCOMPARE(store().readAll().records.at(0).password(), kPw2);
    }

    // Records read earlier are found afresh: by id, else by their content with the secrets in clear
    // (their sealed forms change with every write of the list).
    void recordsReadEarlierAreFoundAfresh()
    {
        ProfileRecord a = m3uWithCredentials(QStringLiteral("A"), kPw1, QString());
        ProfileRecord b = m3uWithCredentials(QStringLiteral("B"), kPw2, QString());
        ProfileRecord c = xtreamAccount(QStringLiteral("C"), kPw3, QStringLiteral("xtream_c"));
        // Removes the key altogether, so these two records have no id to be found by and must be
        // matched by their content. The third keeps its id to exercise the other path.
        a.remove(QStringLiteral("profileId"));
        b.remove(QStringLiteral("profileId"));
        ProfileStore profiles = store();
        QVERIFY(profiles.replaceAll({a, b, c}).ok());
        const QList<ProfileRecord> shown = profiles.readAll().records;
        QCOMPARE(shown.size(), 3);

        // Another write seals every secret anew; A is still found by its content.
        QVERIFY(profiles.replaceAll(shown).ok());
        QCOMPARE(ProfileStore::positionOf(profiles.readAll().records, shown.at(0)), 0);

        // C is found by its id wherever it now is, and whatever else changed in it.
        ProfileRecord movedC = shown.at(2);
        // Changes a field of the record while its id stays the same. The earlier copy, which still
        // has the old user name, must lead to the new place at index 0.
        movedC.set(QStringLiteral("username"), QStringLiteral("carol"));
        QVERIFY(profiles.replaceAll({movedC, shown.at(0), shown.at(1)}).ok());
        QCOMPARE(ProfileStore::positionOf(profiles.readAll().records, shown.at(2)), 0);

        ProfileWriteResult deleted = profiles.deleteRecord(shown.at(1));
        QVERIFY2(deleted.ok(), qPrintable(deleted.error));
        // The list is now C, A, B, so the copy of B read at index 1 is found at index 2. Deleting
        // by the old index would have removed A.
        QCOMPARE(deleted.position, 2);
        QCOMPARE(names(), QStringList({"C", "A"}));

        // A record that has gone, or has changed since it was read (no id), changes nothing.
        const QString before = raw();
        const ProfileWriteResult gone = profiles.deleteRecord(shown.at(1));
        // A record that cannot be found sets the gone flag and is also not ok, so a caller can
        // tell this case from a failed read or write.
        QVERIFY(gone.gone && !gone.ok());
        ProfileRecord changedA = shown.at(0);
        QVERIFY(profiles.replaceRecord(shown.at(0), changedA).ok()); // unchanged content: found
        changedA.set(QStringLiteral("url"), QStringLiteral("http://elsewhere"));
        QVERIFY(profiles.replaceRecord(shown.at(0), changedA).ok());
        const QString afterEdit = raw();
        QVERIFY(afterEdit != before);
        // The earlier copy of A still has the old url, so its content matches nothing in the list
        // any more. With no id to fall back on, the replacement is refused and the text stays as
        // it was.
        const ProfileWriteResult stale = profiles.replaceRecord(shown.at(0), b);
        QVERIFY(stale.gone);
        QCOMPARE(raw(), afterEdit);
        const QList<ProfileRecord> left = profiles.readAll().records;
        QCOMPARE(left.size(), 2);
        QCOMPARE(left.at(0).toVariantMap(), movedC.toVariantMap());
        QCOMPARE(left.at(1).toVariantMap(), changedA.toVariantMap());
        for (const QString &secret : {kPw1, kPw2, kPw3})
            QVERIFY(!iniFile().contains(secret.toUtf8()));
    }

    void textThatIsNotAListIsNeverOverwritten_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("truncated") << QStringLiteral("[{\"profileId\":\"m3u_1_aaaaaaaa\",\"name\":\"Profile 1\",\"pass");
        QTest::newRow("not JSON") << QStringLiteral("Profile 1;Profile 2");
        QTest::newRow("an object") << QStringLiteral("{\"name\":\"Profile 1\"}");
        QTest::newRow("a list of texts") << QStringLiteral("[\"Profile 1\",\"Profile 2\"]");
        // One good element does not rescue the list. If the valid part were accepted, the next
        // write would drop the rest, so the read has to fail as a whole and return no records.
        QTest::newRow("an element that is not an object") << QStringLiteral("[{\"name\":\"Profile 1\"},3]");
    }

    void textThatIsNotAListIsNeverOverwritten()
    {
        QFETCH(QString, stored);
        QVERIFY(prefs->setString(QStringLiteral("local_profiles"), stored));
        // Taken after the unreadable text is in place, so the comparison at the end covers the
        // whole file and not just this entry.
        const QByteArray iniBefore = iniFile();
        ProfileStore profiles = store();

        const ProfileListResult read = profiles.readAll();
        QVERIFY(!read.ok());
        QVERIFY(read.records.isEmpty());
        QVERIFY2(read.error.contains(QStringLiteral("local_profiles")), qPrintable(read.error));
        // Without a readable list there is no telling which names are taken, so no name is
        // offered.
        QVERIFY(!profiles.newProfileName());

        const ProfileRecord record = m3uWithCredentials(QStringLiteral("Profile 1"), kPw1, QStringLiteral("m3u_1_x"));
        // Braced initialisation runs these calls from left to right on the same text. Even
        // replacing everything with an empty list must be refused, since that would wipe out data
        // that might still be recovered by hand.
        const QList<ProfileWriteResult> results{profiles.upsertByName(record), profiles.putAt(0, record),
                                                profiles.putAt(5, record), profiles.deleteAt(0),
                                                profiles.replaceAll({}), profiles.replaceAll({record})};
        for (const ProfileWriteResult &result : results) {
            QVERIFY(!result.ok());
            QVERIFY2(result.error.contains(QStringLiteral("left unchanged")), qPrintable(result.error));
        }

        // Starts capturing after the writes above, so the single expected line belongs to
        // saveProfileLocally(). That call returns no result here, and the log is where its failure
        // shows.
        test::LogCapture log;
        profiles.saveProfileLocally(QStringLiteral("Profile 1"), QStringLiteral("http://h:80"), QStringLiteral("u"), kPw1,
                                    QStringLiteral("m3u_1_x"), QStringLiteral("m3u_with_credentials"));
        QCOMPARE(log.lines().size(), 1);
        QVERIFY2(log.lines().at(0).startsWith(QStringLiteral("❌ Error saving profile locally: ")), qPrintable(log.joined()));

        QCOMPARE(raw(), stored);
        QCOMPARE(iniFile(), iniBefore);
    }

    // The expected names fit a search that starts at the number of records plus one and goes up to
    // the first unused number. For "Profile 3", "Profile 4" and "Profile 5" it starts at 4, finds
    // 4 and 5 taken and ends at 6. For "Profile 1" and "Profile 3" it starts at 3 and ends at 4,
    // so the free 2 is passed over.
    void newNamesNeverCollide_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QStringList{} << QStringLiteral("Profile 1");
        QTest::newRow("one") << QStringList{"Profile 1"} << QStringLiteral("Profile 2");
        QTest::newRow("after deleting the first of two") << QStringList{"Profile 2"} << QStringLiteral("Profile 3");
        QTest::newRow("a run of used numbers") << QStringList{"Profile 3", "Profile 4", "Profile 5"}
                                               << QStringLiteral("Profile 6");
        QTest::newRow("a gap below the count is not reused") << QStringList{"Profile 1", "Profile 3"}
                                                             << QStringLiteral("Profile 4");
        QTest::newRow("other names") << QStringList{"Home", "Work"} << QStringLiteral("Profile 3");
        QTest::newRow("names are compared exactly") << QStringList{"profile 3", "Profile 3 "} << QStringLiteral("Profile 3");
    }

    void newNamesNeverCollide()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, expected);
        QList<ProfileRecord> records;
        for (int i = 0; i < stored.size(); ++i)
            records.append(m3uWithoutCredentials(stored.at(i), QStringLiteral("http://h/%1.m3u").arg(i),
                                                 QStringLiteral("m3u_%1_00000000").arg(i)));
        ProfileStore profiles = store();
        if (!records.isEmpty())
            QVERIFY(profiles.replaceAll(records).ok());
        // The member form reads the stored list and returns an optional, as that read can fail.
        // The static form works on a list already in hand and returns a plain name; both must
        // agree.
        QCOMPARE(profiles.newProfileName(), std::optional<QString>(expected));
        QCOMPARE(ProfileStore::newProfileName(records), expected);
    }

    void emptyTextIsAnEmptyList()
    {
        // Stores an entry that exists but is empty, which is different from a missing one. It must
        // count as an empty list that can be written to, not as unreadable text that blocks every
        // write.
        QVERIFY(prefs->setString(QStringLiteral("local_profiles"), QString()));
        ProfileStore profiles = store();
        const ProfileListResult read = profiles.readAll();
        QVERIFY2(read.ok(), qPrintable(read.error));
        QVERIFY(read.records.isEmpty());
        QCOMPARE(profiles.newProfileName(), std::optional<QString>(QStringLiteral("Profile 1")));
        const ProfileRecord a = m3uWithCredentials(QStringLiteral("Profile 1"), kPw1, QStringLiteral("m3u_1_a"));
        QVERIFY(profiles.upsertByName(a).ok());
        verifyStored({a});
    }

    void addingAfterADeleteKeepsEveryProfile()
    {
        ProfileStore profiles = store();
        // Saving goes by name, so a name that is already in use would replace that profile instead
        // of adding one. The name must therefore be asked for anew before each save.
        auto addOne = [&](const QString &url) {
            const std::optional<QString> name = profiles.newProfileName();
            QVERIFY(name);
            profiles.saveProfileLocally(*name, url, QString(), QString(), ProfileStore::generateProfileId("m3u_"),
                                        QStringLiteral("m3u_without_credentials"));
        };
        addOne(QStringLiteral("http://a/1.m3u"));
        addOne(QStringLiteral("http://a/2.m3u"));
        // Leaves just "Profile 2". A name made from the count plus one would be "Profile 2" again
        // and would overwrite it; the next names must be "Profile 3" and then "Profile 4".
        QVERIFY(profiles.deleteAt(0).ok());
        addOne(QStringLiteral("http://a/3.m3u"));
        addOne(QStringLiteral("http://a/4.m3u"));

        const ProfileListResult back = profiles.readAll();
        QVERIFY(back.ok());
        QStringList urls;
        QStringList names;
        for (const ProfileRecord &record : back.records) {
            urls.append(record.url());
            names.append(record.name());
        }
        QCOMPARE(urls, (QStringList{"http://a/2.m3u", "http://a/3.m3u", "http://a/4.m3u"}));
        QCOMPARE(names, (QStringList{"Profile 2", "Profile 3", "Profile 4"}));
    }

    void profileIds_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::newRow("m3u") << QStringLiteral("m3u_");
        QTest::newRow("xtream") << QStringLiteral("xtream_");
        QTest::newRow("local") << QStringLiteral("local_");
    }

    void profileIds()
    {
        QFETCH(QString, prefix);
        // The prefix is escaped so that it is matched literally. The anchors demand that nothing
        // surrounds the three parts: prefix, decimal milliseconds, and eight lower-case
        // hexadecimal digits.
        const QRegularExpression shape(QStringLiteral("^") + QRegularExpression::escape(prefix)
                                       + QStringLiteral("(\\d+)_([0-9a-f]{8})$"));
        QSet<QString> suffixes;
        QSet<QChar> digits;
        for (int i = 0; i < 200; ++i) {
            const qint64 before = QDateTime::currentMSecsSinceEpoch();
            const QString id = ProfileStore::generateProfileId(prefix);
            const qint64 after = QDateTime::currentMSecsSinceEpoch();
            const auto match = shape.match(id);
            QVERIFY2(match.hasMatch(), qPrintable(id));
            const qint64 ms = match.captured(1).toLongLong();
            // The number in the id must be the time of its creation, so it lies between the clock
            // readings taken just before and just after the call.
            QVERIFY(ms >= before && ms <= after);
            suffixes.insert(match.captured(2));
            for (QChar c : match.captured(2))
                digits.insert(c);
        }
        // Many of the 200 ids can fall in the same millisecond, so the suffix has to tell them
        // apart. The limit tolerates a few repeats, though evenly spread eight-digit values would
        // hardly ever give one.
        QVERIFY(suffixes.size() > 190);
        // The suffixes supply 200 times 8, or 1600, digits. With an even spread all sixteen
        // hexadecimal digits turn up, so a missing one points to a generator that does not use the
        // full range.
        QCOMPARE(digits.size(), 16);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc output is included
// after it because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TstProfileStore)
#include "tst_profile_store.moc"
