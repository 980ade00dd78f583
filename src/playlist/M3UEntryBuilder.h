#pragma once

// The line-by-line grammar of the M3U parser, shared by the readers of M3UParser.cpp and
// M3UChunkedReader.cpp. Internal to the playlist module.

#include "models/ChannelTextStore.h"
#include "models/M3UChannel.h"
#include "playlist/PlaylistText.h"

#include <QByteArray>
#include <QExplicitlySharedDataPointer>
#include <QHash>
#include <QList>
#include <QString>

#include <cstring>
#include <string>
#include <vector>

namespace qorvex::playlist {

// Texts of the parser's own (the Arabic defaults).
QString unknownChannelNameText();
QString uncategorizedGroupText();
// "قناة " in front of the position of an address that no #EXTINF: line announced.
QStringView numberedNamePrefix();

// Room for the records of a playlist text of the given size, so that the list is not copied as it
// grows; its pages are advised for huge pages.
void reserveRecords(QList<M3UChannel> &out, qint64 textSize);

// A text in a ChannelTextStore.
struct StoredText
{
    const char16_t *data = nullptr;
    qint32 size = 0;
};

// The entry announced by an #EXTINF: line that has not met its address yet: name and logo follow one
// another at text (a closed run of store), the group is a text of the same store.
struct PendingEntry
{
    QExplicitlySharedDataPointer<ChannelTextStore> store;
    const char16_t *text = nullptr;
    qint32 nameSize = 0;
    qint32 logoSize = -1;
    StoredText group;
};

// One pass over the lines of a playlist text, or of a part of one that starts at a line, holding the
// entry announced by the last #EXTINF: line until its address line comes. Works on UTF-8 bytes
// (files) and on UTF-16 (QString) alike. The texts go to one ChannelTextStore: the pending entry's
// name and logo form the store's open run, its address is appended when it comes, and groups are
// written once each. One builder may read several parts one after the other; its store and its
// shared groups carry over.
//
// A part that does not start the text does not know what came before it: whether an entry was
// pending when it began, and how many records precede it. Its first address line met before any
// #EXTINF: line (the head) and its addresses without an announcement therefore get room in front of
// their address for a name of up to nameRoom units, which the caller fills once the parts before
// are known (see numbered() and hasHead()).
//
// Out: where records go, a QList<M3UChannel> or any list with size(), isEmpty() and emplace_back().
template <typename Ch, typename Out = QList<M3UChannel>>
class EntryBuilder
{
    using Ops = TextOps<Ch>;

public:
    explicit EntryBuilder(qsizetype firstBlockUnits = kFirstBlockUnits)
        : m_store(new ChannelTextStore(firstBlockUnits))
    {
        m_store->append(uncategorizedGroupText());
        m_defaultGroup = {m_store->runBegin(), qint32(m_store->runSize())};
        m_store->closeRun();
    }

    // Starts a part; its records are appended to out. atStart: the part starts the text. recordsBound,
    // for a part that does not start the text: no more records than this come before it.
    void begin(Out *out, bool atStart, qint64 recordsBound = 0)
    {
        m_out = out;
        m_firstLine = atStart;
        m_hasHeader = false;
        m_hasExtinf = false;
        m_state = atStart ? State::None : State::Unknown;
        m_knownBase = atStart;
        m_recordsBound = recordsBound;
        m_decisive = false;
        m_hasHead = false;
        m_numbered.clear();
    }

    // One line as split at the line feeds, untrimmed.
    void line(const Ch *b, const Ch *e)
    {
        Ops::trim(b, e);
        if (m_firstLine) {
            m_firstLine = false;
            m_hasHeader = startsWith(b, e, "#EXTM3U");
        }
        if (!m_hasHeader && !m_hasExtinf && contains(b, e, "#EXTINF"))
            m_hasExtinf = true;
        if (b == e)
            return;
        if (*b == Ch('#')) {
            if (startsWith(b, e, "#EXTINF:"))
                takeExtinf(b, e);
            return;  // the header, #EXT-X- lines, comments and other tags leave the entry as it is
        }
        if (contains(b, e, "://"))
            addChannel(b, e);
    }

    // Ends the part. An entry still pending stays readable through pending().
    void finish()
    {
        if (m_state == State::Entry) {
            m_pendingText = m_store->runBegin();
            m_store->closeRun();
        }
        m_out = nullptr;
    }

    // The part's first line starts with the header.
    bool hasHeader() const { return m_hasHeader; }
    // Some line of the part holds #EXTINF (only looked for while no header was seen).
    bool hasExtinf() const { return m_hasExtinf; }
    // The text starts with the header or holds #EXTINF somewhere (for a whole text).
    bool isPlaylist() const { return m_hasHeader || m_hasExtinf; }

    // The part held an #EXTINF: line or an address line: what was pending before it no longer matters
    // after it.
    bool decisive() const { return m_decisive; }
    // After finish(), for a decisive part: the entry pending at its end, if any.
    bool endsPending() const { return m_state == State::Entry; }
    PendingEntry pending() const { return {m_store, m_pendingText, m_nameSize, m_logoSize, m_group}; }
    // The part's first record is its head: an address met before any #EXTINF: line of a part that
    // does not start the text. Its name is nameRoom units of room in front of its address.
    bool hasHead() const { return m_hasHead; }
    // Records of the part (by index in the part, the head included when it is unannounced) whose
    // name is their position in the whole list, to be written into their room.
    const std::vector<qsizetype> &numbered() const { return m_numbered; }
    const QExplicitlySharedDataPointer<ChannelTextStore> &store() const { return m_store; }
    StoredText defaultGroup() const { return m_defaultGroup; }

