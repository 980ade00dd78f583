/*
 * Turns loosely typed page data into history entries and keeps them as JSON array text in
 * Preferences, under a separate key for each account and kind of item. The record builders fill an
 * ordered object, replacing missing values with defaults and masking addresses on the way in. The
 * save functions then pair that record with a key and a test for "same item" and pass all three to
 * storeFirst, which alone reads and writes the lists. A failure travels back as a text, empty
 * meaning success, and ends as a log line.
 */
#include "services/RecentlyWatched.h"

#include "platform/ConsoleLog.h"
#include "platform/LogCategories.h"
#include "platform/Preferences.h"
#include "platform/SecretMasker.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace qorvex {

namespace {

// The value under key, when present and not null.
std::optional<QVariant> present(const QVariantMap &map, const QString &key)
{
    const auto it = map.constFind(key);
    if (it == map.constEnd() || !it->isValid() || it->isNull())
        return std::nullopt;
    return *it;
}

// The text of the first value present and not null; else fallback.
QString first(std::initializer_list<QJsonValue> values, const QString &fallback)
{
    // Order is priority. An empty string is neither undefined nor null, so it is taken and stops
    // the search before later candidates or the fallback.
    for (const QJsonValue &v : values) {
        if (!v.isUndefined() && !v.isNull())
            return jsonValueText(v);
    }
    return fallback;
}

QString textOr(const QVariantMap &map, const QString &key, const QString &fallback)
{
    // The value goes through QJsonValue so that numbers and other kinds get the same text form as
    // values read from JSON.
    const auto value = present(map, key);
    return value ? jsonValueText(QJsonValue::fromVariant(*value)) : fallback;
}

// The raw texts of the elements of a JSON array text that QJsonDocument already accepted as an array.
QList<QByteArray> arrayElements(const QByteArray &text)
{
    // Cuts at the commas of the outer array without decoding anything: [{"a":[1,2]},"x,y"] gives
    // {"a":[1,2]} and "x,y", because the first inner comma is at depth 3 and the second is inside
    // a string. Scanning bytes is enough, since the bytes of a multi-byte UTF-8 character never
    // equal an ASCII bracket, quote or comma.
    QList<QByteArray> out;
    int depth = 0;
    bool inString = false;
    qsizetype start = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (inString) {
            // The byte after a backslash is skipped, so an escaped quote does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Only the outer bracket brings the depth to 1; the first element begins right after
            // it.
            if (++depth == 1 && c == '[') {
                start = i + 1;
                continue;
            }
        } else if (c == ']' || c == '}') {
            // The last element has no comma behind it, so the outer closing bracket ends it. For
            // [] the remaining text is empty and nothing is added.
            if (--depth == 0) {
                const QByteArray element = text.mid(start, i - start).trimmed();
                if (!element.isEmpty())
                    out.append(element);
                break;
            }
        } else if (c == ',' && depth == 1) {
            out.append(text.mid(start, i - start).trimmed());
            start = i + 1;
        }
    }
    return out;
}

} // namespace

QString RecentlyWatchedRecord::watchedAt(const QDateTime &now)
{
    // Converted before the split, so that date and time both belong to the local zone.
    // Milliseconds are padded to three digits, as in 09:03:07.040.
    const QDateTime local = now.toLocalTime();
    return local.date().toString(Qt::ISODate) + QLatin1Char('T') + local.time().toString(QStringLiteral("HH:mm:ss.zzz"));
}

QString RecentlyWatchedRecord::storedAddress(const QString &address)
{
    return SecretMasker::maskStoredAddress(address);
}

RecentlyWatchedRecord RecentlyWatchedRecord::channel(const QVariantMap &channel, const AccountParts &account,
                                                     const std::optional<QString> &playedAddress,
                                                     const QDateTime &now)
{
    RecentlyWatchedRecord record;
    OrderedJsonObject &o = record.object;
    // The order of these inserts is the key order of the stored text, so moving a line changes the
    // format.
    o.insert(QStringLiteral("name"), textOr(channel, QStringLiteral("name"), QStringLiteral("Unknown Channel")));
    o.insert(QStringLiteral("stream_icon"), textOr(channel, QStringLiteral("stream_icon"), QString()));
    o.insert(QStringLiteral("stream_id"), textOr(channel, QStringLiteral("stream_id"), QString()));
    // A given playedAddress wins even when it is empty; the channel's own address is read only for
    // nullopt.
    const QString address = playedAddress ? *playedAddress : textOr(channel, QStringLiteral("stream_url"), QString());
    // Masked before it enters the object, so streamUrl() and the duplicate test work with the
    // masked form, which is also what earlier entries hold.
    o.insert(QStringLiteral("stream_url"), storedAddress(address));
    o.insert(QStringLiteral("container_extension"), textOr(channel, QStringLiteral("container_extension"), QStringLiteral("ts")));
    o.insert(QStringLiteral("watched_at"), watchedAt(now));
    // This field uses cleanedAccountSuffix while channelsKey builds the list's key with
    // accountSuffix, so the two are derived separately.
    o.insert(QStringLiteral("server_key"), cleanedAccountSuffix(account));
    o.insert(QStringLiteral("user_id"), QStringLiteral("local_user"));
    const auto info = present(channel, QStringLiteral("info"));
    // The field is written even without usable info, as an empty object, so entries have the same
    // set of keys.
    o.insert(QStringLiteral("channel_info"),
             info && info->canConvert<QVariantMap>() ? QJsonObject::fromVariantMap(info->toMap()) : QJsonObject());
    return record;
}

