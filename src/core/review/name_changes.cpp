/*
 * Updates a sorted list of names in place: one forward pass strips every touched name, then a
 * merge from the back puts the standing ones in. Stripping first is what keeps a standing name
 * that was already listed from appearing twice. All lists must run greatest first, as both passes
 * and the binary search rely on it.
 */
#include "core/review/name_changes.h"

#include "core/review/name_order.h"

#include <algorithm>
#include <iterator>

namespace gryndle {

bool ApplyNameChanges(std::vector<std::string>& names, const TNameChanges& changes) {
    std::vector<std::string> touched;
    touched.reserve(changes.Standing.size() + changes.Gone.size());
    auto greater = [](const std::string& a, const std::string& b) {
        return CompareNamesDescending(a, b) < 0;
    };
    std::merge(changes.Standing.begin(), changes.Standing.end(), changes.Gone.begin(), changes.Gone.end(),
               std::back_inserter(touched), greater);
    // Every touched name out, in one pass: both lists run greatest first.
    bool changed = false;
    std::size_t kept = 0;
    std::size_t standingFound = 0;
    auto next = touched.begin();
    for (std::string& name : names) {
        // Touched names greater than this one are not in the list, so they are passed over.
        while (next != touched.end() && greater(*next, name))
            ++next;
        if (next != touched.end() && *next == name) {
            if (std::binary_search(changes.Standing.begin(), changes.Standing.end(), name, greater))
                ++standingFound;
            else
                changed = true;
            continue;
        }
        // Skips moving a string onto itself, which could lose its text.
        if (&names[kept] != &name)
            names[kept] = std::move(name);
        ++kept;
    }
    // A standing name not met in the pass is new to the list.
    changed = changed || standingFound != changes.Standing.size();
    // The standing names in, merged from the back so that nothing moves twice.
    names.resize(kept + changes.Standing.size());
    auto out = names.rbegin();
    auto fromNames = std::make_reverse_iterator(names.begin() + static_cast<std::ptrdiff_t>(kept));
    auto fromStanding = changes.Standing.rbegin();
    // With d, b listed and c standing, b moves to the last slot, c takes the middle and d already
    // stands right.
    while (fromStanding != changes.Standing.rend()) {
        if (fromNames != names.rend() && greater(*fromStanding, *fromNames))
            *out++ = std::move(*fromNames++);
        else
            *out++ = *fromStanding++;
    }
    return changed;
}

} // namespace gryndle
