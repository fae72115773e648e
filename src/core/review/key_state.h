#pragma once
// Whether a key was already down when a key message came: what bit 30 of a
// key message's data says on Windows. Toolkits report auto-repeat unreliably
// (some X servers send it as release and press pairs with one time stamp and
// no flag), so the state is kept from the presses and releases themselves.

#include <cstdint>
#include <optional>
#include <set>

namespace gryndle {

struct TKeyEventFacts {
    bool Press = true;          // a press, else a release
    int Key = 0;                // the key's code; 0 for a key without one
    std::uint64_t Time = 0;     // the event's time stamp in milliseconds; 0 where the source gives none
    bool FlaggedRepeat = false; // the system or the toolkit marked it as an auto-repeat
};

// A key is down from its press until a release that is not immediately
// followed by a press of the same key with the same time stamp.
class TKeyStates {
public:
    // Takes one event in the order they came; true when its key was down before it.
    bool WasDown(const TKeyEventFacts& event);

    // Every key up again: the keyboard went to another program, which gets the releases.
    void ReleaseAll();

private:
    struct Release {
        int Key;
        std::uint64_t Time;
    };
    std::set<int> down_;
    std::optional<Release> lastRelease_;
};

} // namespace gryndle