RecentlyWatchedRecord RecentlyWatchedRecord::movie(const QJsonObject &movieData, const std::optional<QString> &streamId,
                                                   const QString &videoUrl, const AccountParts &account,
                                                   const QDateTime &now)
{
    const QJsonValue infoValue = movieData.value(QLatin1StringView("info"));
    const QJsonObject info = infoValue.isObject() ? infoValue.toObject() : QJsonObject();
    RecentlyWatchedRecord record;
    OrderedJsonObject &o = record.object;
    // The details in info come first, then the outer map: a null name in info with "A" outside
    // gives "A", and "Untitled Movie" appears only when both are missing or null.
    o.insert(QStringLiteral("name"), first({info.value(QLatin1StringView("name")), movieData.value(QLatin1StringView("name"))},
                                           QStringLiteral("Untitled Movie")));
    o.insert(QStringLiteral("stream_icon"), first({info.value(QLatin1StringView("movie_image")), info.value(QLatin1StringView("cover_big")),
                                                   movieData.value(QLatin1StringView("stream_icon"))},
                                                  QString()));
    // Stored as text from either source, so a numeric id in movieData becomes a JSON string.
    // saveRecentlyWatchedMovie depends on this when it compares values.
    o.insert(QStringLiteral("stream_id"), streamId ? *streamId : first({movieData.value(QLatin1StringView("stream_id"))}, QString()));
    o.insert(QStringLiteral("stream_url"), storedAddress(videoUrl));
    o.insert(QStringLiteral("container_extension"),
             first({movieData.value(QLatin1StringView("container_extension"))}, QStringLiteral("mp4")));
    o.insert(QStringLiteral("watched_at"), watchedAt(now));
    o.insert(QStringLiteral("server_key"), cleanedAccountSuffix(account));
    o.insert(QStringLiteral("user_id"), QStringLiteral("local_user"));
    o.insert(QStringLiteral("movie_info"), info);
    return record;
}

RecentlyWatchedRecord RecentlyWatchedRecord::series(const QJsonObject &seriesInfo, const QString &seriesId,
                                                    const AccountParts &account, const QDateTime &now)
{
    const QJsonValue infoValue = seriesInfo.value(QLatin1StringView("info"));
    const QJsonObject info = infoValue.isObject() ? infoValue.toObject() : QJsonObject();
    // Worked out once because the entry carries the same picture under both stream_icon and cover.
    const QString cover = first({info.value(QLatin1StringView("cover")), seriesInfo.value(QLatin1StringView("cover"))}, QString());
    RecentlyWatchedRecord record;
    OrderedJsonObject &o = record.object;
    o.insert(QStringLiteral("name"), first({info.value(QLatin1StringView("name"))}, QStringLiteral("Unknown Series")));
    // The id inside info takes precedence; the page's seriesId fills in when that one is missing
    // or null.
    o.insert(QStringLiteral("series_id"), first({info.value(QLatin1StringView("series_id"))}, seriesId));
    o.insert(QStringLiteral("stream_icon"), cover);
    o.insert(QStringLiteral("cover"), cover);
    o.insert(QStringLiteral("watched_at"), watchedAt(now));
    // The same suffix that ends the list's key in seriesKey, so entry and key agree.
    o.insert(QStringLiteral("server_key"), recently_watched::seriesSuffix(account));
    o.insert(QStringLiteral("series_info"), info);
    return record;
}

// These accessors read back from the object, so there is no second copy to keep in step. series()
// inserts neither stream_id nor stream_url, which leaves the other two nothing to find in a series
// record.
QString RecentlyWatchedRecord::name() const { return object.value(QStringLiteral("name")).toString(); }
QString RecentlyWatchedRecord::streamId() const { return object.value(QStringLiteral("stream_id")).toString(); }
QString RecentlyWatchedRecord::streamUrl() const { return object.value(QStringLiteral("stream_url")).toString(); }

