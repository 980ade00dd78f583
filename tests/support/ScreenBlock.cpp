#include "support/ScreenBlock.h"

#include <QMutex>
#include <QMutexLocker>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <functional>

namespace qorvex::test {

namespace {

int distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// How far a run's neighbours must differ from it (the sum over the three channels) for it to lie in a
// change of the picture, the longest run that still counts as part of a change, and the fewest such runs
// a block must hold to be judged.
constexpr int kStep = 12;
constexpr int kLongestRun = 6;
constexpr int kFewestRuns = 30;

// Over one line of pixels (`at(i)` for i in [0, n)): the runs of equal pixels that lie inside a change of
// the picture (short, with both neighbours clearly different), and of those the ones longer than one.
void countRuns(int n, const std::function<QRgb(int)> &at, long &runs, long &repeated)
{
    int start = 0;
    while (start < n) {
        int end = start + 1;
        while (end < n && at(end) == at(start))
            ++end;
        const int length = end - start;
        if (start > 0 && end < n && length <= kLongestRun && distance(at(start - 1), at(start)) > kStep
            && distance(at(end), at(start)) > kStep) {
            ++runs;
            repeated += length > 1 ? 1 : 0;
        }
        start = end;
    }
}

} // namespace

double blockiness(const QImage &block)
{
    const QImage image = block.convertToFormat(QImage::Format_RGB32);
    long runs = 0;
    long repeated = 0;
    for (int y = 0; y < image.height(); ++y)
        countRuns(image.width(), [&](int x) { return image.pixel(x, y); }, runs, repeated);
    for (int x = 0; x < image.width(); ++x)
        countRuns(image.height(), [&](int y) { return image.pixel(x, y); }, runs, repeated);
    return runs < kFewestRuns ? -1.0 : double(repeated) / double(runs);
}

struct ScreenBlock::State
{
    QRect area;
    std::atomic<int> frames{0};
    std::atomic<int> lowestLit{INT_MAX};
    std::atomic<int> judged{0};
    QMutex lock;
    double highest = 0; // under the lock
    QImage last;        // under the lock
};

ScreenBlock::ScreenBlock(QQuickWindow *window, const QRect &area)
    : state(std::make_shared<State>())
{
    state->area = area;
    // The slot holds its own share of the state: a disconnect does not wait for a slot running on the
    // render thread.
    std::shared_ptr<State> shared = state;
    connection = QObject::connect(window, &QQuickWindow::afterRendering, window, [window, shared] {
        window->beginExternalCommands();
        QOpenGLContext *gl = QOpenGLContext::currentContext();
        if (gl) {
            QOpenGLFunctions *f = gl->functions();
            f->glBindFramebuffer(GL_FRAMEBUFFER, gl->defaultFramebufferObject());
            const qreal ratio = window->effectiveDevicePixelRatio();
            const int framebufferHeight = int(window->height() * ratio);
            const QRect r = shared->area;
            QImage block(r.size(), QImage::Format_RGBA8888);
            // The window's framebuffer is bottom-up.
            f->glReadPixels(r.x(), framebufferHeight - r.y() - r.height(), r.width(), r.height(), GL_RGBA, GL_UNSIGNED_BYTE,
                            block.bits());
            block = block.mirrored(false, true).convertToFormat(QImage::Format_RGB32);
            int lit = 0;
            for (int y = 0; y < block.height(); ++y)
                for (int x = 0; x < block.width(); ++x) {
                    const QRgb c = block.pixel(x, y);
                    lit += qRed(c) + qGreen(c) + qBlue(c) > 60 ? 1 : 0;
                }
            int lowest = shared->lowestLit.load();
            while (lit < lowest && !shared->lowestLit.compare_exchange_weak(lowest, lit)) {
            }
            const double blocky = blockiness(block);
            {
                QMutexLocker guard(&shared->lock);
                if (blocky >= 0) {
                    shared->highest = std::max(shared->highest, blocky);
                    ++shared->judged;
                }
                shared->last = block;
            }
            ++shared->frames;
        }
        window->endExternalCommands();
    }, Qt::DirectConnection);
}

ScreenBlock::~ScreenBlock()
{
    QObject::disconnect(connection);
}

int ScreenBlock::frames() const
{
    return state->frames.load();
}

int ScreenBlock::lowestLit() const
{
    return std::min(state->lowestLit.load(), state->area.width() * state->area.height());
}

double ScreenBlock::highestBlockiness() const
{
    QMutexLocker guard(&state->lock);
    return state->highest;
}

int ScreenBlock::framesJudged() const
{
    return state->judged.load();
}

QImage ScreenBlock::last() const
{
    QMutexLocker guard(&state->lock);
    return state->last;
}

BlockDifference differenceOf(const QImage &a, const QImage &b, int far)
{
    BlockDifference out;
    if (a.size() != b.size() || a.isNull())
        return {255, 1};
    long sum = 0;
    long farPixels = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const int d = distance(a.pixel(x, y), b.pixel(x, y));
            sum += d;
            farPixels += d > far ? 1 : 0;
        }
    const double pixels = double(a.width()) * a.height();
    out.meanChannel = double(sum) / (3 * pixels);
    out.farShare = double(farPixels) / pixels;
    return out;
}

} // namespace qorvex::test
