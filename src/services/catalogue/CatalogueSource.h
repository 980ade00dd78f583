#pragma once

#include "models/CatalogueRecord.h"
#include "models/OpenedProfile.h"

#include <QCoroTask>

#include <memory>

namespace qorvex {

// What a content screen browses: live channels, films or series.
enum class CatalogueKind { Live, Movie, Series };

// One source of catalogue data for one kind of profile (demo, playlist file, gateway, Xtream-codes).
// A source answers as its kind of profile does, with no caching, ordering or hiding: those are the
// screens' rules. Failures are thrown as ServiceError where the source has any to report.
//
// A screen owns its sources and may be closed while a request is in flight: the operations copy what
// they need before their first suspension and never touch the source after it.
class CatalogueSource
{
public:
    virtual ~CatalogueSource() = default;

    virtual OpenedProfile::Kind profileKind() const = 0;
    virtual QCoro::Task<CategoryRecords> categories(CatalogueKind kind) = 0;
    virtual QCoro::Task<StreamRecords> items(CatalogueKind kind, QString categoryId) = 0;
};

// The source of that kind for the profile (one per screen: the playlist file source holds the
// screen's one parse).
std::unique_ptr<CatalogueSource> makeCatalogueSource(OpenedProfile::Kind kind, const OpenedProfile &profile);

} // namespace qorvex
