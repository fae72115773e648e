#pragma once
// Where the selection goes when a refresh keeps the reader's place.

#include "core/review/quarantine/quarantine_scan.h"

#include <cstddef>
#include <string>

namespace gryndle {

// The position in names (sorted greatest first, not empty) of the message that
// was on display when it still waits, else of the one that followed it in that
// order: the next smaller name, or the last when none is smaller.
std::size_t KeptPosition(const TMessageNames& names, const std::string& previous);

} // namespace gryndle
