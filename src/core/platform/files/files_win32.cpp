/*
 * Does the file work over the Win32 calls in their ANSI form: creating, replacing and reading
 * files, telling one file from another, making folders and searching them. A failed call leaves
 * its reason in GetLastError, which is raised as EInOutError or reported as a plain false or an
 * empty result. Transfers are cut into pieces of at most 1 GiB because ReadFile and WriteFile take
 * 32-bit counts. A search runs from FindFirst through FindNext to FindClose, with the system's
 * search handle in handle_ and the outcome in whole_.
 */
#include "core/platform/errors.h"
#include "core/platform/files/files.h"
#include "core/platform/os_error.h"

#include <algorithm>
#include <string>
#include <vector>
#include <windows.h>

namespace gryndle::platform {

// The system's number is already in the numbering that callers expect, so nothing is mapped. It
// has to be read before another system call replaces it.
int LastOsErrorCode() {
    return static_cast<int>(GetLastError());
}

bool FileExists(const std::string& name) {
    DWORD attributes = GetFileAttributesA(name.c_str());
    return !name.empty() && attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::string& name) {
    DWORD attributes = GetFileAttributesA(name.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, the folder bit among them, so without the test for
    // it a missing name would pass as a folder.
    return !name.empty() && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool EntryExists(const std::string& name) {
    return !name.empty() && GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::optional<bool> EntryStands(const std::string& path) {
    if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES)
        return true;
    const DWORD error = GetLastError();
    // Either the name itself or a folder on the way to it is missing; both prove that nothing
    // stands there. Other errors, such as a denied access, leave the question open.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
        return false;
    return std::nullopt;
}

std::optional<TFileIdentity> EntryIdentity(const std::string& name) {
    if (name.empty())
        return std::nullopt;
    // Asking only for the attributes and sharing everything lets this work while others hold the
    // file open. FILE_FLAG_BACKUP_SEMANTICS is needed to open a folder at all, and
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself rather than its target.
    HANDLE entry = CreateFileA(name.c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (entry == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    bool known = GetFileInformationByHandle(entry, &info);
    CloseHandle(entry);
    if (!known)
        return std::nullopt;
    // The file index comes in two 32-bit halves: high 1 and low 2 make 4294967298. The high half
    // is widened before the shift, as shifting a 32-bit value by 32 is undefined. The index
    // identifies a file only within its volume, hence the serial number.
    return TFileIdentity{info.dwVolumeSerialNumber,
                         (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

bool EraseFile(const std::string& name) {
    return DeleteFileA(name.c_str()) != 0;
}

// CREATE_NEW makes the check for an existing entry and the creation one step, so two processes
// cannot both get Created for the same name.
TCreateResult CreateNewFile(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? TCreateResult::NameTaken
                                                                           : TCreateResult::Failed;
    }
    return CloseHandle(file) ? TCreateResult::Created : TCreateResult::CloseFailed;
}

// Shared for writing and deleting: the mail server keeps its log open while it is read.
TInputFile::TInputFile(const std::string& path)
    : file_(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr)) {
    if (!file_.IsOpen())
        throw EInOutError(LastOsErrorCode());
    // Pipes and consoles open without an error and are turned away here. A folder does not get
    // this far: CreateFile refuses it without FILE_FLAG_BACKUP_SEMANTICS. When this throws, file_
    // closes the handle.
    if (GetFileType(file_.Get()) != FILE_TYPE_DISK)
        throw EInOutError(oscode::AccessDenied);
}

TInputFile::~TInputFile() = default;

std::size_t TInputFile::Read(char* buffer, std::size_t size) {
    // The cap keeps the cast from losing bits: a size of exactly 4 GiB would become 0, and the
    // empty read would look like the end of the file. Larger requests come back short, and the
    // caller reads on.
    DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD got = 0;
    if (!ReadFile(file_.Get(), buffer, chunk, &got, nullptr))
        throw EInOutError(LastOsErrorCode());
    return got;
}

std::size_t TInputFile::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) {
    DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    OVERLAPPED at{};
    // The offset goes in as two 32-bit halves: 0x100000005 becomes OffsetHigh 1 and Offset 5.
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    // On a handle opened for synchronous reading this moves the reading position
    // too, so it is put back.
    LARGE_INTEGER zero{}, position{};
    if (!SetFilePointerEx(file_.Get(), zero, &position, FILE_CURRENT))
        throw EInOutError(LastOsErrorCode());
    // With an explicit offset, a read that starts at or past the end fails with ERROR_HANDLE_EOF
    // instead of giving 0 bytes. got is then still 0, which is the answer for the end of the file.
    if (!ReadFile(file_.Get(), buffer, chunk, &got, &at) && GetLastError() != ERROR_HANDLE_EOF)
        throw EInOutError(LastOsErrorCode());
    if (!SetFilePointerEx(file_.Get(), position, nullptr, FILE_BEGIN))
        throw EInOutError(LastOsErrorCode());
    return got;
}

// A position past the end is accepted; the next Read then returns 0.
void TInputFile::Seek(std::uint64_t offset) {
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(file_.Get(), to, nullptr, FILE_BEGIN))
        throw EInOutError(LastOsErrorCode());
}

std::uint64_t TInputFile::Size() const {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file_.Get(), &size))
        throw EInOutError(LastOsErrorCode());
    return static_cast<std::uint64_t>(size.QuadPart);
}

std::int64_t TInputFile::ModifiedAt() const {
    FILETIME written{};
    if (!GetFileTime(file_.Get(), nullptr, nullptr, &written))
        throw EInOutError(LastOsErrorCode());
    // A FILETIME counts steps of 100 nanoseconds since the start of 1601, so the values compare
    // with each other but not with those of the POSIX side.
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(written.dwHighDateTime) << 32) |
                                     written.dwLowDateTime);
}

