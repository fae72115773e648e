#pragma once
// Path routines. Their names speak of the backslash, the delimiter of the
// program's home system; elsewhere each of them means the platform's path
// delimiter (platform::PathDelim), "/" on Linux.

#include <string>
#include <string_view>

namespace gryndle {

// Appends the delimiter to a non-empty path that lacks one.
std::string WithTrailingBackslash(std::string_view path);

// The name with its extension replaced, or appended when the last path
// component has no dot. A leading dot of ext is dropped.
std::string ForceExt(std::string_view name, std::string_view ext);

// The number of delimiters, each counted within 255 characters of the previous one.
int CountBackslashes(std::string_view text);

// The path abbreviated with "..." when longer than width, then padded with
// blanks to width. The root kept in front is "C:\" on Windows and "/" elsewhere.
std::string FitPath(int width, std::string_view path);

} // namespace gryndle
