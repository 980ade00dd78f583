#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <memory>

namespace qorvex {

// One request to the OS secret store. It emits finished() once, when the store has answered; a store
// that never answers never emits it (the caller bounds its wait).
class SecretStoreRequest : public QObject
{
    Q_OBJECT

public:
    enum class Outcome { Found, NotFound, Stored, Failed };

    Outcome outcome = Outcome::Failed;
    QByteArray data;      // the value read (Found)
    QString errorText;    // what the store said (Failed)

    // Records the answer and emits finished().
    void finish(Outcome result, const QByteArray &value = {}, const QString &error = {});
    // True once finish() ran (a store may answer before the caller starts waiting).
    bool answered() const { return hasAnswer; }

Q_SIGNALS:
    void finished();

private:
    bool hasAnswer = false;
};

// Where the data-protection key is kept. The default one talks to the platform's secret store
// through QtKeychain; tests hand in one that fails or never answers.
class SecretStore
{
public:
    virtual ~SecretStore() = default;
    // Each call starts one request; the caller owns the returned object.
    virtual SecretStoreRequest *read(const QString &service, const QString &key) = 0;
    virtual SecretStoreRequest *write(const QString &service, const QString &key, const QByteArray &data) = 0;

    static std::unique_ptr<SecretStore> platform();
};

// What unprotect() made of a stored value.
struct UnprotectResult
{
    bool ok = false;       // value holds the clear text
    bool legacy = false;   // the stored value was clear text from before protection: re-protect it on the next write
    QString value;         // the clear text; always empty when !ok
    QString error;         // why the value could not be opened; never holds the value itself
};

// Passwords and access keys at rest. protect() seals a text with AES-256-GCM under a random 256-bit
// key into "qpv1:" + base64(12-byte nonce | ciphertext | 16-byte tag); unprotect() opens it again.
//
// The key lives in the OS secret store (service "Qorvex Player", or QORVEX_KEYCHAIN_SERVICE) and is made
// there on first use. When no secret store answers (no session bus, no secret service, an error, or no
// answer within keychainTimeout()) the key is kept in a file readable by its owner only
// (AppPaths::appDataDir()/data-protection.key) and one warning line says so. A key file that exists while
// the secret store has no entry stays in use, so values sealed with it stay readable; a key file found
// beside a key in the secret store is still tried when opening values.
//
// The empty text is not a secret: it protects to, and opens from, the empty text. A stored value that
// does not start with a "qpv<digits>:" tag (any case, leading white space allowed) is clear text written
// before protection existed; it is returned as it is and flagged `legacy`. A tagged value that does not
// open (another version, bad base64, too short, tampered, another key) gives an error and a console line
// that holds neither the value nor its clear text.
//
// UI thread only. initialize() loads the key asynchronously; protect() and unprotect() load it themselves
// when it is not loaded yet, by running a local event loop (bounded by keychainTimeout() for each request
// to the secret store) that also delivers other events of the thread in the meantime. Both need the
// application object to exist.
class DataProtection : public QObject
{
    Q_OBJECT

public:
    enum class KeySource { None, Keychain, File };
    Q_ENUM(KeySource)

    static constexpr const char *kServiceVariable = "QORVEX_KEYCHAIN_SERVICE";
    static constexpr const char *kDefaultService = "Qorvex Player";
    static constexpr const char *kKeychainKey = "data-protection-key";
    static constexpr const char *kKeyFileName = "data-protection.key";
    static constexpr const char *kSealedPrefix = "qpv1:";
    static constexpr int kKeySize = 32;
    static constexpr std::chrono::milliseconds kDefaultKeychainTimeout{5000};

    // Uses the platform's secret store.
    explicit DataProtection(QObject *parent = nullptr);
    explicit DataProtection(std::unique_ptr<SecretStore> store, QObject *parent = nullptr);
    ~DataProtection() override;

    // The process-wide layer that the stores use.
    static DataProtection &instance();

    // Settings of the key load; change them before the key is loaded.
    QString service() const;                       // QORVEX_KEYCHAIN_SERVICE, else kDefaultService
    void setService(const QString &service);
    QString keyFilePath() const;                   // AppPaths::appDataDir() + "/" + kKeyFileName
    void setKeyFilePath(const QString &path);
    std::chrono::milliseconds keychainTimeout() const;
    void setKeychainTimeout(std::chrono::milliseconds bound);

    // Loads (or makes) the key. True when a key is in hand. Concurrent calls share one load; a load
    // that found no key at all is not retried by this object.
    QCoro::Task<bool> initialize();
    // The same, waiting in a local event loop.
    bool ensureKey();
    bool hasKey() const;
    KeySource keySource() const;

    // The sealed form of text; the empty text for the empty text. Also the empty text when no key could
    // be had (then a console line says the value was not protected): a secret is never stored in clear.
    QString protect(const QString &text);
    UnprotectResult unprotect(const QString &stored);

    // A key for another purpose of this installation (a keyed digest, say): HMAC-SHA-256 of label under the
    // data-protection key, so it is kept where that key is kept and never stored itself. Loads the key as
    // protect() does; empty when no key could be had.
    QByteArray derivedKey(QByteArrayView label);

    // True when stored carries a protection tag (whether or not it opens).
    static bool isTagged(const QString &stored);

Q_SIGNALS:
    void keyLoaded(bool ok);

private:
    enum class State { Unloaded, Loading, Ready, Failed };

    QCoro::Task<bool> load();
    void finishLoad(const QByteArray &key, KeySource source);
    bool useKeyFile(const QString &reason, const QByteArray &preferred = {});
    void addOpeningKeyFromFile();

    std::unique_ptr<SecretStore> store;
    QString serviceName;
    QString keyFile;
    std::chrono::milliseconds timeout = kDefaultKeychainTimeout;
    State state = State::Unloaded;
    KeySource source = KeySource::None;
    QByteArray key;           // seals and opens
    QByteArray extraKey;      // only opens (a key file beside a keychain key)
};

} // namespace qorvex
