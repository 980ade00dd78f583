/*
 * Exercises a layer that seals short texts into tagged strings with a 32-byte key, which it gets
 * from a secret store or, failing that, from a file. Most tests inject a scripted in-memory store
 * and then inspect the log it shares with them, the captured log lines and the temporary data
 * directory. A restart is played by dropping one layer and building another over the same
 * directory, with the same log if the store should remember its entries. The last two tests use
 * the real store and exclude each other: one needs a D-Bus session bus, the other needs it absent.
 */
#include "platform/AppPaths.h"
#include "platform/DataProtection.h"
#include "support/TestSupport.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTimer>
#include <QUuid>
#include <QtTest>

#include <QCoroSignal>
#include <QCoroTask>

#include <qt6keychain/keychain.h>

#include <sys/stat.h>

using namespace qorvex;
using namespace std::chrono_literals;

namespace {

// A secret store in memory that can be told to fail, to refuse writes, to answer late or never.
class FakeSecretStore final : public SecretStore
{
public:
    // The mode mainly shapes read(); FailsWrites is the one value that makes write() fail. A store
    // whose reads fail or never finish still accepts a write, so a test may find a key in the log
    // after such a run.
    enum class Mode { Answers, Fails, FailsWrites, AnswersLater, NeverAnswers };

    // The layer takes ownership of the store, so the test keeps its view of it through this shared
    // log. Giving one log to two layers lets the second find what the first stored; a new log
    // stands for a store without entries.
    struct Log
    {
        QHash<QString, QByteArray> entries;   // service + "|" + key
        int reads = 0;
        // Counts attempts, so refused writes are included.
        int writes = 0;
        QStringList services;
        QByteArray lastWrite;
    };

    FakeSecretStore(Mode mode, std::shared_ptr<Log> log)
        : mode(mode)
        , log(std::move(log))
    {
    }

    // Except in the late and silent modes, the request is already finished when the caller
    // receives it, so the code under test must cope with an answer that came before it could
    // attach anything.
    SecretStoreRequest *read(const QString &service, const QString &key) override
    {
        ++log->reads;
        log->services.append(service);
        auto *request = new SecretStoreRequest;
        const QString id = service + QLatin1Char('|') + key;
        switch (mode) {
        case Mode::Answers:
        case Mode::FailsWrites:
            // Asks for presence rather than testing the value for emptiness, so that a missing
            // entry and an empty one remain different answers.
            if (log->entries.contains(id))
                request->finish(SecretStoreRequest::Outcome::Found, log->entries.value(id));
            else
                request->finish(SecretStoreRequest::Outcome::NotFound);
            break;
        case Mode::Fails:
            request->finish(SecretStoreRequest::Outcome::Failed, {},
                            QStringLiteral("The name org.freedesktop.secrets was not provided"));
            break;
        case Mode::AnswersLater:
            // 30 ms lies well inside the 100 ms limit set by layerWith(), so this answer is late
            // but still counts. The request is the timer's context object: if it is destroyed
            // first, the callback does not run on a dead pointer.
            QTimer::singleShot(30ms, request, [request] { request->finish(SecretStoreRequest::Outcome::NotFound); });
            break;
        // The request stays open for good; the layer's own time limit has to end the wait.
        case Mode::NeverAnswers:
            break;
        }
        return request;
    }

