#pragma once

#include <QString>

namespace qorvex::bench {

struct GeneratedPlaylist
{
    QString path;
    qint64 bytes = 0;
    qint64 entries = 0;          // #EXTINF: entries written
    qint64 distinctAddresses = 0;
    bool ok = false;
};

// Writes a playlist shaped like a large provider export: a header, then `entries` entries with tvg-id,
// tvg-name, tvg-logo and group-title attributes, about a fifth live channels, the rest films
// ("Title (2019)") and series episodes ("Title S01 E02"), some Arabic names, a few #EXTVLCOPT lines, and
// about half of the entries repeating the address of an earlier one (in another group), as real
// exports do. The same entries and seed always give the same bytes.
GeneratedPlaylist generatePlaylist(const QString &path, qint64 entries, quint64 seed = 20260101);

} // namespace qorvex::bench
