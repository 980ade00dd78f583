/*
 * Turns playlist text into channel records through one EntryBuilder fed line by line, whatever the
 * source. Text in memory is split here, a device goes through Utf8LineReader, and a regular file
 * on Unix goes to parseChunked instead. Whether the text is a playlist at all is asked of the
 * builder only after the last line, so a rejected text costs a full pass. The content and device
 * paths throw M3UParseError; parseFile turns it into a console line and an empty list.
 */
#include "playlist/M3UParser.h"

#include "platform/ConsoleLog.h"
#include "platform/LargeMemory.h"
#include "playlist/M3UChunkedReader.h"
#include "playlist/M3UEntryBuilder.h"
#include "playlist/PlaylistText.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QtConcurrent/QtConcurrentRun>

#include <new>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace qorvex {

namespace playlist {

QString unknownChannelNameText()
{
    return QStringLiteral(u"قناة غير معروفة");
}

QString uncategorizedGroupText()
{
    return QStringLiteral(u"غير مصنف");
}

// A view of a literal, which has static storage, so the result stays valid without an owner. The
// trailing space is part of the prefix.
QStringView numberedNamePrefix()
{
    return u"قناة ";
}

// Real playlists spend 90 to 300 bytes per entry; room for one entry per 80 bytes rarely runs out,
// and the pages of the room never used are never touched.
void reserveRecords(QList<M3UChannel> &out, qint64 textSize)
{
    constexpr qint64 kBytesPerEntry = 80;
    constexpr qint64 kMaxReserved = qint64(1) << 24;
    if (textSize <= 0)
        return;
    // The 16 spare records keep tiny texts from reserving nothing: 8,000,000 bytes ask for 100,016
    // records, 40 bytes for 16. The cap of 16,777,216 records bounds the request for huge texts.
    const auto n = hugePageCapacity(qsizetype(qMin(textSize / kBytesPerEntry + 16, kMaxReserved)), sizeof(M3UChannel),
                                    sizeof(QArrayData));
    out.reserve(n);
    // Must follow reserve(), since the advice concerns the buffer just allocated; if the list
    // outgrows it, the records move to memory this call did not cover.
    adviseHugePages(out.data(), size_t(out.capacity()) * sizeof(M3UChannel));
}

} // namespace playlist

using playlist::EntryBuilder;
using playlist::TextOps;

QString M3UParser::invalidHeaderMessage()
{
    return QStringLiteral(u"تنسيق M3U غير صالح: الرأس #EXTM3U مفقود");
}

QString M3UParser::unknownChannelName()
{
    return playlist::unknownChannelNameText();
}

QString M3UParser::uncategorizedGroup()
{
    return playlist::uncategorizedGroupText();
}

QList<M3UChannel> M3UParser::parseContent(QStringView content)
{
    QList<M3UChannel> out;
    playlist::reserveRecords(out, content.size());
    EntryBuilder<char16_t> builder;
    builder.begin(&out, true);
    const char16_t *p = content.utf16();
    const char16_t *const end = p + content.size();
    for (;;) {
        const char16_t *nl = TextOps<char16_t>::find(p, end, '\n');
        builder.line(p, nl);
        // The last line needs no newline: it is handed over before the loop ends. A text ending in
        // a newline yields one more, empty line.
        if (nl == end)
            break;
        p = nl + 1;
    }
    if (!builder.isPlaylist())
        throw M3UParseError(invalidHeaderMessage());
    return out;
}

QList<M3UChannel> M3UParser::parseDevice(QIODevice &device, qsizetype chunkSize)
{
    QList<M3UChannel> out;
    playlist::reserveRecords(out, device.size() - device.pos());
    EntryBuilder<char> builder;
    builder.begin(&out, true);
    playlist::Utf8LineReader reader(device, chunkSize);
    if (!reader.run([&builder](const char *b, const char *e) { builder.line(b, e); })) {
        QString where;
        if (auto *file = qobject_cast<QFile *>(&device))
            where = file->fileName() + QStringLiteral(": ");
        // Records built before the failure are discarded with the local list, so callers get the
        // whole playlist or an exception.
        throw M3UParseError(where + reader.errorText());
    }
    if (!builder.isPlaylist())
        throw M3UParseError(invalidHeaderMessage());
    return out;
}

QList<M3UChannel> M3UParser::parseFile(const QString &path)
{
    try {
        // Thrown inside the try block so that this failure is logged by the same handler as the
        // parse errors.
        if (path.isEmpty() || !QFileInfo::exists(path))
            throw M3UParseError(QStringLiteral("M3U file not found at: ") + path);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw M3UParseError(QStringLiteral("cannot open ") + path + QStringLiteral(": ") + file.errorString());
#ifdef Q_OS_UNIX
        // A regular file is read in chunks at offsets, on several threads.
        struct stat info;
        if (fstat(file.handle(), &info) == 0 && S_ISREG(info.st_mode)) {
            playlist::FileByteSource source(file.handle());
            return playlist::parseChunked(source, qint64(info.st_size), {}, file.fileName() + QStringLiteral(": "));
        }
#endif
        // Pipes and other non-regular files have no dependable size or offsets, so they are read
        // in sequence.
        return parseDevice(file);
    } catch (const M3UParseError &e) {
        logLine(lcPlaylist(), QStringLiteral("Error parsing M3U file: ") + e.message());
    } catch (const std::bad_alloc &) {
        logLine(lcPlaylist(), QStringLiteral("Error parsing M3U file: out of memory reading ") + path);
    }
    return {};
}

QFuture<QList<M3UChannel>> M3UParser::parseFileAsync(const QString &path)
{
    return QtConcurrent::run(&M3UParser::parseFile, path);
}

M3UChannelGroups M3UParser::groupChannelsByCategory(const QList<M3UChannel> &channels)
{
    return M3UChannelGroups(channels);
}

} // namespace qorvex
