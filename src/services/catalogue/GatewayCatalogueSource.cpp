/*
 * Fetches categories and items through ApiService and wraps the returned JSON rows in records, in
 * the order received. Live rows are rebuilt by liveChannel() into a fixed set of fields, while
 * film and series rows keep the fields they came with. Nothing is caught here, so a failed request
 * reaches the caller through the awaited task.
 */
#include "services/catalogue/GatewayCatalogueSource.h"

#include "models/AccountKey.h"
#include "services/ApiService.h"

namespace qorvex {

GatewayCatalogueSource::GatewayCatalogueSource(std::optional<QString> u, std::optional<QString> p)
    : username(std::move(u))
    , password(std::move(p))
{
}

QString GatewayCatalogueSource::streamType(CatalogueKind kind)
{
    switch (kind) {
    case CatalogueKind::Live:
        return QStringLiteral("live");
    case CatalogueKind::Movie:
        return QStringLiteral("movie");
    case CatalogueKind::Series:
        return QStringLiteral("series");
    }
    // Reached only for a value outside the enumerators, which is treated as live.
    return QStringLiteral("live");
}

StreamRecord GatewayCatalogueSource::liveChannel(const QJsonObject &row, const std::optional<QString> &categoryId)
{
    const QString url = recordText(row, {QLatin1StringView("url")});
    const QJsonValue id = row.value(QLatin1StringView("stream_id"));
    const QJsonValue num = row.value(QLatin1StringView("num"));
    // A JSON null counts as missing for stream_id and num. A present id keeps its JSON type, so a
    // number stays a number.
    QJsonObject o{{QStringLiteral("name"), recordText(row, {QLatin1StringView("name")}, QStringLiteral("Unknown"))},
                  {QStringLiteral("stream_icon"), recordText(row, {QLatin1StringView("logo")})},
                  {QStringLiteral("stream_url"), url},
                  {QStringLiteral("stream_id"), id.isUndefined() || id.isNull() ? QJsonValue(stableTextId(url)) : id},
                  {QStringLiteral("num"), num.isUndefined() || num.isNull() ? QJsonValue(QString()) : num}};
    // Without an asked category the key is left out altogether rather than set to an empty text.
    if (categoryId)
        o.insert(QStringLiteral("category_id"), *categoryId);
    return StreamRecord(o);
}

QCoro::Task<CategoryRecords> GatewayCatalogueSource::categories(CatalogueKind kind)
{
    ApiService::setUserCredentials(username, password);
    auto fetching = ApiService::getCategories(streamType(kind));
    const QJsonArray rows = co_await std::move(fetching);
    CategoryRecords out;
    // nullopt says that the channels did not come with the category, which differs from a category
    // whose list is empty.
    for (const QJsonValue &row : rows)
        out.append(CategoryRecord{row.toObject(), std::nullopt});
    co_return out;
}

QCoro::Task<StreamRecords> GatewayCatalogueSource::items(CatalogueKind kind, QString categoryId)
{
    ApiService::setUserCredentials(username, password);
    auto fetching = ApiService::getStreams(streamType(kind), categoryId);
    const QJsonArray rows = co_await std::move(fetching);
    StreamRecords out;
    out.reserve(rows.size());
    // toObject() gives an empty object for a row that is not a map, so such a row still yields a
    // record and the result has as many entries as the answer.
    for (const QJsonValue &row : rows)
        out.append(kind == CatalogueKind::Live ? liveChannel(row.toObject(), categoryId) : StreamRecord(row.toObject()));
    co_return out;
}

QCoro::Task<StreamRecords> GatewayCatalogueSource::allLiveChannels()
{
    auto fetching = ApiService::getStreams(QStringLiteral("live"));
    const QJsonArray rows = co_await std::move(fetching);
    StreamRecords out;
    out.reserve(rows.size());
    for (const QJsonValue &row : rows)
        out.append(liveChannel(row.toObject(), std::nullopt));
    co_return out;
}

} // namespace qorvex
