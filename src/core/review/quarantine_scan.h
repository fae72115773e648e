#pragma once
// The listing of the messages waiting in the quarantine folder.

#include <string>
#include <vector>

namespace gryndle {

// Names of the NAME.MSG entries of the quarantine folder, whole and in the
// folder's letter case: every file operation uses the name the folder gave.
// The list and the log lookup use ListedName.
using TMessageNames = std::vector<std::string>;

// A name as listed and matched against the log: its first 30 characters.
std::string ListedName(const std::string& name);

void ClearMessageNames(TMessageNames& names);

// Rebuilds the list from every entry of trashDirectory (which ends with the path
// delimiter) that matches "*.msg" in any letter case, folders included.
void ScanQuarantine(TMessageNames& names, const std::string& trashDirectory);

// Puts the names in descending byte order, the greatest first. Whole names in
// that order are also in the order of their listed names.
void SortMessageNames(TMessageNames& names);

} // namespace gryndle