    // Units of room a record gets for a name written later: the prefix and the decimal digits of the
    // largest position it may have.
    static qsizetype nameRoom(qint64 largestPosition)
    {
        qsizetype digits = 1;
        for (qint64 v = largestPosition; v >= 10; v /= 10)
            ++digits;
        return numberedNamePrefix().size() + digits;
    }

    // Writes the numbered name of a record with room in front of its address (see numbered()) and
    // returns the record that shows it. store: where its texts are.
    static M3UChannel withNumberedName(const QExplicitlySharedDataPointer<ChannelTextStore> &store, const M3UChannel &record,
                                       qint64 position)
    {
        const QStringView url = record.urlView();
        char16_t digits[24];
        qsizetype n = 0;
        for (quint64 v = quint64(position); n == 0 || v != 0; v /= 10)
            digits[n++] = char16_t(u'0' + v % 10);
        const QStringView prefix = numberedNamePrefix();
        const qint32 nameSize = qint32(prefix.size() + n);
        // The room sits right in front of the address; the name ends where the address begins.
        auto *name = const_cast<char16_t *>(url.utf16()) - nameSize;
        std::memcpy(name, prefix.utf16(), size_t(prefix.size()) * sizeof(char16_t));
        for (qsizetype i = 0; i < n; ++i)
            name[prefix.size() + i] = digits[n - 1 - i];
        const QStringView group = record.groupView();
        return M3UChannel(store, name, nameSize, -1, qint32(url.size()), group.utf16(), qint32(group.size()));
    }

private:
    static constexpr qsizetype kFirstBlockUnits = 16 * 1024;
    static constexpr qsizetype kMaxInternedGroups = 16384;

    enum class State { None, Entry, Unknown };

    struct Capture
    {
        const Ch *b = nullptr;
        const Ch *e = nullptr;
        bool found() const { return b != nullptr; }
        bool isEmpty() const { return b == e; }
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
        m_state = State::None;
        m_decisive = true;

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
                if (!tvgLogo.found() && endsWith(b, eq, "tvg-logo"))
                    tvgLogo = value;
                if (!logo.found() && endsWith(b, eq, "logo"))
                    logo = value;
                if (!groupTitle.found() && endsWith(b, eq, "group-title"))
                    groupTitle = value;
                if (!group.found() && endsWith(b, eq, "group"))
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
            m_nameSize = M3UChannel::textSize(appendText(unknownChannelNameText()));

        if (tvgLogo.found() && !tvgLogo.isEmpty())
            m_logoSize = M3UChannel::textSize(write(tvgLogo.b, tvgLogo.e));
        else if (logo.found())
            m_logoSize = M3UChannel::textSize(write(logo.b, logo.e));
        else
            m_logoSize = -1;
        m_state = State::Entry;
    }

    void addChannel(const Ch *b, const Ch *e)
    {
        m_decisive = true;
        if (m_state != State::Entry) {
            m_logoSize = -1;
            m_group = m_defaultGroup;
            if (m_knownBase) {
                m_nameSize = M3UChannel::textSize(appendText(numberedNamePrefix().toString() + QString::number(m_out->size() + 1)));
            } else {
                // The name is written once the records before the part are counted.
                const qsizetype room = nameRoom(m_recordsBound + m_out->size() + 1);
                char16_t *gap = m_store->reserve(room);
                std::memset(gap, 0, size_t(room) * sizeof(char16_t));
                m_store->commit(room);
                m_nameSize = qint32(room);
                if (m_state == State::Unknown && m_out->size() == 0)
                    m_hasHead = true;
                else
                    m_numbered.push_back(m_out->size());
            }
        }
        const qint32 urlSize = M3UChannel::textSize(write(b, e));
        m_out->emplace_back(m_store, m_store->runBegin(), m_nameSize, m_logoSize, urlSize, m_group.data, m_group.size);
        m_store->closeRun();
        m_state = State::None;
    }

    qsizetype appendText(QStringView text)
    {
        m_store->append(text);
        return text.size();
    }

    // Groups repeat from entry to entry; each distinct one is written once.
    StoredText groupText(const Ch *b, const Ch *e)
    {
        const auto *raw = reinterpret_cast<const char *>(b);
        const qsizetype bytes = (e - b) * qsizetype(sizeof(Ch));
        if (m_hasLastGroup && m_lastGroupRaw.size() == size_t(bytes)
            && std::memcmp(m_lastGroupRaw.data(), raw, size_t(bytes)) == 0)
            return m_lastGroup;
        const QByteArray key = QByteArray::fromRawData(raw, bytes);
        auto it = m_groups.constFind(key);
        StoredText text;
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

    // Carried from part to part.
    QExplicitlySharedDataPointer<ChannelTextStore> m_store;
    StoredText m_defaultGroup;
    QHash<QByteArray, StoredText> m_groups;
    std::string m_lastGroupRaw;
    StoredText m_lastGroup;
    bool m_hasLastGroup = false;

    // Of the current part.
    Out *m_out = nullptr;
    bool m_firstLine = true;
    bool m_hasHeader = false;
    bool m_hasExtinf = false;
    State m_state = State::None;
    bool m_knownBase = true;
    qint64 m_recordsBound = 0;
    bool m_decisive = false;
    bool m_hasHead = false;
    std::vector<qsizetype> m_numbered;
    // The entry announced by the last #EXTINF: line: its name and logo are the store's open run.
    qint32 m_nameSize = 0;
    qint32 m_logoSize = -1;
    StoredText m_group;
    const char16_t *m_pendingText = nullptr;
};

} // namespace qorvex::playlist
