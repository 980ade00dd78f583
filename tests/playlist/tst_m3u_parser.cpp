/*
 * Runs the same playlists through text, device, chunked and file reading and compares the results
 * with fixed rows, with each other and with a literal model of the rules. Channels become one
 * string each and a parse error becomes one line, so a single list comparison covers fields, order
 * and failures. Qt Test runs a data slot first, and the slot of the same name then fetches its
 * columns once per row. Parse errors reach the tests as exceptions from the text, device and
 * chunked routes, but as a logged line plus an empty list from the file route, which is why those
 * tests capture the log.
 */
#include "playlist/M3UChunkedReader.h"
#include "playlist/M3UParser.h"
#include "playlist/PlaylistText.h"

#include "PlaylistReference.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <vector>

using namespace qorvex;
using qorvex::test::writeFile;

namespace {

// Marks an absent logo in a row. An entry written with an empty tvg-logo has a logo of length
// zero, and without this marker the two cases would look the same.
const QString kNoLogo = QStringLiteral("<no logo>");
// Expected name when an #EXTINF line has no comma that leads to a name. The texts here are
// compared character for character with the parser's results, so they must change together with
// the parser's.
const QString kUnknown = QStringLiteral(u"قناة غير معروفة");
const QString kUncategorized = QStringLiteral(u"غير مصنف");
const QString kInvalidHeader = QStringLiteral(u"تنسيق M3U غير صالح: الرأس #EXTM3U مفقود");

// Name expected for an address without its own #EXTINF. The number is the record's position in the
// whole list counted from 1, not a count of unnamed records.
QString numbered(int n)
{
    return QStringLiteral(u"قناة ") + QString::number(n);
}

QString row(const QString &name, const QString &url, const QString &logo, const QString &group)
{
    // The U+001F between the fields keeps their borders visible: without it, name "ab" with
    // address "c" would equal name "a" with address "bc".
    return name + u'\x1f' + url + u'\x1f' + logo + u'\x1f' + group;
}

QString describe(const M3UChannel &c)
{
    // The optional logo is read only after the test for its presence; an absent one turns into
    // kNoLogo.
    return row(c.name(), c.url(), c.logo() ? *c.logo() : kNoLogo, c.group());
}

QStringList describe(const QList<M3UChannel> &channels)
{
    QStringList out;
    for (const M3UChannel &c : channels)
        out.append(describe(c));
    return out;
}

// Repeatable numbers below a bound, for generated inputs.
class SmallRandom
{
public:
    explicit SmallRandom(quint32 seed)
        : m_seed(seed)
    {
    }
    quint32 operator()(quint32 bound)
    {
        // Unsigned arithmetic wraps at 32 bits, so one seed gives the same sequence on each run
        // and platform, and a failure on generated input can be repeated.
        m_seed = m_seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat quickly, so eight are dropped before the
        // remainder is taken. Seed 1 becomes 1103527590, shifted 4310654, and with bound 3 the
        // result is 2. The bound must not be 0.
        return (m_seed >> 8) % bound;
    }

private:
    quint32 m_seed;
};

// The records of a parse as rows, or its error as one line.
template <typename Parse>
QStringList outcomeOf(Parse &&parse)
{
    // Only M3UParseError becomes a line; another exception passes through and fails the test. An
    // error line has no U+001F in it, so it cannot be mistaken for a record.
    try {
        return describe(parse());
    } catch (const M3UParseError &e) {
        return {QStringLiteral("error: ") + e.message()};
    }
}

// Takes the bytes by value because QBuffer needs a modifiable QByteArray to point at. The buffer
// must not outlive that copy, and both end with this call.
QStringList streamedOutcome(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    // QVERIFY returns nothing from the enclosing function, so it cannot be used in a helper that
    // returns a list; qFatal ends the run instead.
    if (!buffer.open(QIODevice::ReadOnly))
        qFatal("cannot open a buffer");
    return outcomeOf([&] { return M3UParser::parseDevice(buffer); });
}

QStringList chunkedOutcome(const QByteArray &bytes, qint64 chunkBytes, int threads)
{
    // The source gets a bare pointer into the bytes, which the caller keeps alive until the parse
    // has returned its rows.
    playlist::MemoryByteSource source(bytes.constData(), bytes.size());
    return outcomeOf([&] { return playlist::parseChunked(source, bytes.size(), {chunkBytes, threads}); });
}

// Memory whose reads fail from one offset on.
class FailingSource : public playlist::ByteSource
{
public:
    FailingSource(const QByteArray &bytes, qint64 failFrom)
        : m_bytes(bytes)
        , m_failFrom(failFrom)
    {
    }
    qint64 readAt(qint64 offset, char *out, qint64 n, QString *error) override
    {
        // A read fails as a whole as soon as its end lies beyond the limit. With a limit of 1000,
        // a read of bytes 0 to 512 succeeds and one of 512 to 1024 fails, although most of its
        // bytes lie below the limit.
        if (offset + n > m_failFrom) {
            *error = QStringLiteral("device gone");
            return -1;
        }
        // Reads below the limit go to an ordinary memory source, built anew for each call, so this
        // class holds no state that changes between reads from several threads.
        playlist::MemoryByteSource inner(m_bytes.constData(), m_bytes.size());
        return inner.readAt(offset, out, n, error);
    }

private:
    // Holding a QByteArray rather than a pointer keeps the data alive as long as the source
    // itself.
    QByteArray m_bytes;
    qint64 m_failFrom;
};

QStringList corpusPlaylists()
{
    return test::corpusFiles(QStringLiteral("m3u"), {QStringLiteral("*.m3u"), QStringLiteral("*.m3u8")});
}

} // namespace

