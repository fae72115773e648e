#pragma once
// The listing of the messages waiting in the quarantine folder.

#include <string>
#include <vector>

namespace gryndle {

// Names of the NAME.MSG entries of the quarantine folder, in the folder's letter
// case, each cut to 30 characters.
using TMessageNames = std::vector<std::string>;

void ClearMessageNames(TMessageNames& names);

// Rebuilds the list from every entry of trashDirectory (which ends with the path
// delimiter) that matches "*.msg" in any letter case, folders included.
void ScanQuarantine(TMessageNames& names, const std::string& trashDirectory);

// Puts the names in descending byte order, the greatest first.
void SortMessageNames(TMessageNames& names);

} // namespace gryndle
