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

// Files of the shared corpus of real playlists and panel answers (QORVEX_CORPUS_DIR).
QString corpusPath(const QString &relative);
QByteArray readFile(const QString &path);

} // namespace qorvex::test
