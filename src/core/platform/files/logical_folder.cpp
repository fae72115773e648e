/*
 * Keeps the working folder as the path it was reached by. A move joins the new path to the current
 * one, resolves it by name and stores it once the system has accepted it; a query returns the
 * stored path only while it still leads to the folder the process is in. On Windows both go
 * straight to the plain calls.
 */
#include "core/platform/files/logical_folder.h"

#include "core/platform/files/files.h"

#ifndef _WIN32
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#endif

namespace gryndle::platform {

#ifdef _WIN32

std::string LogicalCurrentFolder() {
    return CurrentFolder();
}

void SetLogicalCurrentFolder(const std::string& folder) {
    SetCurrentFolder(folder);
}

#else

namespace {

// The path of the last move; empty before the first.
std::string& KeptPath() {
    static std::string path;
    return path;
}

// An absolute path without "." or ".." that names the working folder itself.
bool NamesWorkingFolder(const std::string& path) {
    if (path.empty() || path.front() != '/' || LexicalPath("/", path) != path)
        return false;
    struct stat named, working;
    // Equal device and inode mean the same folder, whichever links the path runs through.
    return stat(path.c_str(), &named) == 0 && stat(".", &working) == 0 && named.st_dev == working.st_dev &&
           named.st_ino == working.st_ino;
}

} // namespace

// An absolute path ignores the base. From "/a/b", the path "../c" drops "b" and gives "/a/c",
// without asking the disk.
std::string LexicalPath(const std::string& base, const std::string& path) {
    const std::string whole = !path.empty() && path.front() == '/' ? path : base + "/" + path;
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at <= whole.size()) {
        std::size_t end = whole.find('/', at);
        if (end == std::string::npos)
            end = whole.size();
        std::string part = whole.substr(at, end - at);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        at = end + 1;
    }
    std::string result;
    for (const std::string& part : parts)
        result += "/" + part;
    return result.empty() ? "/" : result;
}

std::string LogicalCurrentFolder() {
    if (NamesWorkingFolder(KeptPath()))
        return KeptPath();
    if (KeptPath().empty()) {
        const char* started = std::getenv("PWD");
        if (started != nullptr && NamesWorkingFolder(started))
            return started;
    }
    return CurrentFolder();
}

void SetLogicalCurrentFolder(const std::string& folder) {
    const std::string logical = LexicalPath(LogicalCurrentFolder(), folder);
    if (chdir(logical.c_str()) == 0) {
        KeptPath() = logical;
        return;
    }
    SetCurrentFolder(folder);
    // The path by name could not be entered, so the resolved one becomes the start for later
    // moves.
    KeptPath() = CurrentFolder();
}

#endif

} // namespace gryndle::platform
