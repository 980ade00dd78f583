/*
 * Two separate passes over a whole playlist text: one turns it into a validity flag and a list of
 * channels, the other returns a cleaned text with repeated entries removed. Both split at line
 * feeds and run every line through the same trimming helper, so they agree on what counts as
 * blank. Parsing carries the attributes of an #EXTINF: line forward to the next address, whereas
 * cleaning looks ahead to that address before deciding whether to keep the entry. Neither keeps
 * state between calls apart from the constant compiled patterns.
 */
#pragma once

// Slow, literal models of the playlist rules, used by the tests and the fuzz targets to check the
// streaming implementations: whole text in memory, split at "\n", regular expressions for the
// attributes. Kept deliberately independent of src/playlist.

#include "models/M3UChannel.h"

#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace qorvex::reference {

inline QString trimmed(const QString &s)
{
    // U+FEFF is not a space to QChar, so it is named here; otherwise a leading byte order mark
    // would hide "#EXTM3U" from the prefix tests.
    auto space = [](QChar c) { return c.isSpace() || c.unicode() == 0xFEFF; };
    qsizetype b = 0, e = s.size();
    while (b < e && space(s.at(b)))
        ++b;
    while (e > b && space(s.at(e - 1)))
        --e;
    return s.mid(b, e - b);
}

struct ParseOutcome
{
    bool valid = false;
    QList<M3UChannel> channels;
};

// "." of the patterns: anything but a line-break character.
#define QORVEX_REF_DOT "[^\\n\\r\\x{2028}\\x{2029}]"

inline std::optional<QString> firstCapture(const QRegularExpression &re, const QString &line)
{
    const QRegularExpressionMatch m = re.match(line);
    // No match and an empty capture stay distinct: group="" gives an empty string, a missing key
    // gives nullopt, and only the latter leads to the default group.
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1);
}

inline ParseOutcome parse(const QString &content)
{
    // The match starts at the leftmost comma with no line break after it, so "#EXTINF:-1,News,
    // Late" gives "News, Late".
    static const QRegularExpression nameRe(QStringLiteral("," "(" QORVEX_REF_DOT "*?)\\z"));
    static const QRegularExpression tvgLogoRe(QStringLiteral("tvg-logo=\"(" QORVEX_REF_DOT "*?)\""));
    static const QRegularExpression logoRe(QStringLiteral("logo=\"(" QORVEX_REF_DOT "*?)\""));
    static const QRegularExpression groupTitleRe(QStringLiteral("group-title=\"(" QORVEX_REF_DOT "*?)\""));
    static const QRegularExpression groupRe(QStringLiteral("group=\"(" QORVEX_REF_DOT "*?)\""));

    ParseOutcome out;
    const QStringList lines = content.split(QLatin1Char('\n'));
    // split() keeps empty parts, so even empty content has a first line.
    out.valid = trimmed(lines.first()).startsWith(QLatin1String("#EXTM3U"))
        || content.contains(QLatin1String("#EXTINF"));
    if (!out.valid)
        return out;

    std::optional<QString> name, logo, group;
    for (const QString &raw : lines) {
        const QString line = trimmed(raw);
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1String("#EXTINF:"))) {
            const std::optional<QString> n = firstCapture(nameRe, line);
            name = n ? trimmed(*n) : QStringLiteral(u"قناة غير معروفة");
            logo = firstCapture(tvgLogoRe, line);
            if (!logo || logo->isEmpty())
                logo = firstCapture(logoRe, line);
            group = firstCapture(groupTitleRe, line);
            if (!group || group->isEmpty())
                group = firstCapture(groupRe, line);
            continue;
        }
        if (line.startsWith(QLatin1Char('#')))
            continue;
        if (!line.contains(QLatin1String("://")))
            continue;
        // The fallback number counts all channels so far, named or not: after two channels, an
        // unnamed third gets 3.
        out.channels.append(M3UChannel(name ? *name : QStringLiteral(u"قناة ") + QString::number(out.channels.size() + 1),
                                       line, logo, group ? *group : QStringLiteral(u"غير مصنف")));
        // Cleared only once an address has used them, so blank lines, other "#" lines and lines
        // without "://" in between don't lose the attributes.
        name.reset();
        logo.reset();
        group.reset();
    }
    return out;
}

#undef QORVEX_REF_DOT

// The cleaning rules, on the whole text: the address of an #EXTINF: line is the next non-blank line,
// none when that line starts with "#".
inline QString clean(const QString &content)
{
    const QStringList lines = content.split(QLatin1Char('\n'));
    QSet<QString> seen;
    QStringList out;
    bool skip = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = trimmed(lines.at(i));
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1String("#EXTINF:"))) {
            qsizetype j = i + 1;
            while (j < lines.size() && trimmed(lines.at(j)).isEmpty())
                ++j;
            if (j < lines.size() && !trimmed(lines.at(j)).startsWith(QLatin1Char('#'))) {
                const QString address = trimmed(lines.at(j));
                if (seen.contains(address)) {
                    // Stays set until the next kept #EXTINF: line, so the repeated address and any
                    // directives after it are dropped too.
                    skip = true;
                    continue;
                }
                seen.insert(address);
            }
            out.append(line);
            skip = false;
            continue;
        }
        if (line.startsWith(QLatin1Char('#'))) {
            if (!skip && (line.startsWith(QLatin1String("#EXTM3U")) || line.startsWith(QLatin1String("#EXT-X-"))))
                out.append(line);
            continue;
        }
        // Addresses are checked for repeats only through their #EXTINF: line; a bare one is
        // neither looked up nor recorded.
        if (!skip)
            out.append(line);
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace qorvex::reference