    SecretStoreRequest *write(const QString &service, const QString &key, const QByteArray &data) override
    {
        ++log->writes;
        // Recorded before the mode is looked at, so that a test can compare even a refused key
        // with the one that ended up in the file.
        log->lastWrite = data;
        auto *request = new SecretStoreRequest;
        if (mode == Mode::FailsWrites) {
            request->finish(SecretStoreRequest::Outcome::Failed, {},
                            QStringLiteral("Cannot create an item in a locked collection"));
        } else {
            // Uses the same "service|key" form as read(), and replaces an entry that is already
            // there.
            log->entries.insert(service + QLatin1Char('|') + key, data);
            request->finish(SecretStoreRequest::Outcome::Stored);
        }
        return request;
    }

private:
    Mode mode;
    std::shared_ptr<FakeSecretStore::Log> log;
};

using Mode = FakeSecretStore::Mode;

// Sets the service name and the time limit before a key is asked for. The fixed name makes layers
// that share a log look up the same entry, and the short limit keeps the silent store from slowing
// the run. The text "no answer within 100 ms" expected further down depends on this value.
std::unique_ptr<DataProtection> layerWith(Mode mode, const std::shared_ptr<FakeSecretStore::Log> &log)
{
    auto layer = std::make_unique<DataProtection>(std::make_unique<FakeSecretStore>(mode, log));
    layer->setService(QStringLiteral("Qorvex Player test"));
    layer->setKeychainTimeout(100ms);
    return layer;
}

std::shared_ptr<FakeSecretStore::Log> newLog()
{
    return std::make_shared<FakeSecretStore::Log>();
}

// Worked out anew on each call rather than kept in a static, because the tests create their own
// temporary data directories.
QString defaultKeyFile()
{
    return AppPaths::appDataDir() + QStringLiteral("/data-protection.key");
}

// Keeps the permission bits with setuid, setgid and sticky, and drops the file type: a regular
// file with st_mode 0100600 gives 0600. A failed stat gives -1, which no real mode can equal.
int fileMode(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

// Counts lines that begin with the warning sign; the sign further along in a line does not count.
int warningCount(const test::LogCapture &log)
{
    int n = 0;
    for (const QString &line : log.lines())
        n += line.startsWith(QStringLiteral("⚠️")) ? 1 : 0;
    return n;
}

// A random suffix keeps runs against the real keyring from finding each other's entries.
QString uniqueService()
{
    return QStringLiteral("Qorvex Player test ") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

bool sessionBusPresent()
{
    return QDBusConnection::sessionBus().isConnected();
}

// Removes what a test left in the real secret store (best effort, bounded).
void deleteKeychainEntry(const QString &service)
{
    auto *job = new QKeychain::DeletePasswordJob(service);
    job->setKey(QString::fromLatin1(DataProtection::kKeychainKey));
    QEventLoop loop;
    // Connected before start(), so the end of the job cannot slip past the loop. The timer covers
    // a job that never finishes, and the job's result is not looked at because this is only
    // cleanup.
    QObject::connect(job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(3s, &loop, &QEventLoop::quit);
    job->start();
    loop.exec();
}

// The first eight kinds leave the front of the string intact and spoil what follows it; the last
// four change the front itself. The two groups are meant to be refused at different stages.
enum class Damage {
    FlipNonce, FlipCiphertext, FlipTag, DropLastByte, KeepTooFew, BadBase64, TrailingSpace, EmptyPayload,
    OtherVersion, UpperCaseTag, NoVersion, LeadingSpace
};

// The decoded payload is a 12-byte nonce, then the ciphertext, then a 16-byte tag. Byte changes
// are made on the decoded form and encoded again, so the result is still valid base64 and has to
// be refused for its content. The input must hold a sealed, non-empty text, or the fixed offsets
// below would not mean what they say.
QString damaged(const QString &sealed, Damage damage)
{
    const QString prefix = QString::fromLatin1(DataProtection::kSealedPrefix);
    const QString payload = sealed.mid(prefix.size());
    QByteArray raw = QByteArray::fromBase64(payload.toLatin1());
    const auto rebuilt = [&prefix](const QByteArray &bytes) { return prefix + QString::fromLatin1(bytes.toBase64()); };
    switch (damage) {
    case Damage::FlipNonce: raw[3] = char(raw[3] ^ 0x01); return rebuilt(raw);
    // Index 12 is the first ciphertext byte, since the nonce takes 0 to 11.
    case Damage::FlipCiphertext: raw[12] = char(raw[12] ^ 0x80); return rebuilt(raw);
    case Damage::FlipTag: raw[raw.size() - 1] = char(raw[raw.size() - 1] ^ 0x10); return rebuilt(raw);
    case Damage::DropLastByte: raw.chop(1); return rebuilt(raw);
    // 27 is one less than the 12 + 16 bytes that nonce and tag need even without any text.
    case Damage::KeepTooFew: return rebuilt(raw.left(27));
    // Neither inserted character belongs to the base64 alphabet. They sit in the middle, where a
    // decoder that skips unknown characters would recover the payload unharmed.
    case Damage::BadBase64: return prefix + payload.left(8) + QStringLiteral("*$") + payload.mid(8);
    case Damage::TrailingSpace: return sealed + QLatin1Char(' ');
    case Damage::EmptyPayload: return prefix;
    case Damage::OtherVersion: return QStringLiteral("qpv2:") + payload;
    case Damage::UpperCaseTag: return QStringLiteral("QPV1:") + payload;
    case Damage::NoVersion: return QStringLiteral("qpv:") + payload;
    case Damage::LeadingSpace: return QLatin1Char(' ') + sealed;
    }
    return sealed;
}

} // namespace

// These stand outside the unnamed namespace because the macro specialises a Qt template, which has
// to happen at global scope.
Q_DECLARE_METATYPE(Damage)
Q_DECLARE_METATYPE(FakeSecretStore::Mode)

class TstDataProtection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void valuesRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QStringLiteral("s3cret-Pass!");
        QTest::newRow("arabic") << QStringLiteral("كلمة السر ١٢٣");
        QTest::newRow("mixed with emoji") << QStringLiteral("pässwörd 🔐 密码");
        // Thousands of characters with a multi-byte ending, so that a cut or a wrong length would
        // show at the end.
        QTest::newRow("long") << (QString(6000, QLatin1Char('x')) + QStringLiteral("نهاية"));
        // User text that resembles a sealed value must still be sealed like any other; passing it
        // through would make it unreadable later.
        QTest::newRow("looks protected itself") << QStringLiteral("qpv1:AAAAAAAA");
        QTest::newRow("white space kept") << QStringLiteral("  spaced\tout \n");
    }

    void valuesRoundTrip()
    {
        QFETCH(QString, text);
        test::TempDataDir data;
        auto layer = layerWith(Mode::Answers, newLog());
        // No initialize(): protect() loads the key itself.
        const QString sealed = layer->protect(text);
        QVERIFY(sealed.startsWith(QStringLiteral("qpv1:")));
        QVERIFY(!sealed.contains(text));
        QVERIFY(DataProtection::isTagged(sealed));
        // Skips the five characters of "qpv1:". The strict option matters, because the default
        // decoder ignores foreign characters and would hide a malformed payload.
        const auto raw = QByteArray::fromBase64Encoding(sealed.mid(5).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
        QVERIFY(raw);
        // The length counts UTF-8 bytes, not characters. "s3cret-Pass!" has 12 bytes, so its
        // payload is 12 + 12 + 16 = 40. Ciphertext as long as the text also means that no padding
        // is added.
        QCOMPARE(raw.decoded.size(), 12 + text.toUtf8().size() + 16);

        const UnprotectResult opened = layer->unprotect(sealed);
        QVERIFY(opened.ok);
        QVERIFY(!opened.legacy);
        QCOMPARE(opened.value, text);
        QVERIFY(opened.error.isEmpty());
    }

    // Empty text is passed through in both directions and is not reported as legacy. The silent
    // store makes the point: zero reads show that no key was asked for, so an empty field costs no
    // wait.
    void emptyTextStaysEmptyWithoutAKey()
    {
        test::TempDataDir data;
        const auto log = newLog();
        auto layer = layerWith(Mode::NeverAnswers, log);
        QCOMPARE(layer->protect(QString()), QString());
        const UnprotectResult opened = layer->unprotect(QString());
        QVERIFY(opened.ok);
        QVERIFY(!opened.legacy);
        QVERIFY(opened.value.isEmpty());
        QCOMPARE(log->reads, 0);
        QCOMPARE(layer->keySource(), DataProtection::KeySource::None);
    }

    // Equal texts must not give equal sealed strings, or stored values would show which secrets
    // are the same. Both forms still have to open to the same text.
    void twoProtectionsOfOneValueDiffer()
    {
        test::TempDataDir data;
        auto layer = layerWith(Mode::Answers, newLog());
        const QString secret = QStringLiteral("same-password");
        const QString first = layer->protect(secret);
        const QString second = layer->protect(secret);
        // Without this, a first call that failed and returned an empty string would pass the
        // inequality check below.
        QVERIFY(!first.isEmpty());
        QVERIFY(first != second);
        QCOMPARE(layer->unprotect(first).value, secret);
        QCOMPARE(layer->unprotect(second).value, secret);
    }

    void clearTextFromBeforeIsReadAsItIs_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("ascii") << QStringLiteral("hunter2");
        QTest::newRow("arabic") << QStringLiteral("كلمةسر");
        QTest::newRow("tag without colon") << QStringLiteral("qpv1AAAA");
        // Letters between "qpv" and the colon make this plain text, whereas "qpv2:" and "qpv:"
        // count as tagged in damagedValuesAreRefused(). These rows mark the border between an old
        // clear value and a sealed one that cannot be read.
        QTest::newRow("letters after the tag") << QStringLiteral("qpvx:abc");
        QTest::newRow("part of the tag") << QStringLiteral("pv1:abc");
        QTest::newRow("colon elsewhere") << QStringLiteral("http://user:pw@host");
    }

    // A value without a tag comes back unchanged and flagged as legacy, which lets a caller tell
    // it from one that was sealed.
    void clearTextFromBeforeIsReadAsItIs()
    {
        QFETCH(QString, stored);
        test::TempDataDir data;
        test::LogCapture capture;
        const auto log = newLog();
        auto layer = layerWith(Mode::Answers, log);
        const UnprotectResult opened = layer->unprotect(stored);
        QVERIFY(opened.ok);
        QVERIFY(opened.legacy);
        QCOMPARE(opened.value, stored);
        QVERIFY(!DataProtection::isTagged(stored));
        // Clear text needs no key.
        QCOMPARE(log->reads, 0);
        QVERIFY(!capture.contains(QStringLiteral("❌")));
    }

    void damagedValuesAreRefused_data()
    {
        QTest::addColumn<Damage>("damage");
        QTest::addColumn<QString>("reason");
        const QString altered = QStringLiteral("altered or sealed with another key");
        QTest::newRow("nonce byte flipped") << Damage::FlipNonce << altered;
        QTest::newRow("ciphertext byte flipped") << Damage::FlipCiphertext << altered;
        QTest::newRow("tag byte flipped") << Damage::FlipTag << altered;
        // The secret has 16 bytes, so its payload is 44 and the cut one 43. That is still above
        // the minimum of 28, so the length check lets it pass and the authentication has to catch
        // it.
        QTest::newRow("last byte cut") << Damage::DropLastByte << altered;
        QTest::newRow("shorter than nonce and tag") << Damage::KeepTooFew << QStringLiteral("too short");
        QTest::newRow("empty payload") << Damage::EmptyPayload << QStringLiteral("too short");
        QTest::newRow("not base64") << Damage::BadBase64 << QStringLiteral("not base64");
        QTest::newRow("trailing space") << Damage::TrailingSpace << QStringLiteral("not base64");
        QTest::newRow("other version") << Damage::OtherVersion << QStringLiteral("unknown protection tag");
        QTest::newRow("upper-case tag") << Damage::UpperCaseTag << QStringLiteral("unknown protection tag");
        QTest::newRow("tag without version") << Damage::NoVersion << QStringLiteral("unknown protection tag");
        // A stray space in front must not turn a sealed value into legacy text, or the caller
        // would get the sealed string back as if it were the password.
        QTest::newRow("leading space") << Damage::LeadingSpace << QStringLiteral("unknown protection tag");
    }

    void damagedValuesAreRefused()
    {
        QFETCH(Damage, damage);
        QFETCH(QString, reason);
        test::TempDataDir data;
        auto layer = layerWith(Mode::Answers, newLog());
        const QString secret = QStringLiteral("Correct-Horse-42");
        const QString sealed = layer->protect(secret);
        const QString stored = damaged(sealed, damage);
        QVERIFY(stored != sealed);
        // Makes sure that the damaged string still counts as tagged; otherwise it would take the
        // clear-text path and the refusal would not be tested.
        QVERIFY(DataProtection::isTagged(stored));

        // Starts after the sealing, so messages from creating the key do not disturb the count of
        // exactly one line.
        test::LogCapture capture;
        const UnprotectResult opened = layer->unprotect(stored);
        QVERIFY(!opened.ok);
        QVERIFY(!opened.legacy);
        QVERIFY(opened.value.isEmpty());
        QVERIFY2(opened.error.contains(reason), qPrintable(opened.error));
        QVERIFY(!opened.error.contains(secret));
        QCOMPARE(capture.lines().size(), 1);
        QVERIFY(capture.lines().first().contains(QStringLiteral("could not be opened")));
        QVERIFY(capture.lines().first().contains(reason));
        QVERIFY(!capture.joined().contains(secret));
        // 16 base64 characters carry 12 bytes, here the nonce. Their absence shows that the log
        // does not quote the sealed value either.
        QVERIFY(!capture.joined().contains(sealed.mid(5, 16)));
    }

    // Separate logs give the two layers separate keys although they share a data directory.
    // Opening the value with the first layer at the end shows that the key was the cause of the
    // refusal and not the value.
    void valueSealedWithOneKeyDoesNotOpenWithAnother()
    {
        test::TempDataDir data;
        auto first = layerWith(Mode::Answers, newLog());
        auto second = layerWith(Mode::Answers, newLog());
        const QString sealed = first->protect(QStringLiteral("only-for-the-first"));
        const UnprotectResult opened = second->unprotect(sealed);
        QVERIFY(!opened.ok);
        QVERIFY(opened.value.isEmpty());
        QVERIFY(opened.error.contains(QStringLiteral("another key")));
        QCOMPARE(first->unprotect(sealed).value, QStringLiteral("only-for-the-first"));
    }

    void keyFileWhenNoSecretStoreAnswers_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QString>("reason");
        QTest::newRow("store fails") << Mode::Fails << QStringLiteral("org.freedesktop.secrets was not provided");
        QTest::newRow("store never answers") << Mode::NeverAnswers << QStringLiteral("no answer within 100 ms");
        QTest::newRow("store refuses the new key") << Mode::FailsWrites << QStringLiteral("locked collection");
    }

