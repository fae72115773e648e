/*
 * Does the file work over POSIX calls: creating, replacing and reading files, telling one file
 * from another, locking, making folders and searching them. A failed call leaves its reason in
 * errno, which is either turned into a Windows error number and raised as EInOutError or reported
 * as a plain false or an empty result. Checks on an opened file go through its descriptor rather
 * than its name, so the file checked is the file read. A search runs from FindFirst through
 * FindNext to FindClose, with the open folder kept in handle_ and the outcome in whole_.
 */
#include "core/platform/errors.h"
#include "core/platform/files/files.h"
#include "core/platform/os_error.h"

#include <cerrno>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace gryndle::platform {

// Several errno values share one Windows number, so the mapping cannot be turned back: a read-only
// file system and a missing right both come out as AccessDenied. A value without a case here
// passes through in errno's own numbering.
int WindowsCodeFromErrno(int error) {
    switch (error) {
    case ENOENT:
        return oscode::FileNotFound;
    case ENOTDIR:
        return oscode::PathNotFound;
    case EMFILE:
    case ENFILE:
        return oscode::TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return oscode::AccessDenied;
    case EEXIST:
    case ENOTEMPTY:
        return oscode::AlreadyExists;
    default:
        return error;
    }
}

// Reads errno as it stands, so it has to come right after the failed call, before another call can
// overwrite it.
int LastOsErrorCode() {
    return WindowsCodeFromErrno(errno);
}

bool FileExists(const std::string& name) {
    struct stat st;
    return !name.empty() && stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FolderExists(const std::string& name) {
    struct stat st;
    return !name.empty() && stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool EntryExists(const std::string& name) {
    struct stat st;
    return !name.empty() && lstat(name.c_str(), &st) == 0;
}

std::optional<bool> EntryStands(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) == 0)
        return true;
    // Only ENOENT proves absence, and a missing parent folder gives it too. With other errors the
    // entry may well be there, so the answer stays open.
    if (errno == ENOENT)
        return false;
    return std::nullopt;
}

// An inode number is unique only within its device, so both make up the identity. lstat gives a
// link's own inode, not that of the file it leads to.
std::optional<TFileIdentity> EntryIdentity(const std::string& name) {
    struct stat st;
    if (name.empty() || lstat(name.c_str(), &st) != 0)
        return std::nullopt;
    return TFileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

bool EraseFile(const std::string& name) {
    return unlink(name.c_str()) == 0;
}

// O_EXCL makes the check for an existing entry and the creation one step, so two processes cannot
// both get Created for the same name. After CloseFailed the file stays where it is.
TCreateResult CreateNewFile(const std::string& path) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == EEXIST ? TCreateResult::NameTaken : TCreateResult::Failed;
    return close(fd) == 0 ? TCreateResult::Created : TCreateResult::CloseFailed;
}

bool ReplaceFileWith(const std::string& path, const std::string& temporary,
                     const std::vector<std::string_view>& parts) {
    // A leftover from an interrupted run would make the exclusive open below fail. The result is
    // ignored because usually nothing stands there.
    unlink(temporary.c_str());
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = true;
    for (std::string_view part : parts) {
        for (std::size_t done = 0; ok && done < part.size();) {
            const ssize_t put = write(fd, part.data() + done, part.size() - done);
            if (put < 0 && errno == EINTR)
                continue;
            // A write may take only part of the bytes, so the loop goes on from done: of 10 bytes
            // with 4 taken, the next call offers 6. A write of 0 counts as failure, or the loop
            // could spin forever.
            ok = put > 0;
            if (ok)
                done += static_cast<std::size_t>(put);
        }
    }
    // The data must be on the disk before the rename; otherwise a crash could leave the new name
    // on a file with missing content.
    ok = ok && fsync(fd) == 0;
    // The close stands first in the condition so that the descriptor is released even when an
    // earlier step failed.
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        unlink(temporary.c_str());
        return false;
    }
    // The rename itself lasts once the folder is on the disk too.
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // By now the new file already stands under path, so a folder that cannot be opened or flushed
    // does not turn the result into false.
    if (folderFd >= 0) {
        fsync(folderFd);
        close(folderFd);
    }
    return true;
}