bool ReplaceFileWith(const std::string& path, const std::string& temporary,
                     const std::vector<std::string_view>& parts) {
    // A leftover from an interrupted run would make CREATE_NEW fail. The result is ignored because
    // usually nothing stands there.
    DeleteFileA(temporary.c_str());
    HANDLE file =
        CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bool ok = true;
    for (std::string_view part : parts) {
        for (std::size_t done = 0; ok && done < part.size();) {
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(part.size() - done, 1 << 30));
            DWORD put = 0;
            // A write that takes nothing counts as failure, or the loop could spin forever. After
            // a failure ok ends both this loop and the work on later parts.
            ok = WriteFile(file, part.data() + done, chunk, &put, nullptr) && put > 0;
            done += put;
        }
    }
    // The content is flushed before the move gives it the final name, so that a crash does not
    // leave that name on a file with missing data.
    ok = ok && FlushFileBuffers(file);
    // The handle was opened without sharing, so the move below would fail while it is open. The
    // close stands first in the condition so that it also happens after an earlier failure.
    ok = CloseHandle(file) && ok;
    // Without MOVEFILE_REPLACE_EXISTING the move would fail whenever path already exists.
    // MOVEFILE_WRITE_THROUGH makes the call return only once the move is on the disk.
    ok = ok &&
         MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok)
        DeleteFileA(temporary.c_str());
    return ok;
}

std::optional<TFileBytes> ReadOwnPlainFile(const std::string& path) {
    // The state folder is the user's own by its rights; a reparse point is not followed.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    TFileBytes bytes;
    BY_HANDLE_FILE_INFORMATION info{};
    // The order matters: info is filled by the second call, and its attributes are looked at only
    // when that call succeeded.
    bool whole = GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
                 (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) == 0;
    if (whole) {
        bytes.Size = static_cast<std::size_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) |
                                              info.nFileSizeLow);
        // Rounds up to whole 8-byte words: 13 bytes need 2 words, 0 bytes need none. Size keeps
        // the exact byte count.
        bytes.Words.resize((bytes.Size + 7) / 8);
        auto* data = reinterpret_cast<char*>(bytes.Words.data());
        for (std::size_t done = 0; whole && done < bytes.Size;) {
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.Size - done, 1 << 30));
            DWORD got = 0;
            // A read of 0 bytes before Size is reached makes the whole result none, so a caller
            // does not get a partly filled buffer.
            whole = ReadFile(file, data + done, chunk, &got, nullptr) && got > 0;
            done += got;
        }
    }
    CloseHandle(file);
    return whole ? std::optional<TFileBytes>(std::move(bytes)) : std::nullopt;
}

