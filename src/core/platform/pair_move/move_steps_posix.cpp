/*
 * Carries out the steps of a pair move with POSIX and Linux calls and turns errno into Windows
 * codes. A copy runs from a checked descriptor into an unnamed file, or into a named one where
 * that cannot be had, and the caller learns the new identity before any byte is written. A journal
 * is created under a temporary name, locked, written, flushed and then renamed; its lock lasts as
 * long as its descriptor. AfterStep runs between the steps, so a failed call's errno is saved
 * before it.
 */
#include "core/platform/errors.h"
#include "core/platform/files/files.h"
#include "core/platform/os_error.h"
#include "core/platform/pair_move/move_steps.h"
#include "core/platform/text/line_ends.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace gryndle::platform::movesteps {

namespace {

// EXDEV is picked out so that the caller gets the one code that tells it to copy instead of
// rename.
int Code(int error) {
    return error == EXDEV ? oscode::NotSameDevice : WindowsCodeFromErrno(error);
}

// These say that the flag or the call is not supported. Other errors, such as EEXIST, are real
// answers and must not lead to the fallback.
bool NoReplaceUnsupported(int error) {
    return error == EINVAL || error == ENOSYS || error == ENOTSUP;
}

bool LinksUnsupported(int error) {
    return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP;
}

// write may take fewer bytes than asked: with size 10 and a first put of 4, the next call writes
// the remaining 6. On false, errno holds the reason for the caller.
bool WriteWhole(int fd, const char* data, std::size_t size) {
    for (std::size_t done = 0; done < size;) {
        ssize_t put = write(fd, data + done, size - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            // A return of 0 sets no errno, so one is supplied here rather than leaving a stale
            // value.
            if (put == 0)
                errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(put);
        AfterStep();
    }
    return true;
}

// Gives a raw errno, not a Windows code; CopyToNew converts it once at its end.
int CopyOpen(int in, int out, mode_t mode) {
    std::vector<char> buffer(1 << 20);
    for (;;) {
        ssize_t got = read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0)
            break;
        if (!WriteWhole(out, buffer.data(), static_cast<std::size_t>(got)))
            return errno;
    }
    // The copy stays owner-only until all its bytes are in. The mask drops the set-user-ID,
    // set-group-ID and sticky bits, and fsync comes last so that it covers the mode too.
    if (fchmod(out, mode & 0777) != 0 || fsync(out) != 0)
        return errno;
    AfterStep();
    return 0;
}

// A new file without a name in the folder, or -1 where the system makes none
// (or cannot name it later: no /proc).
int OpenUnnamed(const std::string& folder) {
#ifdef O_TMPFILE
    if (access("/proc/self/fd", X_OK) == 0)
        return open(folder.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0600);
#endif
    return -1;
}

// Gives an unnamed file its name, never replacing an entry; 0 or errno.
int NameUnnamed(int fd, const std::string& to) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    // The /proc entry is itself a link, so without AT_SYMLINK_FOLLOW linkat would aim at that link
    // and not at the open file.
    return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

TFileIdentity IdentityOf(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

} // namespace

TEntry Inspect(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return TEntry{};
    TEntryKind kind = S_ISLNK(st.st_mode)   ? TEntryKind::Link
                      : S_ISREG(st.st_mode) ? TEntryKind::Regular
                                            : TEntryKind::Other;
    return TEntry{kind, IdentityOf(st), static_cast<std::uint64_t>(st.st_nlink),
                  static_cast<std::uint64_t>(st.st_size)};
}

std::optional<std::uint64_t> VolumeOf(const std::string& folder) {
    struct stat st;
    if (stat(folder.c_str(), &st) != 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(st.st_dev);
}

int RenameNoReplace(const std::string& from, const std::string& to) {
    int result = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
    if (NoReplaceUnsupported(result)) {
        // A file system without the no-replace rename: link-then-unlink never replaces either.
        if (link(from.c_str(), to.c_str()) == 0) {
            // Between the two calls the file has both names and a link count of 2, so Holds is
            // false for either name if the process ends here.
            AfterStep();
            result = unlink(from.c_str()) == 0 ? 0 : errno;
        } else if (LinksUnsupported(errno)) {
            // Neither (FAT and the like): the best left is to look first.
            result = KindOf(to) != TEntryKind::Missing ? EEXIST
                                                       : (rename(from.c_str(), to.c_str()) == 0 ? 0 : errno);
        } else {
            result = errno;
        }
    }
    AfterStep();
    return result == 0 ? 0 : Code(result);
}

int CopyToNew(const std::string& from, const TFileIdentity& checked, const std::string& to,
              const std::function<int(const TFileIdentity&)>& created) {
    // Not following a link, and checked on the handle: what is copied is the checked file, whatever
    // a stranger puts under the name meanwhile.
    int in = open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // O_NOFOLLOW makes a link fail with ELOOP. O_NONBLOCK keeps the open from waiting on a FIFO,
    // which the regular-file test below then turns away.
    if (in < 0)
        return errno == ELOOP ? oscode::AccessDenied : Code(errno);
    struct stat st;
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode) || !(IdentityOf(st) == checked) || st.st_nlink != 1) {
        close(in);
        return oscode::AccessDenied;
    }
    // Unnamed until it is whole and its identity journalled, where the system can: a kill before
    // that leaves no file that the recovery cannot tell from a stranger's.
    int out = OpenUnnamed(FolderOf(to));
    const bool unnamed = out >= 0;
    if (!unnamed) {
        out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (out < 0) {
            int error = errno;
            close(in);
            return Code(error);
        }
        AfterStep();
    }
    struct stat made;
    // refused is already a Windows code while error is a raw errno, hence two variables.
    int refused = fstat(out, &made) != 0 ? Code(errno) : created(IdentityOf(made));
    AfterStep();
    int error = refused != 0 ? 0 : CopyOpen(in, out, st.st_mode);
    if (unnamed && refused == 0 && error == 0)
        error = NameUnnamed(out, to);
    close(in);
    if (close(out) != 0 && error == 0)
        error = errno;
    // An unnamed file vanishes when its descriptor closes. Unlinking here in that case could
    // delete an entry that made linkat fail with EEXIST.
    if (!unnamed && (error != 0 || refused != 0))
        unlink(to.c_str());
    AfterStep();
    if (refused != 0)
        return refused;
    return error == 0 ? 0 : Code(error);
}

