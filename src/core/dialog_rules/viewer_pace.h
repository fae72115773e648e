#pragma once
// How much of its file the viewer takes in at each turn of the event loop. A
// part costs the text box a layout of its last block, much the same whatever
// the part's size (a long line without break points costs the most), and a
// time for each byte: each part is sized by what the last two cost, so that
// it takes about the target time.

#include <cstddef>

namespace gryndle {

// Of the time one part may take the event loop: keys and paints wait no longer
// than twice this.
inline constexpr double ViewerPartMilliseconds = 25;

class TViewerPace {
public:
    TViewerPace(std::size_t smallestBytes, std::size_t largestBytes, std::size_t smallestLines,
                std::size_t largestLines);

    // The most bytes and lines of the next part; the first part is the smallest.
    std::size_t PartBytes() const { return partBytes_; }
    std::size_t PartLines() const { return partLines_; }

    // After a part of the given bytes that took the given time: a part at most
    // twice as big when there is time to spare, one that keeps to the target at
    // once when it took longer.
    void Measured(std::size_t bytes, double milliseconds);

private:
    std::size_t smallestBytes_;
    std::size_t largestBytes_;
    std::size_t smallestLines_;
    std::size_t largestLines_;
    std::size_t partBytes_;
    std::size_t partLines_;
    // The part before, to tell the cost per byte from the cost of every part.
    std::size_t lastBytes_ = 0;
    double lastMilliseconds_ = 0;
};

} // namespace gryndle
