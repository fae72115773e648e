#include "gui/platform/windows_key_repeats.h"

#include <QByteArray>

// After the program's headers: its key names are also <windows.h>'s macros.
#include <windows.h>

namespace gryndle {

namespace {

constexpr LPARAM PreviousKeyState = 1 << 30;
// A key-down that never became a key event (taken by an input method) must not
// pile up: only the latest few per key can still be waiting for theirs.
constexpr std::size_t MaxWaiting = 16;

} // namespace

bool WindowsKeyRepeats::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "windows_generic_MSG")
        return false;
    const auto* msg = static_cast<const MSG*>(message);
    if (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) {
        std::deque<bool>& waiting = pending_[static_cast<unsigned>(msg->wParam)];
        if (waiting.size() == MaxWaiting)
            waiting.pop_front();
        waiting.push_back((msg->lParam & PreviousKeyState) != 0);
    }
    return false;
}

bool WindowsKeyRepeats::TakeWasDown(unsigned virtualKey) {
    auto found = pending_.find(virtualKey);
    if (found == pending_.end() || found->second.empty())
        return false;
    bool wasDown = found->second.front();
    found->second.pop_front();
    return wasDown;
}

} // namespace gryndle
