#include "core/dialog_rules/viewer_pace.h"

#include <algorithm>
#include <cmath>

namespace gryndle {

namespace {

// The most a part grows or shrinks by from one to the next.
constexpr double MostGrowth = 2;
constexpr double MostShrinking = 1.0 / 16;

std::size_t Scaled(std::size_t size, double factor, std::size_t smallest, std::size_t largest) {
    const double scaled = static_cast<double>(size) * factor;
    if (scaled >= static_cast<double>(largest))
        return largest;
    return std::max(smallest, static_cast<std::size_t>(scaled));
}

} // namespace

TViewerPace::TViewerPace(std::size_t smallestBytes, std::size_t largestBytes, std::size_t smallestLines,
                         std::size_t largestLines)
    : smallestBytes_(std::max<std::size_t>(smallestBytes, 1)),
      largestBytes_(std::max(largestBytes, smallestBytes_)),
      smallestLines_(std::max<std::size_t>(smallestLines, 1)),
      largestLines_(std::max(largestLines, smallestLines_)), partBytes_(smallestBytes_),
      partLines_(smallestLines_) {}

void TViewerPace::Measured(std::size_t bytes, double milliseconds) {
    const double target = ViewerPartMilliseconds;
    const double size = static_cast<double>(bytes);
    // Taken as all of it a cost per byte, the time is what the next part
    // takes at most for its size.
    double factor = target / std::max(milliseconds, 1e-3);
    // Two parts of sizes far enough apart tell the time per byte; the rest of
    // what the part took is the same for every part, however small.
    const double lastSize = static_cast<double>(lastBytes_);
    if (lastBytes_ != 0 && std::abs(size - lastSize) * 8 >= std::max(size, lastSize)) {
        const double perByte = (milliseconds - lastMilliseconds_) / (size - lastSize);
        if (perByte > 0) {
            const double fixed = milliseconds - perByte * size;
            factor =
                std::min((target - fixed) / (perByte * size), milliseconds > target ? factor : MostGrowth);
        }
    }
    factor = std::clamp(factor, MostShrinking, MostGrowth);
    lastBytes_ = bytes;
    lastMilliseconds_ = milliseconds;
    partBytes_ = Scaled(std::max(bytes, smallestBytes_), factor, smallestBytes_, largestBytes_);
    partLines_ = Scaled(partLines_, factor, smallestLines_, largestLines_);
}

} // namespace gryndle
