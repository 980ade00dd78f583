#include "playlist/M3UParser.h"

#include "platform/ConsoleLog.h"
#include "platform/LargeMemory.h"
#include "playlist/PlaylistText.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QtConcurrent/QtConcurrentRun>

#include <new>
#include <optional>
#include <string>

namespace qorvex {

using playlist::TextOps;

namespace {

// One pass over the lines of a playlist, holding the entry announced by the last #EXTINF: line until
// its address line comes. Works on UTF-8 bytes (files) and on UTF-16 (QString) alike. The texts go
// to one ChannelTextStore: the pending entry's name and logo form the store's open run, its address is
// appended when it comes, and groups are written once each.
template <typename Ch>
class EntryBuilder
{
    using Ops = TextOps<Ch>;

public:
    explicit EntryBuilder(QList<M3UChannel> &out)
        : m_out(out)
        , m_store(new ChannelTextStore(kFirstBlockUnits))
    {
        m_store->append(M3UParser::uncategorizedGroup());
        m_defaultGroup = {m_store->runBegin(), qint32(m_store->runSize())};
        m_store->closeRun();
    }

    // One line as split at the line feeds, untrimmed.
    void line(const Ch *b, const Ch *e)
    {
        Ops::trim(b, e);
        if (m_firstLine) {
            m_firstLine = false;
            m_hasHeader = playlist::startsWith(b, e, "#EXTM3U");
        }
        if (!m_hasHeader && !m_hasExtinf && playlist::contains(b, e, "#EXTINF"))
            m_hasExtinf = true;
        if (b == e)
            return;
        if (*b == Ch('#')) {
            if (playlist::startsWith(b, e, "#EXTINF:"))
                takeExtinf(b, e);
            return;  // the header, #EXT-X- lines, comments and other tags leave the entry as it is
        }
        if (playlist::contains(b, e, "://"))
            addChannel(b, e);
    }

    // The text starts with the header or holds #EXTINF somewhere.
    bool isPlaylist() const { return m_hasHeader || m_hasExtinf; }

private:
    static constexpr qsizetype kFirstBlockUnits = 16 * 1024;
    static constexpr qsizetype kMaxInternedGroups = 16384;

    struct Capture
    {
        const Ch *b = nullptr;
        const Ch *e = nullptr;
        bool found() const { return b != nullptr; }
        bool isEmpty() const { return b == e; }
    };

    struct TextRef
    {
        const char16_t *data = nullptr;
        qint32 size = 0;
    };

    // Appends [b, e) to the store's open run; returns the units written.
    qsizetype write(const Ch *b, const Ch *e)
    {
        char16_t *out = m_store->reserve(e - b);
        const qsizetype n = Ops::toUtf16(b, e, out);
        m_store->commit(n);
        return n;
    }

    void takeExtinf(const Ch *b, const Ch *e)
    {
        // A pending entry that got no address line is replaced.
        m_store->dropRun();
        m_pending = false;

        // Inside a line, CR, U+2028 and U+2029 end what a pattern such as ",(.*?)$" may cover.
        const bool breaks = Ops::hasLineBreakChar(b, e);

        // Name: everything after the first comma that has no line-break character behind it.
        const Ch *from = breaks ? Ops::afterLastLineBreak(b, e) : b;
        const Ch *comma = Ops::find(from, e, ',');
        const Ch *nb = nullptr;
        const Ch *ne = nullptr;
        if (comma != e) {
            nb = comma + 1;
            ne = e;
            Ops::trim(nb, ne);
        }

        // Attributes: the first tvg-logo="...", logo="...", group-title="..." and group="..." of the
        // line whose value is closed by a quotation mark, wherever they stand.
        Capture tvgLogo, logo, groupTitle, group;
        const Ch *q = Ops::find(b, e, '"');
        while (q != e) {
            const Ch *next = Ops::find(q + 1, e, '"');
            if (next == e)
                break;  // no closing quotation mark for this or any later value
            if (q > b && q[-1] == Ch('=') && (!breaks || !Ops::hasLineBreakChar(q + 1, next))) {
                const Ch *eq = q - 1;
                const Capture value{q + 1, next};
                if (!tvgLogo.found() && playlist::endsWith(b, eq, "tvg-logo"))
                    tvgLogo = value;
                if (!logo.found() && playlist::endsWith(b, eq, "logo"))
                    logo = value;
                if (!groupTitle.found() && playlist::endsWith(b, eq, "group-title"))
                    groupTitle = value;
                if (!group.found() && playlist::endsWith(b, eq, "group"))
                    group = value;
                // logo="..." is found no later than tvg-logo="..."; group="..." only matters when
                // group-title="..." is empty.
                if (tvgLogo.found() && groupTitle.found() && (!groupTitle.isEmpty() || group.found()))
                    break;
            }
            q = next;
        }

        // The group first: it is a run of its own, before the entry's run opens.
        if (groupTitle.found() && !groupTitle.isEmpty())
            m_group = groupText(groupTitle.b, groupTitle.e);
        else if (group.found())
            m_group = groupText(group.b, group.e);
        else
            m_group = m_defaultGroup;

        if (nb)
            m_nameSize = M3UChannel::textSize(write(nb, ne));
        else
            m_nameSize = M3UChannel::textSize(appendText(M3UParser::unknownChannelName()));

        if (tvgLogo.found() && !tvgLogo.isEmpty())
            m_logoSize = M3UChannel::textSize(write(tvgLogo.b, tvgLogo.e));
        else if (logo.found())
            m_logoSize = M3UChannel::textSize(write(logo.b, logo.e));
        else
            m_logoSize = -1;
        m_pending = true;
    }

