#pragma once

#include "models/M3UChannel.h"
#include "playlist/M3UChannelGroups.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QString>
#include <QStringView>

#include <exception>

class QIODevice;

namespace qorvex {

// Why a playlist could not be read: not a playlist, not UTF-8, or not readable.
class M3UParseError : public std::exception
{
public:
    explicit M3UParseError(QString message)
        : m_message(std::move(message))
        , m_what(m_message.toUtf8())
    {
    }
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

// Turns the text of an M3U / M3U8 playlist into channel records. Stateless; every operation may run on
// any thread.
class M3UParser
{
public:
    // "تنسيق M3U غير صالح: الرأس #EXTM3U مفقود": the text neither starts with #EXTM3U nor holds #EXTINF.
    static QString invalidHeaderMessage();
    // Name of an #EXTINF: entry that has no comma.
    static QString unknownChannelName();
    // Group of an entry without group-title / group attribute.
    static QString uncategorizedGroup();

    // The entries of a playlist text, in the order of their address lines. Throws M3UParseError with
    // invalidHeaderMessage() when the text is not a playlist.
    static QList<M3UChannel> parseContent(QStringView content);

    // The same for strict UTF-8 text read from a device in chunks of chunkSize bytes: only one chunk
    // and the records are held. Throws M3UParseError when the text is not a playlist, is not
    // well-formed UTF-8 or cannot be read.
    static QList<M3UChannel> parseDevice(QIODevice &device, qsizetype chunkSize = 1 << 20);

    // The entries of the playlist file at path. Never throws: a missing or unreadable file, text that is
    // not UTF-8 and a text that is not a playlist give an empty list and one console line
    // "Error parsing M3U file: <reason>".
    static QList<M3UChannel> parseFile(const QString &path);
    // parseFile on a worker thread of the global pool, for callers on the UI thread.
    static QFuture<QList<M3UChannel>> parseFileAsync(const QString &path);

    // Channels by group, groups in order of their first channel, channels in list order.
    static M3UChannelGroups groupChannelsByCategory(const QList<M3UChannel> &channels);
};

} // namespace qorvex