int Erase(const std::string& path) {
    int result = unlink(path.c_str()) == 0 ? 0 : Code(errno);
    AfterStep();
    return result;
}

// A file's own fsync does not cover its name in the folder. Failures here are not reported.
void SyncFolder(const std::string& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

TJournalFolderLock::TJournalFolderLock(const std::string& folder, bool exclusive) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // Kept even when the lock was not had, so that the destructor closes it; closing also releases
    // the lock.
    handle_ = fd;
    held_ = fd >= 0 && FlockWithin(fd, exclusive);
}

TJournalFolderLock::~TJournalFolderLock() {
    if (handle_ >= 0)
        close(static_cast<int>(handle_));
}

std::unique_ptr<TLockedFile> TLockedFile::Create(const std::string& temporary, const std::string& path,
                                                 const std::string& text) {
    int fd = -1;
    {
        // Between creating the file and locking it, no recovery may take it for an abandoned one.
        TJournalFolderLock folder(FolderOf(path), false);
        if (!folder.Held())
            throw EFileLocked(FolderOf(path));
        fd = open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            throw EInOutError(Code(errno));
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            int error = errno;
            close(fd);
            unlink(temporary.c_str());
            throw EInOutError(Code(error));
        }
    }
    // From here the object owns the descriptor, so the throw below closes it. The folder lock can
    // already be gone because the file itself is locked.
    std::unique_ptr<TLockedFile> file(new TLockedFile(temporary, fd));
    AfterStep();
    // The rename comes last, so the final name never shows a half-written journal. The lock
    // belongs to the open file and survives the rename.
    if (!WriteWhole(fd, text.data(), text.size()) || fsync(fd) != 0 ||
        rename(temporary.c_str(), path.c_str()) != 0) {
        int error = errno;
        unlink(temporary.c_str());
        throw EInOutError(Code(error));
    }
    // Remove unlinks path_, so it has to follow the rename.
    file->path_ = path;
    SyncFolder(FolderOf(path));
    AfterStep();
    return file;
}

