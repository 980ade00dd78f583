/*
 * Builds the data source that answers for one kind of profile.
 */
#include "services/catalogue/CatalogueSource.h"

#include "services/catalogue/DemoCatalogueSource.h"
#include "services/catalogue/GatewayCatalogueSource.h"
#include "services/catalogue/PlaylistFileSource.h"
#include "services/catalogue/XtreamCatalogueSource.h"

namespace qorvex {

// A new source is built per call and the caller owns it; CategoryCatalogue::source keeps one per
// kind.
std::unique_ptr<CatalogueSource> makeCatalogueSource(OpenedProfile::Kind kind, const OpenedProfile &profile)
{
    switch (kind) {
    case OpenedProfile::Kind::Demo:
        return std::make_unique<DemoCatalogueSource>();
    case OpenedProfile::Kind::PlaylistFile:
        // A profile without a path gets a source too, with an empty path.
        return std::make_unique<PlaylistFileSource>(profile.m3uFilePath.value_or(QString()));
    case OpenedProfile::Kind::Gateway:
        return std::make_unique<GatewayCatalogueSource>(profile.username, profile.password);
    case OpenedProfile::Kind::Xtream:
        return std::make_unique<XtreamCatalogueSource>(profile.account());
    }
    // Reached by a kind that no case names.
    return nullptr;
}

} // namespace qorvex