class TstM3UParser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Trimming removes exactly the characters QChar::isSpace() calls white space, plus U+FEFF.
    void trimSpaceIsUnicodeWhiteSpace()
    {
        // Goes through all 1,114,112 code points, surrogates included. A plain comparison decides,
        // and the message text is only built for a code point that differs.
        for (char32_t c = 0; c <= 0x10FFFF; ++c) {
            // U+FEFF is a format character and not white space for Qt, so it has to be added by
            // hand.
            const bool expected = QChar::isSpace(c) || c == 0xFEFF;
            if (playlist::isTrimSpace(c) != expected)
                QFAIL(qPrintable(QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0'))));
        }
    }

    void parseContent_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");

        // A header with nothing after it is a valid playlist without channels, not an error.
        QTest::newRow("header only") << "#EXTM3U" << QStringList{};
        QTest::newRow("header with attributes, blank lines") << "#EXTM3U x-tvg-url=\"http://e/g.xml\"\n\n\n" << QStringList{};
        QTest::newRow("one full entry")
            << "#EXTM3U\n#EXTINF:-1 tvg-id=\"a.eg\" tvg-logo=\"http://l/a.png\" group-title=\"News\",Channel A\nhttp://s/a.m3u8"
            << QStringList{row("Channel A", "http://s/a.m3u8", "http://l/a.png", "News")};
        // X takes position 2 although it has a name of its own, so the next unnamed address is
        // number 3 and not number 2.
        QTest::newRow("addresses without #EXTINF are numbered by position")
            << "#EXTM3U\nhttp://s/1\n#EXTINF:-1,X\nhttp://s/2\nhttp://s/3"
            << QStringList{row(numbered(1), "http://s/1", kNoLogo, kUncategorized),
                           row("X", "http://s/2", kNoLogo, kUncategorized),
                           row(numbered(3), "http://s/3", kNoLogo, kUncategorized)};
        // An #EXTINF line serves one address only. The second address gets neither the name nor
        // the logo or group of the first, just its position.
        QTest::newRow("#EXTINF followed by two addresses")
            << "#EXTM3U\n#EXTINF:-1 tvg-logo=\"L\" group-title=\"G\",First\nhttp://s/1\nhttp://s/2"
            << QStringList{row("First", "http://s/1", "L", "G"), row(numbered(2), "http://s/2", kNoLogo, kUncategorized)};
        // A comma with nothing behind it is a name that was written empty. It stays empty, unlike
        // the line without a comma below, which gets the unknown name.
        QTest::newRow("line ending in a comma gives the empty name")
            << "#EXTM3U\n#EXTINF:-1 group-title=\"G\",\nhttp://s/1" << QStringList{row("", "http://s/1", kNoLogo, "G")};
        QTest::newRow("comma followed by blanks gives the empty name")
            << "#EXTM3U\n#EXTINF:-1,   \nhttp://s/1" << QStringList{row("", "http://s/1", kNoLogo, kUncategorized)};
        QTest::newRow("no comma gives the unknown name")
            << "#EXTM3U\n#EXTINF:-1 tvg-logo=\"L\"\nhttp://s/1" << QStringList{row(kUnknown, "http://s/1", "L", kUncategorized)};
        QTest::newRow("name with commas is everything after the first")
            << "#EXTM3U\n#EXTINF:-1,News, Sports, Weather\nhttp://s/1"
            << QStringList{row("News, Sports, Weather", "http://s/1", kNoLogo, kUncategorized)};
        // The name starts after the first comma of the line, even one inside quotes. Here that
        // comma follows A, so the name is all that comes after it, while the group is still found
        // because attributes are looked up in the whole line.
        QTest::newRow("comma inside an attribute before the name")
            << "#EXTM3U\n#EXTINF:-1 tvg-name=\"A, B\" group-title=\"G\",Name\nhttp://s/1"
            << QStringList{row("B\" group-title=\"G\",Name", "http://s/1", kNoLogo, "G")};
        QTest::newRow("attributes after the first comma are read")
            << "#EXTM3U\n#EXTINF:-1,Name tvg-logo=\"http://l/x.png\" group-title=\"Late\"\nhttp://s/1"
            << QStringList{row("Name tvg-logo=\"http://l/x.png\" group-title=\"Late\"", "http://s/1", "http://l/x.png", "Late")};
        QTest::newRow("empty tvg-logo is an empty logo, not none")
            << "#EXTM3U\n#EXTINF:-1 tvg-logo=\"\",A\nhttp://s/1" << QStringList{row("A", "http://s/1", "", kUncategorized)};
        // An empty tvg-logo does not count, so the search goes on to the first logo=" in the line.
        // That text is also the tail of tvg-logo=", so the first hit is the empty value itself and
        // the later address is not reached.
        QTest::newRow("empty tvg-logo before logo= takes its own tail")
            << "#EXTM3U\n#EXTINF:-1 tvg-logo=\"\" logo=\"http://l/b.png\",A\nhttp://s/1"
            << QStringList{row("A", "http://s/1", "", kUncategorized)};
        QTest::newRow("logo= alone")
            << "#EXTM3U\n#EXTINF:-1 logo=\"http://l/c.png\",A\nhttp://s/1"
            << QStringList{row("A", "http://s/1", "http://l/c.png", kUncategorized)};
        // The same search with the order reversed: logo= now comes first in the line, so its value
        // is the first hit.
        QTest::newRow("first logo= before an empty tvg-logo wins")
            << "#EXTM3U\n#EXTINF:-1 logo=\"http://l/d.png\" tvg-logo=\"\",A\nhttp://s/1"
            << QStringList{row("A", "http://s/1", "http://l/d.png", kUncategorized)};
        // A tvg-logo that is not empty is preferred wherever it stands; position matters only
        // among the matches for logo=.
        QTest::newRow("tvg-logo wins over an earlier logo=")
            << "#EXTM3U\n#EXTINF:-1 logo=\"first\" tvg-logo=\"second\",A\nhttp://s/1"
            << QStringList{row("A", "http://s/1", "second", kUncategorized)};
        QTest::newRow("empty group-title falls back to group=")
            << "#EXTM3U\n#EXTINF:-1 group-title=\"\" group=\"Films\",A\nhttp://s/1"
            << QStringList{row("A", "http://s/1", kNoLogo, "Films")};
        // Unlike logo= within tvg-logo=, the text group= does not occur within group-title=. The
        // fallback therefore finds nothing here and the default group applies.
        QTest::newRow("empty group-title without group= gives the default group")
            << "#EXTM3U\n#EXTINF:-1 group-title=\"\",A\nhttp://s/1"
            << QStringList{row("A", "http://s/1", kNoLogo, kUncategorized)};
        // The default group replaces a missing value only. An empty group= was found, so its empty
        // text is the answer.
        QTest::newRow("group= written empty is kept empty")
            << "#EXTM3U\n#EXTINF:-1 group=\"\",A\nhttp://s/1" << QStringList{row("A", "http://s/1", kNoLogo, "")};
        QTest::newRow("group-title wins over an earlier group=")
            << "#EXTM3U\n#EXTINF:-1 group=\"g\" group-title=\"gt\",A\nhttp://s/1"
            << QStringList{row("A", "http://s/1", kNoLogo, "gt")};
        // Blanks inside the quotes and the entity &amp; come back unchanged; trimming applies to
        // names and addresses, not to attribute values.
        QTest::newRow("attribute values as written")
            << "#EXTM3U\n#EXTINF:-1 tvg-logo=\" http://l/&amp;x \" group-title=\" Sport | HD \",A\nhttp://s/1"
            << QStringList{row("A", "http://s/1", " http://l/&amp;x ", " Sport | HD ")};
        QTest::newRow("byte order marks inside values are kept")
            << QStringLiteral(u"#EXTM3U\n#EXTINF:-1 tvg-logo=\"\uFEFFhttp://l/x.png\" group-title=\"\uFEFF\uFEFFG\",A\nhttp://s/1")
            << QStringList{row("A", "http://s/1", QStringLiteral(u"\uFEFFhttp://l/x.png"), QStringLiteral(u"\uFEFF\uFEFFG"))};
        QTest::newRow("attribute names are case-sensitive")
            << "#EXTM3U\n#EXTINF:-1 TVG-LOGO=\"L\" Group-Title=\"G\",A\nhttp://s/1"
            << QStringList{row("A", "http://s/1", kNoLogo, kUncategorized)};
        // Without a closing quote the group has no value and falls back to the default. The comma
        // inside the unclosed text is still the first one in the line, so the name begins after
        // it.
        QTest::newRow("unclosed attribute value is no value")
            << "#EXTM3U\n#EXTINF:-1 tvg-logo=\"L\" group-title=\"DE,Das A-Team S01 E02\nhttp://s/1"
            << QStringList{row("Das A-Team S01 E02", "http://s/1", "L", kUncategorized)};
        // The first group-title contains a carriage return and does not match, so the second one
        // supplies C. The only comma is followed by text with a carriage return in it, which
        // leaves no match for the name either.
        QTest::newRow("a carriage return inside a line stops the patterns")
            << QStringLiteral("#EXTM3U\n#EXTINF:-1 group-title=\"A\rB\" group-title=\"C\",Na\rme\nhttp://s/1")
            << QStringList{row(kUnknown, "http://s/1", kNoLogo, "C")};
        // After the first comma the line separator blocks the way to the end of the line. The
        // second comma has a clear run to the end, so the name is C.
        QTest::newRow("a line separator inside a line stops the name pattern")
            << QStringLiteral(u"#EXTM3U\n#EXTINF:-1,A\u2028B,C\nhttp://s/1")
            << QStringList{row("C", "http://s/1", kNoLogo, kUncategorized)};
        QTest::newRow("CRLF line ends")
            << "#EXTM3U\r\n#EXTINF:-1 tvg-logo=\"L\" group-title=\"G\",Name\r\nhttp://s/1\r\n#EXTINF:-1,Two\r\nhttp://s/2\r\n"
            << QStringList{row("Name", "http://s/1", "L", "G"), row("Two", "http://s/2", kNoLogo, kUncategorized)};
        QTest::newRow("byte order mark before the header")
            << QStringLiteral(u"\uFEFF#EXTM3U\n#EXTINF:-1,A\nhttp://s/1")
            << QStringList{row("A", "http://s/1", kNoLogo, kUncategorized)};
        QTest::newRow("byte order mark and header only")
            << QStringLiteral(u"\uFEFF#EXTM3U\r\n") << QStringList{};
        // Option lines do not consume the pending entry. The first one even contains an address
        // with ://, which must not be taken for the channel's own because the line starts with #.
        QTest::newRow("#EXTVLCOPT lines between #EXTINF and the address")
            << "#EXTM3U\n#EXTINF:-1 tvg-id=\"R.eg\",Rotana\n#EXTVLCOPT:http-referrer=https://rotana.example/\n"
               "#EXTVLCOPT:http-user-agent=Mozilla/5.0\n#KODIPROP:inputstream=adaptive\nhttps://s/r.m3u8"
            << QStringList{row("Rotana", "https://s/r.m3u8", kNoLogo, kUncategorized)};
        QTest::newRow("header and #EXT-X- lines leave the entry pending")
            << "#EXTM3U\n#EXTINF:-1,A\n#EXTM3U\n#EXT-X-VERSION:3\n# comment http://x/y\nhttp://s/1"
            << QStringList{row("A", "http://s/1", kNoLogo, kUncategorized)};
        // Nothing of A survives: B has no logo and the default group, although the replaced line
        // gave both.
        QTest::newRow("a new #EXTINF replaces the whole pending entry")
            << "#EXTM3U\n#EXTINF:-1 tvg-logo=\"L\" group-title=\"G\",A\n#EXTINF:-1,B\nhttp://s/1"
            << QStringList{row("B", "http://s/1", kNoLogo, kUncategorized)};
        QTest::newRow("lower-case #extinf is an ordinary tag")
            << "#EXTM3U\n#extinf:-1,A\nhttp://s/1" << QStringList{row(numbered(1), "http://s/1", kNoLogo, kUncategorized)};
        QTest::newRow("#EXTINF without colon is an ordinary tag")
            << "#EXTM3U\n#EXTINF -1,A\nhttp://s/1" << QStringList{row(numbered(1), "http://s/1", kNoLogo, kUncategorized)};
        // Only a line with :// in it counts as an address. The rtp line lacks the slashes, so it
        // is skipped, and the entry for A waits for the next line.
        QTest::newRow("lines without :// are skipped and keep the entry")
            << "#EXTM3U\n#EXTINF:-1,A\nAlternative\\song.mp3\nrtp:@232.2.201.53\nhttp://s/1"
            << QStringList{row("A", "http://s/1", kNoLogo, kUncategorized)};
        QTest::newRow("indented lines and padded address")
            << "#EXTM3U\n  #EXTINF: -1 tvg-logo=\"L\",   Channel 2  \n\n \t http://s/2 \t\n"
            << QStringList{row("Channel 2", "http://s/2", "L", kUncategorized)};
        QTest::newRow("no header but #EXTINF")
            << "#EXTINF:-1,A\nhttp://s/1" << QStringList{row("A", "http://s/1", kNoLogo, kUncategorized)};
        // Without a header, #EXTINF anywhere in the text makes it a playlist, even in a comment on
        // the last line. A reader can therefore reject a text only after seeing its end.
        QTest::newRow("no header, #EXTINF only inside a later line")
            << "http://s/1\n# see #EXTINF" << QStringList{row(numbered(1), "http://s/1", kNoLogo, kUncategorized)};
        QTest::newRow("Arabic and emoji texts")
            << QStringLiteral(u"#EXTM3U\n#EXTINF:-1 tvg-logo=\"http://l/ع.png\" group-title=\"أفلام 🎬\",فيلم عربي\nhttp://s/ف")
            << QStringList{row(QStringLiteral(u"فيلم عربي"), QStringLiteral(u"http://s/ف"), QStringLiteral(u"http://l/ع.png"),
                               QStringLiteral(u"أفلام 🎬"))};
    }

    void parseContent()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(describe(M3UParser::parseContent(text)), expected);
        // The streaming reader of files gives the same records, whatever the chunk size.
        for (qsizetype chunk : {1, 2, 3, 7, 64, 1 << 20}) {
            QByteArray bytes = text.toUtf8();
            QBuffer buffer(&bytes);
            QVERIFY(buffer.open(QIODevice::ReadOnly));
            QCOMPARE(describe(M3UParser::parseDevice(buffer, chunk)), expected);
        }
        // And the literal model of the rules agrees.
        const reference::ParseOutcome model = reference::parse(text);
        // The model reports an invalid text through a flag rather than an exception, so the flag
        // is checked before its channels are compared.
        QVERIFY(model.valid);
        QCOMPARE(describe(model.channels), expected);
    }

    void rejectsTextsThatAreNotPlaylists_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("blank") << " \r\n\t";
        QTest::newRow("addresses only") << "http://s/1\nhttp://s/2";
        // The header has to open the text. One blank line before it is enough for rejection, as
        // there is no #EXTINF to make up for it.
        QTest::newRow("header on the second line") << "\n#EXTM3U\nhttp://s/1";
        // Both tags are matched case-sensitively, so neither the header nor the #extinf line
        // counts here.
        QTest::newRow("lower-case header") << "#extm3u\n#extinf:-1,A\nhttp://s/1";
        QTest::newRow("HTML error page") << "<html><body>404 Not Found</body></html>";
    }

    void rejectsTextsThatAreNotPlaylists()
    {
        QFETCH(QString, text);
        try {
            M3UParser::parseContent(text);
            // QFAIL leaves the slot, so the checks below the try block run only after the expected
            // exception was caught.
            QFAIL("no error");
        } catch (const M3UParseError &e) {
            QCOMPARE(e.message(), kInvalidHeader);
            // Both views of the error carry the same text: message() as a QString and what() as
            // UTF-8 bytes.
            QCOMPARE(QString::fromUtf8(e.what()), kInvalidHeader);
        }
        QByteArray bytes = text.toUtf8();
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        // Two bytes at a time split the start of the text, so the verdict cannot rest on the first
        // chunk alone.
        QVERIFY_THROWS_EXCEPTION(M3UParseError, M3UParser::parseDevice(buffer, 2));
        QVERIFY(!reference::parse(text).valid);
    }

    // The offset names the first byte of the ill-formed sequence, counted from the start of the
    // input and not from the line or chunk. Most rows begin with a header line of 8 bytes, so a
    // bad sequence right after it is at 8.
    void deviceRejectsIllFormedUtf8_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("offset");
        // The length is given because the bytes contain zeros, at the first of which the literal
        // would otherwise end.
        QTest::newRow("UTF-16 byte order mark") << QByteArray("\xFF\xFE#\0E\0", 6) << 0;
        QTest::newRow("stray continuation byte") << QByteArray("#EXTM3U\n\x80") << 8;
        QTest::newRow("overlong slash") << QByteArray("#EXTM3U\nhttp:\xC0\xAF/x") << 13;
        QTest::newRow("overlong three-byte form") << QByteArray("#EXTM3U\n\xE0\x80\xAF") << 8;
        // The header line takes 8 bytes and "#EXTINF:-1," 11 more, so the encoded surrogate starts
        // at 19.
        QTest::newRow("surrogate") << QByteArray("#EXTM3U\n#EXTINF:-1,\xED\xA0\x80\nhttp://s/1") << 19;
        QTest::newRow("above U+10FFFF") << QByteArray("#EXTM3U\n\xF4\x90\x80\x80") << 8;
        // The text ends after two of the three bytes. The error points at the start of the
        // incomplete character, at 8 + 2 = 10, and not at the end of the input.
        QTest::newRow("cut at the end") << QByteArray("#EXTM3U\nab\xE2\x80") << 10;
        QTest::newRow("cut before a line feed") << QByteArray("#EXTM3U\n\xD8\nhttp://s/1") << 8;
        // With CR LF the header takes 9 bytes and the text before the first Chinese character 19,
        // which gives 28.
        QTest::newRow("GB18030 name") << QByteArray("#EXTM3U\r\n#EXTINF:-1 ,CCTV-1-\xB8\xDF\xC7\xE5\r\n") << 28;
    }

    void deviceRejectsIllFormedUtf8()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, offset);
        // With one byte per chunk, a sequence and the error in it spread over several reads, yet
        // the offset has to stay the same as for a single read.
        for (qsizetype chunk : {1, 5, 1 << 20}) {
            QBuffer buffer(&bytes);
            QVERIFY(buffer.open(QIODevice::ReadOnly));
            try {
                M3UParser::parseDevice(buffer, chunk);
                QFAIL("no error");
            } catch (const M3UParseError &e) {
                QCOMPARE(e.message(), QStringLiteral("invalid UTF-8 text at byte %1").arg(offset));
            }
        }
    }

    void deviceAcceptsWellFormedUtf8()
    {
        // Largest code points of each length, a byte order mark and U+FFFF, split across every chunk size.
        QByteArray bytes = QStringLiteral(u"\uFEFF#EXTM3U\n#EXTINF:-1,\u007F\u07FF\uFFFF\U0010FFFF\U0001F600 ع\nhttp://s/\u0800").toUtf8();
        // Sizes 1 to 3 are smaller than a four-byte character, so its first bytes must be kept
        // until the rest arrives. The larger sizes move the cut through the other characters.
        for (qsizetype chunk = 1; chunk < 12; ++chunk) {
            QBuffer buffer(&bytes);
            QVERIFY(buffer.open(QIODevice::ReadOnly));
            QCOMPARE(describe(M3UParser::parseDevice(buffer, chunk)),
                     QStringList{row(QStringLiteral(u"\u007F\u07FF\uFFFF\U0010FFFF\U0001F600 ع"), QStringLiteral(u"http://s/\u0800"),
                                     kNoLogo, kUncategorized)});
        }
    }

    // A count of -1 asks only for a list that is not empty, while 0 is an exact count. An empty
    // first or last row means that this end of the list is not checked.
    void corpusFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");

        QTest::newRow("iptv-org eg") << "m3u/iptv-org/eg.m3u" << 19
                                     << row("Aghapy TV (1080p) [Not 24/7]",
                                            "https://5b622f07944df.streamlock.net/aghapy.tv/aghapy.smil/playlist.m3u8", kNoLogo,
                                            kUncategorized)
                                     << QString();
        QTest::newRow("iptv-org ar") << "m3u/iptv-org/ar.m3u" << 173
                                     << row("5TV Corrientes (480p) [Not 24/7]",
                                            "http://www.coninfo.net:1935/tvcinco/live1/playlist.m3u8", kNoLogo, kUncategorized)
                                     << row("El Siete (1080p)", "https://edgectc.com/CANAL7_MZA/index.m3u8", kNoLogo, kUncategorized);
        QTest::newRow("iptv-org us") << "m3u/iptv-org/us.m3u" << 685 << QString() << QString();
        QTest::newRow("iptv-org in") << "m3u/iptv-org/in.m3u" << 806 << QString() << QString();
        QTest::newRow("xtream export, two headers")
            << "m3u/xtream-shaped/real-m3u_plus-live-export.sanitised.m3u" << 5497
            << row("beIN_1_Low", "http://panel.example:80/live/USERNAME/PASSWORD/22.ts",
                   "http://images.panel.example:80/bein/be1.png", "beIN SPORTS Low")
            << row("TORONTO 360 HD  [PK]", "http://panel.example:80/live/USERNAME/PASSWORD/121422.ts", kNoLogo, "Pakistani");
        QTest::newRow("series lines, unclosed group, address on the #EXTINF line")
            << "m3u/xtream-shaped/real-series-lines.sanitised.m3u" << 5
            << row("The 100 S01 E01", "http://panel-a.example:8080/series/USERNAME/PASSWORD/186674.mkv",
                   "https://image.tmdb.org/t/p/w600_and_h900_bestv2/g1bCJEu4joxA2KvvBocojaqUVzz.jpg", "All Series")
            << row("Das A-Team (1983) S01 E02", "http://panel-b.example:8080/series/USERNAME/PASSWORD/3457.mkv",
                   "https://image.tmdb.org/t/p/w185/bqpjL3avru23SW2q1Ox1Cgh0jZt.jpg", kUncategorized);
        QTest::newRow("byte order mark, blank line after the header") << "m3u/odd/no-header.m3u" << -1
                                     << row(QStringLiteral(u"韩-KCTVN"), "http://122.202.129.136:1935/live/ch4/playlist.m3u8", kNoLogo,
                                            QStringLiteral(u"韩国频道"))
                                     << QString();
        QTest::newRow("indented entry, blank line before the address")
            << "m3u/edge/ektotv-playlist/example.m3u8" << -1 << QString() << QString();
        QTest::newRow("HLS media playlist: segments without ://")
            << "m3u/edge/gemorroj-M3uParser/issue23.m3u" << 0 << QString() << QString();
        // As in the row with a comma inside an attribute, the name starts after the first comma,
        // which here lies inside the logo address. The logo itself is still read complete, up to
        // its closing quote.
        QTest::newRow("comma inside tvg-logo, indented option lines")
            << "m3u/edge/iptv-playlist-parser/base.m3u" << -1
            << row("Mic_.2KNN9OHw1p.png.pagespeed.ce.2KNN9OHw1p.png\" tvg-url=\"http://195.154.221.171/epg/guide.xml.gz\" "
                   "tvg-rec=\"3\" group-title=\"Music\",Channel 1 (Tested)",
                   "http://livestream.htp.tv/hls-live/livepkgr/_definst_/H1/H1_HQ.m3u8",
                   "http://www.rtvchannel.com.au/wp-content/uploads/2017/04/xshow_08.png,Mic_.2KNN9OHw1p.png.pagespeed.ce.2KNN9OHw1p.png",
                   "Music")
            << QString();
    }

    void corpusFiles()
    {
        QFETCH(QString, file);
        QFETCH(int, count);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QORVEX_REQUIRE_CORPUS(file);
        test::LogCapture log;
        const QList<M3UChannel> channels = M3UParser::parseFile(test::corpusPath(file));
        // parseFile answers a failure with an empty list and a logged line. Only an empty log
        // tells a playlist without channels, such as the row with count 0, from a file that could
        // not be parsed.
        QCOMPARE(log.lines(), QStringList{});
        if (count >= 0)
            QCOMPARE(channels.size(), count);
        else
            QVERIFY(!channels.isEmpty());
        if (!first.isEmpty())
            QCOMPARE(describe(channels.first()), first);
        if (!last.isEmpty())
            QCOMPARE(describe(channels.last()), last);
    }

    void attributesAfterTheFirstComma()
    {
        QORVEX_REQUIRE_CORPUS(QStringLiteral("m3u/odd/attributes-after-comma.m3u"));
        const QList<M3UChannel> channels = M3UParser::parseFile(test::corpusPath(QStringLiteral("m3u/odd/attributes-after-comma.m3u")));
        // The address is left blank here and in the rows built below, so only name, logo and group
        // take part. In these files the attributes follow the first comma, which makes them part
        // of the name as well.
        const QString withLogo = row(
            QStringLiteral(u"tvg-id=\"重温经典\" tvg-name=\"重温经典\" tvg-logo=\"https://11.112114.xyz/logo/重温经典.png\" group-title=\"其他\",重温经典"),
            {}, QStringLiteral(u"https://11.112114.xyz/logo/重温经典.png"), QStringLiteral(u"其他"));
        const QString withoutLogo = row(QStringLiteral(u"tvg-id=\"兵团卫视\" tvg-name=\"兵团卫视\" ,兵团卫视"), {}, kNoLogo, kUncategorized);
        bool sawWithLogo = false, sawWithoutLogo = false;
        // The two entries may stand anywhere in the list, so flags collect whether each was seen
        // and are checked after the loop. The carriage return check applies to each channel.
        for (const M3UChannel &c : channels) {
            const QString d = row(c.name(), {}, c.logo() ? *c.logo() : kNoLogo, c.group());
            sawWithLogo = sawWithLogo || d == withLogo;
            sawWithoutLogo = sawWithoutLogo || d == withoutLogo;
            QVERIFY2(!c.url().endsWith(u'\r'), qPrintable(c.url()));
        }
        QVERIFY(sawWithLogo);
        QVERIFY(sawWithoutLogo);
    }

    // Every file of the corpus: the file reader agrees with the literal model of the rules, and files
    // that are not UTF-8 give the one error line.
    void corpusAgreesWithModel()
    {
        const QStringList files = corpusPlaylists();
        // The shared corpus holds over 40 playlists; the project's own copies 19.
        QVERIFY(files.size() > (test::hasSharedCorpus() ? 40 : 18));
        for (const QString &path : files) {
            const QByteArray bytes = test::readFile(path);
            // Stateless makes the decoder report a character cut off at the end of the data as an
            // error, instead of keeping its bytes for a later call.
            QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            // Decoding takes place during this conversion to QString, so hasError() has a meaning
            // only after it.
            const QString text = strict.decode(bytes);
            test::LogCapture log;
            const QList<M3UChannel> channels = M3UParser::parseFile(path);
            if (strict.hasError()) {
                QVERIFY2(channels.isEmpty(), qPrintable(path));
                QCOMPARE(log.lines().size(), 1);
                continue;
            }
            // The decoder drops a leading byte order mark. It is put back so that the model judges
            // the same text that the file reader sees.
            const reference::ParseOutcome model = reference::parse(bytes.startsWith("\xEF\xBB\xBF") ? QChar(0xFEFF) + text : text);
            if (!model.valid) {
                QVERIFY2(channels.isEmpty(), qPrintable(path));
                QCOMPARE(log.lines(), QStringList{QStringLiteral("Error parsing M3U file: ") + kInvalidHeader});
                continue;
            }
            QVERIFY2(log.lines().isEmpty(), qPrintable(path));
            QCOMPARE(describe(channels), describe(model.channels));
            QCOMPARE(describe(M3UParser::parseContent(QString::fromUtf8(bytes))), describe(model.channels));
        }
    }

    void filesThatAreNotUtf8_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("offset");
        QTest::newRow("UTF-16LE with byte order mark") << "m3u/odd/utf16le-bom-crlf.m3u" << 0;
        QTest::newRow("GB18030") << "m3u/odd/gb18030-crlf.m3u" << 28;
    }

    void filesThatAreNotUtf8()
    {
        QFETCH(QString, file);
        QFETCH(int, offset);
        QORVEX_REQUIRE_CORPUS(file);
        const QString path = test::corpusPath(file);
        test::LogCapture log;
        QVERIFY(M3UParser::parseFile(path).isEmpty());
        QCOMPARE(log.lines(), QStringList{QStringLiteral("Error parsing M3U file: %1: invalid UTF-8 text at byte %2").arg(path).arg(offset)});
    }

    void parseFileFailures_data()
    {
        QTest::addColumn<QString>("name");    // file to create in a temporary folder, or "" for none
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("pathInFolder");
        QTest::addColumn<QString>("expectedLine");  // %1: the path handed over

        // An empty name creates no file, so the path points at nothing. The row for the empty file
        // below has a name but no bytes and does create one.
        QTest::newRow("missing file") << "" << QByteArray() << "missing.m3u"
                                      << "Error parsing M3U file: M3U file not found at: %1";
        QTest::newRow("empty path") << "" << QByteArray() << "<empty>" << "Error parsing M3U file: M3U file not found at: %1";
        QTest::newRow("not a playlist") << "page.m3u" << QByteArray("<html>Forbidden</html>\n") << "page.m3u"
                                        << QStringLiteral("Error parsing M3U file: ") + kInvalidHeader;
        QTest::newRow("empty file") << "empty.m3u" << QByteArray() << "empty.m3u"
                                    << QStringLiteral("Error parsing M3U file: ") + kInvalidHeader;
    }

    void parseFileFailures()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, pathInFolder);
        QFETCH(QString, expectedLine);
        QTemporaryDir dir;
        if (!name.isEmpty())
            writeFile(dir.path(), name, bytes);
        // The marker stands for an empty path, which dir.filePath() could not produce since it
        // puts the folder in front.
        const QString path = pathInFolder == QLatin1String("<empty>") ? QString() : dir.filePath(pathInFolder);
        test::LogCapture log;
        QVERIFY(M3UParser::parseFile(path).isEmpty());
        // QString::arg() prints a warning when the text has no place marker, so it is called only
        // for rows that contain %1.
        QCOMPARE(log.lines(), QStringList{expectedLine.contains(QLatin1String("%1")) ? expectedLine.arg(path) : expectedLine});
    }

    void parseFileOnAFolder()
    {
        QTemporaryDir dir;
        test::LogCapture log;
        QVERIFY(M3UParser::parseFile(dir.path()).isEmpty());
        QCOMPARE(log.lines().size(), 1);
        // Only the beginning of the line is fixed here; the reason after it is left open.
        QVERIFY2(log.lines().first().startsWith(QLatin1String("Error parsing M3U file: ")), qPrintable(log.joined()));
    }

    void parseFileAsyncRunsOffTheCallingThread()
    {
        QTemporaryDir dir;
        const QString path = writeFile(dir.path(), QStringLiteral("p.m3u"), "#EXTM3U\n#EXTINF:-1 group-title=\"G\",A\nhttp://s/1\n");
        QFuture<QList<M3UChannel>> future = M3UParser::parseFileAsync(path);
        future.waitForFinished();
        QCOMPARE(describe(future.result()), QStringList{row("A", "http://s/1", kNoLogo, "G")});

        // Capturing starts before the call, because the line can be logged as soon as the work
        // begins, well before the wait.
        test::LogCapture log;
        QFuture<QList<M3UChannel>> missing = M3UParser::parseFileAsync(dir.filePath(QStringLiteral("none.m3u")));
        missing.waitForFinished();
        QVERIFY(missing.result().isEmpty());
        QCOMPARE(log.lines().size(), 1);
    }

    // Titles are expected in the order in which they first appear, and channels keep their list
    // order inside a group. In the last row News has channels 0, 2 and 5, Films 1 and 4, and the
    // empty title forms a group of its own with 3.
    void groupChannelsByCategory_data()
    {
        QTest::addColumn<QStringList>("groups");          // group of each channel, in list order
        QTest::addColumn<QStringList>("expectedTitles");
        QTest::addColumn<QStringList>("expectedMembers"); // per title: indexes of its channels
        QTest::newRow("empty") << QStringList{} << QStringList{} << QStringList{};
        QTest::newRow("B, A, B") << QStringList{"B", "A", "B"} << QStringList{"B", "A"} << QStringList{"0 2", "1"};
        QTest::newRow("interleaved")
            << QStringList{"News", "Films", "News", "", "Films", "News"} << QStringList{"News", "Films", ""}
            << QStringList{"0 2 5", "1 4", "3"};
    }

    void groupChannelsByCategory()
    {
        QFETCH(QStringList, groups);
        QFETCH(QStringList, expectedTitles);
        QFETCH(QStringList, expectedMembers);
        QList<M3UChannel> channels;
        // Each channel is named after its index, so the name alone leads back from a grouped
        // record to the one in the list.
        for (int i = 0; i < groups.size(); ++i)
            channels.append(M3UChannel(QString::number(i), QStringLiteral("http://s/%1").arg(i), std::nullopt, groups.at(i)));
        const M3UChannelGroups grouped = M3UParser::groupChannelsByCategory(channels);
        QCOMPARE(grouped.titles(), expectedTitles);
        QCOMPARE(grouped.size(), expectedTitles.size());
        for (int g = 0; g < expectedTitles.size(); ++g) {
            QStringList names;
            for (const M3UChannel &c : grouped.channels(expectedTitles.at(g))) {
                names.append(c.name());
                // The same records as in the list, text shared rather than copied.
                QCOMPARE(c.urlView().data(), channels.at(c.name().toInt()).urlView().data());
            }
            QCOMPARE(names.join(u' '), expectedMembers.at(g));
        }
        // The lookup comes before the contains() check, which thereby also shows that asking for
        // an unknown title does not add it.
        QVERIFY(grouped.channels(QStringLiteral("no such group")).isEmpty());
        QVERIFY(!grouped.contains(QStringLiteral("no such group")));
    }

    void groupsOfARealExport()
    {
        QORVEX_REQUIRE_CORPUS(QStringLiteral("m3u/xtream-shaped/real-m3u_plus-live-export.sanitised.m3u"));
        const QList<M3UChannel> channels =
            M3UParser::parseFile(test::corpusPath(QStringLiteral("m3u/xtream-shaped/real-m3u_plus-live-export.sanitised.m3u")));
        const M3UChannelGroups grouped = M3UParser::groupChannelsByCategory(channels);
        QCOMPARE(grouped.size(), 100);
        QCOMPARE(grouped.titles().mid(0, 3),
                 (QStringList{"beIN SPORTS Low", QStringLiteral(u"beIN XTRA-اكسترا"), "beIN SPORTS English"}));
        // Each record matches the title of its group, and the sizes add up to the length of the
        // list. A channel lost or entered twice would change the sum.
        qsizetype total = 0;
        for (const M3UChannelGroups::Group &g : grouped) {
            for (const M3UChannel &c : g.channels)
                QCOMPARE(c.group(), g.title);
            total += g.channels.size();
        }
        QCOMPARE(total, channels.size());
    }

    // The UTF-8 reader converts sixteen ASCII bytes at a time: every position of a multi-byte
    // character relative to those blocks gives the same text.
    void utf8DecodingAroundAsciiBlocks()
    {
        // The samples take 2, 2, 3, 4 and 3 bytes in UTF-8. The last is a byte order mark, which
        // the decoder must return as a character even at the very start.
        const QString samples[] = {QStringLiteral(u"\u00E9"), QStringLiteral(u"\u0639"), QStringLiteral(u"\u20AC"),
                                   QStringLiteral(u"\U0001F600"), QString(QChar(0xFEFF))};
        for (const QString &sample : samples) {
            // Up to 40 letters before the sample move it through two full blocks of sixteen and
            // into a third. The counts after it put the second sample on, just before and just
            // after a block border.
            for (int before = 0; before <= 40; ++before) {
                for (int after : {0, 1, 15, 16, 17, 33}) {
                    const QString expected = QString(before, u'a') + sample + QString(after, u'b') + sample;
                    const QByteArray bytes = expected.toUtf8();
                    // UTF-8 needs at least as many bytes as UTF-16 needs units: one byte gives one
                    // unit, four bytes give two. One unit of room per byte is therefore enough.
                    std::vector<char16_t> out(size_t(bytes.size()));
                    const qsizetype n = playlist::decodeUtf8(bytes.constData(), bytes.constData() + bytes.size(), out.data());
                    QCOMPARE(QStringView(out.data(), n), expected);
                }
            }
        }
    }

    // Texts are written into a few blocks: an open run moves whole to a new block when it does not
    // fit, closed runs never move, a dropped run's room is used again.
    void textStoreKeepsRunsContiguousAndInPlace()
    {
        ChannelTextStore store(8);
        // Pairs the address of a closed run with an independent copy of its text. The comparison
        // after the loop then shows whether later runs moved or overwrote it.
        struct Closed
        {
            const char16_t *data;
            QString text;
        };
        QList<Closed> closed;
        SmallRandom next(1);
        for (int i = 0; i < 3000; ++i) {
            QString expected;
            const quint32 pieces = 1 + next(3);
            for (quint32 p = 0; p < pieces; ++p) {
                // About one piece in twenty is 5,000 characters long and the others have 0 to 39.
                // Long pieces force a run into a new block, and empty ones must leave it as it is.
                const qsizetype size = next(20) == 0 ? 5000 : qsizetype(next(40));
                const QString piece(size, QChar(u'a' + i % 26));
                store.append(piece);
                expected += piece;
                // Appending may move the open run, so its start is asked for anew after each piece
                // and not kept from before.
                QCOMPARE(QStringView(store.runBegin(), store.runSize()), expected);
            }
            // One run in five is dropped, 600 of the 3,000, and the rest are closed. Room given
            // back by a drop thus lies between runs that must stay put.
            if (i % 5 == 0) {
                store.dropRun();
                QCOMPARE(store.runSize(), 0);
            } else {
                // The start is taken while the run is still open, since closing it makes way for
                // the next run.
                closed.append({store.runBegin(), expected});
                store.closeRun();
            }
        }
        for (const Closed &c : std::as_const(closed))
            QCOMPARE(QStringView(c.data, c.text.size()), c.text);

        ChannelTextStore reused(64);
        reused.append(QString(40, u'x'));
        reused.dropRun();
        // Measured after the first run, so room set aside for that one is already counted. The
        // hundred runs that follow have the same length and must fit into it.
        const qsizetype capacity = reused.capacity();
        for (int i = 0; i < 100; ++i) {
            reused.append(QString(40, u'y'));
            reused.dropRun();
        }
        QCOMPARE(reused.capacity(), capacity);
    }

    // A record keeps its texts readable after the list it came from is gone; records made from
    // texts compare equal to parsed ones, and an empty logo is not a missing one.
    void recordsOwnTheirTexts()
    {
        M3UChannel kept;
        {
            const QList<M3UChannel> list = M3UParser::parseContent(
                u"#EXTM3U\n#EXTINF:-1 tvg-logo=\"http://l/1.png\" group-title=\"News\",One\nhttp://s/1\n#EXTINF:-1,Two\nhttp://s/2\n");
            QCOMPARE(list.size(), 2);
            kept = list.first();
        }
        QCOMPARE(describe(kept), row("One", "http://s/1", "http://l/1.png", "News"));
        QCOMPARE(kept, M3UChannel(u"One", u"http://s/1", QStringView(u"http://l/1.png"), u"News"));
        QVERIFY(kept != M3UChannel(u"One", u"http://s/1", std::nullopt, u"News"));
        // An empty QStringView handed over as the logo is still a logo; only std::nullopt means
        // none. The two records differ in nothing else.
        QVERIFY(M3UChannel(u"a", u"u", QStringView(), u"g") != M3UChannel(u"a", u"u", std::nullopt, u"g"));
        QVERIFY(M3UChannel(u"a", u"u", QStringView(), u"g").hasLogo());
        const M3UChannel none;
        QVERIFY(none.name().isEmpty() && none.url().isEmpty() && none.group().isEmpty() && !none.hasLogo());
    }

    // Files are read in chunks on several threads; the lines of a chunk are those that start in it.
    // Wherever the chunk boundaries fall, the records, their order and the errors are those of the
    // streaming reader.
    void chunkedReaderAgreesWithStreamingReader_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<int>>("chunkSizes");  // empty: every size from 1 to the text's size

        const QByteArray longName(70000, 'N');
        // Small chunks put the #EXTINF line and its address far apart, so the pending entry has to
        // pass through chunks that hold neither. The last line never gets an address and must not
        // give a record.
        QTest::newRow("entry pending across several chunks")
            << QByteArray("#EXTM3U\n#EXTINF:-1 tvg-logo=\"L\" group-title=\"G\",Name\n# a comment longer than a few chunks\n"
                          "#EXTVLCOPT:x=y\n\nhttp://s/1\nhttp://s/2\n#EXTINF:-1 group=\"H\",Last")
            << QList<int>{};
        // The number in a name depends on how many records all earlier chunks hold. X is third and
        // Z, which replaces Y, eleventh, so the plain addresses must come out as 1, 2, 4 to 10 and
        // 12.
        QTest::newRow("addresses without #EXTINF are numbered across chunks")
            << QByteArray("#EXTM3U\nhttp://s/1\nhttp://s/2\n#EXTINF:-1,X\nhttp://s/3\nhttp://s/4\nhttp://s/5\nhttp://s/6\n"
                          "http://s/7\nhttp://s/8\nhttp://s/9\nhttp://s/10\n#EXTINF:-1,Y\n#EXTINF:-1,Z\nhttp://s/11\nhttp://s/12\n")
            << QList<int>{};
        QTest::newRow("CRLF line ends")
            << QByteArray("#EXTM3U\r\n#EXTINF:-1 tvg-logo=\"L\" group-title=\"G\",A\r\nhttp://s/1\r\n\r\n#EXTINF:-1,B\r\nhttp://s/2\r\n")
            << QList<int>{};
        QTest::newRow("byte order mark before the header")
            << QByteArray("\xEF\xBB\xBF#EXTM3U\n#EXTINF:-1,A\nhttp://s/1\n") << QList<int>{};
        QTest::newRow("Arabic and emoji texts")
            << QStringLiteral(u"#EXTM3U\n#EXTINF:-1 tvg-logo=\"http://l/ع.png\" group-title=\"أفلام 🎬\",فيلم عربي\nhttp://s/ف\n").toUtf8()
            << QList<int>{};
        // Only the last line makes this a playlist, so a chunk without #EXTINF cannot be rejected
        // on its own; the verdict needs all of them.
        QTest::newRow("no header, #EXTINF only in a late line")
            << QByteArray("http://s/1\nhttp://s/2\nhttp://s/3\n# see #EXTINF") << QList<int>{};
        QTest::newRow("not a playlist") << QByteArray("http://s/1\nhttp://s/2\n\n") << QList<int>{};
        QTest::newRow("line feeds only") << QByteArray("\n\n\n") << QList<int>{};
        // The first bad byte is at 43, after lines of 8, 13 and 11 bytes and the 11 bytes before
        // the name. The \xFF further on may be met earlier by another thread and must still not be
        // the one reported.
        QTest::newRow("ill-formed UTF-8 in two places: the first counts")
            << QByteArray("#EXTM3U\n#EXTINF:-1,A\nhttp://s/1\n#EXTINF:-1,\xC0\xAF\nhttp://s/2\n\xFF\n") << QList<int>{};
        QTest::newRow("ill-formed UTF-8 cut by a line feed")
            << QByteArray("#EXTM3U\nhttp://s/1\n\xE2\x80\nhttp://s/2\n") << QList<int>{};
        QTest::newRow("a name of 70,000 characters")
            << QByteArray("#EXTM3U\n#EXTINF:-1 group-title=\"G\",A\nhttp://s/1\n#EXTINF:-1 tvg-logo=\"L\"," + longName
                          + "\r\nhttp://s/long\nhttp://s/3\n#EXTINF:-1,B\nhttp://s/4\n")
            << QList<int>{7, 4093, 65536, 69999, 70000, 70001, 70030, 70050, 70075, 1 << 20};
        // More records in a chunk than the room a thread sets aside for them.
        QByteArray shortLines("#EXTM3U\n");
        // Gives 120,000 records, a third of them announced, with address lines of at most 11
        // bytes. The text is about 1.7 million bytes, so the largest chunk size holds all of it
        // and 1 << 20 splits it in two.
        for (int i = 0; i < 120000; ++i)
            shortLines += (i % 3 == 0 ? "#EXTINF:-1,n\n" : "") + QByteArray("a://") + QByteArray::number(i) + '\n';
        QTest::newRow("many short entries") << shortLines << QList<int>{1 << 12, 1 << 16, 1 << 20, 1 << 22};
    }

    void chunkedReaderAgreesWithStreamingReader()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<int>, chunkSizes);
        // The outcome may be an error line as well as records, so both readers must also agree on
        // the message and its byte offset.
        const QStringList expected = streamedOutcome(bytes);
        QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = strict.decode(bytes);
        if (!strict.hasError()) {
            // The streaming reader is checked against the literal model too.
            const reference::ParseOutcome model = reference::parse(bytes.startsWith("\xEF\xBB\xBF") ? QChar(0xFEFF) + text : text);
            QCOMPARE(expected, model.valid ? describe(model.channels)
                                           : QStringList{QStringLiteral("error: ") + M3UParser::invalidHeaderMessage()});
        }
        if (chunkSizes.isEmpty()) {
            // The sizes go one past the length of the text, which adds a single chunk that is
            // larger than its input.
            for (int size = 1; size <= bytes.size() + 1; ++size)
                chunkSizes.append(size);
        }
        for (int threads : {1, 3}) {
            for (int size : std::as_const(chunkSizes)) {
                const QStringList got = chunkedOutcome(bytes, size, threads);
                // Compared by hand first, so that the chunk size and thread count are printed
                // before QCOMPARE leaves the slot.
                if (got != expected) {
                    qWarning("chunks of %d bytes on %d threads", size, threads);
                    QCOMPARE(got, expected);
                }
            }
        }
    }

    // A read failure ends the parse with the device's words; of several failures the first in the
    // text's order is the one reported.
    void chunkedReaderReportsTheFirstFailure()
    {
        QByteArray bytes("#EXTM3U\n");
        for (int i = 0; i < 400; ++i)
            bytes += "#EXTINF:-1,Channel " + QByteArray::number(i) + "\nhttp://s/" + QByteArray::number(i) + "\n";
        QVERIFY(bytes.size() > 12000);
        const QString readFailure = QStringLiteral("error: list.m3u: read failed: device gone");
        struct Case
        {
            qint64 failFrom;   // reads that reach this offset fail
            qint64 invalidAt;  // a byte that is not UTF-8
            QString expected;
        };
        // With chunks of 512 bytes, offset 1000 is in the second chunk and 8000 in the sixteenth.
        // Whichever thread fails first in time, the earlier offset has to win: bad text in the
        // first case, the read in the second. The third has a read failure alone.
        const Case cases[] = {
            {8000, 1000, QStringLiteral("error: list.m3u: invalid UTF-8 text at byte 1000")},
            {1000, 8000, readFailure},
            {8000, -1, readFailure},
        };
        for (const Case &c : cases) {
            QByteArray broken = bytes;
            // Replacing a byte in place keeps the length, so the offsets in the table stay true.
            // The copy is separate for each case.
            if (c.invalidAt >= 0)
                broken[c.invalidAt] = '\xFF';
            for (int threads : {1, 4}) {
                FailingSource failing(broken, c.failFrom);
                const QStringList got = outcomeOf(
                    [&] { return playlist::parseChunked(failing, broken.size(), {512, threads}, QStringLiteral("list.m3u: ")); });
                QCOMPARE(got, QStringList{c.expected});
            }
        }
    }

    // parseFile reads a file of several chunks at offsets; a failure names the file and the first
    // offending byte.
    void parseFileOfSeveralChunks()
    {
        QByteArray bytes("#EXTM3U\n");
        // Grows the text past 3 MiB plus 1,000 bytes, so that both offsets damaged further down
        // exist.
        for (int i = 0; bytes.size() < (3 << 20) + 1000; ++i) {
            bytes += "#EXTINF:-1 tvg-logo=\"http://l/" + QByteArray::number(i % 97) + ".png\" group-title=\"G"
                + QByteArray::number(i % 13) + "\",Channel " + QByteArray::number(i) + "\n";
            if (i % 50 == 7)
                bytes += "http://unannounced/" + QByteArray::number(i) + "\n";
            bytes += "http://s/" + QByteArray::number(i) + ".ts\n";
        }
        QTemporaryDir dir;
        const QString path = writeFile(dir.path(), QStringLiteral("big.m3u"), bytes);
        QCOMPARE(describe(M3UParser::parseFile(path)), streamedOutcome(bytes));

        // The text is pure ASCII, so a lone \x80 is ill-formed wherever it stands. The later one
        // is near 3 MiB; the message must name the earlier one, at 2097162.
        bytes[(3 << 20) - 10] = '\x80';
        bytes[(2 << 20) + 10] = '\x80';
        const QString broken = writeFile(dir.path(), QStringLiteral("broken.m3u"), bytes);
        test::LogCapture log;
        QVERIFY(M3UParser::parseFile(broken).isEmpty());
        QCOMPARE(log.lines(), QStringList{QStringLiteral("Error parsing M3U file: %1: invalid UTF-8 text at byte %2")
                                              .arg(broken)
                                              .arg((2 << 20) + 10)});
    }

    // A large generated playlist that crosses every boundary of the record store (a name longer than
    // the first blocks, announced entries that never get an address, addresses without an
    // announcement, more distinct groups than are shared, characters of every UTF-8 length, CR LF
    // endings) reads the same from a device in any chunk size and from text as the model says.
    void generatedPlaylistAgreesWithModel()
    {
        QString text = QStringLiteral("#EXTM3U\n");
        SmallRandom next(7);
        for (int i = 0; i < 24000; ++i) {
            // The first 18,000 titles are all different, which outgrows a table of shared titles.
            // The others are drawn at random, so some of them repeat, and their letters take two
            // bytes each.
            const QString group = i < 18000 ? QStringLiteral("G%1").arg(i) : QStringLiteral(u"\u0645\u062C %1").arg(next(18000));
            const QString url = QStringLiteral("http://s.example/%1.ts").arg(i);
            const QString logo = QStringLiteral("http://l.example/%1.png").arg(i);
            // Eight equally likely values: 0 to 4 each select one special form, and 5 to 7 give
            // the plain entry.
            switch (next(8)) {
            case 0:  // announced, then replaced before its address
                text += QStringLiteral("#EXTINF:-1 group-title=\"lost\",Lost %1\n").arg(i);
                Q_FALLTHROUGH();
            case 1:
                text += QStringLiteral("#EXTINF:-1 tvg-logo=\"%1\" group-title=\"%2\",N%3 \u0639\u0631\u0628\u064A \U0001F600\n%4\n")
                            .arg(logo, group)
                            .arg(i)
                            .arg(url);
                break;
            case 2:  // no announcement
                text += url + u'\n';
                break;
            // Combines the empty tvg-logo, which hides the logo= after it, with group= and with CR
            // LF lines amid LF ones.
            case 3:
                text += QStringLiteral("#EXTINF:-1 tvg-logo=\"\" logo=\"%1\" group=\"%2\",\u20AC%3\r\n#EXTVLCOPT:x=y\r\n\r\n%4\r\n")
                            .arg(logo, group)
                            .arg(i)
                            .arg(url);
                break;
            case 4:  // no comma
                text += QStringLiteral("#EXTINF:-1 group-title=\"%1\"\n%2\n").arg(group, url);
                break;
            default:
                text += QStringLiteral("#EXTINF:-1 group-title=\"%1\",Name %2\n%3\n").arg(group).arg(i).arg(url);
                break;
            }
            // Placed near the start, the 70,000 characters arrive while the store holds very few
            // texts.
            if (i == 3)
                text += QStringLiteral("#EXTINF:-1,") + QString(70000, u'L') + QStringLiteral("\nhttp://long.example/\n");
        }
        const reference::ParseOutcome model = reference::parse(text);
        QVERIFY(model.valid);
        // Each pass writes exactly one address and pass 3 one more, so 24,001 records are due. The
        // bound guards against a model that loses a large part and a comparison that then proves
        // little.
        QVERIFY(model.channels.size() > 20000);
        const QStringList expected = describe(model.channels);

        QByteArray bytes = text.toUtf8();
        // 4093 is a prime just below 4096, so the chunk borders drift through the lines instead of
        // keeping step with powers of two.
        for (qsizetype chunk : {qsizetype(1) << 20, qsizetype(4093)}) {
            QBuffer buffer(&bytes);
            QVERIFY(buffer.open(QIODevice::ReadOnly));
            QCOMPARE(describe(M3UParser::parseDevice(buffer, chunk)), expected);
        }
        QCOMPARE(describe(M3UParser::parseContent(text)), expected);
        // In chunks on several threads, from memory and from a file.
        for (int threads : {2, 8}) {
            for (qint64 chunk : {qint64(4093), qint64(65536)})
                QCOMPARE(chunkedOutcome(bytes, chunk, threads), expected);
        }
        QTemporaryDir dir;
        QCOMPARE(describe(M3UParser::parseFile(writeFile(dir.path(), QStringLiteral("generated.m3u"), bytes))), expected);
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The moc file is included below
// because a class with Q_OBJECT is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TstM3UParser)
#include "tst_m3u_parser.moc"
