/*
 * Finds the folders from environment variables and the executable from /proc. Each function
 * answers with an empty string when it has no usable result, so callers test for empty before they
 * build a path.
 */
#include "core/platform/places.h"

#include "core/platform/files/files.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace gryndle::platform {

std::string ProgramPath() {
    std::string path(4096, '\0');
    ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0)
        return std::string();
    path.resize(static_cast<std::size_t>(length));
    return path;
}

std::string UserDataFolder() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/')
        return data;
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
        return std::string(home) + "/.local/share";
    return std::string();
}

std::string StateFolder(bool create) {
    std::string base;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/')
        base = state;
    else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        base = std::string(home) + "/.local/state";
    else
        return std::string();
    std::string folder = base + "/Corvath";
    // Without create a missing folder is left missing, and the lstat below turns that into the
    // empty answer.
    if (create && !MakeFolders(folder))
        return std::string();
    // A journal is trusted only where no one else can have written it.
    struct stat st;
    // The check is lstat, so a symbolic link standing at this name is refused, not followed. Mode
    // 0755 passes; 0775 fails, since 0775 & 022 leaves 020.
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ||
        (st.st_mode & 022) != 0)
        return std::string();
    return folder;
}

} // namespace gryndle::platform