    // Covers the whole fallback: the key goes to a private file, one warning names both the file
    // and the cause, and a later run opens old values with that file.
    void keyFileWhenNoSecretStoreAnswers()
    {
        QFETCH(Mode, mode);
        QFETCH(QString, reason);
        test::TempDataDir data;
        const mode_t previousMask = ::umask(0);   // the file's mode must not depend on the umask
        // A failed check returns from the test at once, so the guard is what puts the process-wide
        // mask back for the tests that follow.
        auto restoreMask = qScopeGuard([previousMask] { ::umask(previousMask); });
        test::LogCapture capture;
        const auto log = newLog();
        auto layer = layerWith(mode, log);

        QElapsedTimer clock;
        clock.start();
        QVERIFY(QCoro::waitFor(layer->initialize()));
        QVERIFY(clock.elapsed() < 1000);
        QCOMPARE(layer->keySource(), DataProtection::KeySource::File);
        const QString path = defaultKeyFile();
        QCOMPARE(layer->keyFilePath(), path);
        QVERIFY(QFile::exists(path));
        QCOMPARE(fileMode(path), 0600);
        const QByteArray keyBytes = test::readFile(path);
        QCOMPARE(keyBytes.size(), 32);
        if (log->writes > 0)   // a write that lands later must hold the same key as the file
            QCOMPARE(log->lastWrite, keyBytes);
        QCOMPARE(warningCount(capture), 1);
        QVERIFY(capture.contains(path));
        QVERIFY(capture.contains(reason));

        const QString secret = QStringLiteral("kept-across-restart");
        const QString sealed = layer->protect(secret);
        layer.reset();

        test::LogCapture afterRestart;
        // The new log starts empty, so the file is the one thing that carries the key from the
        // first run to this one.
        auto restarted = layerWith(mode, newLog());
        const UnprotectResult opened = restarted->unprotect(sealed);
        QVERIFY(opened.ok);
        QCOMPARE(opened.value, secret);
        QCOMPARE(restarted->keySource(), DataProtection::KeySource::File);
        QCOMPARE(test::readFile(path), keyBytes);
        QCOMPARE(fileMode(path), 0600);
        QVERIFY(warningCount(afterRestart) <= 1);
    }

