/*
 * Serves files, folder searches and moves through POSIX calls, with errno turned into the Windows
 * numbers that EInOutError carries. MoveFileNoReplace tries a rename that refuses to replace, then
 * a hard link, and copies when the target is on another file system or links are not to be had.
 * The copy is written under a temporary name, synced, noted in a journal in the source folder and
 * only then put in place. RecoverInterruptedMoves reads the journals of processes that have ended
 * and finishes or undoes their moves.
 */
#include "core/platform/errors.h"
#include "core/platform/files.h"
#include "core/platform/os_error.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace gryndle::platform {

// Groups related errno values under one Windows number; one without a case keeps its errno value.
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

// Reads errno as it stands, so no other call may come between the failure and this one.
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

bool EraseFile(const std::string& name) {
    return unlink(name.c_str()) == 0;
}

CreateResult CreateNewFile(const std::string& path) {
    // O_EXCL leaves an existing entry untouched, and mode 0600 keeps the new file to its owner.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == EEXIST ? CreateResult::NameTaken : CreateResult::Failed;
    return close(fd) == 0 ? CreateResult::Created : CreateResult::Failed;
}

InputFile::InputFile(const std::string& path) {
    // Non-blocking so that a FIFO put in place of a file cannot hang the program.
    fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0)
        throw EInOutError(LastOsErrorCode());
    struct stat st;
    if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        // A constructor that throws never gets its destructor run, so the descriptor has to be
        // closed by hand.
        close(fd_);
        throw EInOutError(oscode::AccessDenied);
    }
}

InputFile::~InputFile() {
    close(fd_);
}

// A count below size does not mean the end of the file, only 0 does. Signals are absorbed by
// trying again.
std::size_t InputFile::Read(char* buffer, std::size_t size) {
    for (;;) {
        ssize_t got = read(fd_, buffer, size);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR)
            throw EInOutError(LastOsErrorCode());
    }
}

std::size_t InputFile::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) {
    for (;;) {
        // The position that Read and Seek use stays where it was.
        ssize_t got = pread(fd_, buffer, size, static_cast<off_t>(offset));
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR)
            throw EInOutError(LastOsErrorCode());
    }
}

