#include "player/MpvRenderer.h"

#include "player/MpvLibrary.h"
#include "player/MpvVideoItem.h"
#include "player/PlayerCore.h"
#include "player/PlayerLog.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLTextureBlitter>
#include <QQuickOpenGLUtils>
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

// How far a mapped corner may lie from the target's corner and still count as on it (in clip space).
constexpr float kCornerSlack = 1e-3f;
} // namespace

QSize videoTextureSize(QSize item, QSize picture)
{
    if (item.isEmpty() || picture.isEmpty())
        return item.expandedTo(QSize(1, 1));
    const double scale = std::min(1.0, std::max(double(picture.width()) / item.width(), double(picture.height()) / item.height()));
    return QSize(std::max(1, int(std::ceil(item.width() * scale - 1e-6))), std::max(1, int(std::ceil(item.height() * scale - 1e-6))));
}

MpvRenderer::MpvRenderer(QQuickWindow *w)
    : window(w)
{
}

MpvRenderer::~MpvRenderer()
{
    freeContext();
    releaseResources();
}

void MpvRenderer::releaseResources()
{
    // The texture and the blitter are made again when next needed; the render context stays with the
    // player until the node goes (a context made again would not bring a playing file's video back).
    texture.reset();
    if (blitter) {
        if (QOpenGLContext::currentContext())
            blitter->destroy();
        blitter.reset();
    }
    textureCurrent = false;
    if (QOpenGLContext::currentContext())
        blur.release();
    blurredFill = 0;
}

QSGRenderNode::StateFlags MpvRenderer::changedStates() const
{
    return DepthState | StencilState | ScissorState | ColorState | BlendState | CullState | ViewportState | RenderTargetState;
}

QSGRenderNode::RenderingFlags MpvRenderer::flags() const
{
    // Either way nothing is drawn outside the item.
    return BoundedRectRendering;
}

QRectF MpvRenderer::rect() const
{
    return QRectF(QPointF(0, 0), itemSize);
}

void MpvRenderer::onUpdate(void *context)
{
    // A libmpv thread: only ask the item (on its own thread) for another frame.
    static_cast<VideoUpdateRelay *>(context)->requestUpdate();
}

void MpvRenderer::synchronize(MpvVideoItem *video)
{
    relay = video->relay();
    itemSize = video->size();
    if (window)
        windowPixels = QSize(int(std::ceil(window->width() * window->effectiveDevicePixelRatio())),
                             int(std::ceil(window->height() * window->effectiveDevicePixelRatio())));
    PlayerCore *player = video->playerCore();
    const qreal ratio = window ? window->effectiveDevicePixelRatio() : 1.0;
    const QSize itemPixels(int(std::ceil(video->width() * ratio)), int(std::ceil(video->height() * ratio)));
    const QSize wanted = videoTextureSize(itemPixels, player ? player->pictureSize() : QSize());
    takeParts(video->blurredRects());
    partsOpacity = video->blurredOpacity();
    if (wanted != textureSize) {
        textureSize = wanted;
        textureCurrent = false;
    }
    MpvHandle next = player ? player->handle() : MpvHandle();
    if (next != core) {
        freeContext();
        core = std::move(next);
        if (core && player->config().video == VideoTarget::RenderApi && createContext())
            QMetaObject::invokeMethod(player, &PlayerCore::renderContextReady, Qt::QueuedConnection);
    }
    // libmpv is asked for a new picture once a frame of the window, by the first pass that draws the item
    // in it (a layer copying it, or the window): the later passes of the frame draw the same picture. A
    // frame in which nothing draws the item (faded out) takes none: a picture handed over must be drawn.
    updateDue = true;
}

void MpvRenderer::takeParts(const QList<QRectF> &rects)
{
    const QRectF whole(QPointF(0, 0), itemSize);
    QList<QRectF> clipped;
    for (const QRectF &rect : rects)
        if (const QRectF inside = rect.intersected(whole); !inside.isEmpty())
            clipped.append(inside);
    if (partsItemSize == itemSize && clipped == parts)
        return;
    partsItemSize = itemSize;
    parts = clipped;
    QList<QSizeF> sizes;
    for (const QRectF &rect : parts)
        sizes.append(rect.size());
    QList<QRect> places;
    copiesSize = placeBlurredCopies(sizes, &places);
    toBlur.clear();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QRectF &rect = parts[i];
        toBlur.append({QRectF(rect.x() / whole.width(), rect.y() / whole.height(), rect.width() / whole.width(),
                              rect.height() / whole.height()),
                       places[i]});
    }
    blurredFill = 0;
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
    textureCurrent = false;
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

void MpvRenderer::takeUpdate()
{
    const uint64_t flags = MpvLibrary::api().render_context_update(context);
    if (flags & MPV_RENDER_UPDATE_FRAME) {
        ++frameSerial;
        if (relay)
            relay->noteFrameDrawn();
    }
}

