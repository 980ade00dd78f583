/*
 * Seals texts with AES-256-GCM under one key and opens them again. The key comes from the secret
 * store or, when that cannot be used, from a key file; a new one is made when neither gives one.
 * initialize() loads it asynchronously, while protect(), unprotect() and derivedKey() load it on
 * first need through ensureKey(), which blocks. The state goes from loading to ready or failed,
 * and keyLoaded wakes callers that waited on a running load. Sealing uses key alone; extraKey is a
 * second key for opening.
 */
#include "platform/DataProtection.h"

#include "platform/AppPaths.h"
#include "platform/ConsoleLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QMessageAuthenticationCode>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>

#include <QCoroSignal>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <qt6keychain/keychain.h>

#include <optional>

namespace qorvex {

namespace {

// The nonce and tag sizes fix the stored layout, so changing either makes values already sealed
// unreadable.
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
// Bound into every seal, so that a payload cannot be passed off under another format version.
constexpr char kAssociatedData[] = "qpv1";

using Outcome = SecretStoreRequest::Outcome;

// ---- AES-256-GCM ----------------------------------------------------------------------------------

struct CipherContext
{
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

const unsigned char *bytes(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

unsigned char *bytes(QByteArray &data)
{
    return reinterpret_cast<unsigned char *>(data.data());
}

QByteArray randomBytes(int size)
{
    QByteArray out(size, Qt::Uninitialized);
    if (RAND_bytes(bytes(out), size) != 1)
        return {};
    return out;
}

// nonce | ciphertext | tag, or nothing when OpenSSL refuses.
std::optional<QByteArray> seal(const QByteArray &key, const QByteArray &plain)
{
    const QByteArray nonce = randomBytes(kNonceSize);
    CipherContext c;
    if (nonce.isEmpty() || !c.ctx)
        return std::nullopt;
    // GCM ciphertext is as long as its plain text, so the size is known beforehand: 5 plain bytes
    // give 12 + 5 + 16 = 33 bytes, which become 44 base64 characters in protect().
    QByteArray out(kNonceSize + plain.size() + kTagSize, Qt::Uninitialized);
    std::copy(nonce.cbegin(), nonce.cend(), out.begin());
    unsigned char *cipher = bytes(out) + kNonceSize;
    int len = 0;
    int total = 0;
    // The order matters: choose the cipher, set the nonce length, then give key and nonce. The
    // update with a null output only feeds the associated data into the tag. The key must be 32
    // bytes, since OpenSSL reads that many without being told the size.
    if (EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1
        || EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, bytes(key), bytes(nonce)) != 1
        || EVP_EncryptUpdate(c.ctx, nullptr, &len, reinterpret_cast<const unsigned char *>(kAssociatedData),
                             int(sizeof(kAssociatedData) - 1)) != 1
        || EVP_EncryptUpdate(c.ctx, cipher, &len, bytes(plain), int(plain.size())) != 1)
        return std::nullopt;
    total = len;
    if (EVP_EncryptFinal_ex(c.ctx, cipher + total, &len) != 1)
        return std::nullopt;
    total += len;
    if (EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, cipher + total) != 1)
        return std::nullopt;
    return out;
}

// The clear bytes, or nothing when the tag does not check out under this key.
std::optional<QByteArray> open(const QByteArray &key, const QByteArray &sealed)
{
    // The smallest sealed value is 28 bytes, a nonce and a tag around an empty ciphertext. The
    // check keeps cipherSize from going negative.
    if (key.size() != DataProtection::kKeySize || sealed.size() < kNonceSize + kTagSize)
        return std::nullopt;
    CipherContext c;
    if (!c.ctx)
        return std::nullopt;
    const int cipherSize = int(sealed.size()) - kNonceSize - kTagSize;
    const unsigned char *nonce = bytes(sealed);
    const unsigned char *cipher = nonce + kNonceSize;
    QByteArray tag = sealed.right(kTagSize);
    QByteArray plain(cipherSize, Qt::Uninitialized);
    int len = 0;
    int total = 0;
    if (EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1
        || EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, bytes(key), nonce) != 1
        || EVP_DecryptUpdate(c.ctx, nullptr, &len, reinterpret_cast<const unsigned char *>(kAssociatedData),
                             int(sizeof(kAssociatedData) - 1)) != 1
        || EVP_DecryptUpdate(c.ctx, bytes(plain), &len, cipher, cipherSize) != 1)
        return std::nullopt;
    total = len;
    // Decrypted bytes are unproven until the final step has compared the tag, so the expected tag
    // is set first and a mismatch erases the output instead of returning it.
    if (EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, bytes(tag)) != 1
        || EVP_DecryptFinal_ex(c.ctx, bytes(plain) + total, &len) != 1) {
        OPENSSL_cleanse(plain.data(), size_t(plain.size()));
        return std::nullopt;
    }
    total += len;
    plain.truncate(total);
    return plain;
}

