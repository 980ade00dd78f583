// Fuzzes the M3U parser: the streaming reader (UTF-8 bytes in chunks), the chunked reader of files
// (chunks parsed on several threads) and parseContent (UTF-16) must never crash, must agree with each
// other, and must agree with the literal whole-text model of the rules.
//
// Input: the first byte picks the chunk size of the readers (and the chunked reader's threads), the
// rest is the playlist.

#include "platform/ConsoleLog.h"
#include "playlist/M3UChunkedReader.h"
#include "playlist/M3UParser.h"

#include "PlaylistReference.h"

#include <QBuffer>
#include <QStringDecoder>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace qorvex;

namespace {

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "mismatch: %s\n", what);
        std::abort();
    }
}

void print(const char *label, const QList<M3UChannel> &list)
{
    std::fprintf(stderr, "%s: %lld records\n", label, (long long)list.size());
    for (const M3UChannel &c : list) {
        std::fprintf(stderr, "  name=[%s] url=[%s] logo=%s group=[%s]\n", qPrintable(c.name()), qPrintable(c.url()),
                     c.logo() ? qPrintable(QLatin1Char('[') + *c.logo() + QLatin1Char(']')) : "none", qPrintable(c.group()));
    }
}

bool sameChannels(const QList<M3UChannel> &a, const QList<M3UChannel> &b)
{
    if (a == b)
        return true;
    print("first", a);
    print("second", b);
    return false;
}

// parseContent, with the validity failure turned into a flag.
bool parseText(QStringView text, QList<M3UChannel> *out)
{
    try {
        *out = M3UParser::parseContent(text);
        return true;
    } catch (const M3UParseError &e) {
        check(e.message() == M3UParser::invalidHeaderMessage(), "parseContent error text");
        return false;
    }
}

void checkGroups(const QList<M3UChannel> &channels)
{
    const M3UChannelGroups groups = M3UParser::groupChannelsByCategory(channels);
    qsizetype total = 0;
    for (const M3UChannelGroups::Group &g : groups) {
        check(!g.channels.isEmpty(), "empty group");
        for (const M3UChannel &c : g.channels)
            check(c.group() == g.title, "channel in the wrong group");
        total += g.channels.size();
    }
    check(total == channels.size(), "grouping lost channels");
}

void checkAgainstModel(const QString &text, bool valid, const QList<M3UChannel> &channels)
{
    if (text.size() > 8192)
        return;  // the model's regular expressions are quadratic on long lines
    const reference::ParseOutcome model = reference::parse(text);
    check(model.valid == valid, "validity differs from the model");
    if (valid)
        check(sameChannels(model.channels, channels), "records differ from the model");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = [] {
        ConsoleLog::setEchoToStderr(false);
        return true;
    }();
    (void)quiet;
    if (size == 0)
        return 0;
    const qsizetype chunk = 1 + data[0] % 97;
    QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    // The file reader.
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    QList<M3UChannel> fromDevice;
    bool deviceOk = true;
    QString deviceError;
    try {
        fromDevice = M3UParser::parseDevice(device, chunk);
    } catch (const M3UParseError &e) {
        deviceOk = false;
        deviceError = e.message();
    }

    // The chunked reader, on the same chunk size, one to three threads.
    playlist::MemoryByteSource source(bytes.constData(), bytes.size());
    QList<M3UChannel> fromChunks;
    bool chunksOk = true;
    QString chunksError;
    try {
        fromChunks = playlist::parseChunked(source, bytes.size(), {chunk, 1 + data[0] / 97});
    } catch (const M3UParseError &e) {
        chunksOk = false;
        chunksError = e.message();
    }
    check(chunksOk == deviceOk, "chunked and streaming readers disagree on validity");
    check(chunksError == deviceError, "chunked and streaming readers give different errors");
    check(sameChannels(fromChunks, fromDevice), "chunked and streaming readers disagree");

    QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = strict.decode(bytes);
    if (strict.hasError()) {
        check(!deviceOk && deviceError.startsWith(QLatin1String("invalid UTF-8 text at byte ")), "ill-formed UTF-8 accepted");
    } else {
        QList<M3UChannel> fromText;
        const bool textOk = parseText(text, &fromText);
        check(textOk == deviceOk, "file reader and parseContent disagree on validity");
        if (!deviceOk)
            check(deviceError == M3UParser::invalidHeaderMessage(), "file reader error text");
        check(sameChannels(fromText, fromDevice), "file reader and parseContent disagree");
        checkAgainstModel(text, textOk, fromText);
        checkGroups(fromText);
    }

    // Any UTF-16, lone surrogates and line separators included.
    QString units(qsizetype((size - 1) / 2), Qt::Uninitialized);
    std::memcpy(units.data(), data + 1, size_t(units.size()) * 2);
    QList<M3UChannel> fromUnits;
    const bool unitsOk = parseText(units, &fromUnits);
    checkAgainstModel(units, unitsOk, fromUnits);
    return 0;
}
