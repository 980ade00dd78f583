#pragma once

#include "player/MpvHandle.h"
#include "player/PictureBlur.h"

#include <QList>
#include <QMatrix4x4>
#include <QRectF>
#include <QSGRenderNode>
#include <QSize>

#include <cstdint>
#include <memory>

struct mpv_render_context;

class QOpenGLFramebufferObject;
class QOpenGLTextureBlitter;
class QQuickWindow;

namespace qorvex {

class MpvVideoItem;
struct VideoUpdateRelay;

// The size of the texture the picture is drawn into for an item of `item` pixels: the item's shape,
// no larger than the item and no smaller than the picture in either direction, so that no detail of the
// picture is lost and the stretch to the item does the rest. The item's size while the picture's is not
// known.
QSize videoTextureSize(QSize item, QSize picture);

// The scene-graph node of one video item, on the render thread. It owns the OpenGL render context of
// its player's core: made when the node first synchronises with a player, freed (with the GL context
// current) before the node lets go of the core; it keeps a share of the core's handle, so the core
// outlives the context made on it.
//
// Where the item covers the whole window, opaque and unclipped (the player page), libmpv draws the
// picture straight into the window's framebuffer, scaled as it draws it, as the mpv player does in its
// own window: nothing is copied or stretched again. Anywhere else (a multi-view slot, a page fading in)
// and for as long as the item has parts to blur (`MpvVideoItem::blurredParts`: the controls' shades
// while they show), libmpv draws each new picture once into a texture of videoTextureSize, which every
// pass of the item (also in the window's frames between pictures) draws over the item with its
// opacity, sampled bilinearly wherever it is stretched or shrunk: libmpv then draws each picture once and
// at one size. The blurred parts are made from that texture once per new picture (PictureBlur) and
// drawn over the picture, stretched bilinearly, with the blurred opacity: the item draws them itself,
// beneath what lies over it, so that no layer copies the picture and a new picture costs the window
// one frame. libmpv hands over a new picture once per frame of the window, to the first pass that
// draws the item, however many follow.
class MpvRenderer : public QSGRenderNode
{
public:
    explicit MpvRenderer(QQuickWindow *window);
    ~MpvRenderer() override;

    // Called while the GUI thread waits: the item and its player may be read here.
    void synchronize(MpvVideoItem *item);

    void prepare() override;
    void render(const RenderState *state) override;
    void releaseResources() override;
    StateFlags changedStates() const override;
    RenderingFlags flags() const override;
    QRectF rect() const override;

private:
    static void onUpdate(void *context);
    bool createContext();
    void freeContext();
    // Reads what libmpv has new; counts a new frame (once a frame of the window, in its first pass).
    void takeUpdate();
    // Whether the item, as this pass draws it, covers the window's framebuffer, opaque and unclipped.
    bool coversWindow(const RenderState *state) const;
    // libmpv draws the current picture into the framebuffer, of that size, flipped or not.
    void drawInto(unsigned framebuffer, QSize size, bool flip);
    void drawIntoWindow();
    // The size in pixels of the framebuffer bound for the pass under way.
    QSize targetPixels(unsigned framebuffer) const;
    // Draws the texture (filled first if it does not hold the current picture) over the item into the
    // pass's framebuffer, and the blurred parts over it.
    void drawThroughTexture(const RenderState *state, unsigned framebuffer);
    // Takes the item's parts to blur, clipped to the item; the copies stand while no part moved.
    void takeParts(const QList<QRectF> &rects);
    // Draws the texture's `from` (in its coordinates, its first row at 0) stretched over `rect` of the
    // item, with that opacity.
    void blit(unsigned textureId, const QRectF &from, const QRectF &rect, const QMatrix4x4 &toTarget, qreal opacity);

    QQuickWindow *window;
    MpvHandle core;
    mpv_render_context *context = nullptr;
    std::shared_ptr<VideoUpdateRelay> relay;
    QSizeF itemSize;
    QSize windowPixels;
    QSize textureSize;
    std::unique_ptr<QOpenGLFramebufferObject> texture;
    std::unique_ptr<QOpenGLTextureBlitter> blitter;
    // New frames seen, and the one the texture holds.
    std::uint64_t frameSerial = 0;
    std::uint64_t textureSerial = 0;
    bool textureCurrent = false;
    // The parts the item blurs, in its coordinates (clipped to it, for an item of `partsItemSize`), and
    // beside each, at the same index, where it lies in the texture and its copy's place.
    QList<QRectF> parts;
    QList<BlurredPart> toBlur;
    QSizeF partsItemSize;
    QSize copiesSize;
    qreal partsOpacity = 1.0;
    PictureBlur blur;
    // The fill of the texture the copies were blurred from (0: not blurred from the texture as it is).
    std::uint64_t blurredFill = 0;
    // How many times the texture was filled (a part blurred from fill 0 was never blurred).
    std::uint64_t fills = 0;
    // The item synchronised since libmpv was last asked for a new picture.
    bool updateDue = false;
    // The texture's filter as last set (0: not set since it was made).
    int filter = 0;
    // What prepare() read for the pass under way.
    QMatrix4x4 drawnMatrix;
    qreal drawnOpacity = 1.0;
    bool drawnClipped = false;
};

} // namespace qorvex
