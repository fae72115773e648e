#include "core/platform/errors.h"
#include "core/platform/files/files.h"
#include "core/platform/os_error.h"
#include "core/platform/pair_move/move_steps.h"
#include "core/platform/text/line_ends.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace gryndle::platform::movesteps {

namespace {

int LastCode() {
    DWORD error = GetLastError();
    return error == ERROR_FILE_EXISTS ? oscode::AlreadyExists : static_cast<int>(error);
}

HANDLE HandleOf(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

bool WriteAll(HANDLE file, const std::string& text) {
    DWORD written = 0;
    return WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
           written == text.size();
}

// Opened for its attributes only, the entry itself rather than what a link or
// junction points to; a folder opens too.
HANDLE OpenEntry(const std::string& path) {
    return CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

TFileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info) {
    return {info.dwVolumeSerialNumber,
            (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

TEntryKind KindOfAttributes(DWORD attributes) {
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return TEntryKind::Link;
    return attributes & FILE_ATTRIBUTE_DIRECTORY ? TEntryKind::Other : TEntryKind::Regular;
}

} // namespace

TEntry Inspect(const std::string& path) {
    HANDLE entry = OpenEntry(path);
    if (entry == INVALID_HANDLE_VALUE) {
        // Something that cannot be opened even for its attributes still stands there.
        DWORD attributes = GetFileAttributesA(path.c_str());
        return attributes == INVALID_FILE_ATTRIBUTES ? TEntry{}
                                                     : TEntry{KindOfAttributes(attributes), {}, 0, 0};
    }
    BY_HANDLE_FILE_INFORMATION info{};
    TEntry found{TEntryKind::Other, {}, 0, 0};
    if (GetFileInformationByHandle(entry, &info))
        found = {KindOfAttributes(info.dwFileAttributes), IdentityOf(info), info.nNumberOfLinks,
                 (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow};
    CloseHandle(entry);
    return found;
}

std::optional<std::uint64_t> VolumeOf(const std::string& folder) {
    HANDLE entry = CreateFileA(folder.c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (entry == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    bool known = GetFileInformationByHandle(entry, &info);
    CloseHandle(entry);
    return known ? std::optional<std::uint64_t>(info.dwVolumeSerialNumber) : std::nullopt;
}

// MoveFileEx without MOVEFILE_REPLACE_EXISTING never replaces; without
// MOVEFILE_COPY_ALLOWED it refuses to cross volumes, which the caller then copies.
int RenameNoReplace(const std::string& from, const std::string& to) {
    int result = MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) ? 0 : LastCode();
    AfterStep();
    return result;
}

namespace {

int CopyOpen(HANDLE in, HANDLE out) {
    std::vector<char> buffer(1 << 20);
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(in, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr))
            return LastCode();
        if (got == 0)
            break;
        DWORD put = 0;
        if (!WriteFile(out, buffer.data(), got, &put, nullptr))
            return LastCode();
        if (put != got)
            return ERROR_DISK_FULL;
        AfterStep();
    }
    return FlushFileBuffers(out) ? 0 : LastCode();
}

} // namespace

int CopyToNew(const std::string& from, const TFileIdentity& checked, const std::string& to,
              const std::function<int(const TFileIdentity&)>& created) {
    // The entry itself, not a link's target, checked on the handle: what is copied is the checked
    // file, whatever a stranger puts under the name meanwhile.
    HANDLE in = CreateFileA(from.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (in == INVALID_HANDLE_VALUE)
        return LastCode();
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(in, &info) ||
        KindOfAttributes(info.dwFileAttributes) != TEntryKind::Regular || !(IdentityOf(info) == checked) ||
        info.nNumberOfLinks != 1 || GetFileType(in) != FILE_TYPE_DISK) {
        CloseHandle(in);
        return oscode::AccessDenied;
    }
    HANDLE out = CreateFileA(to.c_str(), GENERIC_WRITE | GENERIC_READ, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
        int code = LastCode();
        CloseHandle(in);
        return code;
    }
    BY_HANDLE_FILE_INFORMATION made{};
    int refused = GetFileInformationByHandle(out, &made) ? created(IdentityOf(made)) : LastCode();
    AfterStep();
    int result = refused != 0 ? refused : CopyOpen(in, out);
    CloseHandle(in);
    if (!CloseHandle(out) && result == 0)
        result = LastCode();
    if (result != 0)
        DeleteFileA(to.c_str());
    AfterStep();
    return result;
}

int Erase(const std::string& path) {
    int result = DeleteFileA(path.c_str()) ? 0 : LastCode();
    AfterStep();
    return result;
}

void SyncFolder(const std::string&) {}

// A journal is created without sharing, so no other process can open it
// before its creator writes it: the folder needs no lock of its own.
TJournalFolderLock::TJournalFolderLock(const std::string&, bool) : handle_(0), held_(true) {}

TJournalFolderLock::~TJournalFolderLock() = default;

// The journal is held open without sharing but for renaming and deleting:
// no other process can open it while this one lives, and the system closes
// it when the process ends, however it ends.
std::unique_ptr<TLockedFile> TLockedFile::Create(const std::string& temporary, const std::string& path,
                                                 const std::string& text) {
    HANDLE file = CreateFileA(temporary.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw EInOutError(LastCode());
    std::unique_ptr<TLockedFile> journal(new TLockedFile(temporary, reinterpret_cast<std::intptr_t>(file)));
    AfterStep();
    if (!WriteAll(file, text) || !FlushFileBuffers(file) ||
        !MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH)) {
        int code = LastCode();
        journal.reset();
        DeleteFileA(temporary.c_str());
        throw EInOutError(code);
    }
    journal->path_ = path;
    AfterStep();
    return journal;
}

std::unique_ptr<TLockedFile> TLockedFile::TryLock(const std::string& path, Outcome& outcome, int& code) {
    outcome = Outcome::Unreadable;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        code = LastCode();
        if (code == ERROR_SHARING_VIOLATION)
            outcome = Outcome::Busy;
        return nullptr;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info) ||
        KindOfAttributes(info.dwFileAttributes) != TEntryKind::Regular) {
        code = oscode::AccessDenied;
        CloseHandle(file);
        return nullptr;
    }
    outcome = Outcome::Locked;
    code = 0;
    return std::unique_ptr<TLockedFile>(new TLockedFile(path, reinterpret_cast<std::intptr_t>(file)));
}

TLockedFile::~TLockedFile() {
    CloseHandle(HandleOf(handle_));
}

namespace {

// Where the file's whole lines end: just after its last line feed (0 when it has none); -1 on failure.
long long WholeLinesEnd(HANDLE file) {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size))
        return -1;
    long long end = size.QuadPart;
    char bytes[512];
    while (end > 0) {
        const DWORD count = static_cast<DWORD>(std::min<long long>(end, sizeof bytes));
        OVERLAPPED place{};
        const long long from = end - count;
        place.Offset = static_cast<DWORD>(from);
        place.OffsetHigh = static_cast<DWORD>(from >> 32);
        DWORD got = 0;
        if (!ReadFile(file, bytes, count, &got, &place) || got != count)
            return -1;
        for (DWORD i = count; i-- > 0;) {
            if (bytes[i] == LF)
                return from + i + 1;
        }
        end = from;
    }
    return 0;
}

// Cuts the file to that size and leaves its pointer at the end.
bool CutTo(HANDLE file, long long size) {
    LARGE_INTEGER place{};
    place.QuadPart = size;
    return SetFilePointerEx(file, place, nullptr, FILE_BEGIN) && SetEndOfFile(file);
}

} // namespace

int TLockedFile::Append(const std::string& text) {
    HANDLE file = HandleOf(handle_);
    // Every step starts a line of its own: a step cut short before (a full disk) is cut off first,
    // and one cut short now is cut off again.
    const long long whole = WholeLinesEnd(file);
    bool done = whole >= 0 && CutTo(file, whole) && WriteAll(file, text) && FlushFileBuffers(file);
    int code = done ? 0 : LastCode();
    if (!done && whole >= 0 && CutTo(file, whole))
        FlushFileBuffers(file);
    AfterStep();
    return code;
}

std::string TLockedFile::ReadAll() {
    HANDLE file = HandleOf(handle_);
    std::string text;
    char buffer[4096];
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    for (DWORD got = 0; ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0;)
        text.append(buffer, got);
    return text;
}

bool TLockedFile::Remove() {
    // Deleted while open: the name goes once the handle closes.
    bool removed = DeleteFileA(path_.c_str()) != 0;
    AfterStep();
    return removed;
}

} // namespace gryndle::platform::movesteps
