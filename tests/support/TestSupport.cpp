/*
 * Gives tests a captured console, a private data folder and access to corpus files. LogCapture
 * adds a console sink when it is made and removes it when it goes; the sink and the reading
 * methods share one list under one mutex. TempDataDir swaps an environment variable and puts the
 * old state back, so it must be made before the code that reads the variable. The corpus functions
 * all build on two roots, read from the environment at each call.
 */
#include "support/TestSupport.h"

#include "platform/ConsoleLog.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMutex>

namespace qorvex::test {

struct LogCapture::Impl
{
    mutable QMutex mutex;
    QStringList lines;
};

LogCapture::LogCapture()
    : d(std::make_shared<Impl>())
{
    // The sink holds only a weak reference, so a line that arrives when the capture's data is gone
    // is dropped instead of being written to freed memory.
    std::weak_ptr<Impl> weak = d;
    handle = ConsoleLog::addSink([weak](const QString &line) {
        if (auto impl = weak.lock()) {
            QMutexLocker lock(&impl->mutex);
            impl->lines.append(line);
        }
    });
}

LogCapture::~LogCapture()
{
    ConsoleLog::removeSink(handle);
}

QStringList LogCapture::lines() const
{
    QMutexLocker lock(&d->mutex);
    return d->lines;
}

bool LogCapture::contains(const QString &fragment) const
{
    QMutexLocker lock(&d->mutex);
    for (const QString &l : std::as_const(d->lines)) {
        if (l.contains(fragment))
            return true;
    }
    return false;
}

QString LogCapture::joined() const
{
    QMutexLocker lock(&d->mutex);
    return d->lines.join(QLatin1Char('\n'));
}

void LogCapture::clear()
{
    QMutexLocker lock(&d->mutex);
    d->lines.clear();
}

TempDataDir::TempDataDir()
{
    // qgetenv gives an empty array both for an unset and for an empty variable, so this flag tells
    // the destructor whether to restore or to unset.
    hadPrevious = qEnvironmentVariableIsSet("QORVEX_DATA_DIR");
    previous = qgetenv("QORVEX_DATA_DIR");
    qputenv("QORVEX_DATA_DIR", dir.path().toUtf8());
}

TempDataDir::~TempDataDir()
{
    if (hadPrevious)
        qputenv("QORVEX_DATA_DIR", previous);
    else
        qunsetenv("QORVEX_DATA_DIR");
}

namespace {

QString corpusCopyRoot()
{
    QString source = qEnvironmentVariable("QORVEX_SOURCE_DIR");
    if (source.isEmpty())
        source = QStringLiteral(".");
    return source + QStringLiteral("/tests/fixtures/corpus");
}

QString sharedCorpusRoot()
{
    QString root = qEnvironmentVariable("QORVEX_CORPUS_DIR");
    if (root.isEmpty())
        root = QStringLiteral("../shared/corpus");
    return root;
}

} // namespace

QString corpusPath(const QString &relative)
{
    const QString copy = corpusCopyRoot() + QLatin1Char('/') + relative;
    if (QFileInfo::exists(copy))
        return copy;
    return sharedCorpusRoot() + QLatin1Char('/') + relative;
}

bool hasCorpus(const QString &relative)
{
    return QFileInfo::exists(corpusPath(relative));
}

bool hasSharedCorpus()
{
    return QFileInfo::exists(sharedCorpusRoot() + QStringLiteral("/README.md"));
}

QStringList corpusFiles(const QString &folder, const QStringList &nameFilters)
{
    QMap<QString, QString> byRelative; // path inside the corpus -> path on disk
    // The project's copies come first and a path already in the map is not replaced, so a file in
    // both roots is returned as the copy. The map's key order gives the sorted result.
    for (const QString &root : {corpusCopyRoot(), sharedCorpusRoot()}) {
        const QDir base(root);
        QDirIterator it(root + QLatin1Char('/') + folder, nameFilters, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = base.relativeFilePath(path);
            if (!byRelative.contains(relative))
                byRelative.insert(relative, path);
        }
    }
    return byRelative.values();
}

QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A short write or a failed flush counts as a failure too; by then the old content has already
    // been cut off.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush())
        return {};
    return path;
}

QString writeFile(const QString &folder, const QString &name, const QByteArray &bytes)
{
    return writeFile(folder + QLatin1Char('/') + name, bytes);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // The caller cannot tell an unreadable file from an empty one: both give an empty array.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QString closedAddress(const QString &path)
{
    const QString origin = qEnvironmentVariable("QORVEX_TEST_CLOSED_ORIGIN");
    if (origin.isEmpty())
        qFatal("QORVEX_TEST_CLOSED_ORIGIN is not set: run the tests through CTest");
    return origin + path;
}

} // namespace qorvex::test
