#pragma once
// Where the pickers open: the folder picker on its starting folder when that
// is usable, the log-file picker on the folder of the current log file.

#include <string>

namespace gryndle {

// A folder as the directory list names it: without a trailing delimiter except at a root.
std::string ListFolderName(const std::string& folder);

struct TLogFileStart {
    std::string InitialFolder; // empty: the dialog chooses
    std::string FileName;      // at most 255 characters
};

// Splits the current log file at its last delimiter. A relative folder part is
// taken from workingFolder; a folder that is not present gives no initial folder.
TLogFileStart LogFileStart(const std::string& value, const std::string& workingFolder);

} // namespace gryndle
