/*
 * Appends CR LF lines to a file that its share mode keeps closed to other writers, and finds the
 * user's data folder and the program's path. The constructor waits for the file, WriteLine adds a
 * line or cuts its part off again, and Close or the destructor gives the handle up.
 * INVALID_HANDLE_VALUE in handle_ marks that there is none.
 */
#include "core/platform/errors.h"
#include "core/platform/files.h"
#include "core/platform/os_error.h"
#include "core/platform/text_writer.h"

#include <windows.h>

#include <cstdlib>

namespace gryndle::platform {

namespace {

int WriteErrorCode() {
    DWORD error = GetLastError();
    return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? oscode::DiskFull
                                                                       : static_cast<int>(error);
}

} // namespace

TextFileWriter::TextFileWriter(const std::string& path) {
    // Shared for reading only: no other writer can come between a write and its cut-back. A holder
    // that shares no writing is waited for a bounded time, polled as the system does not wait itself.
    const DWORD deadline = GetTickCount() + LockWaitMilliseconds;
    for (;;) {
        handle_ = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle_ != INVALID_HANDLE_VALUE)
            return;
        DWORD error = GetLastError();
        // Just these two errors mean that another holder is in the way; anything else would not
        // pass by waiting and is raised at once.
        if (error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION)
            throw EInOutError(static_cast<int>(error));
        // Tested after an attempt, so the open is tried at least once. Taking the difference as
        // signed keeps the test right when the tick count wraps past zero.
        if (static_cast<LONG>(GetTickCount() - deadline) >= 0)
            throw EFileLocked(path);
        Sleep(20);
    }
}

TextFileWriter::~TextFileWriter() {
    if (handle_ != INVALID_HANDLE_VALUE)
        CloseHandle(handle_);
}

void TextFileWriter::WriteLine(std::string_view text) {
    std::string line(text);
    line += "\r\n";
    LARGE_INTEGER end{};
    if (!SetFilePointerEx(handle_, LARGE_INTEGER{}, &end, FILE_END))
        throw EInOutError(LastOsErrorCode());
    DWORD written = 0;
    bool wrote = WriteFile(handle_, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    if (wrote && written == line.size())
        return;
    // Read before the calls below can change the last error; a short but successful write leaves
    // none and counts as a full disk.
    int code = wrote ? oscode::DiskFull : WriteErrorCode();
    // With 12 of 30 bytes written to a file of 1000, the pointer goes back to 1000 and
    // SetEndOfFile drops the 12.
    if (written > 0 && SetFilePointerEx(handle_, end, nullptr, FILE_BEGIN))
        SetEndOfFile(handle_);
    throw EInOutError(code);
}

void TextFileWriter::Close() {
    HANDLE handle = handle_;
    // Cleared first, so that the destructor does not close the handle a second time when
    // CloseHandle fails and this raises.
    handle_ = INVALID_HANDLE_VALUE;
    if (!CloseHandle(handle))
        throw EInOutError(LastOsErrorCode());
}

std::string UserDataFolder() {
    const char* data = std::getenv("LOCALAPPDATA");
    return data != nullptr ? std::string(data) : std::string();
}

std::string ProgramPath() {
    char path[MAX_PATH + 1];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    // The length leaves out the terminating zero, and is 0 on failure, which gives an empty
    // string.
    return std::string(path, length);
}

} // namespace gryndle::platform
