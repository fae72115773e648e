#include "core/review/key_state.h"

namespace gryndle {

bool TKeyStates::WasDown(const TKeyEventFacts& event) {
    std::optional<Release> previous = lastRelease_;
    lastRelease_.reset();
    if (event.Key == 0)
        return event.FlaggedRepeat || !event.Press;
    if (!event.Press) {
        // A release marked as an auto-repeat is half of a repeat pair: the key stays down.
        if (!event.FlaggedRepeat) {
            down_.erase(event.Key);
            lastRelease_ = Release{event.Key, event.Time};
        }
        return true;
    }
    bool repeatPair =
        previous && previous->Key == event.Key && event.Time != 0 && previous->Time == event.Time;
    bool wasDown = event.FlaggedRepeat || repeatPair || down_.count(event.Key) != 0;
    down_.insert(event.Key);
    return wasDown;
}

void TKeyStates::ReleaseAll() {
    down_.clear();
    lastRelease_.reset();
}

} // namespace gryndle
