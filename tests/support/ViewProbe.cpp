#include "support/ViewProbe.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>

namespace qorvex::test {

QQuickItem *findItem(QQuickItem *root, const QString &objectName, bool visibleOnly)
{
    if (!root)
        return nullptr;
    if (root->objectName() == objectName && (!visibleOnly || root->isVisible()))
        return root;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findItem(child, objectName, visibleOnly))
            return found;
    }
    return nullptr;
}

QQuickItem *pageView(QQuickItem *root, const QObject *page)
{
    if (!root || !page)
        return nullptr;
    const QVariant value = root->property("page");
    if (value.isValid() && value.value<QObject *>() == page)
        return root;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = pageView(child, page))
            return found;
    }
    return nullptr;
}

QImage keepScreenshot(const QImage &image, const QString &name)
{
    const QString folder = qEnvironmentVariable("QORVEX_SCREENSHOT_DIR");
    if (!folder.isEmpty() && !image.isNull()) {
        QDir().mkpath(folder);
        const QString file = QDir(folder).filePath(name + QStringLiteral(".png"));
        if (image.save(file))
            qInfo("saved %s", qPrintable(file));
        else
            qWarning("could not save %s", qPrintable(file));
    }
    return image;
}

QImage grabAndKeep(QQuickWindow *window, const QString &name)
{
    return keepScreenshot(window ? window->grabWindow() : QImage(), name);
}

} // namespace qorvex::test
