#pragma once

#include "player/MpvHandle.h"

#include <QQuickFramebufferObject>
#include <QSize>

#include <memory>

struct mpv_render_context;

namespace qorvex {

class MpvVideoItem;
struct VideoUpdateRelay;

// The size of the texture the picture is drawn into for an item of `item` pixels: the item's shape,
// no larger than the item and no smaller than the picture in either direction, so that no detail of the
// picture is lost and the scene graph's stretch to the item does the rest. The item's size while the
// picture's is not known.
QSize videoTextureSize(QSize item, QSize picture);

// Owns the OpenGL render context of one player's core, on the render thread: made when the item first
// synchronises with a player, freed (with the GL context current) before the renderer lets go of the
// core. It keeps a share of the core's handle, so the core outlives the context made on it. It draws
// into a texture of videoTextureSize, made again when that size changes.
class MpvRenderer : public QQuickFramebufferObject::Renderer
{
public:
    MpvRenderer() = default;
    ~MpvRenderer() override;

    QOpenGLFramebufferObject *createFramebufferObject(const QSize &size) override;
    void synchronize(QQuickFramebufferObject *item) override;
    void render() override;

private:
    static void onUpdate(void *context);
    bool createContext();
    void freeContext();

    MpvHandle core;
    mpv_render_context *context = nullptr;
    std::shared_ptr<VideoUpdateRelay> relay;
    QSize textureSize;
};

} // namespace qorvex
