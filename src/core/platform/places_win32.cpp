/*
 * Takes the executable's path from Windows and both folders from LOCALAPPDATA; the folder
 * functions return an empty string when that variable is unset.
 */
#include "core/platform/places.h"

#include "core/platform/files/files.h"

#include <windows.h>

#include <cstdlib>

namespace gryndle::platform {

std::string ProgramPath() {
    char path[MAX_PATH + 1];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    return std::string(path, length);
}

std::string UserDataFolder() {
    const char* data = std::getenv("LOCALAPPDATA");
    return data != nullptr ? std::string(data) : std::string();
}

std::string StateFolder(bool create) {
    const char* data = std::getenv("LOCALAPPDATA");
    // An empty variable would otherwise give "\Corvath", a path at the root of the current drive.
    if (data == nullptr || data[0] == '\0')
        return std::string();
    std::string folder = std::string(data) + "\\Corvath";
    return (create ? MakeFolders(folder) : FolderExists(folder)) ? folder : std::string();
}

} // namespace gryndle::platform