    // Once a key file exists, a store that answers but has no entry does not lead to a new key.
    // The file's key stays in use and is not copied into the store, and since nothing went wrong
    // there is no warning.
    void keyFileStaysInUseWhenTheStoreHasNoEntry()
    {
        test::TempDataDir data;
        auto offline = layerWith(Mode::Fails, newLog());
        const QString sealed = offline->protect(QStringLiteral("sealed-while-offline"));
        offline.reset();

        test::LogCapture capture;
        const auto log = newLog();
        auto online = layerWith(Mode::Answers, log);
        QCOMPARE(online->unprotect(sealed).value, QStringLiteral("sealed-while-offline"));
        QCOMPARE(online->keySource(), DataProtection::KeySource::File);
        QCOMPARE(log->writes, 0);
        QVERIFY(log->entries.isEmpty());
        QCOMPARE(warningCount(capture), 0);
    }

    void newKeyIsKeptInTheStore()
    {
        test::TempDataDir data;
        const auto log = newLog();
        auto layer = layerWith(Mode::Answers, log);
        QVERIFY(QCoro::waitFor(layer->initialize()));
        QCOMPARE(layer->keySource(), DataProtection::KeySource::Keychain);
        // The fake's id: the service set by layerWith(), a bar, and the key name. It is written
        // out here, so changing the key name fails this test; a changed name would also leave
        // existing users' keys unfound.
        const QByteArray stored = log->entries.value(QStringLiteral("Qorvex Player test|data-protection-key"));
        QCOMPARE(stored.size(), 32);
        QVERIFY(!QFile::exists(defaultKeyFile()));
        const QString sealed = layer->protect(QStringLiteral("in-the-keyring"));
        layer.reset();

        auto restarted = layerWith(Mode::Answers, log);
        QCOMPARE(restarted->unprotect(sealed).value, QStringLiteral("in-the-keyring"));
        QCOMPARE(restarted->keySource(), DataProtection::KeySource::Keychain);
        // The count covers both runs because they share the log: the second run must read the key,
        // not write one again.
        QCOMPARE(log->writes, 1);
        QCOMPARE(log->entries.value(QStringLiteral("Qorvex Player test|data-protection-key")), stored);
    }

