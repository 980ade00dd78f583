#include "player/MpvRenderer.h"

#include "player/MpvLibrary.h"
#include "player/MpvVideoItem.h"
#include "player/PlayerCore.h"
#include "player/PlayerLog.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

namespace qorvex {

namespace {
void *procAddress(void *, const char *name)
{
    QOpenGLContext *gl = QOpenGLContext::currentContext();
    return gl ? reinterpret_cast<void *>(gl->getProcAddress(QByteArray(name))) : nullptr;
}
} // namespace

QSize videoTextureSize(QSize item, QSize picture)
{
    if (item.isEmpty() || picture.isEmpty())
        return item.expandedTo(QSize(1, 1));
    const double scale = std::min(1.0, std::max(double(picture.width()) / item.width(), double(picture.height()) / item.height()));
    return QSize(std::max(1, int(std::ceil(item.width() * scale - 1e-6))), std::max(1, int(std::ceil(item.height() * scale - 1e-6))));
}

MpvRenderer::~MpvRenderer()
{
    freeContext();
}

QOpenGLFramebufferObject *MpvRenderer::createFramebufferObject(const QSize &size)
{
    // The item offers its own size; the size chosen at the synchronisation before takes its place.
    return new QOpenGLFramebufferObject(textureSize.isEmpty() ? size : textureSize);
}

void MpvRenderer::onUpdate(void *context)
{
    // A libmpv thread: only ask the item (on its own thread) for another frame.
    static_cast<VideoUpdateRelay *>(context)->requestUpdate();
}

void MpvRenderer::synchronize(QQuickFramebufferObject *quickItem)
{
    // The GUI thread waits while this runs: the item and its player may be read here.
    auto *video = static_cast<MpvVideoItem *>(quickItem);
    relay = video->relay();
    PlayerCore *player = video->playerCore();
    const qreal ratio = video->window() ? video->window()->effectiveDevicePixelRatio() : 1.0;
    const QSize itemPixels(int(std::ceil(video->width() * ratio)), int(std::ceil(video->height() * ratio)));
    const QSize wanted = videoTextureSize(itemPixels, player ? player->pictureSize() : QSize());
    if (wanted != textureSize) {
        textureSize = wanted;
        invalidateFramebufferObject();
    }
    MpvHandle next = player ? player->handle() : MpvHandle();
    if (next != core) {
        freeContext();
        core = std::move(next);
        if (core && player->config().video == VideoTarget::RenderApi && createContext())
            QMetaObject::invokeMethod(player, &PlayerCore::renderContextReady, Qt::QueuedConnection);
    }
}

bool MpvRenderer::createContext()
{
    MpvLibrary &mpv = MpvLibrary::api();
    mpv_opengl_init_params gl{&procAddress, nullptr};
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_OPENGL)},
        {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (const int rc = mpv.render_context_create(&context, core.get(), params); rc < 0) {
        playerLogLine(QStringLiteral("the video render context could not be made: ") + QString::fromUtf8(mpv.error_string(rc)));
        context = nullptr;
        return false;
    }
    mpv.render_context_set_update_callback(context, &MpvRenderer::onUpdate, relay.get());
    return true;
}

void MpvRenderer::freeContext()
{
    if (context) {
        MpvLibrary &mpv = MpvLibrary::api();
        mpv.render_context_set_update_callback(context, nullptr, nullptr);
        mpv.render_context_free(context);
        context = nullptr;
    }
    core.reset();
}

void MpvRenderer::render()
{
    QOpenGLFramebufferObject *target = framebufferObject();
    if (!context || !target) {
        QOpenGLFunctions *gl = QOpenGLContext::currentContext()->functions();
        gl->glClearColor(0, 0, 0, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    MpvLibrary &mpv = MpvLibrary::api();
    const uint64_t flags = mpv.render_context_update(context);
    mpv_opengl_fbo fbo{int(target->handle()), target->width(), target->height(), 0};
    int flipY = 0;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
        {MPV_RENDER_PARAM_FLIP_Y, &flipY},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    mpv.render_context_render(context, params);
    if ((flags & MPV_RENDER_UPDATE_FRAME) && relay)
        relay->noteFrameDrawn();
}

} // namespace qorvex
