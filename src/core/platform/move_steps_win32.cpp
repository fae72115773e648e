/*
 * Carries out the file steps of a pair move with Win32 calls and turns their failures into the
 * codes that callers compare. The steps on plain paths keep no state between calls. A journal is
 * different: its open handle is also its lock, so Create or TryLock yields an object that owns the
 * handle, Append and ReadAll work through that handle, Remove goes by the stored path, and
 * destruction releases the lock.
 */
#include "core/platform/errors.h"
#include "core/platform/files.h"
#include "core/platform/move_steps.h"
#include "core/platform/os_error.h"

#include <windows.h>

#include <cstdlib>

namespace gryndle::platform::movesteps {

namespace {

int LastCode() {
    DWORD error = GetLastError();
    // Win32 reports a taken name as 80 (ERROR_FILE_EXISTS) or 183 depending on the call, so 80 is
    // folded into AlreadyExists. Other codes pass unchanged: MovePair relies on seeing 17 to
    // switch from renaming to copying.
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

} // namespace

Kind KindOf(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return Kind::Missing;
    // Tested before the directory bit, because a junction or folder link carries both attributes
    // and must count as a link.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return Kind::Link;
    return attributes & FILE_ATTRIBUTE_DIRECTORY ? Kind::Other : Kind::Regular;
}

bool IsFolder(const std::string& path) {
    return FolderExists(path);
}

// MoveFileEx without MOVEFILE_REPLACE_EXISTING never replaces; without
// MOVEFILE_COPY_ALLOWED it refuses to cross volumes, which the caller then copies.
int RenameNoReplace(const std::string& from, const std::string& to) {
    // The code is taken before AfterStep, whose hook may make system calls that overwrite the last
    // error.
    int result = MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) ? 0 : LastCode();
    AfterStep();
    return result;
}

int CopyToNew(const std::string& from, const std::string& to) {
    // TRUE makes the copy fail when the target exists; returning here leaves that existing entry
    // untouched.
    if (!CopyFileA(from.c_str(), to.c_str(), TRUE))
        return LastCode();
    AfterStep();
    // CopyFileA leaves no handle behind, and FlushFileBuffers needs one opened for writing.
    HANDLE copy =
        CreateFileA(to.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    bool flushed = copy != INVALID_HANDLE_VALUE && FlushFileBuffers(copy);
    // Read before CloseHandle and DeleteFileA, either of which could replace the error.
    int result = flushed ? 0 : LastCode();
    if (copy != INVALID_HANDLE_VALUE)
        CloseHandle(copy);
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

std::string StateFolder(bool create) {
    const char* data = std::getenv("LOCALAPPDATA");
    // MovePair answers an empty result with AccessDenied, while the recovery takes it as nothing
    // to do.
    if (data == nullptr || data[0] == '\0')
        return std::string();
    std::string folder = std::string(data) + "\\Corvath";
    return (create ? MakeFolders(folder) : FolderExists(folder)) ? folder : std::string();
}

// The journal is held open without sharing but for renaming and deleting:
// no other process can open it while this one lives, and the system closes
// it when the process ends, however it ends.
std::unique_ptr<LockedFile> LockedFile::Create(const std::string& temporary, const std::string& path,
                                               const std::string& text) {
    HANDLE file = CreateFileA(temporary.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw EInOutError(LastCode());
    std::unique_ptr<LockedFile> journal(new LockedFile(temporary, reinterpret_cast<std::intptr_t>(file)));
    AfterStep();
    // The text is on disk before the rename, so a kill earlier leaves only the temporary name,
    // which the recovery removes without parsing.
    if (!WriteAll(file, text) || !FlushFileBuffers(file) ||
        !MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH)) {
        int code = LastCode();
        journal.reset();
        DeleteFileA(temporary.c_str());
        throw EInOutError(code);
    }
    // Remove deletes by path_, so it must follow the rename.
    journal->path_ = path;
    AfterStep();
    return journal;
}

std::unique_ptr<LockedFile> LockedFile::TryLock(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return nullptr;
    return std::unique_ptr<LockedFile>(new LockedFile(path, reinterpret_cast<std::intptr_t>(file)));
}

LockedFile::~LockedFile() {
    CloseHandle(HandleOf(handle_));
}

int LockedFile::Append(const std::string& text) {
    HANDLE file = HandleOf(handle_);
    // After TryLock the file pointer stands at the start; without this seek a step line would
    // overwrite the journal's opening lines.
    bool done = SetFilePointer(file, 0, nullptr, FILE_END) != INVALID_SET_FILE_POINTER &&
                WriteAll(file, text) && FlushFileBuffers(file);
    int code = done ? 0 : LastCode();
    AfterStep();
    return code;
}

std::string LockedFile::ReadAll() {
    HANDLE file = HandleOf(handle_);
    std::string text;
    char buffer[4096];
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    // The size is tested before each read: with full 4096-byte reads the loop stops after sixteen,
    // at 65536 bytes.
    for (DWORD got = 0;
         text.size() < 65536 && ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0;)
        text.append(buffer, got);
    return text;
}

bool LockedFile::Remove() {
    // Deleted while open: the name goes once the handle closes.
    bool removed = DeleteFileA(path_.c_str()) != 0;
    AfterStep();
    return removed;
}

} // namespace gryndle::platform::movesteps
