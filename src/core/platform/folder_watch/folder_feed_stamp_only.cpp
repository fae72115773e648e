#include "core/platform/folder_watch/folder_feed.h"

namespace gryndle::platform {

TFolderFeed::~TFolderFeed() {
    Stop();
}

// Watches nothing where no feed of the system's is used: every refresh of a
// changed folder lists it whole, as its stamp tells it changed. Windows, for
// one, tells a folder's changes only to a read kept pending on it.
bool TFolderFeed::Watch(const std::string&) {
    return false;
}

std::optional<std::vector<std::string>> TFolderFeed::Take(const std::string&) {
    return std::nullopt;
}

void TFolderFeed::Stop() {
    handle_ = -1;
}

} // namespace gryndle::platform