void InputFile::Seek(std::uint64_t offset) {
    if (lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0)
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

std::uint64_t InputFile::Size() const {
    return static_cast<std::uint64_t>(StatOf(fd_).st_size);
}

FileIdentity InputFile::Identity() {
    struct stat st = StatOf(fd_);
    // Both numbers are needed, as inode numbers repeat from one file system to the next.
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

bool MakeFolders(const std::string& folder) {
    struct stat st;
    // Whatever already stands there decides: a folder is success, any other entry a failure.
    if (folder.empty() || stat(folder.c_str(), &st) == 0)
        return !folder.empty() && S_ISDIR(st.st_mode);
    // Skips a closing slash, so "in/new/" yields the parent "in". For a one-character name the
    // start wraps to the largest value and the whole name is searched.
    std::size_t slash = folder.find_last_of('/', folder.size() - 2);
    if (slash != std::string::npos && slash > 0 && !MakeFolders(folder.substr(0, slash)))
        return false;
    // A folder made by another process in the meantime counts as success.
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
    if (getcwd(folder.data(), folder.size()) == nullptr)
        return std::string();
    folder.resize(std::char_traits<char>::length(folder.c_str()));
    return folder;
}

void SetCurrentFolder(const std::string& folder) {
    if (chdir(folder.c_str()) != 0)
        throw EInOutError(LastOsErrorCode());
}

FileSearch::~FileSearch() {
    FindClose();
}

bool FileSearch::FindFirst(const std::string& pattern, int attrMask, SearchRec& found) {
    // Lets the same object be used for one search after another without leaking the open folder.
    FindClose();
    std::size_t slash = pattern.rfind('/');
    folder_ = slash == std::string::npos ? std::string(".") : pattern.substr(0, slash + 1);
    namePattern_ = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    // Keeps the bits to reject: with fa::AnyFile as the mask nothing is left, with 0 all four are.
    excluded_ = ~attrMask & (fa::Hidden | fa::SysFile | fa::VolumeID | fa::Directory);
    handle_ = opendir(folder_.c_str());
    if (handle_ == nullptr)
        return false;
    return FindNext(found);
}

bool FileSearch::FindNext(SearchRec& found) {
    if (handle_ == nullptr)
        return false;
    DIR* dir = static_cast<DIR*>(handle_);
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (!MatchesPattern(name, namePattern_))
            continue;
        int attr = 0;
        bool isDir = entry->d_type == DT_DIR;
        // Some file systems leave the type unknown, and a link has to be followed to learn whether
        // it leads to a folder.
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat st;
            isDir = fstatat(dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        if (isDir)
            attr |= fa::Directory;
        // The dot entries "." and ".." are left as plain folders, so a mask without fa::Hidden
        // does not drop them for their dot.
        if (name[0] == '.' && name != "." && name != "..")
            attr |= fa::Hidden;
        if (attr & excluded_)
            continue;
        found.Name = std::move(name);
        found.Attr = attr;
        return true;
    }
    return false;
}

void FileSearch::FindClose() {
    if (handle_ != nullptr)
        closedir(static_cast<DIR*>(handle_));
    handle_ = nullptr;
}

namespace {

// Closes a descriptor when it goes out of scope.
class Fd {
public:
    // -1 stands for no descriptor; 0 is a valid one, which is why the tests use ">= 0".
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Must not be given the descriptor already held: that one is closed first.
    void reset(int fd) {
        if (fd_ >= 0)
            close(fd_);
        fd_ = fd;
    }
    // Closes now and reports whether the close succeeded (a delayed write error shows here).
    bool CloseChecked() {
        int fd = fd_;
        // Given up before the close, so that the destructor does not try again even when the close
        // fails.
        fd_ = -1;
        return close(fd) == 0;
    }

private:
    int fd_;
};

bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The code of a failed rename or link: a missing source and a missing target
// folder both come back as ENOENT from the system.
[[noreturn]] void RaiseMoveError(int error, const std::string& source) {
    // If the source is still there, ENOENT can only have meant the target's folder.
    if (error == ENOENT && Exists(source))
        throw EInOutError(oscode::PathNotFound);
    throw EInOutError(WindowsCodeFromErrno(error));
}

// Renames without replacing. Returns 0 or the errno; EINVAL/ENOSYS mean the file
// system cannot promise "no replace" this way.
int RenameNoReplace(const std::string& from, const std::string& to) {
    // The kernel checks the target and renames in one step, so a file that appears at the last
    // moment is not replaced.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    return errno;
}

bool NoReplaceUnsupported(int error) {
    return error == EINVAL || error == ENOSYS || error == ENOTSUP;
}

// EPERM is what link gives on a file system without hard links.
bool LinksUnsupported(int error) {
    return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP;
}

// Puts a finished file in place under its final name, failing with EEXIST where
// a file is already there. Returns 0 or the errno.
int PublishNoReplace(const std::string& from, const std::string& to) {
    int error = RenameNoReplace(from, to);
    // Success and real failures such as EEXIST end here; only an unsupported rename goes on to the
    // link.
    if (!NoReplaceUnsupported(error))
        return error;
    // link refuses an existing name by itself. For a moment both names lead to the same file, then
    // the temporary one goes.
    if (link(from.c_str(), to.c_str()) == 0) {
        unlink(from.c_str());
        return 0;
    }
    if (!LinksUnsupported(errno))
        return errno;
    // Neither no-replace rename nor links (FAT and the like): look first, then rename.
    if (Exists(to))
        return EEXIST;
    return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// The name lies in the target's folder so that the final rename stays within one file system. The
// process number keeps programs apart and the serial keeps moves apart: the first move of process
// 42 to "/in/a.msg" uses "/in/.gryndle-move-42-0.tmp".
std::string TemporaryNameBeside(const std::string& target, unsigned attempt) {
    static std::atomic<unsigned> serial{0};
    return FolderOf(target) + "/.gryndle-move-" + std::to_string(getpid()) + "-" +
           std::to_string(serial.fetch_add(1) + attempt) + ".tmp";
}

bool CopyAll(int from, int to) {
    std::vector<char> buffer(1 << 20);
    for (;;) {
        ssize_t got = read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        for (ssize_t done = 0; done < got;) {
            // write may take fewer bytes than offered: of 1000 read and 600 written, the next turn
            // offers the 400 from position 600.
            ssize_t put = write(to, buffer.data() + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                return false;
            done += put;
        }
    }
}

// Syncing a file does not secure its name; that is stored in the folder, which needs its own
// fsync. A failure here is not reported.
void SyncFolder(const std::string& folder) {
    Fd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        fsync(dir.get());
}

bool WriteWhole(int fd, const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
        ssize_t put = write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        // A write that takes nothing counts as a failure too, or the loop might never end.
        if (put <= 0)
            return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

// RecoverInterruptedMoves builds its search from these two and reads the process number right
// behind the prefix. Temporary copies start alike but end in ".tmp", so that search passes them
// by.
constexpr const char* JournalPrefix = ".gryndle-move-";
constexpr const char* JournalSuffix = ".journal";

// Notes a move in the source folder before the copy is put in place, so that a
// move cut short can be finished or undone: source, target and temporary copy.
std::string WriteJournal(const std::string& source, const std::string& target, const std::string& temporary) {
    static std::atomic<unsigned> serial{0};
    std::string journal = FolderOf(source) + "/" + JournalPrefix + std::to_string(getpid()) + "-" +
                          std::to_string(serial.fetch_add(1)) + JournalSuffix;
    Fd fd(open(journal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    // RecoverFromJournal relies on this order of the three lines. They must be on disk before the
    // caller puts the copy in place, so a failure of any step here stops the move.
    if (fd.get() < 0 || !WriteWhole(fd.get(), source + "\n" + target + "\n" + temporary + "\n") ||
        fsync(fd.get()) != 0 || !fd.CloseChecked()) {
        // Saved first, as unlink may change errno.
        int error = errno;
        unlink(journal.c_str());
        throw EInOutError(WindowsCodeFromErrno(error));
    }
    SyncFolder(FolderOf(source));
    return journal;
}

// Copy to a temporary name in the target folder, flush, note the move in a
// journal, put the copy in place without replacing, then remove the source and
// the journal. On any failure the temporary copy goes and the source stays.
void CopyThenRemove(const std::string& source, const std::string& target) {
    Fd in(open(source.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (in.get() < 0)
        RaiseMoveError(errno, source);
    struct stat st;
    if (fstat(in.get(), &st) != 0)
        throw EInOutError(LastOsErrorCode());
    // Only the bytes of a regular file can be carried over this way; a folder or a link to one is
    // reported as a move between devices.
    if (!S_ISREG(st.st_mode))
        throw EInOutError(oscode::NotSameDevice);
    // Spares a useless copy; PublishNoReplace checks again when the copy is ready.
    if (Exists(target))
        throw EInOutError(oscode::AlreadyExists);

    std::string temporary;
    Fd out;
    // A name already in use gives EEXIST and leads to the next one. Any other error, or too many
    // taken names, ends the move before anything was written.
    for (unsigned attempt = 0; out.get() < 0; ++attempt) {
        temporary = TemporaryNameBeside(target, attempt);
        int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0)
            out.reset(fd);
        else if (errno != EEXIST || attempt > 100)
            RaiseMoveError(errno, source);
    }
    // The error comes in as an argument, so errno is read before the unlink can change it. The
    // call does not return.
    auto fail = [&](int error) {
        unlink(temporary.c_str());
        throw EInOutError(WindowsCodeFromErrno(error));
    };
    if (!CopyAll(in.get(), out.get()))
        fail(errno);
    // The copy was created for its owner only and takes the source's permission bits now. The
    // fsync comes before the final name is given, so that a crash cannot leave that name on
    // unwritten content.
    if (fchmod(out.get(), st.st_mode & 07777) != 0 || fsync(out.get()) != 0)
        fail(errno);
    if (!out.CloseChecked())
        fail(errno);
    std::string journal;
    try {
        // WriteJournal removes its own file when it fails, which leaves only the temporary copy to
        // clear away.
        journal = WriteJournal(source, target, temporary);
    } catch (const EInOutError&) {
        unlink(temporary.c_str());
        throw;
    }
    if (int error = PublishNoReplace(temporary, target); error != 0) {
        // Nothing was put in place, so the journal has no move to describe; fail then removes the
        // copy.
        unlink(journal.c_str());
        fail(error);
    }
    // The new name has to be on disk before the source goes, or a crash could lose both.
    SyncFolder(FolderOf(target));
    // A source that is already gone is as good as removed.
    if (unlink(source.c_str()) != 0 && errno != ENOENT) {
        // Leaving the message in both folders would deliver it twice: take the copy back.
        int error = errno;
        unlink(target.c_str());
        unlink(journal.c_str());
        throw EInOutError(WindowsCodeFromErrno(error));
    }
    SyncFolder(FolderOf(source));
    // The journal goes last: until the source's removal is on disk, a restart may still need it.
    unlink(journal.c_str());
}

// Compares the sizes before any content. A file that cannot be opened or read counts as different,
// so that recovery then keeps the source.
bool SameContent(const std::string& a, const std::string& b) {
    Fd x(open(a.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    Fd y(open(b.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat sx, sy;
    if (x.get() < 0 || y.get() < 0 || fstat(x.get(), &sx) != 0 || fstat(y.get(), &sy) != 0 ||
        !S_ISREG(sx.st_mode) || !S_ISREG(sy.st_mode) || sx.st_size != sy.st_size)
        return false;
    std::vector<char> bx(1 << 16), by(1 << 16);
    for (;;) {
        ssize_t gx = read(x.get(), bx.data(), bx.size());
        if (gx < 0)
            return false;
        // The sizes were equal, so the end of the first file is taken as the end of both.
        if (gx == 0)
            return true;
        // The second file may deliver its bytes in smaller pieces; they are gathered until both
        // buffers cover the same stretch.
        for (ssize_t done = 0; done < gx;) {
            ssize_t gy = read(y.get(), by.data() + done, static_cast<std::size_t>(gx - done));
            if (gy <= 0)
                return false;
            done += gy;
        }
        if (std::memcmp(bx.data(), by.data(), static_cast<std::size_t>(gx)) != 0)
            return false;
    }
}

void RecoverFromJournal(const std::string& journal) {
    std::string text;
    {
        Fd fd(open(journal.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        char buffer[8192];
        ssize_t got;
        while (fd.get() >= 0 && (got = read(fd.get(), buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<std::size_t>(got));
    }
    std::vector<std::string> paths;
    // Only text closed by a line break counts as a path. A journal cut off in its third line
    // yields two paths, and then none of the named files is touched.
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        paths.push_back(text.substr(at, end - at));
    if (paths.size() == 3) {
        const std::string& source = paths[0];
        const std::string& target = paths[1];
        // The copy was put in place when the target holds the same bytes: finish by removing the source.
        // Anything else at the target is someone else's file, and the source stays.
        if (Exists(source) && Exists(target) && SameContent(source, target)) {
            unlink(source.c_str());
            SyncFolder(FolderOf(source));
        }
        // Still there if the move stopped before the copy was put in place; otherwise the name is
        // gone and the failed unlink does no harm.
        unlink(paths[2].c_str());
    }
    unlink(journal.c_str());
}

} // namespace

void RecoverInterruptedMoves(const std::string& sourceFolder) {
    std::string folder = sourceFolder.empty() ? std::string(".") : sourceFolder;
    if (folder.back() != '/')
        folder += '/';
    FileSearch search;
    SearchRec found;
    // The names are gathered first because recovery deletes journals from the folder being
    // searched. fa::AnyFile is needed in the search, as a name with a leading dot counts as
    // hidden.
    std::vector<std::string> journals;
    for (bool more = search.FindFirst(folder + JournalPrefix + "*" + JournalSuffix, fa::AnyFile, found); more;
         more = search.FindNext(found))
        journals.push_back(found.Name);
    search.FindClose();
    for (const std::string& name : journals) {
        // The journal's name carries its process: a move still running is not ours to touch.
        pid_t owner = static_cast<pid_t>(std::atol(name.c_str() + std::strlen(JournalPrefix)));
        // Signal 0 sends nothing and only asks whether the process exists; EPERM means it does,
        // under another user. From ".gryndle-move-42-0.journal" the number read is 42, since atol
        // stops at the dash.
        if (owner > 0 && (kill(owner, 0) == 0 || errno == EPERM))
            continue;
        RecoverFromJournal(folder + name);
    }
}

void MoveFileNoReplace(const std::string& source, const std::string& target) {
    struct stat st;
    // Reports a missing source before anything is tried. lstat describes a link itself, so a link
    // is not taken for the regular file it leads to.
    if (lstat(source.c_str(), &st) != 0)
        throw EInOutError(LastOsErrorCode());
    int error = RenameNoReplace(source, target);
    if (error == 0)
        return;
    if (NoReplaceUnsupported(error) && S_ISREG(st.st_mode)) {
        // A file system without the no-replace rename: link-then-unlink never replaces either.
        if (link(source.c_str(), target.c_str()) == 0) {
            if (unlink(source.c_str()) == 0)
                return;
            // The source could not be removed, so the new name is taken back and the file stays
            // only where it was.
            error = errno;
            unlink(target.c_str());
            throw EInOutError(WindowsCodeFromErrno(error));
        }
        error = errno;
        // Without hard links the move is handled like one between file systems, which leads to the
        // copy below.
        if (LinksUnsupported(error))
            error = EXDEV;
    } else if (NoReplaceUnsupported(error)) {
        // A folder on such a file system: the best left is to look first.
        if (Exists(target))
            throw EInOutError(oscode::AlreadyExists);
        if (rename(source.c_str(), target.c_str()) == 0)
            return;
        error = errno;
    }
    if (error == EXDEV) {
        CopyThenRemove(source, target);
        return;
    }
    // Errors with no other way left arrive here, a taken target name (EEXIST) among them.
    RaiseMoveError(error, source);
}

} // namespace gryndle::platform
