/*
 * Pins the playlist cleaner at two levels: the stream call clean(), run on in-memory buffers, and
 * processAndOptimizePlaylist(), run on files in a temporary folder. The text rows compare its
 * output with a written expectation and also with reference::clean, a model that works on the
 * whole text. Those rows hold the model to the rules, and the corpus test then uses it as the
 * judge for real files, which have no written expectation. The file tests look at the returned
 * path, the log lines and what is left in the folder, on success and on failure.
 */
#include "playlist/PlaylistCleaner.h"

#include "PlaylistReference.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace qorvex;
using qorvex::test::writeFile;

namespace {

// Whole log lines are compared with this prefix plus a reason, so it must match the logged text
// character for character, the final space included.
const QString kFailurePrefix = QStringLiteral(u"خطأ في معالجة الملف: ");

// Feeds the cleaner from one QBuffer and collects its output in another. The input is taken by
// value because QBuffer needs a pointer to a changeable array. The result of clean() goes to ok,
// which may be null, and the error text is dropped; whatever was written comes back even when
// cleaning failed.
QByteArray cleanBytes(QByteArray input, qsizetype chunk = 1 << 20, bool *ok = nullptr)
{
    QBuffer in(&input);
    in.open(QIODevice::ReadOnly);
    QByteArray output;
    QBuffer out(&output);
    out.open(QIODevice::WriteOnly);
    QString error;
    const bool done = PlaylistCleaner::clean(in, out, &error, chunk);
    if (ok)
        *ok = done;
    return output;
}

} // namespace

