/*
 * Folder identity and last-write time are read through one short-lived handle, so a stamp's values
 * describe the same folder even if its path is renamed meanwhile. Folder times and the clock go
 * through one conversion and compare directly. No state is kept between calls, so they need no
 * order.
 */
#include "core/platform/folder_watch/folder_stamp.h"

#include <windows.h>

namespace gryndle::platform {

namespace {

// A FILETIME (100 ns since 1601) in nanoseconds since 1970.
std::int64_t NsSince1970(const FILETIME& time) {
    // The high half is widened before the shift; shifting a 32-bit value by 32 would be undefined.
    const auto ticks = static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                                 time.dwLowDateTime);
    // The subtracted ticks span 1601 to 1970: 116444736010000000 leaves 10000000, times 100 gives
    // 1000000000 ns, one second past 1970.
    return (ticks - 116444736000000000) * 100;
}

} // namespace

std::optional<TFolderStamp> StampFolder(const std::string& folder) {
    if (folder.empty())
        return std::nullopt;
    // A folder is opened only with the backup flag; no right to read it is needed.
    HANDLE handle = CreateFileA(folder.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(handle, &info) != 0;
    CloseHandle(handle);
    // The open also succeeds on a plain file, so the attribute turns that away.
    if (!known || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    return TFolderStamp{info.dwVolumeSerialNumber,
                        (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
                        NsSince1970(info.ftLastWriteTime)};
}

std::int64_t StampClockNs() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return NsSince1970(now);
}

bool TakesFilesUnnamed(const std::string& folder) {
    // A network share's stamp may come late: there the probe file tells, and
    // the folder is listed.
    char volume[MAX_PATH + 1];
    if (folder.empty() || GetVolumePathNameA(folder.c_str(), volume, sizeof volume) == 0 ||
        GetDriveTypeA(volume) == DRIVE_REMOTE)
        return false;
    HANDLE handle =
        CreateFileA(folder.c_str(), FILE_ADD_FILE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    DWORD volumeFlags = 0;
    BY_HANDLE_FILE_INFORMATION info{};
    // FILE_ADD_FILE shares its bit with the right to write a file's data, so the folder attribute
    // is checked too. The flags are read only once the volume call has filled them.
    const bool takes =
        GetFileInformationByHandle(handle, &info) != 0 &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
        GetVolumeInformationByHandleW(handle, nullptr, 0, nullptr, nullptr, &volumeFlags, nullptr, 0) != 0 &&
        (volumeFlags & FILE_READ_ONLY_VOLUME) == 0;
    CloseHandle(handle);
    return takes;
}

} // namespace gryndle::platform