void wipe(QByteArray &data)
{
    // OPENSSL_cleanse is used because a plain memset before clear() could be optimized away.
    // data() detaches first when the buffer is shared, so only this array's own copy is
    // overwritten.
    if (!data.isEmpty())
        OPENSSL_cleanse(data.data(), size_t(data.size()));
    data.clear();
}

// ---- key file ---------------------------------------------------------------------------------------

enum class FileKey { Missing, Usable, Damaged };

FileKey readKeyFile(const QString &path, QByteArray *key)
{
    QFile file(path);
    if (!file.exists())
        return FileKey::Missing;
    if (!file.open(QIODevice::ReadOnly))
        return FileKey::Damaged;
    // One byte more than a key is asked for, so that a file that is too long is noticed: it yields
    // kKeySize + 1 bytes and counts as damaged.
    QByteArray data = file.read(DataProtection::kKeySize + 1);
    if (data.size() != DataProtection::kKeySize) {
        wipe(data);
        return FileKey::Damaged;
    }
    *key = data;
    return FileKey::Usable;
}

// Written whole or not at all, readable and writable by the owner only.
bool writeKeyFile(const QString &path, const QByteArray &key)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Permissions are narrowed before the key is written, so the temporary file never holds it
    // under wider ones.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        return false;
    }
    if (file.write(key) != key.size()) {
        file.cancelWriting();
        return false;
    }
    // Only commit() moves the temporary file over the target, so an earlier key file survives each
    // failure above.
    return file.commit();
}

// ---- secret store -----------------------------------------------------------------------------------

struct DeleteLater
{
    // Deletion waits for the event loop because awaitAnswer() may resume from inside the request's
    // own finished signal, while that object is still emitting.
    void operator()(QObject *object) const
    {
        if (object)
            object->deleteLater();
    }
};
using RequestPtr = std::unique_ptr<SecretStoreRequest, DeleteLater>;

struct StoreAnswer
{
    Outcome outcome = Outcome::Failed;
    QByteArray data;
    QString error;
};

// Waits at most bound for the store's answer.
QCoro::Task<StoreAnswer> awaitAnswer(RequestPtr request, std::chrono::milliseconds bound)
{
    if (!request)
        co_return StoreAnswer{Outcome::Failed, {}, QStringLiteral("no secret store")};
    // A request may already be answered when the wait begins; its signal would then be missed and
    // the wait would run into the time-out.
    if (!request->answered()) {
        // A negative bound becomes 0, because QCoro takes a negative time-out as no limit.
        const auto done = co_await qCoro(request.get(), &SecretStoreRequest::finished,
                                         std::max(bound, std::chrono::milliseconds(0)));
        if (!done)
            co_return StoreAnswer{Outcome::Failed, {},
                                  QStringLiteral("no answer within %1 ms").arg(qint64(bound.count()))};
    }
    co_return StoreAnswer{request->outcome, request->data, request->errorText};
}

QString describe(const QKeychain::Job *job)
{
    QString text = job->errorString().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("error %1").arg(int(job->error()));
    return text;
}

class KeychainSecretStore final : public SecretStore
{
public:
    SecretStoreRequest *read(const QString &service, const QString &key) override
    {
        auto *request = new SecretStoreRequest;
        auto *job = new QKeychain::ReadPasswordJob(service);
        job->setKey(key);
        job->setAutoDelete(true);
        // The request is the connection's context: if it is deleted after a time-out, the late
        // answer is dropped rather than delivered to a dangling pointer. The job deletes itself.
        QObject::connect(job, &QKeychain::Job::finished, request, [request](QKeychain::Job *done) {
            // EntryNotFound is kept apart from other errors, since only NotFound lets load() write
            // a new key into the store.
            if (done->error() == QKeychain::NoError)
                request->finish(Outcome::Found, static_cast<QKeychain::ReadPasswordJob *>(done)->binaryData());
            else if (done->error() == QKeychain::EntryNotFound)
                request->finish(Outcome::NotFound);
            else
                request->finish(Outcome::Failed, {}, describe(done));
        });
        job->start();
        return request;
    }