    // Two keys can exist side by side. The store's key seals new values, while the file's key is
    // still used to open those sealed during a run without the store.
    void valuesOfAKeyFileStillOpenBesideAStoreKey()
    {
        test::TempDataDir data;
        const auto log = newLog();
        auto seeded = layerWith(Mode::Answers, log);
        const QString sealedWithStoreKey = seeded->protect(QStringLiteral("store-key"));
        seeded.reset();
        // A run without the store leaves a second key in a file.
        auto offline = layerWith(Mode::Fails, newLog());
        const QString sealedWithFileKey = offline->protect(QStringLiteral("file-key"));
        offline.reset();

        auto online = layerWith(Mode::Answers, log);
        QCOMPARE(online->unprotect(sealedWithStoreKey).value, QStringLiteral("store-key"));
        QCOMPARE(online->keySource(), DataProtection::KeySource::Keychain);
        QCOMPARE(online->unprotect(sealedWithFileKey).value, QStringLiteral("file-key"));
        // New values are sealed with the store's key.
        const QString fresh = online->protect(QStringLiteral("new"));
        auto storeOnly = layerWith(Mode::Answers, log);
        // With the file gone before this layer is first used, a value sealed with the file's key
        // could no longer be opened, so success proves which key sealed it.
        QFile::remove(defaultKeyFile());
        QCOMPARE(storeOnly->unprotect(fresh).value, QStringLiteral("new"));
    }