bool MpvRenderer::coversWindow(const RenderState *state) const
{
    if (drawnOpacity < 1.0 || drawnClipped || state->scissorEnabled() || state->stencilEnabled())
        return false;
    const QMatrix4x4 toClip = *state->projectionMatrix() * drawnMatrix;
    const QPointF topLeft = toClip.map(QPointF(0, 0));
    const QPointF bottomRight = toClip.map(QPointF(itemSize.width(), itemSize.height()));
    const auto near = [](qreal a, qreal b) { return std::abs(a - b) <= kCornerSlack; };
    // The window's framebuffer is bottom-up: its top edge is +1 in clip space.
    return near(topLeft.x(), -1) && near(topLeft.y(), 1) && near(bottomRight.x(), 1) && near(bottomRight.y(), -1);
}

void MpvRenderer::prepare()
{
    // The node's matrix, opacity and clip are what this pass draws with; they are read here, where the
    // scene graph sets them before each pass, and kept for render().
    drawnMatrix = matrix() ? *matrix() : QMatrix4x4();
    drawnOpacity = inheritedOpacity();
    drawnClipped = clipList() != nullptr;
}

void MpvRenderer::render(const RenderState *state)
{
    QOpenGLFunctions *f = QOpenGLContext::currentContext()->functions();
    GLint bound = 0;
    f->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    if (context && updateDue) {
        takeUpdate();
        updateDue = false;
    }
    // Without a player yet the item is black (drawn through the texture).
    // While parts of the picture are blurred, the window is drawn from the texture they are blurred from:
    // libmpv then draws each picture once, at one size (drawn by turns into targets of two sizes, the
    // window's draw comes out black), and a window frame without a new picture draws that texture again.
    // Only the window's own framebuffer is drawn into straight: a layer's is drawn through the texture
    // like any other target the picture does not simply fill.
    const bool intoWindow = GLuint(bound) == QOpenGLContext::currentContext()->defaultFramebufferObject();
    const bool straight = context && intoWindow && parts.empty() && coversWindow(state);
    if (straight)
        drawIntoWindow();
    else
        drawThroughTexture(state, GLuint(bound));
    if (relay && intoWindow)
        relay->drawnIntoWindow.store(straight);
    // libmpv and the blitter leave their own state behind: the scene graph's is put back, and the pass's
    // framebuffer bound again for whatever the pass draws next.
    QQuickOpenGLUtils::resetOpenGLState();
    f->glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
}

QSize MpvRenderer::targetPixels(GLuint framebuffer) const
{
    QOpenGLContext *gl = QOpenGLContext::currentContext();
    if (framebuffer == gl->defaultFramebufferObject())
        return windowPixels;
    QOpenGLFunctions *f = gl->functions();
    GLint type = GL_NONE;
    GLint name = 0;
    f->glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    f->glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    GLint width = 0;
    GLint height = 0;
    if (type == GL_RENDERBUFFER) {
        GLint was = 0;
        f->glGetIntegerv(GL_RENDERBUFFER_BINDING, &was);
        f->glBindRenderbuffer(GL_RENDERBUFFER, GLuint(name));
        f->glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
        f->glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
        f->glBindRenderbuffer(GL_RENDERBUFFER, GLuint(was));
    } else if (type == GL_TEXTURE) {
        QOpenGLExtraFunctions *x = gl->extraFunctions();
        GLint was = 0;
        f->glGetIntegerv(GL_TEXTURE_BINDING_2D, &was);
        f->glBindTexture(GL_TEXTURE_2D, GLuint(name));
        x->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        x->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        f->glBindTexture(GL_TEXTURE_2D, GLuint(was));
    }
    if (width <= 0 || height <= 0) {
        GLint viewport[4] = {0, 0, 0, 0};
        f->glGetIntegerv(GL_VIEWPORT, viewport);
        return QSize(viewport[2], viewport[3]);
    }
    return QSize(width, height);
}

void MpvRenderer::drawInto(unsigned framebuffer, QSize size, bool flip)
{
    mpv_opengl_fbo fbo{int(framebuffer), size.width(), size.height(), 0};
    int flipY = flip ? 1 : 0;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
        {MPV_RENDER_PARAM_FLIP_Y, &flipY},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    MpvLibrary::api().render_context_render(context, params);
}

void MpvRenderer::drawIntoWindow()
{
    // The window's framebuffer is bottom-up: the picture is drawn flipped.
    drawInto(QOpenGLContext::currentContext()->defaultFramebufferObject(), windowPixels, true);
}

