#pragma once
// The system calls that a pair move is built from, one implementation per
// host system. Each changes at most one entry; none follows a link.
// Failures come back as Windows codes (0 for success), never as exceptions.

#include <cstdint>
#include <memory>
#include <string>

namespace gryndle::platform::movesteps {

enum class Kind { Missing, Regular, Link, Other };

// What stands under the name, without following a link.
Kind KindOf(const std::string& path);

// True when the name is a folder, following a link: a configured folder may be one.
bool IsFolder(const std::string& path);

// Renames within one file system, never replacing an entry. NotSameDevice (17)
// when the two names lie on different file systems.
int RenameNoReplace(const std::string& from, const std::string& to);

// Copies a regular file to a new name created exclusively, and flushes it to
// disk. A partial copy is removed again on failure.
int CopyToNew(const std::string& from, const std::string& to);

// Removes the entry itself (a link, not its target).
int Erase(const std::string& path);

// Flushes a folder's entries to disk where the system needs that.
void SyncFolder(const std::string& folder);

// The user's own folder for the program's state: $XDG_STATE_HOME/Corvath
// (default ~/.local/state/Corvath) on POSIX, %LOCALAPPDATA%\Corvath on
// Windows; made owner-only when missing if create is set. Empty when there is
// none, or when it is not a folder of this user that only this user can write.
std::string StateFolder(bool create);

// A journal file held locked by this process for as long as the object lives,
// so that another process can tell a running move from one whose process ended.
class LockedFile {
public:
    // Creates the file exclusively under a temporary name, locks it, writes the
    // text, flushes it and only then gives it its name. Raises EInOutError.
    static std::unique_ptr<LockedFile> Create(const std::string& temporary, const std::string& path,
                                              const std::string& text);
    // Opens and locks an existing file; nullptr when another process holds it
    // (or it cannot be opened).
    static std::unique_ptr<LockedFile> TryLock(const std::string& path);
    ~LockedFile();
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    // Adds the text at the end and flushes it to disk; 0 or the failure's code.
    int Append(const std::string& text);
    // The whole file, at most a few kilobytes (a journal is never longer).
    std::string ReadAll();
    // Removes the file while still holding it: no other process acts on it meanwhile.
    bool Remove();

private:
    LockedFile(std::string path, std::intptr_t handle) : path_(std::move(path)), handle_(handle) {}
    std::string path_;
    std::intptr_t handle_; // a descriptor on POSIX, a HANDLE on Windows
};

// Called after every step that changes the file system; a test seam that kills
// the process there. Does nothing unless a test set a hook.
void AfterStep();

} // namespace gryndle::platform::movesteps