std::optional<TFileBytes> ReadOwnPlainFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    TFileBytes bytes;
    struct stat st;
    // The type and owner are taken from the open descriptor, so swapping the name afterwards
    // changes nothing. The effective user counts, as it does for the system's own access checks.
    bool whole = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid();
    if (whole) {
        bytes.Size = static_cast<std::size_t>(st.st_size);
        // Rounds up to whole 8-byte words: 13 bytes need 2 words, 0 bytes need none. Size keeps
        // the exact byte count, and the spare bytes of the last word are not filled from the file.
        bytes.Words.resize((bytes.Size + 7) / 8);
        auto* data = reinterpret_cast<char*>(bytes.Words.data());
        for (std::size_t done = 0; whole && done < bytes.Size;) {
            const ssize_t got = read(fd, data + done, bytes.Size - done);
            if (got < 0 && errno == EINTR)
                continue;
            // End of file before Size bytes means that the file shrank after fstat, and a partial
            // result is refused. Bytes appended after fstat are not read.
            whole = got > 0;
            if (whole)
                done += static_cast<std::size_t>(got);
        }
    }
    close(fd);
    return whole ? std::optional<TFileBytes>(std::move(bytes)) : std::nullopt;
}

// Non-blocking so that a FIFO put in place of a file cannot hang the program.
TInputFile::TInputFile(const std::string& path)
    : file_(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)) {
    if (!file_.IsOpen())
        throw EInOutError(LastOsErrorCode());
    struct stat st;
    // When this throws, file_ is already constructed, so its destructor closes the descriptor
    // although ~TInputFile does not run.
    if (fstat(file_.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        throw EInOutError(oscode::AccessDenied);
}

TInputFile::~TInputFile() = default;

// May return fewer bytes than asked for before the end is reached; only 0 marks the end. A call
// interrupted by a signal is repeated.
std::size_t TInputFile::Read(char* buffer, std::size_t size) {
    for (;;) {
        ssize_t got = read(file_.Get(), buffer, size);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR)
            throw EInOutError(LastOsErrorCode());
    }
}

std::size_t TInputFile::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) {
    for (;;) {
        // pread takes its own offset and leaves the descriptor's position alone, so calls can be
        // mixed freely with Read and Seek.
        ssize_t got = pread(file_.Get(), buffer, size, static_cast<off_t>(offset));
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR)
            throw EInOutError(LastOsErrorCode());
    }
}

void TInputFile::Seek(std::uint64_t offset) {
    if (lseek(file_.Get(), static_cast<off_t>(offset), SEEK_SET) < 0)
        throw EInOutError(LastOsErrorCode());
}

namespace {

struct stat StatOf(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0)
        throw EInOutError(LastOsErrorCode());
    return st;
}

} // namespace

std::uint64_t TInputFile::Size() const {
    return static_cast<std::uint64_t>(StatOf(file_.Get()).st_size);
}

