#pragma once

#include <QImage>
#include <QString>

class QObject;
class QQuickItem;
class QQuickWindow;

namespace qorvex::test {

// The first item below root (root included) with that objectName; with visibleOnly, hidden ones are
// passed over (their children too are still searched).
QQuickItem *findItem(QQuickItem *root, const QString &objectName, bool visibleOnly = false);

// The view of a page: the item below root whose `page` property is that page.
QQuickItem *pageView(QQuickItem *root, const QObject *page);

// Keeps an image as <QORVEX_SCREENSHOT_DIR>/<name>.png when that variable names a folder; returns the image.
QImage keepScreenshot(const QImage &image, const QString &name);
// Grabs the window and keeps the image as above.
QImage grabAndKeep(QQuickWindow *window, const QString &name);

} // namespace qorvex::test
