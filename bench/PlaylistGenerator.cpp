/*
 * Builds a synthetic M3U playlist as a pure function of the entry count and the seed. The writing
 * loop decides for each position whether to introduce a new id or repeat an earlier one, and the
 * entry writer derives the whole text from the id and the seed through a hash. Nothing about past
 * entries is stored: a count of the ids used so far is enough to write one of them again. Text
 * gathers in one string that goes to the file in blocks, and the result is marked ok only after
 * the last block has been written.
 */
#include "PlaylistGenerator.h"

#include <QFile>

#include <array>
#include <string>
#include <string_view>

namespace qorvex::bench {

namespace {

// Each step can be undone, so different inputs never give the same output. The addition comes
// first because zero would otherwise pass through the shifts and multiplications unchanged.
quint64 mix(quint64 x)
{
    // splitmix64
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

template <size_t N>
std::string_view pick(const std::array<std::string_view, N> &list, quint64 r)
{
    return list[r % N];
}

// The order and length of these lists are part of the output: adding, removing or moving a word
// changes the bytes that a given seed produces.
constexpr std::array<std::string_view, 48> kWords = {
    "Night", "Shadow", "Return", "Empire", "Silent", "River", "Last", "Kingdom", "Stranger", "Code",
    "Blue", "Winter", "Fire", "Lost", "City", "Secret", "Dark", "Ocean", "Golden", "Storm",
    "Hidden", "Road", "Legacy", "Iron", "Dream", "Echo", "Wild", "Broken", "House", "Crown",
    "Edge", "Frontier", "Signal", "Garden", "Hunter", "Island", "Journey", "Mirror", "Orbit", "Prince",
    "Rising", "Summer", "Tide", "Valley", "Wolf", "Harbor", "Falcon", "Legend"};

constexpr std::array<std::string_view, 16> kArabicWords = {
    "الحب", "الليل", "المدينة", "البحر", "الصحراء", "القمر", "الطريق", "الحلم",
    "السر", "الفارس", "الزمن", "النور", "الوطن", "الذهب", "الحكاية", "العودة"};

constexpr std::array<std::string_view, 12> kLiveBrands = {
    "BEIN SPORTS", "MBC", "AL JAZEERA", "ROTANA", "SKY SPORTS", "CANAL+", "TF1", "BBC ONE", "ESPN",
    "OSN", "DUBAI TV", "NILE TV"};

constexpr std::array<std::string_view, 8> kLiveGroups = {
    "AR| SPORTS", "AR| NEWS", "AR| MBC", "FR| GENERAL", "UK| ENTERTAINMENT", "US| SPORTS", "AR| KIDS",
    "EN| DOCUMENTARY"};

constexpr std::array<std::string_view, 10> kFilmGroups = {
    "VOD | Action", "VOD | Drama", "VOD | Comedy", "VOD | Arabic أفلام عربية", "VOD | Horror",
    "VOD | Family", "VOD | Thriller", "VOD | 4K", "VOD | French", "VOD | Turkish"};

constexpr std::array<std::string_view, 8> kSeriesGroups = {
    "SERIES | Drama", "SERIES | Crime", "SERIES | Arabic مسلسلات", "SERIES | Netflix", "SERIES | Turkish",
    "SERIES | Kids", "SERIES | Documentary", "SERIES | Comedy"};

// Used only for repeats, so an address seen again appears under a group that its first entry never
// has.
constexpr std::array<std::string_view, 4> kDuplicateGroups = {"ALL CHANNELS", "FAVOURITES", "NEW RELEASES",
                                                              "RECENTLY ADDED"};

// Pads with zeros up to width but never cuts: 7 with width 2 gives "07", and 123 stays "123".
void appendNumber(std::string &out, quint64 n, int width = 0)
{
    // The largest 64-bit number has 20 digits, so the buffer cannot overflow.
    char buf[24];
    int len = 0;
    // The body runs at least once, so zero is written as "0". Digits come out lowest first and are
    // copied backwards below.
    do {
        buf[len++] = char('0' + n % 10);
        n /= 10;
    } while (n);
    for (int i = len; i < width; ++i)
        out.push_back('0');
    while (len)
        out.push_back(buf[--len]);
}

enum class Kind { Live, Film, Series };

// One entry, made from its id alone, so that a repeat can be written again without keeping it.
void appendEntry(std::string &out, quint64 id, quint64 seed, std::string_view groupOverride)
{
    // All choices below take their bits from this one value, at different shifts so that they vary
    // separately.
    const quint64 r = mix(id ^ seed);
    // By the last decimal digit of r: 0 and 1 give a live channel, 2 to 5 a film, 6 to 9 a series
    // episode, or about 20, 40 and 40 percent.
    const Kind kind = r % 10 < 2 ? Kind::Live : r % 10 < 6 ? Kind::Film : Kind::Series;
    const bool arabic = (r >> 8) % 5 == 0;

    std::string name;
    std::string group;
    std::string url = "http://line.provider.example:8080/";
    std::string logo;
    switch (kind) {
    case Kind::Live:
        name = arabic ? "AR| " : "EN| ";
        name += pick(kLiveBrands, r >> 12);
        name += ' ';
        appendNumber(name, (r >> 20) % 12 + 1);
        name += (r >> 24) % 3 == 0 ? " FHD" : " HD";
        group = pick(kLiveGroups, r >> 28);
        url += "live/user8731/Xk29pQ/";
        appendNumber(url, id);
        url += ".ts";
        logo = "http://logos.provider.example/picons/";
        appendNumber(logo, (r >> 32) % 5000);
        logo += ".png";
        break;
    case Kind::Film:
        if (arabic) {
            name += pick(kArabicWords, r >> 12);
            name += ' ';
            name += pick(kArabicWords, r >> 16);
        } else {
            name += pick(kWords, r >> 12);
            name += ' ';
            name += pick(kWords, r >> 18);
            if ((r >> 24) % 2)
                (name += ' ') += pick(kWords, r >> 26);
        }
        name += " (";
        // Years run from 1980 to 2024; a remainder of 39 gives 2019.
        appendNumber(name, 1980 + (r >> 32) % 45);
        name += ')';
        group = pick(kFilmGroups, r >> 40);
        url += "movie/user8731/Xk29pQ/";
        appendNumber(url, id);
        url += (r >> 44) % 3 ? ".mkv" : ".mp4";
        logo = "https://image.tmdb.example/t/p/w600_and_h900_bestv2/";
        for (int i = 0; i < 27; ++i)
            logo.push_back("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"[mix(r + i) % 62]);
        logo += ".jpg";
        break;
    case Kind::Series:
        // Episodes of one show come in runs: the show is chosen by id / 10.
        {
            // Ids that share id / 10 get the same show value, hence the same title, group and
            // logo. Id 57 belongs to show 5 and becomes S06 E08. The kind still comes from each
            // id's own hash, so a run has gaps where an id became a film or a channel.
            const quint64 show = mix((id / 10) ^ seed);
            if ((show >> 8) % 5 == 0) {
                name += pick(kArabicWords, show >> 12);
                name += ' ';
                name += pick(kArabicWords, show >> 16);
            } else {
                name += pick(kWords, show >> 12);
                name += ' ';
                name += pick(kWords, show >> 18);
            }
            name += " S";
            appendNumber(name, (id / 10) % 6 + 1, 2);
            name += " E";
            appendNumber(name, id % 10 + 1, 2);
            group = pick(kSeriesGroups, show >> 40);
            url += "series/user8731/Xk29pQ/";
            appendNumber(url, id);
            url += ".mkv";
            logo = "https://image.tmdb.example/t/p/w185/";
            for (int i = 0; i < 27; ++i)
                logo.push_back("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"[mix(show + i) % 62]);
            logo += ".jpg";
        }
        break;
    }

    out += "#EXTINF:-1 tvg-id=\"";
    // Films and episodes keep the attribute with an empty value.
    if (kind == Kind::Live) {
        appendNumber(out, id);
    }
    out += "\" tvg-name=\"";
    out += name;
    out += "\" tvg-logo=\"";
    out += logo;
    out += "\" group-title=\"";
    // The override replaces only the group; name, logo and address stay those of the first entry.
    out += groupOverride.empty() ? std::string_view(group) : groupOverride;
    out += "\",";
    out += name;
    out += '\n';
    // Drawn from the id's hash, so a repeated channel carries the line again.
    if (kind == Kind::Live && (r >> 50) % 25 == 0)
        out += "#EXTVLCOPT:http-user-agent=Mozilla/5.0 (SMART-TV; Linux; Tizen 6.0)\n";
    out += url;
    out += '\n';
}

} // namespace

GeneratedPlaylist generatePlaylist(const QString &path, qint64 entries, quint64 seed)
{
    GeneratedPlaylist result;
    result.path = path;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return result;

    std::string out;
    out.reserve(1 << 21);
    out += "#EXTM3U url-tvg=\"http://line.provider.example:8080/xmltv.php?username=user8731&password=Xk29pQ\"\n";
    quint64 distinct = 0;
    quint64 state = seed;
    for (qint64 i = 0; i < entries; ++i) {
        // This chain decides only between new and repeated entries, and which id to repeat; the
        // content of an entry does not depend on its position.
        state = mix(state);
        // Repeats wait until 17 ids exist, which also keeps the modulo below from dividing by
        // zero. The remainder stays under distinct, so it names an id already written.
        if (distinct > 16 && state % 2 == 0) {
            const quint64 earlier = (state >> 8) % distinct;
            appendEntry(out, earlier, seed, pick(kDuplicateGroups, state >> 40));
        } else {
            appendEntry(out, distinct++, seed, {});
        }
        // Flushing at 1 MiB with 2 MiB reserved leaves room for the entry that crosses the limit
        // without growing the string.
        if (out.size() >= (1 << 20)) {
            // A short write returns with ok still false and leaves the partial file in place.
            if (file.write(out.data(), qint64(out.size())) != qint64(out.size()))
                return result;
            out.clear();
        }
    }
    if (!out.empty() && file.write(out.data(), qint64(out.size())) != qint64(out.size()))
        return result;
    // Closing first flushes QFile's own buffer, so the size read next covers all the text.
    file.close();
    result.bytes = file.size();
    result.entries = entries;
    result.distinctAddresses = qint64(distinct);
    result.ok = true;
    return result;
}

} // namespace qorvex::bench
