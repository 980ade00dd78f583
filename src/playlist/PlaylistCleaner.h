#pragma once

#include <QString>

class QIODevice;

namespace qorvex {

// Removes duplicate entries from a downloaded playlist: an #EXTINF: entry whose address was met before
// is dropped whole, the first occurrence of every address stays where it was. Works line by line; the
// text is never held whole, only the set of addresses met so far.
//
// Output rules: every line is written trimmed; blank lines, comments and tags other than #EXTM3U... and
// #EXT-X-... lines are dropped; the lines are joined by "\n" with none after the last one. The address
// of an #EXTINF: entry is the next non-blank line, and the entry has none (it is kept without a check)
// when that line starts with "#".
class PlaylistCleaner
{
public:
    // The path of the cleaned copy: path up to, not including, its last "." followed by
    // "_optimized.m3u"; empty when path has no ".".
    static QString optimizedPathFor(const QString &path);
    // Whether path names a cleaned copy (its name ends in "_optimized.m3u").
    static bool isOptimizedPath(const QString &path);

    // Cleans the UTF-8 text read from input into output, reading chunkSize bytes at a time. False, with
    // the reason in *errorText, when input cannot be read, is not well-formed UTF-8, or output cannot be
    // written (what was written by then is incomplete).
    static bool clean(QIODevice &input, QIODevice &output, QString *errorText = nullptr,
                      qsizetype chunkSize = 1 << 20);

    // Cleans the file at path into optimizedPathFor(path), replacing an earlier file only once the new
    // one is complete, and returns that path. On any failure (the file cannot be read, is not UTF-8,
    // the path has no ".", the copy cannot be written) writes the console line
    // "خطأ في معالجة الملف: <reason>" and returns path unchanged.
    static QString processAndOptimizePlaylist(const QString &path);
};

} // namespace qorvex
