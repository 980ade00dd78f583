#pragma once

#include <QNetworkDiskCache>
#include <QQmlNetworkAccessManagerFactory>
#include <QUrl>

namespace qorvex {

// The disk cache of the pictures the views load from the network (channel logos, posters). It is
// bounded in size, and an entry is keyed by the address without its credentials (user information,
// `username`, `password` and `token` query values), so no secret names a cached file.
class ImageDiskCache : public QNetworkDiskCache
{
    Q_OBJECT

public:
    static constexpr qint64 kDefaultMaximumSize = 256LL * 1024 * 1024;

    explicit ImageDiskCache(const QString &directory, qint64 maximumSize = kDefaultMaximumSize, QObject *parent = nullptr);

    // The address an entry is kept under.
    static QUrl cacheKey(const QUrl &address);

    QNetworkCacheMetaData metaData(const QUrl &url) override;
    void updateMetaData(const QNetworkCacheMetaData &metaData) override;
    QIODevice *data(const QUrl &url) override;
    bool remove(const QUrl &url) override;
    QIODevice *prepare(const QNetworkCacheMetaData &metaData) override;
};

// Gives the QML engine network managers that use the picture cache (under AppPaths::appDataDir()/images).
class ImageNetworkFactory : public QQmlNetworkAccessManagerFactory
{
public:
    QNetworkAccessManager *create(QObject *parent) override;
};

} // namespace qorvex