    SecretStoreRequest *write(const QString &service, const QString &key, const QByteArray &data) override
    {
        auto *request = new SecretStoreRequest;
        auto *job = new QKeychain::WritePasswordJob(service);
        job->setKey(key);
        job->setBinaryData(data);
        job->setAutoDelete(true);
        QObject::connect(job, &QKeychain::Job::finished, request, [request](QKeychain::Job *done) {
            if (done->error() == QKeychain::NoError)
                request->finish(Outcome::Stored);
            else
                request->finish(Outcome::Failed, {}, describe(done));
        });
        job->start();
        return request;
    }
};

UnprotectResult failed(const QString &reason)
{
    logLine(lcStorage(), QStringLiteral("❌ A protected value could not be opened: ") + reason);
    UnprotectResult result;
    result.error = reason;
    return result;
}

} // namespace

// ---- SecretStoreRequest / SecretStore --------------------------------------------------------------------

void SecretStoreRequest::finish(Outcome result, const QByteArray &value, const QString &error)
{
    // The fields are filled before the signal, because a waiting coroutine can resume within the
    // emit and read them at once.
    outcome = result;
    data = value;
    errorText = error;
    hasAnswer = true;
    Q_EMIT finished();
}

std::unique_ptr<SecretStore> SecretStore::platform()
{
    return std::make_unique<KeychainSecretStore>();
}

// ---- DataProtection ---------------------------------------------------------------------------------------

DataProtection::DataProtection(QObject *parent)
    : DataProtection(SecretStore::platform(), parent)
{
}

// A null store is allowed; load() then goes straight to the key file.
DataProtection::DataProtection(std::unique_ptr<SecretStore> secretStore, QObject *parent)
    : QObject(parent)
    , store(std::move(secretStore))
{
}

DataProtection::~DataProtection()
{
    wipe(key);
    wipe(extraKey);
}

DataProtection &DataProtection::instance()
{
    static DataProtection layer;
    return layer;
}

QString DataProtection::service() const
{
    if (!serviceName.isEmpty())
        return serviceName;
    const QString fromEnvironment = qEnvironmentVariable(kServiceVariable).trimmed();
    return fromEnvironment.isEmpty() ? QString::fromLatin1(kDefaultService) : fromEnvironment;
}

void DataProtection::setService(const QString &name)
{
    serviceName = name;
}

QString DataProtection::keyFilePath() const
{
    if (!keyFile.isEmpty())
        return keyFile;
    return AppPaths::appDataDir() + QLatin1Char('/') + QLatin1String(kKeyFileName);
}

void DataProtection::setKeyFilePath(const QString &path)
{
    keyFile = path;
}

std::chrono::milliseconds DataProtection::keychainTimeout() const
{
    return timeout;
}

void DataProtection::setKeychainTimeout(std::chrono::milliseconds bound)
{
    timeout = bound;
}

bool DataProtection::hasKey() const
{
    return state == State::Ready;
}

DataProtection::KeySource DataProtection::keySource() const
{
    return source;
}

// The first caller runs load(); callers that come while it runs wait for keyLoaded. A failure is
// remembered, so later calls return false without asking the store again.
QCoro::Task<bool> DataProtection::initialize()
{
    if (state == State::Ready)
        co_return true;
    if (state == State::Failed)
        co_return false;
    QPointer<DataProtection> self(this);
    if (state == State::Loading) {
        const bool ok = co_await qCoro(this, &DataProtection::keyLoaded);
        co_return self && ok;
    }
    state = State::Loading;
    const bool ok = co_await load();
    // The object may have been destroyed while load() was suspended; members must not be touched
    // before this check.
    if (!self)
        co_return false;
    if (!ok)
        state = State::Failed;
    // Sent for failure too, or the waiting callers would hang.
    Q_EMIT keyLoaded(ok);
    co_return ok;
}

QByteArray DataProtection::derivedKey(QByteArrayView label)
{
    if (!ensureKey())
        return {};
    // HMAC-SHA256 with the label as message and the main key as key: a label gives the same 32
    // bytes as long as the main key stays the same.
    return QMessageAuthenticationCode::hash(label.toByteArray(), key, QCryptographicHash::Sha256);
}

