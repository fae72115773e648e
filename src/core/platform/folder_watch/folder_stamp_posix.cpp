#include "core/platform/folder_watch/folder_stamp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace gryndle::platform {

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
    return probe >= 0 && close(probe) == 0;
#else
    (void)folder;
    return false;
#endif
}

} // namespace gryndle::platform
