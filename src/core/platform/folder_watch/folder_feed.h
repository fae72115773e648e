#pragma once
// The changes made to a folder's entries as the system tells them: what lets a
// refresh of a big quarantine look again at the few names that changed
// instead of listing a million.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gryndle::platform {

class TFolderFeed {
public:
    TFolderFeed() = default;
    ~TFolderFeed();
    TFolderFeed(const TFolderFeed&) = delete;
    TFolderFeed& operator=(const TFolderFeed&) = delete;

    // Tells the changes made to the entries of the folder that path names now,
    // from now on; an earlier watch ends. False when not every change can be
    // told: no such service here, a file system that others change from
    // elsewhere (network shares), or the system's limits reached.
    bool Watch(const std::string& folder);
    // The names whose entries were added, removed or renamed since Watch or the
    // last Take, each once, in no order. None when some change may have gone
    // untold (the system's queue overflowed, the folder was moved or removed,
    // or path now names another folder); the watch ends then.
    std::optional<std::vector<std::string>> Take(const std::string& folder);
    bool Watching() const { return handle_ >= 0; }
    void Stop();

private:
    int handle_ = -1;
    std::uint64_t volume_ = 0;
    std::uint64_t folder_ = 0;
};

} // namespace gryndle::platform