// Blocks until the key is loaded or the load has failed. Both waits below run an event loop, so
// other slots can run before this returns, and callers must allow for that.
bool DataProtection::ensureKey()
{
    if (state == State::Ready)
        return true;
    if (state == State::Failed)
        return false;
    // The state is left alone here, so a later call can still load the key once the application
    // object exists.
    if (!QCoreApplication::instance()) {
        logLine(lcStorage(), QStringLiteral("❌ The data-protection key cannot be loaded before the application object exists"));
        return false;
    }
    if (state == State::Loading) {
        // Another caller started the load: wait for that one instead of asking the store twice.
        QEventLoop loop;
        connect(this, &DataProtection::keyLoaded, &loop, &QEventLoop::quit);
        loop.exec();
        return state == State::Ready;
    }
    return QCoro::waitFor(initialize());
}

QCoro::Task<bool> DataProtection::load()
{
    QPointer<DataProtection> self(this);
    const QString serviceText = service();
    const QString account = QString::fromLatin1(kKeychainKey);
    const auto bound = timeout;

    if (!store)
        co_return useKeyFile(QStringLiteral("no secret store"));

    const StoreAnswer answer = co_await awaitAnswer(RequestPtr(store->read(serviceText, account)), bound);
    if (!self)
        co_return false;
    if (answer.outcome == Outcome::Found) {
        if (answer.data.size() != kKeySize)
            co_return useKeyFile(QStringLiteral("the secret store holds a damaged key"));
        finishLoad(answer.data, KeySource::Keychain);
        // Comes after finishLoad(), because it compares the file's key with the one now in use.
        addOpeningKeyFromFile();
        logLine(lcStorage(), QStringLiteral("🔐 Data-protection key read from the secret store (%1)").arg(serviceText));
        co_return true;
    }
    // A failed or late read does not show that the store is empty, so no new key is written there:
    // it could replace one that still opens older values.
    if (answer.outcome != Outcome::NotFound)
        co_return useKeyFile(answer.error);

    // The store answered and holds no key. A key file from a run without the store stays in use.
    QByteArray fileKey;
    const QString path = keyFilePath();
    if (readKeyFile(path, &fileKey) == FileKey::Usable) {
        finishLoad(fileKey, KeySource::File);
        wipe(fileKey);
        logLine(lcStorage(), QStringLiteral("🔐 The secret store holds no data-protection key; the key file stays in use: ") + path);
        co_return true;
    }

    QByteArray fresh = randomBytes(kKeySize);
    if (fresh.isEmpty()) {
        logLine(lcStorage(), QStringLiteral("❌ No data-protection key: no random bytes could be had"));
        co_return false;
    }
    const StoreAnswer written = co_await awaitAnswer(RequestPtr(store->write(serviceText, account, fresh)), bound);
    if (!self)
        co_return false;
    if (written.outcome == Outcome::Stored) {
        finishLoad(fresh, KeySource::Keychain);
        wipe(fresh);
        logLine(lcStorage(), QStringLiteral("🔐 New data-protection key kept in the secret store (%1)").arg(serviceText));
        co_return true;
    }
    // The write may still land later; keeping the same key in the file keeps values sealed now readable
    // whichever of the two the next run finds.
    const bool ok = useKeyFile(written.error, fresh);
    wipe(fresh);
    co_return ok;
}

void DataProtection::finishLoad(const QByteArray &loaded, KeySource from)
{
    wipe(key);
    key = loaded;
    // Gives key a buffer of its own, so that a caller's wipe() of the loaded bytes overwrites them
    // in place instead of first detaching into another copy.
    key.detach();
    source = from;
    state = State::Ready;
}

// A usable file wins over preferred, so that values sealed with its key can still be opened.
// Otherwise preferred, or a random key when preferred is empty, is written to the file.
bool DataProtection::useKeyFile(const QString &reason, const QByteArray &preferred)
{
    const QString path = keyFilePath();
    QByteArray existing;
    const FileKey found = readKeyFile(path, &existing);
    if (found == FileKey::Usable) {
        finishLoad(existing, KeySource::File);
        wipe(existing);
        logLine(lcStorage(), QStringLiteral("⚠️ Secret store unavailable (%1): the data-protection key is read from the key file %2")
                    .arg(reason, path));
        return true;
    }
    QByteArray fresh = preferred.isEmpty() ? randomBytes(kKeySize) : preferred;
    // The key goes into use only after the file is written, so nothing is sealed with a key the
    // next run could not find. The size test also catches an empty result from randomBytes().
    if (fresh.size() != kKeySize || !writeKeyFile(path, fresh)) {
        wipe(fresh);
        logLine(lcStorage(), QStringLiteral("❌ No data-protection key: secret store unavailable (%1) and the key file could not be "
                               "written: %2")
                    .arg(reason, path));
        return false;
    }
    finishLoad(fresh, KeySource::File);
    wipe(fresh);
    const QString replaced = found == FileKey::Damaged
        ? QStringLiteral(" (it replaces a key file that could not be read)")
        : QString();
    logLine(lcStorage(), QStringLiteral("⚠️ Secret store unavailable (%1): the data-protection key is kept in the key file %2, "
                           "readable by this user only%3")
                .arg(reason, path, replaced));
    return true;
}