std::int64_t TInputFile::ModifiedAt() const {
    const struct stat st = StatOf(file_.Get());
    // Nanoseconds since the Unix epoch: 2 seconds and 5 nanoseconds give 2000000005. The seconds
    // are widened first so that the product is computed in 64 bits.
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

TFileIdentity IdentityOfOpenFile(std::intptr_t file) {
    struct stat st = StatOf(static_cast<int>(file));
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

TFileIdentity TInputFile::Identity() {
    return IdentityOfOpenFile(file_.Get());
}

// Tries at least once and looks at the clock only after a failed try, so the wait can overrun by
// about one 20 ms pause. The steady clock keeps a change of the system time from stretching or
// cutting it. On success the lock stays with the open file, for the caller to release.
bool FlockWithin(int fd, bool exclusive) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(LockWaitMilliseconds);
    for (;;) {
        if (flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0)
            return true;
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool MakeFolders(const std::string& folder) {
    struct stat st;
    // An existing entry ends the recursion: true for a folder, false for anything else. An empty
    // name stops before stat, so st is not read unset.
    if (folder.empty() || stat(folder.c_str(), &st) == 0)
        return !folder.empty() && S_ISDIR(st.st_mode);
    // Starting at the second last character skips a trailing slash: for "a/b/" the slash at 1 is
    // found and "a" is made first. For a one-character name the subtraction wraps round and the
    // whole name is searched.
    std::size_t slash = folder.find_last_of('/', folder.size() - 2);
    if (slash != std::string::npos && slash > 0 && !MakeFolders(folder.substr(0, slash)))
        return false;
    // EEXIST counts as success because another process may have made the folder since the stat
    // above.
    return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

std::string FolderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string CurrentFolder() {
    std::string folder(4096, '\0');
    // A path that does not fit in 4096 bytes with its ending zero makes getcwd fail, and the
    // result is an empty string.
    if (getcwd(folder.data(), folder.size()) == nullptr)
        return std::string();
    folder.resize(std::char_traits<char>::length(folder.c_str()));
    return folder;
}

void SetCurrentFolder(const std::string& folder) {
    if (chdir(folder.c_str()) != 0)
        throw EInOutError(LastOsErrorCode());
}

TFileSearch::~TFileSearch() {
    FindClose();
}

bool TFileSearch::FindFirst(const std::string& pattern, int attrMask, TSearchRec& found) {
    FindClose();
    std::size_t slash = pattern.rfind('/');
    folder_ = slash == std::string::npos ? std::string(".") : pattern.substr(0, slash + 1);
    namePattern_ = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    // Only these four attributes can exclude an entry. A mask of 0 excludes all four (0x1E), a
    // mask of fa::Directory leaves 0x0E, and fa::AnyFile excludes nothing.
    excluded_ = ~attrMask & (fa::Hidden | fa::SysFile | fa::VolumeID | fa::Directory);
    whole_ = false;
    handle_ = opendir(folder_.c_str());
    if (handle_ == nullptr)
        return false;
    return FindNext(found);
}

bool TFileSearch::FindNext(TSearchRec& found) {
    if (handle_ == nullptr)
        return false;
    DIR* dir = static_cast<DIR*>(handle_);
    for (;;) {
        // The end and a failed read both give no entry; only a failure sets errno.
        errno = 0;
        const dirent* entry = readdir(dir);
        if (entry == nullptr) {
            whole_ = errno == 0;
            return false;
        }
        // Most entries of a quarantine do not match: they are never copied.
        const std::string_view name = entry->d_name;
        if (!MatchesPattern(name, namePattern_))
            continue;
        int attr = 0;
        bool isDir = entry->d_type == DT_DIR;
        // d_type does not settle these two: some file systems report no type, and a link has to be
        // followed to see whether it leads to a folder. If fstatat fails, as for a dangling link,
        // the entry counts as no folder.
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat st;
            isDir = fstatat(dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        if (isDir)
            attr |= fa::Directory;
        // A leading dot is what marks a name as hidden here. "." and ".." are left out of that and
        // carry only the folder attribute.
        if (name[0] == '.' && name != "." && name != "..")
            attr |= fa::Hidden;
        if (attr & excluded_)
            continue;
        found.Name = name;
        found.Attr = attr;
        return true;
    }
}

// Clearing handle_ makes a second call harmless and FindNext return false. whole_ is kept, so
// Whole still answers after the search is closed.
void TFileSearch::FindClose() {
    if (handle_ != nullptr)
        closedir(static_cast<DIR*>(handle_));
    handle_ = nullptr;
}

} // namespace gryndle::platform
