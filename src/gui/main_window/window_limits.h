#pragma once
// The main window's size limits, as the window answers the system's question
// for them (WM_GETMINMAXINFO on Windows), and the same limits applied to the
// window's outer bounds (frame included) on every system.

#include <algorithm>

namespace gryndle {

struct TPoint {
    int x = 0;
    int y = 0;
};

struct TMinMaxInfo {
    TPoint ptMaxSize;
    TPoint ptMaxPosition;
    TPoint ptMinTrackSize;
    TPoint ptMaxTrackSize;
};

inline constexpr int MinWindowWidth = 600;
inline constexpr int MinWindowHeight = 480;

// Maximised the window covers the screen from (1, 1); it cannot be dragged
// smaller than 600 x 480 nor larger than the screen.
inline TMinMaxInfo MainWindowLimits(int screenWidth, int screenHeight) {
    return {
        {screenWidth, screenHeight}, {1, 1}, {MinWindowWidth, MinWindowHeight}, {screenWidth, screenHeight}};
}

// Outer bounds of a window, or a screen's work area, in screen coordinates.
struct TBounds {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    friend bool operator==(const TBounds&, const TBounds&) = default;
};

// The smallest outer size: 600 x 480, or the work area where that is smaller.
inline TPoint SmallestWindowSize(const TBounds& workArea) {
    return {std::min(MinWindowWidth, workArea.Width), std::min(MinWindowHeight, workArea.Height)};
}

// Bounds brought within the limits and onto the work area: no smaller than the
// smallest size, no larger than the work area, and wholly inside it.
inline TBounds FitOnWorkArea(const TBounds& bounds, const TBounds& workArea) {
    TPoint smallest = SmallestWindowSize(workArea);
    TBounds fitted = bounds;
    fitted.Width = std::clamp(bounds.Width, smallest.x, std::max(workArea.Width, smallest.x));
    fitted.Height = std::clamp(bounds.Height, smallest.y, std::max(workArea.Height, smallest.y));
    // Computed in 64 bits: a stored edge may be anything a 32-bit value holds.
    auto place = [](int edge, int size, int areaEdge, int areaSize) {
        long long last = static_cast<long long>(areaEdge) + areaSize - size;
        return static_cast<int>(std::clamp<long long>(edge, areaEdge, std::max<long long>(last, areaEdge)));
    };
    fitted.Left = place(bounds.Left, fitted.Width, workArea.Left, workArea.Width);
    fitted.Top = place(bounds.Top, fitted.Height, workArea.Top, workArea.Height);
    return fitted;
}

} // namespace gryndle
