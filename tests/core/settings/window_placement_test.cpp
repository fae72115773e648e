/*
 * Saves and restores a window's bounds and state through a registry held in memory. A fake window
 * logs each setter call as text, so the tests can check which calls were made and in what order,
 * while the registry shows what was written. Restoring applies the stored values and writes the
 * window's own where none is stored; saving goes the other way.
 */
#include "core/settings/window_placement.h"
#include "testkit/memory_registry.h"

#include <gtest/gtest.h>

namespace gryndle {
namespace {

using testkit::MemoryRegistry;

const std::string Key = "\\Software\\Corvath\\Gryndle\\0.1\\WindowState";

// A window that keeps its bounds and state and notes every change.
class FakeWindow : public TPlacedWindow {
public:
    int height = 480, width = 600, top = 10, left = 20;
    TWindowState state = TWindowState::Normal;
    std::vector<std::string> changes;

    int Height() const override { return height; }
    int Width() const override { return width; }
    int Top() const override { return top; }
    int Left() const override { return left; }
    TWindowState WindowState() const override { return state; }
    // The assignment passes the new value on to Note, so a call is logged even when it changes
    // nothing.
    void SetHeight(int value) override { Note("Height", height = value); }
    void SetWidth(int value) override { Note("Width", width = value); }
    void SetTop(int value) override { Note("Top", top = value); }
    void SetLeft(int value) override { Note("Left", left = value); }
    void SetWindowState(TWindowState value) override {
        state = value;
        Note("State", static_cast<int>(value));
    }

private:
    void Note(const char* what, int value) {
        changes.push_back(std::string(what) + "=" + std::to_string(value));
    }
};

TEST(RestoreWindowPlacement, FirstRunWritesTheCreationBoundsAndNormalState) {
    MemoryRegistry registry;
    FakeWindow window;
    RestoreWindowPlacement(window, registry.Factory());
    // With nothing stored, no setter may run: the window keeps its bounds and only the registry
    // changes.
    EXPECT_TRUE(window.changes.empty());
    EXPECT_EQ(registry.DWord(Key, "Height"), 480);
    EXPECT_EQ(registry.DWord(Key, "Width"), 600);
    EXPECT_EQ(registry.DWord(Key, "Top"), 10);
    EXPECT_EQ(registry.DWord(Key, "Left"), 20);
    EXPECT_EQ(registry.DWord(Key, "Window State"), 0);
}

TEST(RestoreWindowPlacement, AppliesEachStoredValueInOrder) {
    MemoryRegistry registry;
    registry.PutDWord(Key, "Left", -5);
    registry.PutDWord(Key, "Height", 700);
    // Width and Top stay unset, so no setter runs for them, and the window's own width of 600 is
    // written instead.
    registry.PutDWord(Key, "Window State", 2);
    FakeWindow window;
    RestoreWindowPlacement(window, registry.Factory());
    // The order comes from the restore, not from the order of the puts above, where Left came
    // first.
    EXPECT_EQ(window.changes, (std::vector<std::string>{"Height=700", "Left=-5", "State=2"}));
    EXPECT_EQ(registry.DWord(Key, "Width"), 600);
}

TEST(WindowStateFromStored, TakesTheLowestByteAndTreatsTheUnknownAsNormal) {
    EXPECT_EQ(WindowStateFromStored(1), TWindowState::Minimized);
    // 0x102 has the lowest byte 2, which is Maximized; -1 below has 255, which names no state.
    EXPECT_EQ(WindowStateFromStored(0x102), TWindowState::Maximized);
    EXPECT_EQ(WindowStateFromStored(7), TWindowState::Normal);
    EXPECT_EQ(WindowStateFromStored(-1), TWindowState::Normal);
}

TEST(SaveWindowBounds, WritesTheNormalBoundsAndMaximisesAgain) {
    MemoryRegistry registry;
    FakeWindow window;
    window.state = TWindowState::Maximized;
    SaveWindowState(window, registry.Factory());
    SaveWindowBounds(window, registry.Factory());
    EXPECT_EQ(registry.DWord(Key, "Window State"), 2);
    // The window leaves the maximised state before its bounds are read and returns to it
    // afterwards.
    EXPECT_EQ(window.changes, (std::vector<std::string>{"State=0", "State=2"}));
    EXPECT_EQ(registry.DWord(Key, "Height"), 480);

    MemoryRegistry closed;
    closed.RefuseOpen = true;
    // Drops the two entries of the first save, which would otherwise be counted again.
    window.changes.clear();
    SaveWindowBounds(window, closed.Factory());
    // The window goes through both state changes even when the key cannot be opened, and ends
    // maximised.
    EXPECT_EQ(window.changes, (std::vector<std::string>{"State=0", "State=2"}));
    EXPECT_TRUE(closed.Writes.empty());
}

} // namespace
} // namespace gryndle
