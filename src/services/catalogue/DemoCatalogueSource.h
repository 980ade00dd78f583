#pragma once

#include "services/catalogue/CatalogueSource.h"

namespace qorvex {

// The demo profile's built-in live catalogue: three categories of 3, 2 and 1 channels, named in the
// interface language of the moment of the call, whose channels play the demo clips (DemoMedia). Built
// anew on every call. The demo films and series are handed over by the home hub, so this source has
// no film or series categories.
class DemoCatalogueSource : public CatalogueSource
{
public:
    OpenedProfile::Kind profileKind() const override { return OpenedProfile::Kind::Demo; }
    QCoro::Task<CategoryRecords> categories(CatalogueKind kind) override;
    QCoro::Task<StreamRecords> items(CatalogueKind kind, QString categoryId) override;

    static CategoryRecords liveCategories();
};

} // namespace qorvex
