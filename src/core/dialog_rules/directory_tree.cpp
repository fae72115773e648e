/*
 * Builds a flat list whose levels give a folder tree's indentation. The current path, trimmed by
 * ListFolderName, is cut at its delimiters into the root and one entry per folder on the way; a
 * directory search then adds the sorted subfolders one level deeper.
 */
#include "core/dialog_rules/directory_tree.h"

#include "core/dialog_rules/picker_start.h"
#include "core/platform/files/files.h"

#include <algorithm>
#include <cctype>

namespace gryndle {

using platform::PathDelim;

namespace {

// Compares without regard to case first, then by exact characters, so that "Docs" and "docs" still
// have a fixed order.
bool NameBefore(const std::string& a, const std::string& b) {
    auto lower = [](unsigned char c) { return std::tolower(c); };
    bool less = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                             [&](char x, char y) { return lower(x) < lower(y); });
    bool greater = std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(),
                                                [&](char x, char y) { return lower(x) < lower(y); });
    return less || (!greater && a < b);
}

// The folder must not be empty, because back() is read; DirectoryTree returns before calling this
// with an empty one.
std::vector<std::string> Subfolders(const std::string& folder) {
    std::vector<std::string> names;
    platform::TFileSearch search;
    platform::TSearchRec found;
    std::string prefix = folder.back() == PathDelim ? folder : folder + PathDelim;
    for (bool more = search.FindFirst(prefix + "*.*", platform::fa::AnyFile, found); more;
         more = search.FindNext(found)) {
        if ((found.Attr & platform::fa::Directory) && found.Name != "." && found.Name != "..")
            names.push_back(found.Name);
    }
    std::sort(names.begin(), names.end(), NameBefore);
    return names;
}

} // namespace

std::vector<TDirectoryEntry> DirectoryTree(const std::string& currentFolder) {
    std::string current = ListFolderName(currentFolder);
    std::vector<TDirectoryEntry> entries;
    if (current.empty())
        return entries;
#ifdef _WIN32
    std::size_t rootLength = 3;
#else
    std::size_t rootLength = 1;
#endif
    std::string root = current.substr(0, rootLength);
    entries.push_back({root, root, 0, current == root});
    std::size_t at = rootLength;
    // With "/usr/lib", at = 1 and end = 4 give "usr", path "/usr", level 1; then at = 5 and end =
    // 8, the full size, give "lib", level 2, marked current.
    while (at < current.size()) {
        std::size_t end = current.find(PathDelim, at);
        if (end == std::string::npos)
            end = current.size();
        std::string path = current.substr(0, end);
        entries.push_back(
            {current.substr(at, end - at), path, static_cast<int>(entries.size()), end == current.size()});
        at = end + 1;
    }
    // Taken before subfolders are added, so that they share one level; the entry count would grow
    // with each.
    int childLevel = static_cast<int>(entries.size());
    // A root already ends in its delimiter, so adding another would double it.
    std::string prefix = current.size() > rootLength ? current + PathDelim : current;
    for (const std::string& name : Subfolders(current))
        entries.push_back({name, prefix + name, childLevel, false});
    return entries;
}

} // namespace gryndle
