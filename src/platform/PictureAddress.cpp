#include "platform/PictureAddress.h"

#include "platform/DemoMedia.h"

#include <QDir>
#include <QUrl>

namespace qorvex {

bool isLoadablePicture(const QString &address)
{
    if (address.isEmpty())
        return false;
    // Our own resource and file names may hold spaces, which only the tolerant parse takes; a network
    // address must be strictly valid.
    const QUrl url(address, QUrl::TolerantMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        const QUrl strict(address, QUrl::StrictMode);
        return strict.isValid() && !strict.host().isEmpty();
    }
    if (scheme == QLatin1String("qrc"))
        return url.host().isEmpty() && url.path().startsWith(QLatin1Char('/'));
    if (scheme == QLatin1String("file") && url.host().isEmpty()) {
        // Compared as clean absolute paths, so "a/../../x" cannot step out of the folder.
        const QString own = QDir::cleanPath(QDir(DemoMedia::folder()).absolutePath()) + QLatin1Char('/');
        const QString path = QDir::cleanPath(url.toLocalFile());
        return QDir::isAbsolutePath(path) && path.startsWith(own);
    }
    return false;
}

} // namespace qorvex
