/*
 * Serves live categories and channels from the profile's stored record, or from lists the caller
 * passes in for the demo profile. Both fetches follow the same path: read the record, use the
 * wanted section if it is there, otherwise throw kNotFound unless `isDemo` is set. Stored data
 * therefore wins over the demo lists even for a demo profile. The demo category ids tie the two
 * fetches together, as the first hands them out and the second maps them back to lists.
 */
#include "services/LiveTVLocalService.h"

#include "platform/ConsoleLog.h"
#include "services/LocalDataService.h"
#include "services/ServiceError.h"

#include <QJsonArray>

namespace qorvex {

namespace {

// A JSON null counts as missing, like an absent key. A value of the wrong type still counts as
// present, and it is left to the caller to reject it.
bool has(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue v = object.value(key);
    return !v.isUndefined() && !v.isNull();
}

// `what` completes the message, as in "the stored categories are not a list". An empty array is
// valid and yields an empty result, not an error.
QJsonArray listOrThrow(const QJsonValue &value, const QString &what)
{
    if (!value.isArray())
        throw ServiceError(QStringLiteral("the stored %1 are not a list").arg(what));
    return value.toArray();
}

} // namespace

CategoryRecords LiveTVLocalService::demoCategories(const StreamRecords &list1, const StreamRecords &list2,
                                                   const StreamRecords &list3)
{
    const auto make = [](const char *id, const char *name, const StreamRecords &channels) {
        return CategoryRecord{QJsonObject{{QStringLiteral("category_id"), QString::fromLatin1(id)},
                                          {QStringLiteral("category_name"), QString::fromLatin1(name)}},
                              channels, nullptr};
    };
    return {make("demo_cat_1", "General", list1), make("demo_cat_2", "Entertainment", list2),
            make("demo_cat_3", "Kids", list3)};
}

QCoro::Task<CategoryRecords> LiveTVLocalService::fetchLiveCategoriesWithLocal(QString profileId, bool isDemo,
                                                                              StreamRecords list1, StreamRecords list2,
                                                                              StreamRecords list3, Preferences *store)
{
    // A null `store` selects the shared preferences. A stored text that is not a JSON object
    // throws here, before the demo fallback is reached, so `isDemo` does not hide a damaged
    // record.
    const std::optional<QJsonObject> record = LocalDataService::getLocalData(profileId, store);
    if (record && has(*record, QLatin1StringView("categories"))) {
        logLine(lcCatalogue(), QStringLiteral("Using local data for categories"));
        const QJsonArray rows = listOrThrow(record->value(QLatin1StringView("categories")), QStringLiteral("categories"));
        CategoryRecords out;
        out.reserve(rows.size());
        // A row that is not an object becomes an empty object, which keeps the number and order of
        // rows. The channel list stays unset here, unlike in the demo categories, which carry
        // theirs.
        for (const QJsonValue &row : rows)
            out.append(CategoryRecord{row.toObject(), std::nullopt, nullptr});
        co_return out;
    }
    if (!isDemo)
        throw ServiceError(QString::fromLatin1(kNotFound));
    co_return demoCategories(list1, list2, list3);
}

QCoro::Task<StreamRecords> LiveTVLocalService::fetchChannelsByCategoryWithLocal(QString profileId, QString categoryId,
                                                                               bool isDemo, StreamRecords list1,
                                                                               StreamRecords list2, StreamRecords list3,
                                                                               Preferences *store)
{
    const std::optional<QJsonObject> record = LocalDataService::getLocalData(profileId, store);
    if (record && has(*record, QLatin1StringView("channels"))) {
        // Qt returns an empty object when `channels` is not an object, and an undefined value for
        // an id it does not hold. Both cases continue below as a category that is not stored.
        const QJsonValue entry = record->value(QLatin1StringView("channels")).toObject().value(categoryId);
        if (!entry.isUndefined() && !entry.isNull()) {
            logLine(lcCatalogue(), QStringLiteral("Using local data for category ") + categoryId);
            const QJsonArray rows = listOrThrow(entry, QStringLiteral("channels of ") + categoryId);
            StreamRecords out;
            out.reserve(rows.size());
            for (const QJsonValue &row : rows)
                out.append(StreamRecord(row.toObject()));
            co_return out;
        }
    }
    if (!isDemo)
        throw ServiceError(QString::fromLatin1(kNotFound));
    // These ids must stay equal to the ones demoCategories gives out; any other id yields an empty
    // list for a demo profile instead of an error.
    if (categoryId == QLatin1String("demo_cat_1"))
        co_return list1;
    if (categoryId == QLatin1String("demo_cat_2"))
        co_return list2;
    if (categoryId == QLatin1String("demo_cat_3"))
        co_return list3;
    co_return StreamRecords{};
}

} // namespace qorvex
