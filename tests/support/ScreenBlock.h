#pragma once

#include <QImage>
#include <QMetaObject>
#include <QRect>

#include <memory>

class QQuickWindow;

namespace qorvex::test {

// How blocky a picture is: of the runs of equal pixels (across and down) that lie inside a change of the
// picture (at most 6 long, both neighbours clearly different), the share longer than one pixel. A picture
// enlarged by nearest-neighbour repeats each of its pixels: at a 3x scale nearly every such run is 3
// long (near 1), at 1.5x every other one is 2 long (near 0.5); scaled smoothly (bilinear) each pixel of
// a change differs from the next (near 0). Below 0 when fewer than 30 such runs are found (the block
// holds no change to judge by).
double blockiness(const QImage &block);

// Reads back, after each frame the window renders on screen, a block of the window's own framebuffer
// (`area` in the window's pixels, from its top left): what the user sees there, which a grab (drawn again
// off screen) does not show. It keeps the fewest lit (not near black) pixels and the highest blockiness
// of any frame it read, and the last block. Its figures live in a state that the render thread's slot
// holds a share of, so a slot still running as the reader goes finds them whole.
class ScreenBlock
{
public:
    ScreenBlock(QQuickWindow *window, const QRect &area);
    ~ScreenBlock();
    ScreenBlock(const ScreenBlock &) = delete;
    ScreenBlock &operator=(const ScreenBlock &) = delete;

    // Frames read so far.
    int frames() const;
    // The fewest lit pixels of a frame read (the area's pixel count before the first).
    int lowestLit() const;
    // The highest blockiness of a frame read that had detail to judge by, and how many such frames
    // there were.
    double highestBlockiness() const;
    int framesJudged() const;
    // The block of the last frame read, its top row first.
    QImage last() const;

    struct State;

private:
    std::shared_ptr<State> state;
    QMetaObject::Connection connection;
};

// Two blocks of the same size: the mean difference of their channels (0 to 255), and the share of pixels
// whose channels differ by more than `far` in sum.
struct BlockDifference
{
    double meanChannel = 0;
    double farShare = 0;
};
BlockDifference differenceOf(const QImage &a, const QImage &b, int far = 48);

} // namespace qorvex::test
