/*
 * Finds by binary search the first name not greater than the previous one: that name itself, or
 * the next smaller.
 */
#include "core/review/quarantine/kept_place.h"

#include "core/review/quarantine/name_order.h"

#include <algorithm>

namespace gryndle {

std::size_t KeptPosition(const TMessageNames& names, const std::string& previous) {
    auto at = std::lower_bound(names.begin(), names.end(), previous,
                               [](const std::string& name, const std::string& wanted) {
                                   return CompareNamesDescending(name, wanted) < 0;
                               });
    // None is smaller: the last position serves, or 0 for an empty list.
    if (at == names.end())
        return names.empty() ? 0 : names.size() - 1;
    return static_cast<std::size_t>(at - names.begin());
}

} // namespace gryndle
