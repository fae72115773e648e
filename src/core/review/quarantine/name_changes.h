#pragma once
// A sorted listing brought up to date with the few names that changed since
// it was taken, in place of listing the folder again.

#include <string>
#include <vector>

namespace gryndle {

// Names looked at again after they changed, each in the one order of the
// listing (greatest first), none in both.
struct TNameChanges {
    std::vector<std::string> Standing; // there now
    std::vector<std::string> Gone;     // no longer there
};

// Puts each standing name into the names once and takes every gone one out,
// keeping their order. True when the names changed. When memory runs out, the
// names are as they were.
bool ApplyNameChanges(std::vector<std::string>& names, TNameChanges changes);

} // namespace gryndle
