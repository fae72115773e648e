#pragma once
// The main window's size, position and state, kept between runs in the
// registry store's WindowState key.

#include "core/settings/settings.h"

namespace gryndle {

enum class TWindowState { Normal = 0, Minimized = 1, Maximized = 2 };

// What the placement routines need of the main window.
class TPlacedWindow {
public:
    virtual ~TPlacedWindow() = default;
    virtual int Height() const = 0;
    virtual int Width() const = 0;
    virtual int Top() const = 0;
    virtual int Left() const = 0;
    virtual TWindowState WindowState() const = 0;
    virtual void SetHeight(int value) = 0;
    virtual void SetWidth(int value) = 0;
    virtual void SetTop(int value) = 0;
    virtual void SetLeft(int value) = 0;
    virtual void SetWindowState(TWindowState state) = 0;
};

// A stored window state as the window takes it: only the lowest byte counts, and
// anything outside 0..2 is the normal state.
TWindowState WindowStateFromStored(std::int32_t stored);

// Applies each stored bound and the state at once; writes the window's own for missing ones.
void RestoreWindowPlacement(TPlacedWindow& window, const TRegistryFactory& registry);

// Writes "Window State".
void SaveWindowState(const TPlacedWindow& window, const TRegistryFactory& registry);

// Writes the bounds of the normal window, leaving the window in the state it had.
void SaveWindowBounds(TPlacedWindow& window, const TRegistryFactory& registry);

} // namespace gryndle
