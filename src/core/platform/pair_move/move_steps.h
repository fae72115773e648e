#pragma once
// The system calls that a pair move is built from, one implementation per
// host system (what is the same on every system is in move_steps.cpp). Each
// changes at most one entry; none follows a link.
// Failures come back as Windows codes (0 for success), never as exceptions.

#include "core/platform/files/files.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace gryndle::platform::movesteps {

enum class TEntryKind { Missing, Regular, Link, Other };

// What stands under a name, without following a link: its kind, which file it
// is, how many names that file has and its size in bytes.
struct TEntry {
    TEntryKind Type = TEntryKind::Missing;
    TFileIdentity Identity;
    std::uint64_t Links = 0;
    std::uint64_t Size = 0;
};
TEntry Inspect(const std::string& path);

inline TEntryKind KindOf(const std::string& path) {
    return Inspect(path).Type;
}

// True when the name holds that very file, a regular file with no other name:
// what a stranger put in its place, a link, a second name of it, is not it.
bool Holds(const std::string& path, const TFileIdentity& identity);

// True when the name is a folder, following a link: a configured folder may be one.
bool IsFolder(const std::string& path);

// The volume a folder lies on (following a link); nothing when it cannot be had.
std::optional<std::uint64_t> VolumeOf(const std::string& folder);

// Renames within one file system, never replacing an entry. NotSameDevice (17)
// when the two names lie on different file systems.
int RenameNoReplace(const std::string& from, const std::string& to);

// Copies the file under from, which must be the file checked before (opened
// without following a link, then checked on the open handle: a regular file
// of that identity with one name), to a new name, and flushes it to disk.
// Where the system can, the copy has no name until it is whole: a kill before
// leaves nothing. It never replaces an entry (AlreadyExists). created is told
// the new file's identity before a byte is copied; a code it gives stops the
// copy. A partial copy is removed again on failure; AccessDenied when from is
// not the checked file.
int CopyToNew(const std::string& from, const TFileIdentity& checked, const std::string& to,
              const std::function<int(const TFileIdentity&)>& created);

// Removes the entry itself (a link, not its target).
int Erase(const std::string& path);

// Flushes a folder's entries to disk where the system needs that.
void SyncFolder(const std::string& folder);

// Held by the recovery while it lists the journals and locks them, and by a
// move while it creates its journal and locks it: the recovery never takes a
// journal that its process has not locked yet. Held() is false when the lock
// could not be had within the bounded wait.
class TJournalFolderLock {
public:
    TJournalFolderLock(const std::string& folder, bool exclusive);
    ~TJournalFolderLock();
    TJournalFolderLock(const TJournalFolderLock&) = delete;
    TJournalFolderLock& operator=(const TJournalFolderLock&) = delete;
    bool Held() const { return held_; }

private:
    std::intptr_t handle_;
    bool held_ = false;
};

// A journal file held locked by this process for as long as the object lives,
// so that another process can tell a running move from one whose process ended.
class TLockedFile {
public:
    // Creates the file owner-only and exclusively under a temporary name, locks
    // it, writes the text, flushes it and only then gives it its name. Raises
    // EInOutError.
    static std::unique_ptr<TLockedFile> Create(const std::string& temporary, const std::string& path,
                                               const std::string& text);
    // Busy: another process holds it. Unreadable: it cannot be opened as a
    // plain file (no right, a link, a folder); code tells why.
    enum class Outcome { Locked, Busy, Unreadable };
    // Opens and locks an existing file; nullptr unless the outcome is Locked.
    static std::unique_ptr<TLockedFile> TryLock(const std::string& path, Outcome& outcome, int& code);
    ~TLockedFile();
    TLockedFile(const TLockedFile&) = delete;
    TLockedFile& operator=(const TLockedFile&) = delete;

    // Adds the text at the end and flushes it to disk; 0 or the failure's code.
    int Append(const std::string& text);
    // The whole file: a few kilobytes, and twice its activity line.
    std::string ReadAll();
    // Removes the file while still holding it: no other process acts on it meanwhile.
    bool Remove();

private:
    TLockedFile(std::string path, std::intptr_t handle) : path_(std::move(path)), handle_(handle) {}
    std::string path_;
    std::intptr_t handle_; // a descriptor on POSIX, a HANDLE on Windows
};

// Called after every step that changes the file system; a test seam that kills
// the process there. Does nothing unless a test set a hook.
void AfterStep();

} // namespace gryndle::platform::movesteps
