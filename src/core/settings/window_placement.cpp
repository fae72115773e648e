/*
 * Keeps a window's bounds and state in the registry store. Restoring applies the values it finds
 * and writes the window's current ones where they are missing. Bounds and state are saved apart,
 * because the bounds are read with the window in its Normal state. One table of names and
 * accessors serves both directions, so a bound is read back under the name it was written.
 */
#include "core/settings/window_placement.h"

namespace gryndle {

namespace {

const char* const WindowStateName = "Window State";

struct Bound {
    const char* name;
    int (TPlacedWindow::*get)() const;
    void (TPlacedWindow::*set)(int);
};

constexpr Bound Bounds[] = {
    {"Height", &TPlacedWindow::Height, &TPlacedWindow::SetHeight},
    {"Width", &TPlacedWindow::Width, &TPlacedWindow::SetWidth},
    {"Top", &TPlacedWindow::Top, &TPlacedWindow::SetTop},
    {"Left", &TPlacedWindow::Left, &TPlacedWindow::SetLeft},
};

} // namespace

// Only the lowest byte counts: 258 (0x102) gives 2 and is kept, while 3, or -1 masked to 255,
// becomes Normal.
TWindowState WindowStateFromStored(std::int32_t stored) {
    int state = stored & 0xFF;
    return state <= 2 ? static_cast<TWindowState>(state) : TWindowState::Normal;
}

void RestoreWindowPlacement(TPlacedWindow& window, const TRegistryFactory& registry) {
    std::unique_ptr<platform::TRegistryStore> store = registry();
    if (!store->OpenKey(WindowStateKey, true))
        return;
    for (const Bound& bound : Bounds) {
        if (store->ValueExists(bound.name))
            (window.*bound.set)(store->ReadInteger(bound.name));
        else
            store->WriteInteger(bound.name, (window.*bound.get)());
    }
    if (store->ValueExists(WindowStateName))
        window.SetWindowState(WindowStateFromStored(store->ReadInteger(WindowStateName)));
    else
        store->WriteInteger(WindowStateName, static_cast<int>(window.WindowState()));
    store->CloseKey();
}

void SaveWindowState(const TPlacedWindow& window, const TRegistryFactory& registry) {
    std::unique_ptr<platform::TRegistryStore> store = registry();
    if (!store->OpenKey(WindowStateKey, true))
        return;
    store->WriteInteger(WindowStateName, static_cast<int>(window.WindowState()));
    store->CloseKey();
}

void SaveWindowBounds(TPlacedWindow& window, const TRegistryFactory& registry) {
    // Noted before the switch to Normal below, since afterwards the window no longer tells it.
    TWindowState noted = window.WindowState();
    if (noted != TWindowState::Normal)
        window.SetWindowState(TWindowState::Normal);
    // The state is put back whatever happens to the write.
    struct RestoreState {
        TPlacedWindow& window;
        TWindowState noted;
        ~RestoreState() {
            if (noted != TWindowState::Normal)
                window.SetWindowState(noted);
        }
    } restore{window, noted};
    // Declared after restore and so destroyed before it: the window leaves Normal only once the
    // bounds are read and the store is released.
    std::unique_ptr<platform::TRegistryStore> store = registry();
    if (store->OpenKey(WindowStateKey, true)) {
        for (const Bound& bound : Bounds)
            store->WriteInteger(bound.name, (window.*bound.get)());
        store->CloseKey();
    }
}

} // namespace gryndle
