/*
 * Fetches an account's categories and items through XtreamClient and wraps each returned JSON
 * object in a record, in the order received. Both loaders first pick the action and failure text
 * for the catalogue kind, then await the request. Categories are converted on the spot, while a
 * long item list is converted on a worker thread and awaited.
 */
#include "services/catalogue/XtreamCatalogueSource.h"

#include "services/XtreamClient.h"

#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

namespace qorvex {

namespace {

struct KindRequests
{
    XtreamAction categories;
    XtreamAction items;
    const char *categoriesFailure;
    const char *itemsFailure;
};

// The switch has no default, so a compiler that checks enum switches can point out a kind added
// later.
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
    // Reached only by a value outside the three kinds, which is treated as Live; the recursion
    // ends at once because Live returns inside the switch.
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
    QList<QJsonObject> rows = co_await std::move(fetching);
    // 4095 rows are converted right here, 4096 go to the worker.
    if (rows.size() < kWorkerConversionRows)
        co_return toStreamRecords(std::move(rows));
    // A category of tens of thousands of channels is made into records on a worker, which also frees the
    // reply's rows: the UI thread does not walk the whole list.
    auto converting = QtConcurrent::run(&XtreamCatalogueSource::toStreamRecords, std::move(rows));
    StreamRecords out = co_await converting;
    co_return out;
}

StreamRecords XtreamCatalogueSource::toStreamRecords(QList<QJsonObject> rows)
{
    StreamRecords out;
    out.reserve(rows.size());
    // The list is this function's own parameter, so each object can be moved out of it instead of
    // copied.
    for (QJsonObject &row : rows)
        out.append(StreamRecord(std::move(row)));
    return out;
}

} // namespace qorvex
