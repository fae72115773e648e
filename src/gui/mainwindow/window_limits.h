#pragma once
// The main window's size limits, as the window answers the system's question
// for them (WM_GETMINMAXINFO on Windows).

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

} // namespace gryndle
