#pragma once

#include "player/VideoOutput.h"

#include <QPointer>
#include <QList>
#include <QQuickItem>
#include <QRectF>
#include <QVariantList>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

namespace qorvex {

class DisplayKeepAwake;
class PlayerCore;

// Carries libmpv's "a new frame is ready" from its thread to the item: the item may be gone by then, so
// the call goes through this relay, which the item disconnects when it is destroyed.
struct VideoUpdateRelay
{
    std::mutex lock;
    QQuickItem *item = nullptr;
    // When the render thread finished drawing the first frame (steady clock, in ns; 0 before).
    std::atomic<std::int64_t> firstFrameAtNs{0};
    // Whether the window's last frame had libmpv draw the picture straight into the window.
    std::atomic<bool> drawnIntoWindow{false};
    void requestUpdate();
    void noteFrameDrawn();
};

// The video item: shows the frames of the player of its `output`, stretched to the size it is drawn.
// libmpv draws each new frame once: straight into the window where the item fills it, otherwise into a
// texture no larger than the picture needs (see MpvRenderer); the item is updated only when libmpv has
// a frame or the item's size changes. It owns no player: the page (or multi-view slot) owns the player
// and its output; the item's scene-graph node owns the render context, made and freed on the render
// thread. While the player plays, the display is kept awake.
class MpvVideoItem : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(qorvex::VideoOutput *output READ output WRITE setOutput NOTIFY outputChanged)
    Q_PROPERTY(int framesDrawn READ framesDrawn NOTIFY framesDrawnChanged)
    Q_PROPERTY(QVariantList blurredParts READ blurredParts WRITE setBlurredParts NOTIFY blurredPartsChanged)
    Q_PROPERTY(qreal blurredOpacity READ blurredOpacity WRITE setBlurredOpacity NOTIFY blurredOpacityChanged)

public:
    explicit MpvVideoItem(QQuickItem *parent = nullptr);
    ~MpvVideoItem() override;

    VideoOutput *output() const { return out; }
    void setOutput(VideoOutput *output);
    // The player core the renderer draws (read by the renderer while the item waits for it).
    PlayerCore *playerCore() const;
    // The parts of the picture drawn blurred over it (rectangles in the item's coordinates: the player
    // controls' shades, while they show), and how opaque those blurred parts are drawn (the shades'
    // fade). For as long as there are any, the item draws the picture from the one texture libmpv
    // fills once per new picture, and blurs the parts from it, rather than having libmpv draw straight
    // into the window. Rectangles outside the item are clipped to it; empty ones are left out.
    QVariantList blurredParts() const { return parts; }
    void setBlurredParts(const QVariantList &blurredParts);
    QList<QRectF> blurredRects() const { return rects; }
    qreal blurredOpacity() const { return partsOpacity; }
    void setBlurredOpacity(qreal blurredOpacity);
    std::shared_ptr<VideoUpdateRelay> relay() const { return updates; }

    // How many frames libmpv has drawn into the item (tests and benchmarks).
    int framesDrawn() const { return frames; }
    // When the first frame was drawn on the render thread, before the item heard of it (benchmarks);
    // nullopt before.
    std::optional<std::chrono::steady_clock::time_point> firstFrameDrawnAt() const;
    Q_INVOKABLE void noteFrameDrawn();
    // Whether the window's last frame had libmpv draw the picture straight into the window, rather than
    // into a texture stretched over the item (tests and benchmarks).
    bool drawsIntoWindow() const { return updates->drawnIntoWindow.load(); }

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

Q_SIGNALS:
    void outputChanged();
    void blurredPartsChanged();
    void blurredOpacityChanged();
    void framesDrawnChanged();
    void firstFrameDrawn();

private:
    void followWindow(QQuickWindow *window);

    QPointer<VideoOutput> out;
    std::shared_ptr<VideoUpdateRelay> updates;
    QMetaObject::Connection visibilityConnection;
    QMetaObject::Connection awakeConnection;
    DisplayKeepAwake *keepAwake;
    int frames = 0;
    QVariantList parts;
    QList<QRectF> rects;
    qreal partsOpacity = 1.0;
};

// Registers the player's QML types (the video item, the output and the engine) under "Qorvex".
void registerPlayerQmlTypes();

} // namespace qorvex