TFileIdentity IdentityOfOpenFile(std::intptr_t file) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(reinterpret_cast<HANDLE>(file), &info))
        throw EInOutError(LastOsErrorCode());
    return {info.dwVolumeSerialNumber,
            (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

TFileIdentity TInputFile::Identity() {
    return IdentityOfOpenFile(reinterpret_cast<std::intptr_t>(file_.Get()));
}

bool MakeFolders(const std::string& folder) {
    if (folder.empty())
        return false;
    DWORD attributes = GetFileAttributesA(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // Both separators count, and a trailing one is skipped by starting at the second last
    // character. For a one-character name the subtraction wraps round and the whole name is
    // searched.
    std::size_t slash = folder.find_last_of("\\/", folder.size() - 2);
    // A separator at index 2 or before belongs to the root, as in "C:\a", and there is no parent
    // to make. For "C:\a\b" it stands at 4, and "C:\a" is made first.
    if (slash != std::string::npos && slash > 2 && !MakeFolders(folder.substr(0, slash)))
        return false;
    return CreateDirectoryA(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

std::string CurrentFolder() {
    char folder[MAX_PATH + 1];
    DWORD length = GetCurrentDirectoryA(sizeof folder, folder);
    // On success the length leaves out the ending zero. When the buffer is too small the call
    // returns the size it needs, which is not below the buffer's, so the result is an empty
    // string.
    return length > 0 && length < sizeof folder ? std::string(folder, length) : std::string();
}

void SetCurrentFolder(const std::string& folder) {
    if (!SetCurrentDirectoryA(folder.c_str()))
        throw EInOutError(LastOsErrorCode());
}

TFileSearch::~TFileSearch() {
    FindClose();
}

namespace {

int AttributesOf(const WIN32_FIND_DATAA& data) {
    // The fa bits have the same values as the Windows ones, so masking is enough: an archive file
    // with further flags, say 0x2020, comes out as 0x20.
    return static_cast<int>(data.dwFileAttributes & fa::AnyFile);
}

} // namespace

bool TFileSearch::FindFirst(const std::string& pattern, int attrMask, TSearchRec& found) {
    FindClose();
    // Only these four attributes can exclude an entry: a mask of 0 excludes all four (0x1E),
    // fa::AnyFile none.
    excluded_ = ~attrMask & (fa::Hidden | fa::SysFile | fa::VolumeID | fa::Directory);
    WIN32_FIND_DATAA data;
    // The system splits the path and matches the names itself, so folder_, namePattern_ and
    // MatchesPattern play no part here. The first match comes with the handle and has to pass the
    // attribute filter like the later ones.
    HANDLE search = FindFirstFileA(pattern.c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) {
        // A folder that is there holds no name that matches.
        const DWORD error = GetLastError();
        // handle_ stays null on this path, so FindNext returns false and FindClose has nothing to
        // close.
        whole_ = error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES;
        return false;
    }
    whole_ = false;
    handle_ = search;
    while (AttributesOf(data) & excluded_) {
        if (!FindNextFileA(search, &data)) {
            // Running out of names means that the folder was seen to its end; another error means
            // that some may be missing. The handle stays open until FindClose, the next FindFirst
            // or the destructor.
            whole_ = GetLastError() == ERROR_NO_MORE_FILES;
            return false;
        }
    }
    found.Name = data.cFileName;
    found.Attr = AttributesOf(data);
    return true;
}

bool TFileSearch::FindNext(TSearchRec& found) {
    if (handle_ == nullptr)
        return false;
    WIN32_FIND_DATAA data;
    do {
        if (!FindNextFileA(static_cast<HANDLE>(handle_), &data)) {
            whole_ = GetLastError() == ERROR_NO_MORE_FILES;
            return false;
        }
    } while (AttributesOf(data) & excluded_);
    found.Name = data.cFileName;
    found.Attr = AttributesOf(data);
    return true;
}

void TFileSearch::FindClose() {
    if (handle_ != nullptr)
        ::FindClose(static_cast<HANDLE>(handle_));
    handle_ = nullptr;
}

} // namespace gryndle::platform
