#include "core/review/quarantine/name_changes.h"

#include "core/review/quarantine/name_order.h"

#include <algorithm>
#include <iterator>

namespace gryndle {

bool ApplyNameChanges(std::vector<std::string>& names, TNameChanges changes) {
    auto greater = [](const std::string& a, const std::string& b) {
        return CompareNamesDescending(a, b) < 0;
    };
    // The one allocation comes first: once it is made, the names only move, and
    // a failure leaves them as they were. Room for the names that stay listed
    // and the standing ones, no more: a rename does not grow a million names.
    std::size_t listedTouched = 0;
    for (const std::vector<std::string>* touched : {&changes.Standing, &changes.Gone}) {
        for (const std::string& name : *touched)
            listedTouched += std::binary_search(names.begin(), names.end(), name, greater) ? 1 : 0;
    }
    const std::size_t most = names.size() - listedTouched + changes.Standing.size();
    if (names.capacity() < most)
        names.reserve(std::max(most, 2 * names.size()));
    // Every touched name out, in one pass: all three lists run greatest first.
    bool changed = false;
    std::size_t kept = 0;
    std::size_t standingFound = 0;
    auto standing = changes.Standing.cbegin();
    auto gone = changes.Gone.cbegin();
    for (std::string& name : names) {
        while (standing != changes.Standing.cend() && greater(*standing, name))
            ++standing;
        while (gone != changes.Gone.cend() && greater(*gone, name))
            ++gone;
        if (standing != changes.Standing.cend() && *standing == name) {
            ++standingFound;
            continue;
        }
        if (gone != changes.Gone.cend() && *gone == name) {
            changed = true;
            continue;
        }
        if (&names[kept] != &name)
            names[kept] = std::move(name);
        ++kept;
    }
    changed = changed || standingFound != changes.Standing.size();
    // The standing names in, merged from the back so that nothing moves twice.
    names.resize(kept + changes.Standing.size());
    auto out = names.rbegin();
    auto fromNames = std::make_reverse_iterator(names.begin() + static_cast<std::ptrdiff_t>(kept));
    auto fromStanding = changes.Standing.rbegin();
    while (fromStanding != changes.Standing.rend()) {
        if (fromNames != names.rend() && greater(*fromStanding, *fromNames))
            *out++ = std::move(*fromNames++);
        else
            *out++ = std::move(*fromStanding++);
    }
    return changed;
}

} // namespace gryndle