    // protect() needs a key at once while initialize() is still waiting for the store. It must
    // wait for that same load rather than start its own; two loads could each create a key, and
    // values sealed with the losing one would be lost.
    void callsDuringALoadShareIt()
    {
        test::TempDataDir data;
        const auto log = newLog();
        auto layer = layerWith(Mode::AnswersLater, log);
        auto loading = layer->initialize();
        // The late answer comes from a timer that has not had a chance to fire yet.
        QVERIFY(!layer->hasKey());
        const QString sealed = layer->protect(QStringLiteral("while-loading"));
        QVERIFY(layer->hasKey());
        QVERIFY(QCoro::waitFor(loading));
        QCOMPARE(log->reads, 1);
        QCOMPARE(log->writes, 1);
        QCOMPARE(layer->unprotect(sealed).value, QStringLiteral("while-loading"));
    }

    // With neither store nor file, protect() returns an empty string instead of the clear text, so
    // a caller has nothing unprotected to save. For non-empty input, an empty result therefore
    // means failure.
    void noKeyMeansNothingIsStored()
    {
        test::TempDataDir data;
        test::LogCapture capture;
        auto layer = layerWith(Mode::Fails, newLog());
        // The key file cannot be written: its folder is a file.
        const QString blocker = data.path() + QStringLiteral("/not-a-folder");
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        layer->setKeyFilePath(blocker + QStringLiteral("/data-protection.key"));
        QCOMPARE(layer->protect(QStringLiteral("nowhere-to-go")), QString());
        QVERIFY(!layer->hasKey());
        QCOMPARE(layer->keySource(), DataProtection::KeySource::None);
        QVERIFY(capture.contains(QStringLiteral("not stored")));
        QVERIFY(!capture.joined().contains(QStringLiteral("nowhere-to-go")));
        // 60 base64 characters decode to 45 bytes, above the minimum of 28, so the missing key is
        // what gets reported and not the length.
        const UnprotectResult opened = layer->unprotect(QStringLiteral("qpv1:") + QString(60, QLatin1Char('A')));
        QVERIFY(!opened.ok);
        QVERIFY(opened.error.contains(QStringLiteral("no data-protection key")));
    }

