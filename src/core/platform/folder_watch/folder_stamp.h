#pragma once
// Which folder a path names and when its entries last changed: what lets a
// listing of a big folder be kept while nothing in it changed.

#include <cstdint>
#include <optional>
#include <string>

namespace gryndle::platform {

struct TFolderStamp {
    std::uint64_t Volume = 0;
    std::uint64_t Folder = 0;
    // When an entry was last added, removed or renamed, in nanoseconds since
    // 1970 as the file system keeps it (on Windows, its last-write time).
    std::int64_t ChangedNs = 0;
    bool operator==(const TFolderStamp&) const = default;
};

// None when the folder cannot be examined.
std::optional<TFolderStamp> StampFolder(const std::string& folder);

// The clock that the file systems stamp changes with, in the same units.
std::int64_t StampClockNs();

// Whether a file can be made in the folder, found out without giving the
// folder an entry, so that its stamp stays as it was: on Linux an unnamed file
// of the folder's local file system is made and closed (under the folder's
// rights and quotas, gone once closed); on Windows the folder is opened with
// the right to add a file to it, on a local volume that takes writes. False also where
// this cannot be found out so (network shares among them, whose stamps may
// come late); a probe file named in the folder then has to tell.
bool TakesFilesUnnamed(const std::string& folder);

} // namespace gryndle::platform
