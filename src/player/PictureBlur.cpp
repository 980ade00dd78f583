#include "player/PictureBlur.h"

#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLVertexArrayObject>
#include <QVector2D>
#include <QVector4D>

#include <algorithm>
#include <array>
#include <cmath>

namespace qorvex {

namespace {
// The copy is this many times smaller than the part on screen, each way.
constexpr int kCopyDivisor = 8;
// The Gaussian's deviation, in pixels of the copy.
constexpr double kDeviation = 2.0;

// Each part is one quad over its place; `region` is the part of the source it samples.
const char *const kVertexBody = R"(
ATTRIBUTE vec2 corner;
uniform vec4 region;
VARYING vec2 uv;
void main()
{
    uv = region.xy + corner * region.zw;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Nine taps across by nine down, a copy pixel apart, weighted by the product of the two Gaussians.
const char *const kFragmentBody = R"(
uniform sampler2D source;
uniform vec2 stepSize;
uniform float weights[9];
VARYING vec2 uv;
void main()
{
    vec4 sum = vec4(0.0);
    for (int j = 0; j < 9; ++j) {
        vec4 row = vec4(0.0);
        for (int i = 0; i < 9; ++i)
            row += SAMPLE(source, uv + vec2(float(i - 4) * stepSize.x, float(j - 4) * stepSize.y)) * weights[i];
        sum += row * weights[j];
    }
    FRAGMENT = sum;
}
)";

// The GLSL dialect of the context the scene graph draws with: OpenGL ES's, a core profile's, or the
// compatibility profile's.
struct Dialect
{
    QByteArray vertex;
    QByteArray fragment;
};

Dialect dialectOf(const QOpenGLContext &gl)
{
    if (gl.isOpenGLES())
        return {"#version 100\n#define ATTRIBUTE attribute\n#define VARYING varying\n",
                "#version 100\nprecision mediump float;\n#define VARYING varying\n#define SAMPLE texture2D\n"
                "#define FRAGMENT gl_FragColor\n"};
    const QSurfaceFormat format = gl.format();
    if (format.profile() == QSurfaceFormat::CoreProfile && format.version() >= qMakePair(3, 2))
        return {"#version 150 core\n#define ATTRIBUTE in\n#define VARYING out\n",
                "#version 150 core\n#define VARYING in\n#define SAMPLE texture\nout vec4 fragment;\n"
                "#define FRAGMENT fragment\n"};
    return {"#version 120\n#define ATTRIBUTE attribute\n#define VARYING varying\n",
            "#version 120\n#define VARYING varying\n#define SAMPLE texture2D\n#define FRAGMENT gl_FragColor\n"};
}

void setFilter(QOpenGLFunctions *f, GLint min, GLint mag)
{
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
}

// The weights of a Gaussian of nine taps: the middle tap's first, then those of the taps 1 to 4 away on
// either side; the nine sum to 1.
std::array<float, 5> blurWeights(double deviation)
{
    std::array<double, 5> raw{};
    double sum = 0;
    for (int i = 0; i < 5; ++i) {
        raw[i] = std::exp(-double(i * i) / (2 * deviation * deviation));
        sum += i == 0 ? raw[i] : 2 * raw[i];
    }
    std::array<float, 5> weights{};
    for (int i = 0; i < 5; ++i)
        weights[i] = float(raw[i] / sum);
    return weights;
}
} // namespace

QSize placeBlurredCopies(const QList<QSizeF> &onScreen, QList<QRect> *places)
{
    places->clear();
    QSize size(1, 0);
    for (const QSizeF &part : onScreen) {
        const QSize copy(std::max(1, int(std::ceil(part.width() / kCopyDivisor - 1e-9))),
                         std::max(1, int(std::ceil(part.height() / kCopyDivisor - 1e-9))));
        places->append(QRect(QPoint(0, size.height()), copy));
        size = QSize(std::max(size.width(), copy.width()), size.height() + copy.height());
    }
    return size.expandedTo(QSize(1, 1));
}

PictureBlur::PictureBlur() = default;

PictureBlur::~PictureBlur()
{
    if (QOpenGLContext::currentContext())
        release();
}

unsigned PictureBlur::copies() const
{
    return target ? target->texture() : 0;
}

QSize PictureBlur::copiesSize() const
{
    return target ? target->size() : QSize();
}

void PictureBlur::release()
{
    target.reset();
    program.reset();
    if (vertexArray)
        vertexArray->destroy();
    vertexArray.reset();
    if (corners)
        corners->destroy();
    corners.reset();
    failed = false;
}

bool PictureBlur::make()
{
    const Dialect dialect = dialectOf(*QOpenGLContext::currentContext());
    auto made = std::make_unique<QOpenGLShaderProgram>();
    made->addShaderFromSourceCode(QOpenGLShader::Vertex, dialect.vertex + kVertexBody);
    made->addShaderFromSourceCode(QOpenGLShader::Fragment, dialect.fragment + kFragmentBody);
    made->bindAttributeLocation("corner", 0);
    if (!made->link()) {
        qWarning("the picture's blur could not be built: %s", qPrintable(made->log()));
        return false;
    }
    program = std::move(made);
    vertexArray = std::make_unique<QOpenGLVertexArrayObject>();
    vertexArray->create(); // not on every context: without it the quad is bound for each blur
    corners = std::make_unique<QOpenGLBuffer>(QOpenGLBuffer::VertexBuffer);
    corners->create();
    corners->bind();
    static const GLfloat quad[] = {0, 0, 1, 0, 0, 1, 1, 1};
    corners->allocate(quad, sizeof quad);
    corners->release();
    return true;
}

bool PictureBlur::blur(unsigned texture, QSize size, const QList<BlurredPart> &parts)
{
    if (failed)
        return false;
    if (!program && !make()) {
        failed = true;
        return false;
    }
    static const std::array<float, 9> weights = [] {
        const std::array<float, 5> half = blurWeights(kDeviation);
        return std::array<float, 9>{half[4], half[3], half[2], half[1], half[0], half[1], half[2], half[3], half[4]};
    }();
    QOpenGLFunctions *f = QOpenGLContext::currentContext()->functions();
    if (!target || target->size() != size) {
        target = std::make_unique<QOpenGLFramebufferObject>(size);
        // The copies are stretched back over their parts: smoothly.
        f->glBindTexture(GL_TEXTURE_2D, target->texture());
        setFilter(f, GL_LINEAR, GL_LINEAR);
    }
    f->glDisable(GL_DEPTH_TEST);
    f->glDisable(GL_STENCIL_TEST);
    f->glDisable(GL_SCISSOR_TEST);
    f->glDisable(GL_BLEND);
    f->glDisable(GL_CULL_FACE);
    f->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Straight from the texture, sampled smoothly whatever its own filter, which is put back after.
    GLint minWas = GL_LINEAR;
    GLint magWas = GL_LINEAR;
    f->glActiveTexture(GL_TEXTURE0);
    f->glBindTexture(GL_TEXTURE_2D, GLuint(texture));
    f->glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minWas);
    f->glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magWas);
    setFilter(f, GL_LINEAR, GL_LINEAR);
    target->bind();
    program->bind();
    program->setUniformValueArray("weights", weights.data(), int(weights.size()), 1);
    program->setUniformValue("source", 0);
    if (vertexArray->isCreated())
        vertexArray->bind();
    corners->bind();
    program->enableAttributeArray(0);
    program->setAttributeBuffer(0, GL_FLOAT, 0, 2);
    for (const BlurredPart &part : parts) {
        const QRectF &under = part.under;
        f->glViewport(part.place.x(), part.place.y(), part.place.width(), part.place.height());
        program->setUniformValue("region", QVector4D(float(under.x()), float(under.y()), float(under.width()), float(under.height())));
        program->setUniformValue("stepSize", QVector2D(float(under.width() / part.place.width()),
                                                       float(under.height() / part.place.height())));
        f->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    program->disableAttributeArray(0);
    corners->release();
    if (vertexArray->isCreated())
        vertexArray->release();
    program->release();
    f->glBindTexture(GL_TEXTURE_2D, GLuint(texture));
    setFilter(f, minWas, magWas);
    return true;
}

} // namespace qorvex