    // A name given through the setter goes before the environment variable, which goes before the
    // built-in default.
    void serviceName_data()
    {
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("setter");
        QTest::addColumn<QString>("expected");
        QTest::newRow("default") << QString() << QString() << QStringLiteral("Qorvex Player");
        QTest::newRow("environment") << QStringLiteral("Qorvex CI") << QString() << QStringLiteral("Qorvex CI");
        QTest::newRow("setter wins") << QStringLiteral("Qorvex CI") << QStringLiteral("Mine") << QStringLiteral("Mine");
    }

    void serviceName()
    {
        QFETCH(QString, environment);
        QFETCH(QString, setter);
        QFETCH(QString, expected);
        test::TempDataDir data;
        const QByteArray previous = qgetenv(DataProtection::kServiceVariable);
        // qgetenv() gives an empty array both for an unset variable and for an empty one, so this
        // flag is needed to restore the exact state.
        const bool hadPrevious = qEnvironmentVariableIsSet(DataProtection::kServiceVariable);
        auto restore = qScopeGuard([&] {
            if (hadPrevious)
                qputenv(DataProtection::kServiceVariable, previous);
            else
                qunsetenv(DataProtection::kServiceVariable);
        });
        if (environment.isEmpty())
            qunsetenv(DataProtection::kServiceVariable);
        else
            qputenv(DataProtection::kServiceVariable, environment.toUtf8());
        const auto log = newLog();
        // Built directly because layerWith() would set a service name. The environment is prepared
        // first, so the test holds whether the layer reads it on construction or later.
        DataProtection layer(std::make_unique<FakeSecretStore>(Mode::Answers, log));
        if (!setter.isEmpty())
            layer.setService(setter);
        QCOMPARE(layer.service(), expected);
        QVERIFY(layer.ensureKey());
        // Comparing the whole list also shows that the store was read once, under this name alone.
        QCOMPARE(log->services, QStringList{expected});
    }

