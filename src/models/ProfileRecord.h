#pragma once

#include "platform/OrderedJson.h"

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace qorvex {

// One stored playlist source: a string-keyed record kept in the shape it is stored in, keys in their
// stored order. The typed accessors read the usual keys; every other key is kept as it came.
//
// Records handed out by ProfileStore hold their secrets in clear. A protected value that could not be
// opened reads as the empty text and keeps its stored form (sealedFormOf), so that writing the record
// back keeps it as it was instead of losing it; setting that key replaces it.
class ProfileRecord
{
public:
    // Keys.
    static constexpr const char *kProfileId = "profileId";
    static constexpr const char *kName = "name";
    static constexpr const char *kUrl = "url";
    static constexpr const char *kServerUrl = "serverUrl";
    static constexpr const char *kUsername = "username";
    static constexpr const char *kPassword = "password";
    static constexpr const char *kType = "type";
    static constexpr const char *kUpdatedAt = "updatedAt";
    static constexpr const char *kCreatedAt = "createdAt";
    static constexpr const char *kIsKeyAccess = "isKeyAccess";
    static constexpr const char *kKey = "key";
    static constexpr const char *kIsHiddenKey = "isHiddenKey";
    static constexpr const char *kIsDemo = "isDemo";

    // Values of `type`.
    static constexpr const char *kTypeXtream = "xtream";
    static constexpr const char *kTypeM3uWithCredentials = "m3u_with_credentials";
    static constexpr const char *kTypeM3uWithoutCredentials = "m3u_without_credentials";
    static constexpr const char *kTypeLocalM3uFile = "local_m3u_file";
    static constexpr const char *kTypeGateway = "va9ze";
    static constexpr const char *kTypeDemo = "demo";

    ProfileRecord() = default;
    explicit ProfileRecord(OrderedJsonObject fields);

    // The record written through the upsert by name: profileId, name, url, username, password, type,
    // updatedAt, then isKeyAccess (only when true), key (only when given), isHiddenKey (only when true).
    static ProfileRecord forUpsert(const QString &name, const QString &url, const QString &username,
                                   const QString &password, const QString &profileId, const QString &type,
                                   qint64 updatedAt, const std::optional<QString> &key = std::nullopt,
                                   bool isKeyAccess = false, bool isHiddenKey = false);
    // The record of the Xtream-codes account page: name, username, password, serverUrl, type "xtream",
    // profileId, createdAt.
    static ProfileRecord forXtreamAccount(const QString &name, const QString &username, const QString &password,
                                          const QString &serverUrl, const QString &profileId, qint64 createdAt);
    // The record of the playlist-file page: profileId, name, url (the cleaned file), username "",
    // password "", type "local_m3u_file", updatedAt.
    static ProfileRecord forPlaylistFile(const QString &profileId, const QString &name, const QString &url,
                                         qint64 updatedAt);
    // A record from a map (a screen's row). Maps have no key order: the keys of the upsert order come
    // first, in that order, then the others in the map's order.
    static ProfileRecord fromVariantMap(const QVariantMap &map);

    QString profileId() const { return text(kProfileId); }
    QString name() const { return text(kName); }
    QString url() const { return text(kUrl); }
    QString serverUrl() const { return text(kServerUrl); }
    // `serverUrl`, else `url` (the empty text when neither is there).
    QString serverAddress() const;
    QString username() const { return text(kUsername); }
    QString password() const { return text(kPassword); }
    QString type() const { return text(kType); }
    qint64 updatedAt() const { return integer(kUpdatedAt); }
    qint64 createdAt() const { return integer(kCreatedAt); }
    bool isKeyAccess() const { return flag(kIsKeyAccess); }
    QString key() const { return text(kKey); }
    bool isHiddenKey() const { return flag(kIsHiddenKey); }
    bool isDemo() const { return flag(kIsDemo); }

    bool contains(const QString &key) const { return m_fields.contains(key); }
    QJsonValue value(const QString &key) const { return m_fields.value(key); }
    // The value as text: strings as they are, numbers in decimal, booleans as "true"/"false"; fallback
    // when the key is absent or null.
    QString text(const QString &key, const QString &fallback = {}) const;
    qint64 integer(const QString &key, qint64 fallback = 0) const;
    // True only for the JSON value true.
    bool flag(const QString &key) const;

    // Sets a key (in place when present, else at the end).
    void set(const QString &key, const QJsonValue &value);
    void remove(const QString &key);

    const OrderedJsonObject &fields() const { return m_fields; }
    QStringList keys() const;
    bool isEmpty() const { return m_fields.isEmpty(); }

    QVariantMap toVariantMap() const;
    // Compact JSON text of the record as it is held (secrets as held: in clear for records read from the
    // store). The store writes records through its own protected path, never through this.
    QByteArray toJson() const;

    // The stored (protected) form of a key whose value could not be opened when the record was read.
    std::optional<QString> sealedFormOf(const QString &key) const;
    void keepSealedForm(const QString &key, const QString &stored);

    bool operator==(const ProfileRecord &other) const;

    // Decodes a JSON array of objects, each object's keys in the order of the text. Gives nothing, with
    // the reason in *errorText, when the text is not JSON, not an array, or holds an element that is not
    // an object.
    static std::optional<QList<OrderedJsonObject>> decodeList(const QByteArray &json, QString *errorText = nullptr);
    // The compact JSON array of the objects, in order.
    static QByteArray encodeList(const QList<OrderedJsonObject> &objects);

private:
    OrderedJsonObject m_fields;
    QHash<QString, QString> m_sealed;
};

} // namespace qorvex
