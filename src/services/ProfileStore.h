#pragma once

#include "models/ProfileRecord.h"

#include <QList>
#include <QString>

#include <optional>

namespace qorvex {

class DataProtection;
class Preferences;

// What a read of the stored list gave.
struct ProfileListResult
{
    QList<ProfileRecord> records; // secrets in clear
    QString error;                // set when the stored text is not a JSON list of records (records empty)
    bool ok() const { return error.isEmpty(); }
};

// What a write gave.
struct ProfileWriteResult
{
    QString error;          // empty on success; the stored text is then unchanged
    int position = -1;      // where the written record now is (upsert, put)
    bool replaced = false;  // the record took the place of a stored one (upsert, put)
    bool gone = false;      // the record to change is no longer stored (nothing was written)
    bool ok() const { return error.isEmpty(); }
};

// The user's list of playlist sources: one compact JSON array of ProfileRecord objects under one
// preference key (`local_profiles`; the playlist-file page keeps a list of the same shape under
// `profiles`). Records keep their keys in the order they were built or stored in.
//
// Secrets at rest: every write goes through one path that stores `password`, `key`, the `username` of
// gateway (`va9ze`) and key-access records, and a `url` or `serverUrl` whose query carries a password in
// protected form (DataProtection). Reads give them back in clear; a value stored earlier in clear text is
// read as it is and protected by the next write of the list, whichever operation makes it. A protected
// value that does not open reads as the empty text and is written back in its stored form, untouched.
//
// A stored text that is not a JSON list of objects is never overwritten: reads report it and every write
// is refused with an error, so the records it holds stay on disk for a fix or a later version to read.
// The same holds when a secret cannot be protected: the write is refused rather than storing the record
// without it or in clear.
//
// UI thread only (DataProtection loads its key there). Each operation reads the whole list, changes it
// and writes it back; nothing is locked.
class ProfileStore
{
public:
    static constexpr const char *kLocalProfilesKey = "local_profiles";
    static constexpr const char *kPlaylistFileProfilesKey = "profiles";

    // Id prefixes.
    static constexpr const char *kM3uPrefix = "m3u_";
    static constexpr const char *kXtreamPrefix = "xtream_";
    static constexpr const char *kLocalPrefix = "local_";

    // The process-wide preferences and data protection when not given.
    explicit ProfileStore(Preferences *preferences = nullptr, DataProtection *protection = nullptr,
                          QString preferenceKey = QString::fromLatin1(kLocalProfilesKey));

    QString preferenceKey() const { return m_key; }

    // All records in stored order; an absent key (or an empty text) gives an empty list.
    ProfileListResult readAll() const;

    // Replaces the first record whose `name` equals record.name() exactly (whole, at its position), or
    // appends it.
    ProfileWriteResult upsertByName(const ProfileRecord &record);
    // Replaces the first record whose `profileId` equals record.profileId(), or appends it (the
    // playlist-file page's list).
    ProfileWriteResult upsertByProfileId(const ProfileRecord &record);
    // Replaces the record at position when 0 <= position < count, else appends.
    ProfileWriteResult putAt(int position, const ProfileRecord &record);
    // Removes the record at position; an error when there is none.
    ProfileWriteResult deleteAt(int position);
    // Writes records as the whole list; rows marked `isDemo` are left out.
    ProfileWriteResult replaceAll(const QList<ProfileRecord> &records);

    // A screen acts on records it read earlier, and the list may have changed since (another screen
    // deleted or added records). These find the record afresh: by its `profileId` when it has one,
    // else by its whole content; one that is no longer stored changes nothing (`gone`, with an error).
    ProfileWriteResult deleteRecord(const ProfileRecord &shown);
    ProfileWriteResult replaceRecord(const ProfileRecord &shown, const ProfileRecord &record);
    // Where the record read earlier as shown is in records now; -1 when it is not there.
    static int positionOf(const QList<ProfileRecord> &records, const ProfileRecord &shown);

    // "Profile " + the first number from (stored count + 1) upward that no stored record's name uses;
    // nothing when the stored list cannot be read.
    std::optional<QString> newProfileName() const;
    static QString newProfileName(const QList<ProfileRecord> &records);
    // "Profile " + the first number from first upward that no record's name uses.
    static QString freeProfileName(const QList<ProfileRecord> &records, qsizetype first);

    // prefix + milliseconds since the epoch + "_" + 8 random lower-case hexadecimal digits.
    static QString generateProfileId(const QString &prefix);

    // The upsert of the source-entry page: builds the record (updatedAt = now), upserts it by name and,
    // on any failure, writes "❌ Error saving profile locally: <reason>" and returns normally.
    void saveProfileLocally(const QString &name, const QString &url, const QString &username,
                            const QString &password, const QString &profileId, const QString &type,
                            const std::optional<QString> &key = std::nullopt, bool isKeyAccess = false,
                            bool isHiddenKey = false);

    // Whether a stored record protects this key (the rule above).
    static bool isProtectedField(const ProfileRecord &record, const QString &key);

private:
    void loadKey();
    ProfileListResult read() const;
    // The one write path: every record is turned into its stored (protected) form here.
    ProfileWriteResult write(const QList<ProfileRecord> &records);
    ProfileWriteResult placeAndWrite(QList<ProfileRecord> records, int position, const ProfileRecord &record);
    std::optional<OrderedJsonObject> storedForm(const ProfileRecord &record, QString *errorText);
    ProfileRecord clearForm(OrderedJsonObject stored) const;

    Preferences &prefs;
    DataProtection &protection;
    QString m_key;
};

} // namespace qorvex
