#pragma once

#include <QList>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>

#include <memory>

class QOpenGLBuffer;
class QOpenGLFramebufferObject;
class QOpenGLShaderProgram;
class QOpenGLVertexArrayObject;

namespace qorvex {

// Where a part of the picture lies in the texture blurred from (0 to 1, its first row at 0), and where
// its blurred copy goes in the texture of copies (in pixels).
struct BlurredPart
{
    QRectF under;
    QRect place;
};

// The places of the copies of parts drawn `onScreen` large, one above the other from the first row of
// the texture of copies, and that texture's size.
QSize placeBlurredCopies(const QList<QSizeF> &onScreen, QList<QRect> *places);

// Blurs parts of a texture with a Gaussian of nine taps each way, deviation 2, in pixels of the copy (the
// player controls' shades), into one texture of copies: one pass into one framebuffer for all the parts,
// as on a software renderer each framebuffer drawn into costs more than the taps. Each copy's first row
// is its part's top row. Lives on the render thread, with the scene graph's OpenGL context current.
class PictureBlur
{
public:
    PictureBlur();
    ~PictureBlur();

    // Draws the parts of `texture` blurred into the texture of copies, made again at `size` when it is
    // not of that size. The texture is sampled bilinearly and its own filter put back after. Leaves the
    // OpenGL state changed: the caller resets it. False when the blur's program cannot be built here.
    bool blur(unsigned texture, QSize size, const QList<BlurredPart> &parts);
    // The texture of copies (sampled bilinearly), 0 before the first blur, and its size.
    unsigned copies() const;
    QSize copiesSize() const;

    // Frees what it made; the OpenGL context must be current.
    void release();

private:
    bool make();

    std::unique_ptr<QOpenGLFramebufferObject> target;
    std::unique_ptr<QOpenGLShaderProgram> program;
    std::unique_ptr<QOpenGLBuffer> corners;
    std::unique_ptr<QOpenGLVertexArrayObject> vertexArray;
    bool failed = false;
};

} // namespace qorvex