    // The real secret store: a D-Bus session with a secret service (scripts/test-session.sh).
    void keyComesFromTheSecretStore()
    {
        if (!sessionBusPresent())
            QSKIP("No D-Bus session bus: run under dbus-run-session with an unlocked gnome-keyring "
                  "(scripts/test-session.sh); tst_data_protection_nobus covers the fallback");
        test::TempDataDir data;
        const QString service = uniqueService();
        // Declared before the layers so that it runs after they are gone, and also when a check
        // returns early; otherwise a test entry would stay in the user's keyring.
        auto cleanup = qScopeGuard([&service] { deleteKeychainEntry(service); });
        test::LogCapture capture;
        QString sealed;
        {
            // The scope ends this layer and its copy of the key, so the second one has to fetch
            // the key from the keyring.
            DataProtection layer;
            layer.setService(service);
            QVERIFY(QCoro::waitFor(layer.initialize()));
            QVERIFY2(layer.keySource() == DataProtection::KeySource::Keychain, qPrintable(capture.joined()));
            sealed = layer.protect(QStringLiteral("kept-by-the-keyring"));
        }
        QVERIFY(!QFile::exists(defaultKeyFile()));
        QCOMPARE(warningCount(capture), 0);

        DataProtection restarted;
        restarted.setService(service);
        const UnprotectResult opened = restarted.unprotect(sealed);
        QVERIFY(opened.ok);
        QCOMPARE(opened.value, QStringLiteral("kept-by-the-keyring"));
        QCOMPARE(restarted.keySource(), DataProtection::KeySource::Keychain);
        QVERIFY(!QFile::exists(defaultKeyFile()));
    }

    void keyFileWithoutASessionBus()
    {
        if (sessionBusPresent())
            QSKIP("A D-Bus session bus is present; tst_data_protection_nobus runs this without one");
        test::TempDataDir data;
        test::LogCapture capture;
        QString sealed;
        QElapsedTimer clock;
        clock.start();
        {
            DataProtection layer;
            layer.setService(uniqueService());
            QVERIFY(QCoro::waitFor(layer.initialize()));
            // A missing bus must be noticed by itself; using up the full time limit would delay
            // the start of the program.
            QVERIFY(clock.elapsed() < qint64(DataProtection::kDefaultKeychainTimeout.count()));
            QCOMPARE(layer.keySource(), DataProtection::KeySource::File);
            sealed = layer.protect(QStringLiteral("kept-in-the-file"));
        }
        const QString path = defaultKeyFile();
        QVERIFY(QFile::exists(path));
        QCOMPARE(fileMode(path), 0600);
        QCOMPARE(warningCount(capture), 1);
        QVERIFY(capture.contains(QStringLiteral("Secret store unavailable")));
        QVERIFY(capture.contains(path));

        DataProtection restarted;
        // A different service name on purpose: the key file is found by its path and does not
        // depend on the service.
        restarted.setService(uniqueService());
        QCOMPARE(restarted.unprotect(sealed).value, QStringLiteral("kept-in-the-file"));
        QCOMPARE(restarted.keySource(), DataProtection::KeySource::File);
    }
};

// Provides an application object without a display, which the timers, D-Bus and coroutines need.
// The class is declared in a .cpp file, so the moc output has to be included after it.
QTEST_GUILESS_MAIN(TstDataProtection)
#include "tst_data_protection.moc"
