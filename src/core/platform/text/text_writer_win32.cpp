#include "core/platform/errors.h"
#include "core/platform/files/files.h"
#include "core/platform/os_error.h"
#include "core/platform/text/text_writer.h"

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
    // Read too, to tell a line already written; a log its user may only write is written all the same.
    const DWORD deadline = GetTickCount() + LockWaitMilliseconds;
    DWORD access = GENERIC_READ | GENERIC_WRITE;
    for (;;) {
        handle_ = CreateFileA(path.c_str(), access, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle_ != INVALID_HANDLE_VALUE)
            return;
        DWORD error = GetLastError();
        if (error == ERROR_ACCESS_DENIED && access != GENERIC_WRITE) {
            access = GENERIC_WRITE;
            continue;
        }
        if (error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION)
            throw EInOutError(static_cast<int>(error));
        if (static_cast<LONG>(GetTickCount() - deadline) >= 0)
            throw EFileLocked(path);
        Sleep(20);
    }
}

TextFileWriter::~TextFileWriter() {
    if (handle_ != INVALID_HANDLE_VALUE)
        CloseHandle(handle_);
}

void TextFileWriter::Append(const std::string& line) {
    LARGE_INTEGER end{};
    if (!SetFilePointerEx(handle_, LARGE_INTEGER{}, &end, FILE_END))
        throw EInOutError(LastOsErrorCode());
    DWORD written = 0;
    bool wrote = WriteFile(handle_, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    if (wrote && written == line.size())
        return;
    int code = wrote ? oscode::DiskFull : WriteErrorCode();
    if (written > 0 && SetFilePointerEx(handle_, end, nullptr, FILE_BEGIN))
        SetEndOfFile(handle_);
    throw EInOutError(code);
}

std::uint64_t TextFileWriter::Size() {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle_, &size))
        throw EInOutError(LastOsErrorCode());
    return static_cast<std::uint64_t>(size.QuadPart);
}

FileIdentity TextFileWriter::Identity() {
    return IdentityOfOpenFile(reinterpret_cast<std::intptr_t>(handle_));
}

bool TextFileWriter::ReadAt(std::uint64_t at, char* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        OVERLAPPED place{};
        place.Offset = static_cast<DWORD>(at + done);
        place.OffsetHigh = static_cast<DWORD>((at + done) >> 32);
        DWORD got = 0;
        if (!ReadFile(handle_, buffer + done, static_cast<DWORD>(size - done), &got, &place) || got == 0)
            return false;
        done += got;
    }
    return true;
}

void TextFileWriter::CutBack(std::uint64_t size) {
    LARGE_INTEGER place{};
    place.QuadPart = static_cast<LONGLONG>(size);
    if (!SetFilePointerEx(handle_, place, nullptr, FILE_BEGIN) || !SetEndOfFile(handle_))
        throw EInOutError(WriteErrorCode());
}

void TextFileWriter::Flush() {
    if (!FlushFileBuffers(handle_))
        throw EInOutError(WriteErrorCode());
}

void TextFileWriter::Close() {
    HANDLE handle = handle_;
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
    return std::string(path, length);
}

} // namespace gryndle::platform