    void addChannel(const Ch *b, const Ch *e)
    {
        if (!m_pending) {
            m_nameSize = M3UChannel::textSize(appendText(QStringLiteral(u"قناة ") + QString::number(m_out.size() + 1)));
            m_logoSize = -1;
            m_group = m_defaultGroup;
        }
        const qint32 urlSize = M3UChannel::textSize(write(b, e));
        m_out.emplace_back(m_store, m_store->runBegin(), m_nameSize, m_logoSize, urlSize, m_group.data,
                           m_group.size);
        m_store->closeRun();
        m_pending = false;
    }

    qsizetype appendText(const QString &text)
    {
        m_store->append(text);
        return text.size();
    }

    // Groups repeat from entry to entry; each distinct one is written once.
    TextRef groupText(const Ch *b, const Ch *e)
    {
        const auto *raw = reinterpret_cast<const char *>(b);
        const qsizetype bytes = (e - b) * qsizetype(sizeof(Ch));
        if (m_hasLastGroup && m_lastGroupRaw.size() == size_t(bytes)
            && std::memcmp(m_lastGroupRaw.data(), raw, size_t(bytes)) == 0)
            return m_lastGroup;
        const QByteArray key = QByteArray::fromRawData(raw, bytes);
        auto it = m_groups.constFind(key);
        TextRef text;
        if (it != m_groups.constEnd()) {
            text = *it;
        } else {
            const qsizetype n = write(b, e);
            text = {m_store->runBegin(), M3UChannel::textSize(n)};
            m_store->closeRun();
            if (m_groups.size() < kMaxInternedGroups)
                m_groups.insert(QByteArray(raw, bytes), text);
        }
        m_lastGroupRaw.assign(raw, size_t(bytes));
        m_lastGroup = text;
        m_hasLastGroup = true;
        return text;
    }

    QList<M3UChannel> &m_out;
    QExplicitlySharedDataPointer<ChannelTextStore> m_store;
    TextRef m_defaultGroup;
    bool m_firstLine = true;
    bool m_hasHeader = false;
    bool m_hasExtinf = false;
    // The entry announced by the last #EXTINF: line: its name and logo are the store's open run.
    bool m_pending = false;
    qint32 m_nameSize = 0;
    qint32 m_logoSize = -1;
    TextRef m_group;
    QHash<QByteArray, TextRef> m_groups;
    std::string m_lastGroupRaw;
    TextRef m_lastGroup;
    bool m_hasLastGroup = false;
};

// Room for the records of a playlist text of the given size, so that the list is not copied as it
// grows. Real playlists spend 90 to 300 bytes per entry; room for one entry per 80 bytes rarely runs
// out, and the pages of the room never used are never touched.
void reserveRecords(QList<M3UChannel> &out, qint64 textSize)
{
    constexpr qint64 kBytesPerEntry = 80;
    constexpr qint64 kMaxReserved = qint64(1) << 24;
    if (textSize <= 0)
        return;
    const auto n = qsizetype(qMin(textSize / kBytesPerEntry + 16, kMaxReserved));
    out.reserve(n);
    adviseHugePages(out.data(), size_t(n) * sizeof(M3UChannel));
}

} // namespace

QString M3UParser::invalidHeaderMessage()
{
    return QStringLiteral(u"تنسيق M3U غير صالح: الرأس #EXTM3U مفقود");
}

QString M3UParser::unknownChannelName()
{
    return QStringLiteral(u"قناة غير معروفة");
}

QString M3UParser::uncategorizedGroup()
{
    return QStringLiteral(u"غير مصنف");
}

QList<M3UChannel> M3UParser::parseContent(QStringView content)
{
    QList<M3UChannel> out;
    reserveRecords(out, content.size());
    EntryBuilder<char16_t> builder(out);
    const char16_t *p = content.utf16();
    const char16_t *const end = p + content.size();
    for (;;) {
        const char16_t *nl = TextOps<char16_t>::find(p, end, '\n');
        builder.line(p, nl);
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
    reserveRecords(out, device.size() - device.pos());
    EntryBuilder<char> builder(out);
    playlist::Utf8LineReader reader(device, chunkSize);
    if (!reader.run([&builder](const char *b, const char *e) { builder.line(b, e); })) {
        QString where;
        if (auto *file = qobject_cast<QFile *>(&device))
            where = file->fileName() + QStringLiteral(": ");
        throw M3UParseError(where + reader.errorText());
    }
    if (!builder.isPlaylist())
        throw M3UParseError(invalidHeaderMessage());
    return out;
}

QList<M3UChannel> M3UParser::parseFile(const QString &path)
{
    try {
        if (path.isEmpty() || !QFileInfo::exists(path))
            throw M3UParseError(QStringLiteral("M3U file not found at: ") + path);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw M3UParseError(QStringLiteral("cannot open ") + path + QStringLiteral(": ") + file.errorString());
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