namespace recently_watched {

QString storeFirst(Preferences &store, const QString &key, const RecentlyWatchedRecord &record,
                   const SameItem &sameItem)
{
    // Holds the raw texts of the entries to keep. Every check on the old value returns before
    // setString is reached, which is what leaves an unreadable list untouched.
    QList<QByteArray> kept;
    if (const std::optional<QString> stored = store.getString(key)) {
        const QByteArray text = stored->toUtf8();
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
        if (error.error != QJsonParseError::NoError)
            return QStringLiteral("the stored list is not JSON: ") + error.errorString();
        if (!doc.isArray())
            return QStringLiteral("the stored list is not a JSON array");
        // The same array in two forms: raw keeps the exact bytes to write back, entries gives the
        // values to test. Index i must mean the same element in both.
        const QList<QByteArray> raw = arrayElements(text);
        const QJsonArray entries = doc.array();
        for (qsizetype i = 0; i < entries.size() && i < raw.size(); ++i) {
            // An element that is not an object is tested as an empty object, and is kept unless
            // the test accepts that.
            if (!sameItem(entries.at(i).toObject()))
                kept.append(raw.at(i));
        }
    } else if (store.contains(key)) {
        // The key exists but getString gave no text, so it holds another kind of value, which must
        // not be overwritten. A key that does not exist passes both branches and starts a new
        // list.
        return QStringLiteral("the stored list is not a text");
    }
    // Added after the filtering, so an item watched again moves to the front instead of appearing
    // twice.
    kept.prepend(record.json().toJson());
    // Cuts from the end, where the oldest entries are: 20 kept entries and the new one make 21,
    // and the last is dropped.
    if (kept.size() > kMaxEntries)
        kept.resize(kMaxEntries);
    // The array is joined by hand because going through QJsonDocument would sort the keys of each
    // object and could rewrite its numbers.
    if (!store.setString(key, QString::fromUtf8("[" + kept.join(',') + "]")))
        return QStringLiteral("the preferences store could not be written");
    return {};
}

QString channelsKey(const AccountParts &account)
{
    return QStringLiteral("recently_watched_channels_") + accountSuffix(account);
}

void updateRecentlyWatchedChannels(Preferences &store, const QVariantMap &channel, const AccountParts &account,
                                   const std::optional<QString> &playedAddress, const QDateTime &now)
{
    // Built before the comparison, so id, address and name are compared in the form in which they
    // will be stored.
    const RecentlyWatchedRecord record = RecentlyWatchedRecord::channel(channel, account, playedAddress, now);
    const QString id = record.streamId();
    const QString url = record.streamUrl();
    const QString name = record.name();
    const SameItem same = [&](const QJsonObject &stored) {
        // Ids are compared as texts, so a stored id of another JSON type is converted first. The
        // contains() check keeps an entry without stream_id from matching through the text of a
        // missing value; it can still match below.
        if (jsonValueText(stored.value(QStringLiteral("stream_id"))) == id && stored.contains(QStringLiteral("stream_id")))
            return true;
        // Address and name must both agree; a shared address under another name is a different
        // item.
        return stored.value(QStringLiteral("stream_url")).toString() == url
            && stored.value(QStringLiteral("name")).toString() == name;
    };
    const QString error = storeFirst(store, channelsKey(account), record, same);
    if (error.isEmpty())
        logLine(lcStorage(), QStringLiteral("Channel saved successfully: ") + name);
    else
        logLine(lcStorage(), QStringLiteral("Error updating recently watched channels: ") + error);
}

QString moviesKey(const AccountParts &account)
{
    return QStringLiteral("recently_watched_movies_") + cleanedAccountSuffix(account);
}

void saveRecentlyWatchedMovie(Preferences &store, const RecentlyWatchedRecord &record, const AccountParts &account)
{
    const QJsonValue id = record.json().value(QStringLiteral("stream_id"));
    const QJsonValue url = record.json().value(QStringLiteral("stream_url"));
    const QJsonValue name = record.json().value(QStringLiteral("name"));
    // QJsonValue equality includes the type: a stored number 42 does not equal the record's "42".
    // Such an entry can still give way when its address and name match.
    const QString failure = storeFirst(store, moviesKey(account), record, [&](const QJsonObject &stored) {
        return stored.value(QLatin1StringView("stream_id")) == id
            || (stored.value(QLatin1StringView("stream_url")) == url && stored.value(QLatin1StringView("name")) == name);
    });
    if (!failure.isEmpty())
        logLine(lcStorage(), QStringLiteral("Error saving recently watched movie: ") + failure);
}

QString seriesSuffix(const AccountParts &account)
{
    // The empty second argument replaces the default for missing parts. The profile id is the last
    // part, so appending is enough to mark its absence: "S|U|D|" becomes "S|U|D|null".
    QString suffix = accountSuffix(account, QString());
    if (!account.profileId)
        suffix += QStringLiteral("null");
    return suffix;
}

QString seriesKey(const AccountParts &account)
{
    return QStringLiteral("recently_watched_series_") + seriesSuffix(account);
}

void saveRecentlyWatchedSeries(Preferences &store, const RecentlyWatchedRecord &record, const AccountParts &account)
{
    // Both sides go through jsonValueText, so unlike in the film list the JSON type of the id does
    // not decide the match.
    const QString id = jsonValueText(record.json().value(QStringLiteral("series_id")));
    const QString failure = storeFirst(store, seriesKey(account), record, [&](const QJsonObject &stored) {
        return jsonValueText(stored.value(QLatin1StringView("series_id"))) == id;
    });
    if (!failure.isEmpty())
        logLine(lcStorage(), QStringLiteral("Error saving series locally: ") + failure);
}

} // namespace recently_watched

} // namespace qorvex
