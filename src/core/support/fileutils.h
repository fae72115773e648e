#pragma once
// File and folder tests. None of them raises an error: failure shows in the
// result, or is ignored where the routine says so.

#include <cstdint>
#include <string>

namespace gryndle {

// True when the file exists, is not a folder, and the name holds neither "*" nor "?".
bool PlainFileExists(const std::string& name);

// Erases the file if PlainFileExists holds; a failed erase is ignored.
void EraseIfPresent(const std::string& name);

// True when a search of the folder finds an entry (every existing folder has ".").
bool DirectoryPresent(const std::string& folder);

// True when a probe file could be created, closed and erased in the folder. The
// probe never touches an entry that is already there: a taken name is skipped.
bool DirIsWritable(const std::string& folder);

// The next probe name: eight decimal digits and ".TMP", counting from 00000001.TMP.
std::string NextTempName();

// Sets the process-wide probe counter; for tests of its wrap-around.
void SetTempNameCounter(std::int32_t value);

} // namespace gryndle