std::unique_ptr<TLockedFile> TLockedFile::TryLock(const std::string& path, Outcome& outcome, int& code) {
    // Holds for every early return below except a lock that is already taken.
    outcome = Outcome::Unreadable;
    int fd = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        code = errno == ELOOP ? oscode::AccessDenied : Code(errno);
        return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        code = oscode::AccessDenied;
        close(fd);
        return nullptr;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        code = Code(errno);
        if (errno == EWOULDBLOCK)
            outcome = Outcome::Busy;
        close(fd);
        return nullptr;
    }
    outcome = Outcome::Locked;
    code = 0;
    return std::unique_ptr<TLockedFile>(new TLockedFile(path, fd));
}

TLockedFile::~TLockedFile() {
    close(static_cast<int>(handle_));
}

namespace {

// Where the file's whole lines end: just after its last line feed (0 when it has none).
off_t WholeLinesEnd(int fd, off_t end) {
    char bytes[512];
    while (end > 0) {
        // Searches backwards in blocks. With 600 bytes and the last line feed at offset 80, the
        // first block covers 88 to 599 and finds none; the second covers 0 to 87 and gives 81.
        const auto size = static_cast<std::size_t>(std::min<off_t>(end, sizeof bytes));
        if (pread(fd, bytes, size, end - static_cast<off_t>(size)) != static_cast<ssize_t>(size))
            return -1;
        for (std::size_t i = size; i-- > 0;) {
            if (bytes[i] == LF)
                return end - static_cast<off_t>(size) + static_cast<off_t>(i) + 1;
        }
        end -= static_cast<off_t>(size);
    }
    return 0;
}

} // namespace

int TLockedFile::Append(const std::string& text) {
    int fd = static_cast<int>(handle_);
    // Every step starts a line of its own: a step cut short before (a full disk) is cut off first,
    // and one cut short now is cut off again.
    const off_t end = lseek(fd, 0, SEEK_END);
    const off_t whole = end >= 0 ? WholeLinesEnd(fd, end) : -1;
    // Cutting does not move the file offset, hence the second seek: with end 130 and whole 120,
    // writing at 130 would leave ten zero bytes in between.
    bool done = whole >= 0 && (whole == end || ftruncate(fd, whole) == 0) && lseek(fd, 0, SEEK_END) >= 0 &&
                WriteWhole(fd, text.data(), text.size()) && fsync(fd) == 0;
    // Taken before the rollback, whose calls may overwrite errno.
    int code = done ? 0 : Code(errno);
    if (!done && whole >= 0 && ftruncate(fd, whole) == 0)
        fsync(fd);
    AfterStep();
    return code;
}

// Leaves the offset at the end of what was read; Append seeks for itself, so the two can be called
// in either order.
std::string TLockedFile::ReadAll() {
    int fd = static_cast<int>(handle_);
    std::string text;
    char buffer[4096];
    lseek(fd, 0, SEEK_SET);
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    return text;
}

bool TLockedFile::Remove() {
    // Only the name goes; the descriptor and its lock stay until the object is destroyed.
    bool removed = unlink(path_.c_str()) == 0;
    AfterStep();
    return removed;
}

} // namespace gryndle::platform::movesteps
