/*
 * Keeps a list of profile records as one JSON text in the preferences, with secrets sealed on disk
 * and clear in memory. Each change runs the same path: loadKey(), read(), which opens values
 * through clearForm(), a change to the list in memory, then write(), which seals them through
 * storedForm() and replaces the text. Two changes must not interleave between the read and the
 * write, or the later one would drop the earlier. Methods differ mainly in how they find the
 * record: by name, id, position or content.
 */
#include "services/ProfileStore.h"

#include "platform/ConsoleLog.h"
#include "platform/DataProtection.h"
#include "platform/Preferences.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QSet>
#include <QUrlQuery>

#include <algorithm>

namespace qorvex {

namespace {

const QString kPasswordKey = QString::fromLatin1(ProfileRecord::kPassword);
const QString kKeyKey = QString::fromLatin1(ProfileRecord::kKey);
const QString kUsernameKey = QString::fromLatin1(ProfileRecord::kUsername);
const QString kUrlKey = QString::fromLatin1(ProfileRecord::kUrl);
const QString kServerUrlKey = QString::fromLatin1(ProfileRecord::kServerUrl);
const QString kProfilePrefix = QStringLiteral("Profile ");

// The keys that may hold a secret, in the order they are looked at.
const QStringList kSecretCandidates{kPasswordKey, kKeyKey, kUsernameKey, kUrlKey, kServerUrlKey};

// Decides whether the username counts as a secret: either the type or the key-access mark is
// enough.
bool isGatewayRecord(const ProfileRecord &record)
{
    return record.type() == QLatin1String(ProfileRecord::kTypeGateway) || record.isKeyAccess();
}

// True when an address's query names a non-empty password.
bool queryCarriesPassword(const QString &address)
{
    // The query is what stands between the first '?' and the next '#'. For
    // "x?user=a&Password=b#top" that is "user=a&Password=b", which gives true; "x?password=" gives
    // false because the value is empty.
    const qsizetype question = address.indexOf(QLatin1Char('?'));
    if (question < 0)
        return false;
    QString query = address.mid(question + 1);
    const qsizetype hash = query.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        query.truncate(hash);
    const QUrlQuery items(query);
    // Names are compared after percent-decoding, so "pass%77ord" is recognised as well.
    for (const auto &[name, value] : items.queryItems(QUrl::FullyDecoded)) {
        if (name.trimmed().compare(QLatin1String("password"), Qt::CaseInsensitive) == 0 && !value.isEmpty())
            return true;
    }
    return false;
}

// Sets both the mark and an error text, so ok() is false and callers that test only ok() still see
// a failure.
ProfileWriteResult goneResult()
{
    ProfileWriteResult result;
    result.error = QStringLiteral("the profile is no longer stored");
    result.gone = true;
    return result;
}

QString notAListError(const QString &key, const QString &why)
{
    return QStringLiteral("the text stored under %1 is %2; it is left unchanged").arg(key, why);
}

} // namespace

// In the initialisers the name protection inside the brackets is the parameter, not the member.
// Both objects are held by reference and must outlive this store.
ProfileStore::ProfileStore(Preferences *preferences, DataProtection *protection, QString preferenceKey)
    : prefs(preferences ? *preferences : Preferences::instance())
    , protection(protection ? *protection : DataProtection::instance())
    , m_key(std::move(preferenceKey))
{
}

// Expects the record in clear form: the address test reads the query, which a sealed address no
// longer shows.
bool ProfileStore::isProtectedField(const ProfileRecord &record, const QString &key)
{
    if (key == kPasswordKey || key == kKeyKey)
        return true;
    if (key == kUsernameKey)
        return isGatewayRecord(record);
    if (key == kUrlKey || key == kServerUrlKey)
        return queryCarriesPassword(record.text(key));
    return false;
}

ProfileRecord ProfileStore::clearForm(OrderedJsonObject stored) const
{
    ProfileRecord record(std::move(stored));
    for (const QString &key : kSecretCandidates) {
        const QJsonValue value = record.value(key);
        if (!value.isString())
            continue;
        const QString text = value.toString();
        // Only tagged values were written protected; anything else is clear text from before.
        if (!DataProtection::isTagged(text))
            continue;
        // Outside gateway records the username is not sealed on writing, so one that looks tagged
        // is the user's own text and stays as it is.
        if (key == kUsernameKey && !isGatewayRecord(record))
            continue;
        const UnprotectResult opened = protection.unprotect(text);
        if (opened.ok) {
            record.set(key, opened.value);
        } else {
            // The record shows an empty text but remembers the sealed one, which storedForm()
            // writes back. Without that, saving any other profile would erase a secret that merely
            // failed to open this time.
            record.set(key, QString());
            record.keepSealedForm(key, text);
            logLine(lcProfiles(), QStringLiteral("⚠️ A protected value of profile \"%1\" could not be opened; it is kept as stored: %2")
                        .arg(record.name(), opened.error));
        }
    }
    return record;
}

std::optional<OrderedJsonObject> ProfileStore::storedForm(const ProfileRecord &record, QString *errorText)
{
    // Works on a copy, so the caller's record keeps its clear values.
    OrderedJsonObject out = record.fields();
    for (const QString &key : kSecretCandidates) {
        const QJsonValue value = record.value(key);
        if (!value.isString())
            continue;
        const QString clear = value.toString();
        if (clear.isEmpty()) {
            // A value that could not be opened stays in the form it was stored in.
            if (const auto sealed = record.sealedFormOf(key))
                out.insert(key, *sealed);
            // An empty value is not passed to protect(), whose empty result means failure below.
            continue;
        }
        if (!isProtectedField(record, key))
            continue;
        const QString sealed = protection.protect(clear);
        // One failed value gives up the whole record, and write() then gives up the whole list.
        if (sealed.isEmpty()) {
            *errorText = QStringLiteral("the %1 of profile \"%2\" could not be protected").arg(key, record.name());
            return std::nullopt;
        }
        out.insert(key, sealed);
    }
    return out;
}

ProfileListResult ProfileStore::read() const
{
    ProfileListResult result;
    const std::optional<QString> stored = prefs.getString(m_key);
    // A blank text counts as an empty list, not as an error; write() makes the same exception, so
    // it may be replaced.
    if (!stored || stored->trimmed().isEmpty())
        return result;
    QString why;
    const auto objects = ProfileRecord::decodeList(stored->toUtf8(), &why);
    if (!objects) {
        result.error = notAListError(m_key, why);
        return result;
    }
    result.records.reserve(objects->size());
    for (const OrderedJsonObject &object : *objects)
        result.records.append(clearForm(object));
    return result;
}

ProfileListResult ProfileStore::readAll() const
{
    return read();
}

// Everything that can be refused is settled before the single setString() call: the file is
// readable, the present text is a list and each record is sealed. A failure at the third of five
// records therefore leaves the stored text as it was.
ProfileWriteResult ProfileStore::write(const QList<ProfileRecord> &records)
{
    ProfileWriteResult result;
    if (!prefs.readable()) {
        result.error = QStringLiteral("the preferences file could not be read; %1 is left unchanged").arg(m_key);
        return result;
    }
    // Never replace a stored text that does not read as a list: the records in it would be lost.
    const std::optional<QString> current = prefs.getString(m_key);
    if (current && !current->trimmed().isEmpty()) {
        QString why;
        if (!ProfileRecord::decodeList(current->toUtf8(), &why)) {
            result.error = notAListError(m_key, why);
            return result;
        }
    }
    QList<OrderedJsonObject> objects;
    objects.reserve(records.size());
    for (const ProfileRecord &record : records) {
        // Demo rows are dropped here, so no caller has to filter them out.
        if (record.isDemo())
            continue;
        QString why;
        std::optional<OrderedJsonObject> stored = storedForm(record, &why);
        if (!stored) {
            result.error = why;
            return result;
        }
        objects.append(std::move(*stored));
    }
    if (!prefs.setString(m_key, QString::fromUtf8(ProfileRecord::encodeList(objects))))
        result.error = QStringLiteral("the preferences store could not be written");
    return result;
}

// Takes the list by value and changes its own copy. With three records, position 1 replaces the
// second and reports replaced; position 3 or -1 appends and reports position 3.
ProfileWriteResult ProfileStore::placeAndWrite(QList<ProfileRecord> records, int position, const ProfileRecord &record)
{
    const bool replacing = position >= 0 && position < records.size();
    if (replacing) {
        records[position] = record;
    } else {
        records.append(record);
        position = int(records.size()) - 1;
    }
    ProfileWriteResult result = write(records);
    // After a failed write the position stays -1, so a caller cannot take it for a stored record.
    if (result.ok()) {
        result.position = position;
        result.replaced = replacing;
    }
    return result;
}

// Each public writing method calls this before anything else. The outcome is not tested here: a
// secret that then cannot be sealed makes write() refuse.
void ProfileStore::loadKey()
{
    // protect() would load the key itself in a local event loop, in the middle of a read-change-write
    // of the list, where another operation could write in between; load it before reading instead.
    if (!protection.hasKey())
        protection.ensureKey();
}

ProfileWriteResult ProfileStore::upsertByName(const ProfileRecord &record)
{
    loadKey();
    const ProfileListResult list = read();
    if (!list.ok())
        return ProfileWriteResult{list.error};
    const auto match = std::find_if(list.records.cbegin(), list.records.cend(),
                                    [&](const ProfileRecord &r) { return r.name() == record.name(); });
    // Without a match the distance equals the list size, which placeAndWrite() takes as an append:
    // three records and no match give 3.
    return placeAndWrite(list.records, int(match - list.records.cbegin()), record);
}

ProfileWriteResult ProfileStore::upsertByProfileId(const ProfileRecord &record)
{
    loadKey();
    const ProfileListResult list = read();
    if (!list.ok())
        return ProfileWriteResult{list.error};
    // Same search as upsertByName(), but by id, so a renamed profile replaces its old record
    // instead of adding a second one.
    const auto match = std::find_if(list.records.cbegin(), list.records.cend(),
                                    [&](const ProfileRecord &r) { return r.profileId() == record.profileId(); });
    return placeAndWrite(list.records, int(match - list.records.cbegin()), record);
}

ProfileWriteResult ProfileStore::putAt(int position, const ProfileRecord &record)
{
    loadKey();
    const ProfileListResult list = read();
    if (!list.ok())
        return ProfileWriteResult{list.error};
    return placeAndWrite(list.records, position, record);
}

ProfileWriteResult ProfileStore::deleteAt(int position)
{
    loadKey();
    ProfileListResult list = read();
    if (!list.ok())
        return ProfileWriteResult{list.error};
    // A position out of range is an error here, whereas putAt() appends for it.
    if (position < 0 || position >= list.records.size()) {
        return ProfileWriteResult{
            QStringLiteral("no stored profile at position %1 (%2 stored)").arg(position).arg(list.records.size())};
    }
    list.records.removeAt(position);
    return write(list.records);
}

// Does not merge with the stored list: records absent from the argument are gone after the write.
// write() still refuses when the present text is not a list.
ProfileWriteResult ProfileStore::replaceAll(const QList<ProfileRecord> &records)
{
    loadKey();
    return write(records);
}

int ProfileStore::positionOf(const QList<ProfileRecord> &records, const ProfileRecord &shown)
{
    const QString id = shown.profileId();
    // The id decides alone when there is one: a record edited elsewhere is still found, and an id
    // that is missing does not fall back to comparing content. Among several equal records the
    // first is taken.
    const auto match = id.isEmpty()
                           ? std::find(records.cbegin(), records.cend(), shown)
                           : std::find_if(records.cbegin(), records.cend(),
                                          [&](const ProfileRecord &r) { return r.profileId() == id; });
    return match == records.cend() ? -1 : int(match - records.cbegin());
}

ProfileWriteResult ProfileStore::deleteRecord(const ProfileRecord &shown)
{
    loadKey();
    ProfileListResult list = read();
    if (!list.ok())
        return ProfileWriteResult{list.error};
    const int position = positionOf(list.records, shown);
    if (position < 0)
        return goneResult();
    list.records.removeAt(position);
    ProfileWriteResult result = write(list.records);
    // This is the index the record had. After removing index 1 of three, it is where the former
    // third record now stands.
    if (result.ok())
        result.position = position;
    return result;
}

ProfileWriteResult ProfileStore::replaceRecord(const ProfileRecord &shown, const ProfileRecord &record)
{
    loadKey();
    const ProfileListResult list = read();
    if (!list.ok())
        return ProfileWriteResult{list.error};
    // Unlike the upserts, this does not append when the record is missing, so saving an old view
    // cannot bring back a profile deleted meanwhile.
    const int position = positionOf(list.records, shown);
    if (position < 0)
        return goneResult();
    return placeAndWrite(list.records, position, record);
}

QString ProfileStore::newProfileName(const QList<ProfileRecord> &records)
{
    // Starts after the count, so gaps below it are not filled: "Profile 1" and "Profile 3" give a
    // start of 3, which is taken, and the result is "Profile 4".
    return freeProfileName(records, records.size() + 1);
}

QString ProfileStore::freeProfileName(const QList<ProfileRecord> &records, qsizetype first)
{
    QSet<QString> used;
    for (const ProfileRecord &record : records)
        used.insert(record.name());
    qsizetype number = first;
    // Ends after at most one step for each used name, since the set is finite.
    while (used.contains(kProfilePrefix + QString::number(number)))
        ++number;
    return kProfilePrefix + QString::number(number);
}

std::optional<QString> ProfileStore::newProfileName() const
{
    const ProfileListResult list = read();
    // nullopt keeps an unreadable list apart from an empty one, for which the name would be
    // "Profile 1".
    if (!list.ok())
        return std::nullopt;
    return newProfileName(list.records);
}

QString ProfileStore::generateProfileId(const QString &prefix)
{
    static constexpr char kHex[] = "0123456789abcdef";
    QString digits;
    digits.reserve(8);
    // bounded(16) gives 0 to 15, one index for each digit. Ids made in the same millisecond differ
    // only by these eight digits, and the result is not compared with stored ids.
    for (int i = 0; i < 8; ++i)
        digits.append(QLatin1Char(kHex[QRandomGenerator::global()->bounded(16)]));
    return prefix + QString::number(QDateTime::currentMSecsSinceEpoch()) + QLatin1Char('_') + digits;
}

void ProfileStore::saveProfileLocally(const QString &name, const QString &url, const QString &username,
                                      const QString &password, const QString &profileId, const QString &type,
                                      const std::optional<QString> &key, bool isKeyAccess, bool isHiddenKey)
{
    const ProfileRecord record = ProfileRecord::forUpsert(name, url, username, password, profileId, type,
                                                          QDateTime::currentMSecsSinceEpoch(), key, isKeyAccess,
                                                          isHiddenKey);
    // The match is by name, so saving under an existing name replaces that record whole, its
    // profile id included. A failure reaches only the log; the caller gets no sign of it.
    const ProfileWriteResult result = upsertByName(record);
    if (!result.ok())
        logLine(lcProfiles(), QStringLiteral("❌ Error saving profile locally: ") + result.error);
}

} // namespace qorvex
