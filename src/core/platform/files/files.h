#pragma once
// File services of the host system, in the form the quarantine code expects
// them: Windows error numbers, Windows-style folder searches. Moves are in
// pair_move.h.

#include "core/platform/big_memory.h"
#include "core/platform/files/file_handle.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gryndle::platform {

// The path delimiter. The program's routines keep the names they have on
// Windows (WithTrailingBackslash, CountBackslashes) and mean this character.
#ifdef _WIN32
inline constexpr char PathDelim = '\\';
#else
inline constexpr char PathDelim = '/';
#endif

// Attribute bits of a folder entry, as a folder search reports and filters them.
namespace fa {
inline constexpr int ReadOnly = 0x01;
inline constexpr int Hidden = 0x02;
inline constexpr int SysFile = 0x04;
inline constexpr int VolumeID = 0x08;
inline constexpr int Directory = 0x10;
inline constexpr int Archive = 0x20;
inline constexpr int AnyFile = 0x3F;
} // namespace fa

// True when the name is an existing entry that is not a folder. On POSIX only a
// regular file (or a link to one) counts: opening a FIFO or a device would block
// or read forever.
bool FileExists(const std::string& name);

// True when the name is an existing folder (or a link to one).
bool FolderExists(const std::string& name);

// Erases a file; false when the system refused.
bool EraseFile(const std::string& name);

// True when anything stands under the name, a link included (not followed).
bool EntryExists(const std::string& name);

// Whether an entry of any kind stands under the name (a link is not followed);
// none when that cannot be told (no right to look, say).
std::optional<bool> EntryStands(const std::string& path);

// Created: the file is there and closed. CloseFailed: it is there, but closing
// it failed. NameTaken: something else stands under the name. Failed: nothing
// was created.
enum class TCreateResult { Created, CloseFailed, NameTaken, Failed };

// Creates a new empty file exclusively and closes it: never opens, truncates or
// follows an entry that is already there.
TCreateResult CreateNewFile(const std::string& path);

// Writes the parts, one after the other, to temporary (a new file, readable by
// its owner only, never an entry that stands there already: one is erased
// first), flushes them to the disk and renames the file over path, so that a
// reader finds the old file or the new one whole. False, with temporary gone,
// when any step fails.
bool ReplaceFileWith(const std::string& path, const std::string& temporary,
                     const std::vector<std::string_view>& parts);

// The bytes of a file, in memory that was not cleared before they were read
// into it (a file of tens of megabytes is read at a start), aligned for words.
struct TFileBytes {
    std::vector<std::uint64_t, TBigAllocator<std::uint64_t>> Words;
    std::size_t Size = 0;
    const char* Data() const { return reinterpret_cast<const char*>(Words.data()); }
};

// The bytes of a plain file of the user's own under the name: none when the
// name holds a link (not followed), a FIFO (not waited on), anything else, or
// another user's file, or it cannot be read whole.
std::optional<TFileBytes> ReadOwnPlainFile(const std::string& path);

// Which file an open file is, whatever name it was opened by: a log that was
// rotated away and replaced under the same name is another file.
struct TFileIdentity {
    std::uint64_t Volume = 0;
    std::uint64_t File = 0;
    bool operator==(const TFileIdentity&) const = default;
};

// Which file stands under the name, without following a link; nothing when
// nothing does (or it cannot be had).
std::optional<TFileIdentity> EntryIdentity(const std::string& name);

// A file opened for reading in large blocks. Raises EInOutError when it cannot be
// opened or read; a folder, FIFO or device is refused as access denied.
class TInputFile {
public:
    explicit TInputFile(const std::string& path);
    ~TInputFile();
    TInputFile(const TInputFile&) = delete;
    TInputFile& operator=(const TInputFile&) = delete;

    // Reads up to size bytes; 0 at the end of the file.
    std::size_t Read(char* buffer, std::size_t size);
    // Reads up to size bytes from offset without moving the reading position.
    std::size_t ReadAt(std::uint64_t offset, char* buffer, std::size_t size);
    // Moves the reading position.
    void Seek(std::uint64_t offset);
    // The file's present size in bytes. Raises EInOutError when it cannot be had.
    std::uint64_t Size() const;
    TFileIdentity Identity();
    // When the file was last written to, in the system's own units. Raises
    // EInOutError when it cannot be had.
    std::int64_t ModifiedAt() const;

private:
    TFileHandle file_;
};

// One entry found by a folder search.
struct TSearchRec {
    std::string Name;
    int Attr = 0;
};

// A folder search in the manner of FindFirst / FindNext / FindClose: the pattern
// is a folder followed by a name pattern with "*" and "?", matched regardless of
// letter case ("*.*" matches every name). An entry is skipped when it has the
// hidden, system, volume or folder attribute and the mask lacks it.
class TFileSearch {
public:
    TFileSearch() = default;
    ~TFileSearch();
    TFileSearch(const TFileSearch&) = delete;
    TFileSearch& operator=(const TFileSearch&) = delete;

    bool FindFirst(const std::string& pattern, int attrMask, TSearchRec& found);
    bool FindNext(TSearchRec& found);
    void FindClose();
    // Whether the search went through the whole folder: false when the folder
    // could not be opened or reading it failed, so that names may be missing.
    bool Whole() const { return whole_; }

private:
    std::string folder_;
    std::string namePattern_;
    int excluded_ = 0;
    void* handle_ = nullptr;
    bool whole_ = false;
};

#ifndef _WIN32
// The folder part of a path: "." for a bare name, "/" for a name at the root.
std::string FolderOf(const std::string& path);
#endif

// Which file an open descriptor (a HANDLE on Windows) holds; raises EInOutError.
TFileIdentity IdentityOfOpenFile(std::intptr_t file);

// How long a lock that another process holds is waited for before the
// operation gives up with EFileLocked: long enough for another Gryndle to
// finish a write, short enough that no holder freezes the window.
inline constexpr int LockWaitMilliseconds = 3000;

#ifndef _WIN32
// Takes a flock on the descriptor, polling without blocking until the wait is
// over; false when another holder kept it (or the system refused).
bool FlockWithin(int fd, bool exclusive);
#endif

// Creates the folder and its missing parents (owner-only where the system has
// permissions); false when that fails.
bool MakeFolders(const std::string& folder);

// The process's working folder, and changing it; a failed change raises EInOutError.
std::string CurrentFolder();
void SetCurrentFolder(const std::string& folder);

// Whether a file name matches a pattern of "*" and "?", ignoring the case of
// the letters a to z.
bool MatchesPattern(std::string_view name, std::string_view pattern);

} // namespace gryndle::platform
