#include "playlist/M3UParser.h"

#include "platform/ConsoleLog.h"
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
// its address line comes. Works on UTF-8 bytes (files) and on UTF-16 (QString) alike.
template <typename Ch>
class EntryBuilder
{
    using Ops = TextOps<Ch>;

public:
    explicit EntryBuilder(QList<M3UChannel> &out)
        : m_out(out)
        , m_unknownName(M3UParser::unknownChannelName())
        , m_defaultGroup(M3UParser::uncategorizedGroup())
    {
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
    struct Capture
    {
        const Ch *b = nullptr;
        const Ch *e = nullptr;
        bool found() const { return b != nullptr; }
        bool isEmpty() const { return b == e; }
    };

    void takeExtinf(const Ch *b, const Ch *e)
    {
        // Inside a line, CR, U+2028 and U+2029 end what a pattern such as ",(.*?)$" may cover.
        const bool breaks = Ops::hasLineBreakChar(b, e);

        // Name: everything after the first comma that has no line-break character behind it.
        const Ch *from = breaks ? afterLastLineBreak(b, e) : b;
        const Ch *comma = Ops::find(from, e, ',');
        if (comma == e) {
            m_name = m_unknownName;
        } else {
            const Ch *nb = comma + 1;
            const Ch *ne = e;
            Ops::trim(nb, ne);
            m_name = Ops::toString(nb, ne);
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

        if (tvgLogo.found() && !tvgLogo.isEmpty())
            m_logo = Ops::toString(tvgLogo.b, tvgLogo.e);
        else if (logo.found())
            m_logo = Ops::toString(logo.b, logo.e);
        else
            m_logo.reset();

        if (groupTitle.found() && !groupTitle.isEmpty())
            m_group = internGroup(groupTitle.b, groupTitle.e);
        else if (group.found())
            m_group = internGroup(group.b, group.e);
        else
            m_group.reset();
    }

    void addChannel(const Ch *b, const Ch *e)
    {
        QString name = m_name ? std::move(*m_name)
                              : QStringLiteral(u"قناة ") + QString::number(m_out.size() + 1);
        m_out.emplace_back(std::move(name), Ops::toString(b, e), std::move(m_logo),
                           m_group ? std::move(*m_group) : m_defaultGroup);
        m_name.reset();
        m_logo.reset();
        m_group.reset();
    }

    static const Ch *afterLastLineBreak(const Ch *b, const Ch *e)
    {
        for (const Ch *p = e; p > b;) {
            --p;
            if constexpr (sizeof(Ch) == 1) {
                if (*p == '\r')
                    return p + 1;
                if (*p == '\xE2' && e - p >= 3 && p[1] == '\x80' && (p[2] == '\xA8' || p[2] == '\xA9'))
                    return p + 3;
            } else {
                if (Ops::isLineBreakChar(*p))
                    return p + 1;
            }
        }
        return b;
    }

    // Groups repeat from entry to entry; they share one text.
    QString internGroup(const Ch *b, const Ch *e)
    {
        const auto *raw = reinterpret_cast<const char *>(b);
        const qsizetype bytes = (e - b) * qsizetype(sizeof(Ch));
        if (m_hasLastGroup && m_lastGroupRaw.size() == size_t(bytes)
            && std::memcmp(m_lastGroupRaw.data(), raw, size_t(bytes)) == 0)
            return m_lastGroup;
        const QByteArray key = QByteArray::fromRawData(raw, bytes);
        auto it = m_groups.constFind(key);
        QString text;
        if (it != m_groups.constEnd()) {
            text = *it;
        } else {
            text = Ops::toString(b, e);
            if (m_groups.size() < kMaxInternedGroups)
                m_groups.insert(QByteArray(raw, bytes), text);
        }
        m_lastGroupRaw.assign(raw, size_t(bytes));
        m_lastGroup = text;
        m_hasLastGroup = true;
        return text;
    }

    static constexpr qsizetype kMaxInternedGroups = 16384;

    QList<M3UChannel> &m_out;
    const QString m_unknownName;
    const QString m_defaultGroup;
    bool m_firstLine = true;
    bool m_hasHeader = false;
    bool m_hasExtinf = false;
    std::optional<QString> m_name;
    std::optional<QString> m_logo;
    std::optional<QString> m_group;
    QHash<QByteArray, QString> m_groups;
    std::string m_lastGroupRaw;
    QString m_lastGroup;
    bool m_hasLastGroup = false;
};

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
        logLine(QStringLiteral("Error parsing M3U file: ") + e.message());
    } catch (const std::bad_alloc &) {
        logLine(QStringLiteral("Error parsing M3U file: out of memory reading ") + path);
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
