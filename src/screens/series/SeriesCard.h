#pragma once

#include "models/CatalogueRecord.h"

namespace qorvex::series_card {

// The title of a series card: `name`, else "Unknown Series".
QString title(const StreamRecord &series);
// The poster address: `cover` when the entry has one (an empty one too), else `stream_icon`, else "".
QString poster(const StreamRecord &series);
// The rating chip: `rating` when the entry has one (an empty one too), else `rating_5based`, else
// "0.0"; as a number of at most 10 with one decimal.
QString rating(const StreamRecord &series);

} // namespace qorvex::series_card