// QtTest runs the private slots as tests; a slot ending in _data is not a test of its own but
// fills the rows over which its namesake is repeated.
class TstPlaylistCleaner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanText_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("expected");

        // B and C repeat the address of A and go, tag line and address together; D brings a new
        // address and stays. The last line feed of the input is not written.
        QTest::newRow("same address under three entries")
            << QByteArray("#EXTM3U\n#EXT-X-VERSION:3\n#EXTINF:-1,A\nhttp://s/1\n#EXTINF:-1,B\nhttp://s/1\n"
                          "#EXTINF:-1,C\nhttp://s/1\n#EXTINF:-1,D\nhttp://s/2\n")
            << QByteArray("#EXTM3U\n#EXT-X-VERSION:3\n#EXTINF:-1,A\nhttp://s/1\n#EXTINF:-1,D\nhttp://s/2");
        QTest::newRow("option line after #EXTINF: kept unchecked, option dropped")
            << QByteArray("#EXTINF:-1,A\n#EXTVLCOPT:http-user-agent=X\nhttp://s/1\n#EXTINF:-1,B\n#EXTVLCOPT:http-user-agent=X\nhttp://s/1")
            << QByteArray("#EXTINF:-1,A\nhttp://s/1\n#EXTINF:-1,B\nhttp://s/1");
        // Blank lines are passed over until the address is found, so the comparison still works: C
        // is recognised as a repeat of A across its blank line. Taking the blank line for the
        // address would make B look like a repeat of A.
        QTest::newRow("blank line between #EXTINF and its address")
            << QByteArray("#EXTM3U\n#EXTINF:-1,A\n\nhttp://s/1\n#EXTINF:-1,B\n\nhttp://s/2\n#EXTINF:-1,C\n\nhttp://s/1\n#EXTINF:-1,D\n\nhttp://s/3")
            << QByteArray("#EXTM3U\n#EXTINF:-1,A\nhttp://s/1\n#EXTINF:-1,B\nhttp://s/2\n#EXTINF:-1,D\nhttp://s/3");
        // The line holding a space and a carriage return counts as blank too.
        QTest::newRow("blank CRLF lines between #EXTINF and its address")
            << QByteArray("#EXTINF:-1,A\r\n\r\n \r\nhttp://s/1\r\n#EXTINF:-1,B\r\n\r\nhttp://s/2\r\n")
            << QByteArray("#EXTINF:-1,A\nhttp://s/1\n#EXTINF:-1,B\nhttp://s/2");
        // A's address is remembered without its spaces and tab, so B, which differs from it just
        // in white space, is a repeat.
        QTest::newRow("addresses compared and written trimmed")
            << QByteArray("#EXTINF:-1,A\n  http://s/1 \t\n#EXTINF:-1,B\nhttp://s/1\r\n#EXTINF:-1,C\n\thttp://s/2")
            << QByteArray("#EXTINF:-1,A\nhttp://s/1\n#EXTINF:-1,C\nhttp://s/2");
        QTest::newRow("carriage returns removed, no final line feed")
            << QByteArray("#EXTM3U\r\n#EXTINF:-1 group-title=\"G\",A\r\nhttp://s/1\r\n\r\n")
            << QByteArray("#EXTM3U\n#EXTINF:-1 group-title=\"G\",A\nhttp://s/1");
        // Of the lines starting with "#", the header with its attributes, #EXTINF: and
        // #EXT-X-ENDLIST come through; the plain comment, #EXTGRP and #KODIPROP do not.
        QTest::newRow("comments and other tags dropped, header kept")
            << QByteArray("#EXTM3U url-tvg=\"http://e/x.xml\"\n# comment\n#EXTGRP:News\n#KODIPROP:a=b\n#EXTINF:-1,A\nhttp://s/1\n#EXT-X-ENDLIST")
            << QByteArray("#EXTM3U url-tvg=\"http://e/x.xml\"\n#EXTINF:-1,A\nhttp://s/1\n#EXT-X-ENDLIST");
        // After B is dropped, #EXT-X-ENDLIST, the stray text and even a second #EXTM3U go with it.
        // Writing starts again at C, whose address is new, and from there the same #EXT-X-ENDLIST
        // tag is kept.
        QTest::newRow("dropped entry takes everything up to the next kept #EXTINF")
            << QByteArray("#EXTINF:-1,A\nhttp://s/1\n#EXTINF:-1,B\nhttp://s/1\n#EXT-X-ENDLIST\nstray text\n#EXTM3U\n"
                          "#EXTINF:-1,C\nhttp://s/3\n#EXT-X-ENDLIST")
            << QByteArray("#EXTINF:-1,A\nhttp://s/1\n#EXTINF:-1,C\nhttp://s/3\n#EXT-X-ENDLIST");
        // Dropping B must not make C pass unchecked: C is compared as well, found to be a repeat,
        // and the dropping runs on over "after" to the end.
        QTest::newRow("a repeated entry after a dropped one is dropped too")
            << QByteArray("#EXTINF:-1,A\nhttp://s/1\n#EXTINF:-1,B\nhttp://s/1\n#EXTINF:-1,C\nhttp://s/1\nafter")
            << QByteArray("#EXTINF:-1,A\nhttp://s/1");
        // Z has no address to compare when the text ends, so its tag line is written as it is.
        QTest::newRow("#EXTINF at the end without address")
            << QByteArray("#EXTINF:-1,A\nhttp://s/1\n#EXTINF:-1,Z\n\n") << QByteArray("#EXTINF:-1,A\nhttp://s/1\n#EXTINF:-1,Z");
        // A has no address of its own, yet its line is kept. The address is remembered under B,
        // which is why C is the one that goes.
        QTest::newRow("#EXTINF followed by #EXTINF")
            << QByteArray("#EXTINF:-1,A\n#EXTINF:-1,B\nhttp://s/1\n#EXTINF:-1,C\nhttp://s/1")
            << QByteArray("#EXTINF:-1,A\n#EXTINF:-1,B\nhttp://s/1");
        QTest::newRow("indented option line counts as an option line")
            << QByteArray("#EXTINF:-1,A\n    #EXTVLCOPT:http-referrer=http://r/\nhttp://s/1\n#EXTINF:-1,B\n    #EXTVLCOPT:http-referrer=http://r/\nhttp://s/2")
            << QByteArray("#EXTINF:-1,A\nhttp://s/1\n#EXTINF:-1,B\nhttp://s/2");
        QTest::newRow("addresses without #EXTINF are never checked")
            << QByteArray("http://s/1\nhttp://s/1\n#EXTINF:-1,A\nhttp://s/1") << QByteArray("http://s/1\nhttp://s/1\n#EXTINF:-1,A\nhttp://s/1");
        // No URL normalisation: a capital scheme or a final slash makes a different address.
        QTest::newRow("exact text comparison")
            << QByteArray("#EXTINF:-1,A\nhttp://s/1\n#EXTINF:-1,B\nHTTP://s/1\n#EXTINF:-1,C\nhttp://s/1/")
            << QByteArray("#EXTINF:-1,A\nhttp://s/1\n#EXTINF:-1,B\nHTTP://s/1\n#EXTINF:-1,C\nhttp://s/1/");
        QTest::newRow("an address line that is not a URL still counts")
            << QByteArray("#EXTINF:5.2,\nseg1.ts\n#EXTINF:5.2,\nseg1.ts\n#EXTINF:5.2,\nseg2.ts")
            << QByteArray("#EXTINF:5.2,\nseg1.ts\n#EXTINF:5.2,\nseg2.ts");
        // The mark's three bytes are split across reads when the chunk is 1 or 2.
        QTest::newRow("byte order mark trimmed off the header")
            << QByteArray("\xEF\xBB\xBF#EXTM3U\n#EXTINF:-1,A\nhttp://s/1") << QByteArray("#EXTM3U\n#EXTINF:-1,A\nhttp://s/1");
        // Trimming covers Unicode white space: U+3000 goes from the end of the first line, and the
        // no-break space before the second address goes too, which makes that entry a repeat. The
        // double space inside the title stays.
        QTest::newRow("multi-byte text and white space kept inside lines")
            << QByteArray("#EXTINF:-1 group-title=\"أفلام\",فيلم  عربي\u3000\nhttp://s/ف\n#EXTINF:-1,x\n\xC2\xA0http://s/ف")
            << QByteArray("#EXTINF:-1 group-title=\"أفلام\",فيلم  عربي\nhttp://s/ف");
        QTest::newRow("empty text") << QByteArray() << QByteArray();
        QTest::newRow("blank lines only") << QByteArray("\n\r\n  \n") << QByteArray();
    }

    void cleanText()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, expected);
        // Small chunks put the borders inside multi-byte characters and between a carriage return
        // and its line feed; 1 << 20 is larger than each row's input. The output must not depend
        // on where the borders fall.
        for (qsizetype chunk : {1, 2, 3, 7, 64, 1 << 20}) {
            bool ok = false;
            QCOMPARE(cleanBytes(input, chunk, &ok), expected);
            QVERIFY(ok);
        }
        // The model has to meet the same expectation, since corpusAgreesWithModel relies on it.
        QCOMPARE(reference::clean(QString::fromUtf8(input)).toUtf8(), expected);
    }

    // Real files: the streaming cleaner matches the whole-text model of the rules, keeps the first
    // entry of every address and never writes an #EXTINF: entry twice for one address.
    void corpusAgreesWithModel()
    {
        // Counted so that an empty or missing folder cannot pass as a loop without failures.
        int files = 0;
        for (const QString &path :
             test::corpusFiles(QStringLiteral("m3u"), {QStringLiteral("*.m3u"), QStringLiteral("*.m3u8")})) {
            const QByteArray bytes = test::readFile(path);
            // Stateless makes a character cut off at the end of the file an error; a decoder with
            // state would hold it back for a next call. hasError() is meaningful once the
            // conversion to QString has run.
            QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString text = strict.decode(bytes);
            bool ok = false;
            const QByteArray cleaned = cleanBytes(bytes, 4096, &ok);
            // Text that the strict decoder refuses must be refused by the cleaner too. Such files
            // are left out of the count.
            if (strict.hasError()) {
                QVERIFY2(!ok, qPrintable(path));
                continue;
            }
            QVERIFY2(ok, qPrintable(path));
            QCOMPARE(cleaned, reference::clean(text).toUtf8());
            QVERIFY(!cleaned.endsWith('\n'));
            QVERIFY(!cleaned.contains('\r'));
            ++files;
        }
        // The shared corpus holds over 40 UTF-8 playlists; the project's own copies 19.
        QVERIFY(files > (test::hasSharedCorpus() ? 40 : 18));
    }

    void duplicatesOfARealExport()
    {
        QORVEX_REQUIRE_CORPUS(QStringLiteral("m3u/xtream-shaped/real-m3u_plus-live-export.sanitised.m3u"));
        // The export repeats some addresses; each one is left once after an #EXTINF: line.
        const QByteArray bytes =
            test::readFile(test::corpusPath(QStringLiteral("m3u/xtream-shaped/real-m3u_plus-live-export.sanitised.m3u")));
        // The expected set is taken from the raw bytes without the cleaner. Trimming removes a
        // carriage return that would otherwise make equal addresses differ.
        QSet<QByteArray> distinct;
        for (const QByteArray &line : bytes.split('\n')) {
            if (line.startsWith("http"))
                distinct.insert(line.trimmed());
        }
        const QList<QByteArray> lines = cleanBytes(bytes).split('\n');
        QSet<QByteArray> written;
        int entries = 0;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (!lines.at(i).startsWith("#EXTINF:"))
                continue;
            ++entries;
            // An #EXTINF: line as the last line would have no address after it, and at(i + 1)
            // would be out of range.
            QVERIFY(i + 1 < lines.size());
            QVERIFY2(!written.contains(lines.at(i + 1)), lines.at(i + 1).constData());
            written.insert(lines.at(i + 1));
        }
        // Equal sets show that no address was lost and none appeared; the equal count below shows
        // that none was written twice.
        QCOMPARE(written, distinct);
        QCOMPARE(entries, distinct.size());
        QCOMPARE(lines.mid(0, 2), (QList<QByteArray>{"#EXTM3U", "#EXTM3U url-tvg=\"http://panel.example:2095/xmltv.php?username=USERNAME&password=PASSWORD\" tvg-shift=\"0\""}));
    }

    // The bad byte stands at 8 + 13 + 11 + 11 = 43, counted from zero over three whole lines and
    // the start of the fourth. With chunks of 8 it lies in the sixth one, so the reported position
    // must count from the start of the input, not of the chunk.
    void rejectsIllFormedUtf8()
    {
        QByteArray input("#EXTM3U\n#EXTINF:-1,A\nhttp://s/1\n#EXTINF:-1,\xB8\xDF\nhttp://s/2");
        QBuffer in(&input);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QByteArray output;
        QBuffer out(&output);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QString error;
        QVERIFY(!PlaylistCleaner::clean(in, out, &error, 8));
        QCOMPARE(error, QStringLiteral("invalid UTF-8 text at byte 43"));
    }

    void reportsWriteFailure()
    {
        QByteArray input("#EXTM3U\n#EXTINF:-1,A\nhttp://s/1");
        QBuffer in(&input);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QByteArray output;
        QBuffer out(&output);
        QVERIFY(out.open(QIODevice::ReadOnly));  // not writable
        // Must be registered before the call that triggers it. QtTest fails the test if this
        // warning does not come, which proves that a write was really tried.
        QTest::ignoreMessage(QtWarningMsg, "QIODevice::write (QBuffer): ReadOnly device");
        QString error;
        QVERIFY(!PlaylistCleaner::clean(in, out, &error));
        QVERIFY2(error.startsWith(QLatin1String("write failed: ")), qPrintable(error));
    }

    void optimizedPathFor_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("playlist.m3u") << "/docs/playlist.m3u" << "/docs/playlist_optimized.m3u";
        QTest::newRow("other extension") << "/docs/list.txt" << "/docs/list_optimized.m3u";
        // The cut is at the last dot, so "a.b" survives, and the new ending is .m3u even for an
        // .m3u8 source.
        QTest::newRow("two dots") << "/docs/a.b.m3u8" << "/docs/a.b_optimized.m3u";
        QTest::newRow("dot only in the folder") << "/docs.d/playlist" << "/docs_optimized.m3u";
        QTest::newRow("no dot") << "/docs/playlist" << "";
    }

    void optimizedPathFor()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(PlaylistCleaner::optimizedPathFor(path), expected);
    }

    void processWritesTheCleanedCopy()
    {
        QTemporaryDir dir;
        const QString path = writeFile(dir.filePath(QStringLiteral("playlist.m3u")),
                                       "#EXTM3U\r\n#EXTINF:-1,A\r\nhttp://s/1\r\n#EXTINF:-1,B\r\nhttp://s/1\r\n");
        const QString target = dir.filePath(QStringLiteral("playlist_optimized.m3u"));
        // The new text has 31 bytes and this one is longer, so a target that was overwritten
        // without being cut would show old line feeds at its end.
        writeFile(target, "an earlier, longer cleaned copy\n\n\n\n\n\n\n\n\n");
        test::LogCapture log;
        QCOMPARE(PlaylistCleaner::processAndOptimizePlaylist(path), target);
        QCOMPARE(test::readFile(target), QByteArray("#EXTM3U\n#EXTINF:-1,A\nhttp://s/1"));
        QCOMPARE(log.lines(), QStringList{});
        // Nothing but the source and its cleaned copy may remain, so a leftover temporary file
        // fails here.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"playlist.m3u", "playlist_optimized.m3u"}));
    }

    void processFailures_data()
    {
        QTest::addColumn<QString>("corpusFile");   // copied in as playlist.m3u; "" for no file
        QTest::addColumn<QString>("reason");       // expected text after the prefix; %1 = path

        QTest::newRow("missing file") << "" << "cannot open %1: No such file or directory";
        // A UTF-16LE byte order mark starts with 0xFF, which cannot occur in UTF-8, so the very
        // first byte is refused.
        QTest::newRow("UTF-16LE") << "m3u/odd/utf16le-bom-crlf.m3u" << "%1: invalid UTF-8 text at byte 0";
        QTest::newRow("GB18030") << "m3u/odd/gb18030-crlf.m3u" << "%1: invalid UTF-8 text at byte 28";
    }

    // On failure the function gives back the source path, which lets a caller go on with the
    // uncleaned playlist, and logs a single line with the reason.
    void processFailures()
    {
        QFETCH(QString, corpusFile);
        QFETCH(QString, reason);
        if (!corpusFile.isEmpty())
            QORVEX_REQUIRE_CORPUS(corpusFile);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("playlist.m3u"));
        if (!corpusFile.isEmpty())
            writeFile(path, test::readFile(test::corpusPath(corpusFile)));
        const QString target = dir.filePath(QStringLiteral("playlist_optimized.m3u"));
        writeFile(target, "earlier copy");
        test::LogCapture log;
        QCOMPARE(PlaylistCleaner::processAndOptimizePlaylist(path), path);
        QCOMPARE(log.lines(), QStringList{kFailurePrefix + reason.arg(path)});
        QCOMPARE(test::readFile(target), QByteArray("earlier copy"));  // an earlier copy is left alone
        // One file is the earlier copy alone, two are the source and that copy; a half-written
        // extra file would raise the count.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), corpusFile.isEmpty() ? 1 : 2);
    }

    void processPathWithoutDot()
    {
        QTemporaryDir dir;
        const QString previous = QDir::currentPath();
        // The path has to be relative: an absolute one could hold a dot in a folder name, and the
        // case without a dot would not be reached.
        QVERIFY(QDir::setCurrent(dir.path()));
        writeFile(QStringLiteral("playlist"), "#EXTM3U\n#EXTINF:-1,A\nhttp://s/1");
        test::LogCapture log;
        const QString result = PlaylistCleaner::processAndOptimizePlaylist(QStringLiteral("playlist"));
        // Restored before the comparisons, because a failing QCOMPARE returns at once and would
        // leave the later tests in a folder that is being deleted.
        QDir::setCurrent(previous);
        QCOMPARE(result, QStringLiteral("playlist"));
        QCOMPARE(log.lines(), QStringList{kFailurePrefix + QStringLiteral("no \".\" in the path playlist")});
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"playlist"});
    }

    void processTargetNotWritable()
    {
        QTemporaryDir dir;
        const QString path = writeFile(dir.filePath(QStringLiteral("playlist.m3u")), "#EXTM3U\n#EXTINF:-1,A\nhttp://s/1");
        // A folder of the target's name makes opening it for writing fail whatever the user's file
        // permissions are.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("playlist_optimized.m3u")));  // a folder is in the way
        test::LogCapture log;
        QCOMPARE(PlaylistCleaner::processAndOptimizePlaylist(path), path);
        QCOMPARE(log.lines().size(), 1);
        QVERIFY2(log.lines().first().startsWith(kFailurePrefix + QStringLiteral("cannot write ")), qPrintable(log.joined()));
        // The obstacle must still be there: the cleaner may not remove it to make room.
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("playlist_optimized.m3u"))).isDir());
    }
};

// No test here needs a window, so a QCoreApplication is enough. The .moc include is needed because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TstPlaylistCleaner)
#include "tst_playlist_cleaner.moc"
