#pragma once

#include "player/MpvHandle.h"

#include <QQuickFramebufferObject>

#include <memory>

struct mpv_render_context;

namespace qorvex {

class MpvVideoItem;
struct VideoUpdateRelay;

// Owns the OpenGL render context of one player's core, on the render thread: made when the item first
// synchronises with a player, freed (with the GL context current) before the renderer lets go of the
// core. It keeps a share of the core's handle, so the core outlives the context made on it.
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
};

} // namespace qorvex
