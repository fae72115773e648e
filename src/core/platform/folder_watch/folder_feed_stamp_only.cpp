#include "core/platform/folder_watch/folder_feed.h"

namespace gryndle::platform {

FolderFeed::~FolderFeed() {
    Stop();
}

// Watches nothing where no feed of the system's is used: every refresh of a
// changed folder lists it whole, as its stamp tells it changed. Windows, for
// one, tells a folder's changes only to a read kept pending on it.
bool FolderFeed::Watch(const std::string&) {
    return false;
}

std::optional<std::vector<std::string>> FolderFeed::Take(const std::string&) {
    return std::nullopt;
}

void FolderFeed::Stop() {
    handle_ = -1;
}

} // namespace gryndle::platform
