#pragma once
// What the folder picker's directory list shows: the root, each folder on the
// way to the current one, the current folder and its subfolders by name.

#include <string>
#include <vector>

namespace gryndle {

struct TDirectoryEntry {
    std::string Name; // as shown: the root's full name, else the folder's own name
    std::string Path; // full path, without a trailing delimiter except at the root
    int Level = 0;    // indentation: 0 for the root
    bool Current = false;
};

std::vector<TDirectoryEntry> DirectoryTree(const std::string& currentFolder);

} // namespace gryndle
