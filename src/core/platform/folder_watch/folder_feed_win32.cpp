#include "core/platform/folder_watch/folder_feed.h"

#include <windows.h>

namespace gryndle::platform {

FolderFeed::~FolderFeed() {
    Stop();
}

// Windows tells a folder's changes only to a read kept pending on it; none is
// kept here, so every refresh of a changed folder lists it whole.
bool FolderFeed::Watch(const std::string&) {
    return false;
}

std::optional<std::vector<std::string>> FolderFeed::Take(const std::string&) {
    return std::nullopt;
}

void FolderFeed::Stop() {
    handle_ = -1;
}

std::optional<bool> EntryStands(const std::string& path) {
    if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES)
        return true;
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
        return false;
    return std::nullopt;
}

} // namespace gryndle::platform
