#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace qorvex::test {

// Collects every console line written while it lives (masked, as the console shows them).
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const;
    bool contains(const QString &fragment) const;
    QString joined() const;
    void clear();

private:
    struct Impl;
    std::shared_ptr<Impl> d;
    int handle = 0;
};

// Points QORVEX_DATA_DIR at a fresh temporary folder for as long as it lives.
class TempDataDir
{
public:
    TempDataDir();
    ~TempDataDir();
    QString path() const { return dir.path(); }

private:
    QTemporaryDir dir;
    QByteArray previous;
    bool hadPrevious = false;
};

// Writes bytes to the file at path, replacing it. Returns the path, or an empty text when the file could
// not be written whole.
QString writeFile(const QString &path, const QByteArray &bytes);
// Writes bytes to the file `name` in folder, as above.
QString writeFile(const QString &folder, const QString &name, const QByteArray &bytes);


// Files of the corpus of real playlists and panel answers, named by their path inside the corpus. They are
// looked for first in the project's own copies (tests/fixtures/corpus below QORVEX_SOURCE_DIR: the files whose
// licence allows copying), then in the shared corpus beside the checkout (QORVEX_CORPUS_DIR).
// The path of the file where it is found; when it is in neither place, its path in the shared corpus.
QString corpusPath(const QString &relative);
// Whether a corpus file or folder is at hand in one of the two places.
bool hasCorpus(const QString &relative);
// Whether the shared corpus is beside the checkout (its README is there).
bool hasSharedCorpus();
// The paths of every file below a corpus folder whose name matches one of the patterns, from both places,
// each file once (the project's copy first), sorted by their path inside the corpus.
QStringList corpusFiles(const QString &folder, const QStringList &nameFilters);
QByteArray readFile(const QString &path);

// An address on the loopback port where nothing listens (QORVEX_TEST_CLOSED_ORIGIN, which every test's
// registration sets): "http://127.0.0.1:PORT" + path, for a setting or profile that must name a server
// the test never reaches.
QString closedAddress(const QString &path = {});

} // namespace qorvex::test

// Skips the running test (or data row) with a message naming the file when a corpus file is at hand in
// neither place.
#define QORVEX_REQUIRE_CORPUS(relative)                                                                          \
    do {                                                                                                         \
        if (!::qorvex::test::hasCorpus(relative))                                                                \
            QSKIP(qPrintable(QStringLiteral("needs the corpus file ") + (relative)                              \
                             + QStringLiteral(", which is neither in tests/fixtures/corpus nor in QORVEX_CORPUS_DIR"))); \
    } while (false)