// Keeps values readable that were sealed in a run that had only the key file: its key is held for
// opening, while sealing goes on with the store's key. A missing, damaged or identical file key
// changes nothing.
void DataProtection::addOpeningKeyFromFile()
{
    QByteArray fileKey;
    if (readKeyFile(keyFilePath(), &fileKey) == FileKey::Usable && fileKey != key) {
        wipe(extraKey);
        extraKey = fileKey;
    }
    wipe(fileKey);
}

// Accepts more than one spelling: leading spaces, either letter case and a run of digits, even an
// empty one. In " QPV12:x" the space is skipped, qpv matches, 12 is passed over and the colon
// makes it tagged; "qpv1x" has no colon after the digits and is not. unprotect() can thus refuse
// an unknown tag instead of returning it as plain text.
bool DataProtection::isTagged(const QString &stored)
{
    qsizetype i = 0;
    const qsizetype n = stored.size();
    while (i < n && stored.at(i).isSpace())
        ++i;
    if (n - i < 4 || QStringView(stored).mid(i, 3).compare(QLatin1String("qpv"), Qt::CaseInsensitive) != 0)
        return false;
    i += 3;
    while (i < n && stored.at(i) >= QLatin1Char('0') && stored.at(i) <= QLatin1Char('9'))
        ++i;
    return i < n && stored.at(i) == QLatin1Char(':');
}

// An empty result for a non-empty text means failure; the clear text is not returned in its place.
QString DataProtection::protect(const QString &text)
{
    if (text.isEmpty())
        return {};
    if (!ensureKey()) {
        logLine(lcStorage(), QStringLiteral("❌ A value could not be protected (no data-protection key); it is not stored"));
        return {};
    }
    QByteArray plain = text.toUtf8();
    const std::optional<QByteArray> sealed = seal(key, plain);
    wipe(plain);
    if (!sealed) {
        logLine(lcStorage(), QStringLiteral("❌ A value could not be protected (the cipher failed); it is not stored"));
        return {};
    }
    return QLatin1String(kSealedPrefix) + QString::fromLatin1(sealed->toBase64());
}

UnprotectResult DataProtection::unprotect(const QString &stored)
{
    if (stored.isEmpty())
        return UnprotectResult{true, false, {}, {}};
    // Untagged text is taken as unsealed and passed through unchanged; the second flag is true
    // only in this case.
    if (!isTagged(stored))
        return UnprotectResult{true, true, stored, {}};
    if (!stored.startsWith(QLatin1String(kSealedPrefix)))
        return failed(QStringLiteral("unknown protection tag"));

    // AbortOnBase64DecodingErrors makes a stray character fail here; the default would skip it.
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(int(qstrlen(kSealedPrefix))).toLatin1(),
                                                        QByteArray::Base64Encoding
                                                            | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return failed(QStringLiteral("the payload is not base64"));
    if (decoded.decoded.size() < kNonceSize + kTagSize)
        return failed(QStringLiteral("the payload is too short"));
    // The format checks come first, so a malformed value fails without loading the key or waiting
    // for the store.
    if (!ensureKey())
        return failed(QStringLiteral("no data-protection key"));

    std::optional<QByteArray> plain = open(key, decoded.decoded);
    // A wrong key fails the tag check in open(), which is what makes it possible to try the keys
    // in turn.
    if (!plain && !extraKey.isEmpty())
        plain = open(extraKey, decoded.decoded);
    if (!plain)
        return failed(QStringLiteral("it was altered or sealed with another key"));
    UnprotectResult result{true, false, QString::fromUtf8(*plain), {}};
    wipe(*plain);
    return result;
}

} // namespace qorvex
