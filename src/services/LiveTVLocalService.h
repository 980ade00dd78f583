#pragma once

#include "models/CatalogueRecord.h"

#include <QCoroTask>
#include <QString>

namespace qorvex {

class Preferences;

// The live categories and channels of the multi-view channel selector that need no request: the stored
// live record of the profile ("live_tv_data_" + profile id: `categories`, and `channels` keyed by
// category id), else the three demo categories with the lists the caller gives. Failures (no record for
// a profile that is not the demo, a stored value of the wrong kind, a store or JSON failure) are thrown
// as ServiceError.
class LiveTVLocalService
{
public:
    static QCoro::Task<CategoryRecords> fetchLiveCategoriesWithLocal(QString profileId, bool isDemo, StreamRecords list1,
                                                                     StreamRecords list2, StreamRecords list3,
                                                                     Preferences *store = nullptr);
    static QCoro::Task<StreamRecords> fetchChannelsByCategoryWithLocal(QString profileId, QString categoryId, bool isDemo,
                                                                       StreamRecords list1, StreamRecords list2,
                                                                       StreamRecords list3, Preferences *store = nullptr);

    // The demo categories: "demo_cat_1" "General", "demo_cat_2" "Entertainment", "demo_cat_3" "Kids",
    // each holding the matching list.
    static CategoryRecords demoCategories(const StreamRecords &list1, const StreamRecords &list2,
                                          const StreamRecords &list3);

    static constexpr auto kNotFound = "Local data not found. Please download data first.";
};

} // namespace qorvex
