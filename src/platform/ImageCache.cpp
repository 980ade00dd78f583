/*
 * Disk cache for downloaded pictures that looks entries up under a reduced address. The overrides
 * pass the URL through cacheKey before handing over to QNetworkDiskCache, so storing, reading and
 * removing agree on one key. The factory gives each network manager a cache object of its own over
 * the same directory.
 */
#include "platform/ImageCache.h"

#include "platform/AppPaths.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QUrlQuery>

namespace qorvex {

namespace {
bool isCredentialKey(const QString &key)
{
    const QString k = key.toLower();
    return k == QLatin1String("username") || k == QLatin1String("password") || k == QLatin1String("token");
}
} // namespace

ImageDiskCache::ImageDiskCache(const QString &directory, qint64 maximumSize, QObject *parent)
    : QNetworkDiskCache(parent)
{
    setCacheDirectory(directory);
    setMaximumCacheSize(maximumSize);
}

QUrl ImageDiskCache::cacheKey(const QUrl &address)
{
    QUrl key = address;
    key.setUserInfo(QString());
    if (key.hasQuery()) {
        QUrlQuery query(key);
        // Fully encoded items keep an escaped %26 inside a value from becoming a separator. Order
        // and repeated names survive: `Token=a&w=90&w=120` becomes `w=90&w=120`.
        const auto items = query.queryItems(QUrl::FullyEncoded);
        QUrlQuery kept;
        for (const auto &item : items) {
            if (!isCredentialKey(item.first))
                kept.addQueryItem(item.first, item.second);
        }
        key.setQuery(kept);
    }
    return key;
}

QNetworkCacheMetaData ImageDiskCache::metaData(const QUrl &url)
{
    QNetworkCacheMetaData data = QNetworkDiskCache::metaData(cacheKey(url));
    // A miss must stay invalid: setting a URL on empty metadata would make it count as valid. On a
    // hit the caller gets back the address it asked with.
    if (data.isValid())
        data.setUrl(url);
    return data;
}

void ImageDiskCache::updateMetaData(const QNetworkCacheMetaData &metaData)
{
    QNetworkCacheMetaData keyed = metaData;
    keyed.setUrl(cacheKey(metaData.url()));
    QNetworkDiskCache::updateMetaData(keyed);
}

QIODevice *ImageDiskCache::data(const QUrl &url)
{
    return QNetworkDiskCache::data(cacheKey(url));
}

bool ImageDiskCache::remove(const QUrl &url)
{
    return QNetworkDiskCache::remove(cacheKey(url));
}

QIODevice *ImageDiskCache::prepare(const QNetworkCacheMetaData &metaData)
{
    QNetworkCacheMetaData keyed = metaData;
    keyed.setUrl(cacheKey(metaData.url()));
    return QNetworkDiskCache::prepare(keyed);
}

QNetworkAccessManager *ImageNetworkFactory::create(QObject *parent)
{
    auto *manager = new QNetworkAccessManager(parent);
    // The manager takes ownership of the cache.
    manager->setCache(new ImageDiskCache(QDir(AppPaths::appDataDir()).filePath(QStringLiteral("images")),
                                         ImageDiskCache::kDefaultMaximumSize, manager));
    return manager;
}

} // namespace qorvex
