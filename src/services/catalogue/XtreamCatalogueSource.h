#pragma once

#include "services/catalogue/CatalogueSource.h"

namespace qorvex {

// An Xtream-codes account's catalogue, straight from its panel (XtreamClient): the panel's objects as
// they come. A status other than 200 fails with the kind's own text ("Failed to load live categories",
// "Failed to load channels", ...); a transport, JSON or shape failure with its own text. No time-out:
// a panel that never answers leaves the load pending.
class XtreamCatalogueSource : public CatalogueSource
{
public:
    explicit XtreamCatalogueSource(XtreamAccount account);

    OpenedProfile::Kind profileKind() const override { return OpenedProfile::Kind::Xtream; }
    QCoro::Task<CategoryRecords> categories(CatalogueKind kind) override;
    QCoro::Task<StreamRecords> items(CatalogueKind kind, QString categoryId) override;

    // Lists at least this long are made into records on a worker.
    static constexpr qsizetype kWorkerConversionRows = 4096;

private:
    static StreamRecords toStreamRecords(QList<QJsonObject> rows);

    XtreamAccount account;
};

} // namespace qorvex
