#pragma once
// The working folder by the path that led to it, as shells keep $PWD: a folder
// entered through a link keeps the link's path, and ".." goes back the way the
// path came. Windows keeps such a path itself; POSIX keeps only the resolved
// folder, so the path is kept here beside it.

#include <string>

namespace gryndle::platform {

// The path of the last move while it still names the working folder; before
// any move, the PWD the program was started with under the same test; else
// the resolved working folder.
std::string LogicalCurrentFolder();

// Moves the working folder to folder, a relative one taken from
// LogicalCurrentFolder(), with "." and ".." resolved by name. Where that path
// cannot be entered, the folder as the system resolves it (as "cd" does).
// Raises EInOutError when neither can be entered.
void SetLogicalCurrentFolder(const std::string& folder);

#ifndef _WIN32
// path from base, with repeated delimiters, "." and ".." taken away by name;
// ".." at the root stays at the root.
std::string LexicalPath(const std::string& base, const std::string& path);
#endif

} // namespace gryndle::platform
