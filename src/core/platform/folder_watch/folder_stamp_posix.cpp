#include "core/platform/folder_watch/folder_stamp.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifdef __linux__
#include <sys/vfs.h>
#endif
#include <time.h>
#include <unistd.h>

namespace gryndle::platform {

namespace {

#ifdef __linux__
// File systems shared with other machines, or served by a program: their
// stamps may come late, or be kept by another machine's clock.
bool StampedElsewhere(long type) {
    switch (static_cast<unsigned long>(type)) {
    case 0x6969:     // NFS
    case 0x517B:     // SMB
    case 0xFF534D42: // CIFS
    case 0xFE534D42: // SMB2
    case 0x65735546: // FUSE
    case 0x00C36400: // Ceph
    case 0x6B414653: // AFS
    case 0x01021997: // 9P
    case 0x01161970: // GFS2
    case 0x7461636F: // OCFS2
    case 0x0BD00BD0: // Lustre
        return true;
    default:
        return false;
    }
}
#endif

} // namespace

std::optional<TFolderStamp> StampFolder(const std::string& folder) {
    struct stat st;
    if (folder.empty() || stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return TFolderStamp{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

std::int64_t StampClockNs() {
    timespec now{};
#ifdef CLOCK_REALTIME_COARSE
    // Linux stamps files from its coarse clock, which may lag the precise one by a tick.
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
#else
    clock_gettime(CLOCK_REALTIME, &now);
#endif
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

bool TakesFilesUnnamed(const std::string& folder) {
#ifdef O_TMPFILE
    const int probe = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (probe < 0)
        return false;
    bool local = true;
#ifdef __linux__
    struct statfs fs;
    local = fstatfs(probe, &fs) == 0 && !StampedElsewhere(fs.f_type);
#endif
    return close(probe) == 0 && local;
#else
    (void)folder;
    return false;
#endif
}

} // namespace gryndle::platform
