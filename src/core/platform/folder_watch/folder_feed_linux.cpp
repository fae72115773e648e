#include "core/platform/folder_watch/folder_feed.h"

#include "core/platform/folder_watch/folder_stamp.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace gryndle::platform {

namespace {

// File systems whose every change is made through this machine's kernel, so
// inotify hears it. Network and user-space file systems are changed from
// elsewhere unheard; overlays miss changes made to their layers underneath;
// a ZFS dataset rolled back or received changes under its folders unheard.
bool TellsEveryChange(long type) {
    switch (static_cast<unsigned long>(type)) {
    case 0xEF53:     // ext2, ext3, ext4
    case 0x58465342: // XFS
    case 0x9123683E: // Btrfs
    case 0x01021994: // tmpfs
    case 0xF2F52010: // F2FS
        return true;
    default:
        return false;
    }
}

// A folder that finds names in any letter case finds "a.msg" by "A.MSG", and
// one whose names are encrypted changes every name when its key comes or
// goes: what stands under a told name is not what the listing read.
bool NamesShiftUnheard(int folder) {
    int flags = 0;
    return ioctl(folder, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_CASEFOLD_FL | FS_ENCRYPT_FL)) != 0;
}

constexpr std::uint32_t EntryChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
// The folder itself went, moved or lost its watch: later changes go untold.
constexpr std::uint32_t WatchLost = IN_Q_OVERFLOW | IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;

} // namespace

TFolderFeed::~TFolderFeed() {
    Stop();
}

bool TFolderFeed::Watch(const std::string& folder) {
    Stop();
    const int opened = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (opened < 0)
        return false;
    struct stat st;
    struct statfs fs;
    int handle = -1;
    if (fstat(opened, &st) == 0 && fstatfs(opened, &fs) == 0 && TellsEveryChange(fs.f_type) &&
        !NamesShiftUnheard(opened))
        handle = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (handle >= 0) {
        // Watched through the open folder, not its path: the folder whose
        // identity is recorded below is the one watched. By its path, a folder
        // renamed into the path between the open and the watch would be
        // watched in its place, and its changes told as this folder's: the
        // kept listing would miss the changes made here. Without /proc the
        // watch cannot be added: Watch gives false, and every refresh of a
        // changed folder lists it whole.
        const std::string self = "/proc/self/fd/" + std::to_string(opened);
        if (inotify_add_watch(handle, self.c_str(),
                              EntryChanges | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR) < 0) {
            close(handle);
            handle = -1;
        }
    }
    close(opened);
    if (handle < 0)
        return false;
    handle_ = handle;
    volume_ = static_cast<std::uint64_t>(st.st_dev);
    folder_ = static_cast<std::uint64_t>(st.st_ino);
    return true;
}

std::optional<std::vector<std::string>> TFolderFeed::Take(const std::string& folder) {
    if (handle_ < 0)
        return std::nullopt;
    std::vector<std::string> names;
    alignas(inotify_event) char buffer[1 << 16];
    for (;;) {
        const ssize_t got = read(handle_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && errno == EAGAIN)
            break;
        if (got <= 0) {
            Stop();
            return std::nullopt;
        }
        for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->mask & WatchLost) {
                Stop();
                return std::nullopt;
            }
            if (event->len > 0)
                names.emplace_back(event->name);
            at += sizeof(inotify_event) + event->len;
        }
    }
    const std::optional<TFolderStamp> now = StampFolder(folder);
    if (!now || now->Volume != volume_ || now->Folder != folder_) {
        Stop();
        return std::nullopt;
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

void TFolderFeed::Stop() {
    if (handle_ >= 0)
        close(handle_);
    handle_ = -1;
}

} // namespace gryndle::platform
