/*
 * Shows a player's video as a Qt Quick item and carries frame news between threads. A frame
 * announced by libmpv reaches the relay, which queues update(); the scene graph then calls
 * updatePaintNode(), where the render node reads the item's state. When the node takes a new
 * frame, it reports back through the relay to noteFrameDrawn(). Setters store a changed value and
 * call update(), so the next synchronisation picks it up.
 */
#include "player/MpvVideoItem.h"

#include "player/DisplayKeepAwake.h"
#include "player/MpvRenderer.h"
#include "player/PlayerCore.h"

#include <QQuickWindow>
#include <QtQml>

#include <algorithm>

namespace qorvex {

void VideoUpdateRelay::requestUpdate()
{
    // The destructor clears the pointer under this same lock, so the item cannot go while the call
    // is being posted; Qt drops a queued call whose receiver is destroyed before delivery.
    std::lock_guard guard(lock);
    if (item)
        QMetaObject::invokeMethod(item, &QQuickItem::update, Qt::QueuedConnection);
}

void VideoUpdateRelay::noteFrameDrawn()
{
    std::int64_t unset = 0;
    // The exchange succeeds only while the stored value is 0, so later frames leave the first time
    // untouched.
    firstFrameAtNs.compare_exchange_strong(unset, std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                      std::chrono::steady_clock::now().time_since_epoch())
                                                      .count());
    std::lock_guard guard(lock);
    if (auto *video = static_cast<MpvVideoItem *>(item))
        QMetaObject::invokeMethod(video, &MpvVideoItem::noteFrameDrawn, Qt::QueuedConnection);
}

MpvVideoItem::MpvVideoItem(QQuickItem *parent)
    : QQuickItem(parent)
    , updates(std::make_shared<VideoUpdateRelay>())
    , keepAwake(new DisplayKeepAwake(this))
{
    updates->item = this;
    setFlag(ItemHasContents);
    connect(this, &QQuickItem::windowChanged, this, &MpvVideoItem::followWindow);
}

MpvVideoItem::~MpvVideoItem()
{
    std::lock_guard guard(updates->lock);
    updates->item = nullptr;
}

QSGNode *MpvVideoItem::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<MpvRenderer *>(old);
    if (!node)
        node = new MpvRenderer(window());
    node->synchronize(this);
    // A new picture (or size): a layer that copies this item (an overlay's blurred backdrop) is redrawn
    // too, as it would be for a node whose material changed.
    node->markDirty(QSGNode::DirtyMaterial);
    return node;
}

void MpvVideoItem::setOutput(VideoOutput *output)
{
    if (out == output)
        return;
    out = output;
    disconnect(awakeConnection);
    // Applied at once, because the signal connected below reports only later changes.
    keepAwake->setHeld(out && out->keepAwake());
    if (out)
        awakeConnection = connect(out, &VideoOutput::keepAwakeChanged, this, [this] { keepAwake->setHeld(out && out->keepAwake()); });
    update();
    Q_EMIT outputChanged();
}

void MpvVideoItem::setBlurredParts(const QVariantList &blurredParts)
{
    if (parts == blurredParts)
        return;
    parts = blurredParts;
    rects.clear();
    // The property keeps the list as given, while the renderer gets only rectangles with an area:
    // a width of 0, or a value that is no rectangle, is dropped here.
    for (const QVariant &part : parts) {
        const QRectF rect = part.toRectF();
        if (rect.width() > 0 && rect.height() > 0)
            rects.append(rect);
    }
    update();
    Q_EMIT blurredPartsChanged();
}

void MpvVideoItem::setBlurredOpacity(qreal blurredOpacity)
{
    // Clamped before the comparison: 1.5 set over 1.0 becomes 1.0 and signals nothing.
    blurredOpacity = std::clamp(blurredOpacity, 0.0, 1.0);
    if (partsOpacity == blurredOpacity)
        return;
    partsOpacity = blurredOpacity;
    update();
    Q_EMIT blurredOpacityChanged();
}

void MpvVideoItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

PlayerCore *MpvVideoItem::playerCore() const
{
    // Null without an output, or when its player is another kind of engine; the renderer then
    // fills the item with black.
    return out ? qobject_cast<PlayerCore *>(out->player()) : nullptr;
}

std::optional<std::chrono::steady_clock::time_point> MpvVideoItem::firstFrameDrawnAt() const
{
    const std::int64_t ns = updates->firstFrameAtNs.load();
    if (ns == 0)
        return std::nullopt;
    return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(ns));
}

void MpvVideoItem::noteFrameDrawn()
{
    // Counted before either signal, so a handler of firstFrameDrawn already reads 1.
    ++frames;
    if (frames == 1)
        Q_EMIT firstFrameDrawn();
    Q_EMIT framesDrawnChanged();
}

void MpvVideoItem::followWindow(QQuickWindow *window)
{
    // Drops the previous window's connection first, so that only the current window's visibility
    // reaches the output; the window is null when the item leaves its scene.
    disconnect(visibilityConnection);
    if (!window)
        return;
    visibilityConnection = connect(window, &QWindow::visibilityChanged, this, [this](QWindow::Visibility v) {
        if (out)
            out->windowVisibilityChanged(v);
    });
}

void registerPlayerQmlTypes()
{
    qmlRegisterType<MpvVideoItem>("Qorvex", 1, 0, "MpvVideoItem");
    qmlRegisterUncreatableType<VideoOutput>("Qorvex", 1, 0, "VideoOutput", QStringLiteral("made by the page"));
    qmlRegisterUncreatableType<PlaybackEngine>("Qorvex", 1, 0, "PlaybackEngine", QStringLiteral("made by the page"));
}

} // namespace qorvex