void MpvRenderer::drawThroughTexture(const RenderState *state, GLuint bound)
{
    QOpenGLFunctions *f = QOpenGLContext::currentContext()->functions();
    // The scene graph sets the pass's viewport only before its own first draw: it is set here.
    const QSize target = targetPixels(bound);

    if (!texture || texture->size() != textureSize) {
        texture = std::make_unique<QOpenGLFramebufferObject>(textureSize);
        textureCurrent = false;
        filter = 0;
    }
    if (!textureCurrent || textureSerial != frameSerial) {
        if (context) {
            drawInto(texture->handle(), texture->size(), false);
        } else {
            texture->bind();
            f->glViewport(0, 0, texture->width(), texture->height());
            f->glClearColor(0, 0, 0, 1);
            f->glClear(GL_COLOR_BUFFER_BIT);
        }
        textureSerial = frameSerial;
        textureCurrent = true;
        ++fills;
        QQuickOpenGLUtils::resetOpenGLState();
        f->glBindFramebuffer(GL_FRAMEBUFFER, bound);
    }
    // Before anything is drawn into the pass's framebuffer, so that its drawing is not cut in two.
    if (partsOpacity > 0 && !parts.empty() && blurredFill != fills) {
        if (blur.blur(texture->texture(), copiesSize, toBlur))
            blurredFill = fills;
        QQuickOpenGLUtils::resetOpenGLState();
        f->glBindFramebuffer(GL_FRAMEBUFFER, bound);
    }
    f->glViewport(0, 0, target.width(), target.height());

    if (!blitter) {
        blitter = std::make_unique<QOpenGLTextureBlitter>();
        if (!blitter->create()) {
            blitter.reset();
            return;
        }
    }
    // The state the scene graph's last draw left is not this draw's.
    f->glDisable(GL_DEPTH_TEST);
    f->glDisable(GL_STENCIL_TEST);
    f->glDisable(GL_CULL_FACE);
    f->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (state->scissorEnabled()) {
        const QRect r = state->scissorRect();
        f->glEnable(GL_SCISSOR_TEST);
        f->glScissor(r.x(), r.y(), r.width(), r.height());
    } else {
        f->glDisable(GL_SCISSOR_TEST);
    }
    const QMatrix4x4 toTarget = *state->projectionMatrix() * drawnMatrix;
    // Sampled smoothly wherever the texture is stretched or shrunk; where its pixels land one for one on the
    // target's (a texture of the item's size drawn unscaled), each is simply copied.
    const QSizeF onTarget(std::abs(toTarget(0, 0)) * itemSize.width() / 2 * target.width(),
                          std::abs(toTarget(1, 1)) * itemSize.height() / 2 * target.height());
    const bool oneForOne = toTarget(0, 1) == 0 && toTarget(1, 0) == 0 && std::abs(onTarget.width() - texture->width()) < 0.01
                           && std::abs(onTarget.height() - texture->height()) < 0.01;
    const GLint wantedFilter = oneForOne ? GL_NEAREST : GL_LINEAR;
    f->glBindTexture(GL_TEXTURE_2D, texture->texture());
    if (filter != wantedFilter) {
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, wantedFilter);
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, wantedFilter);
        filter = wantedFilter;
    }
    // libmpv drew the picture's top row first (no flip), so the texture's origin is its top left; so is
    // each blurred copy's.
    blit(texture->texture(), QRectF(0, 0, 1, 1), QRectF(QPointF(0, 0), itemSize), toTarget, drawnOpacity);
    if (partsOpacity > 0 && blurredFill != 0 && blur.copies() != 0) {
        const QSizeF copies(blur.copiesSize());
        for (qsizetype i = 0; i < parts.size(); ++i) {
            // From the middles of the copy's edge pixels: smoothed with nothing beyond its place (the next
            // copy lies right below it).
            const QRectF place = QRectF(toBlur[i].place).adjusted(0.5, 0.5, -0.5, -0.5);
            blit(blur.copies(), QRectF(place.x() / copies.width(), place.y() / copies.height(), place.width() / copies.width(),
                                       place.height() / copies.height()),
                 parts[i], toTarget, drawnOpacity * partsOpacity);
        }
    }
    if (state->scissorEnabled())
        f->glDisable(GL_SCISSOR_TEST);
}

void MpvRenderer::blit(unsigned textureId, const QRectF &from, const QRectF &rect, const QMatrix4x4 &toTarget, qreal opacity)
{
    QOpenGLFunctions *f = QOpenGLContext::currentContext()->functions();
    // The blitter's quad spans -1..1 with +1 at the top; it is mapped onto the rectangle of the item.
    QMatrix4x4 quadToItem;
    quadToItem.translate(float(rect.center().x()), float(rect.center().y()));
    quadToItem.scale(float(rect.width() / 2), float(-rect.height() / 2));
    // Its texture coordinates span 0..1 with 1 at the top; the top takes `from`'s first row.
    QMatrix3x3 quadToTexture;
    quadToTexture(0, 0) = float(from.width());
    quadToTexture(0, 2) = float(from.x());
    quadToTexture(1, 1) = float(-from.height());
    quadToTexture(1, 2) = float(from.y() + from.height());
    const bool translucent = opacity < 1.0;
    if (translucent) {
        // The blitter scales the texture's alpha by the opacity.
        f->glEnable(GL_BLEND);
        f->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        f->glDisable(GL_BLEND);
    }
    blitter->bind();
    blitter->setOpacity(float(opacity));
    blitter->blit(GLuint(textureId), toTarget * quadToItem, quadToTexture);
    blitter->release();
    if (translucent)
        f->glDisable(GL_BLEND);
}

} // namespace qorvex
