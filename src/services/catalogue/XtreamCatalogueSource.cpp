#include "services/catalogue/XtreamCatalogueSource.h"

#include "services/XtreamClient.h"

namespace qorvex {

namespace {

struct KindRequests
{
    XtreamAction categories;
    XtreamAction items;
    const char *categoriesFailure;
    const char *itemsFailure;
};

KindRequests requestsFor(CatalogueKind kind)
{
    switch (kind) {
    case CatalogueKind::Live:
        return {XtreamAction::LiveCategories, XtreamAction::LiveStreams, "Failed to load live categories",
                "Failed to load channels"};
    case CatalogueKind::Movie:
        return {XtreamAction::VodCategories, XtreamAction::VodStreams, "Failed to load movie categories",
                "Failed to load movies"};
    case CatalogueKind::Series:
        return {XtreamAction::SeriesCategories, XtreamAction::Series, "Failed to load series categories",
                "Failed to load series"};
    }
    return requestsFor(CatalogueKind::Live);
}

} // namespace

XtreamCatalogueSource::XtreamCatalogueSource(XtreamAccount a)
    : account(std::move(a))
{
}

QCoro::Task<CategoryRecords> XtreamCatalogueSource::categories(CatalogueKind kind)
{
    const KindRequests r = requestsFor(kind);
    auto fetching = XtreamClient::fetchList(account, r.categories, QString(), QString::fromLatin1(r.categoriesFailure));
    const QList<QJsonObject> rows = co_await std::move(fetching);
    CategoryRecords out;
    out.reserve(rows.size());
    for (const QJsonObject &row : rows)
        out.append(CategoryRecord{row, std::nullopt});
    co_return out;
}

QCoro::Task<StreamRecords> XtreamCatalogueSource::items(CatalogueKind kind, QString categoryId)
{
    const KindRequests r = requestsFor(kind);
    auto fetching = XtreamClient::fetchList(account, r.items, categoryId, QString::fromLatin1(r.itemsFailure));
    const QList<QJsonObject> rows = co_await std::move(fetching);
    StreamRecords out;
    out.reserve(rows.size());
    for (const QJsonObject &row : rows)
        out.append(StreamRecord(row));
    co_return out;
}

} // namespace qorvex
