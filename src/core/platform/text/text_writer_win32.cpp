/*
 * Opens, locks and changes a log file through Win32 calls, beneath line handling that is shared
 * between systems. The share mode given at opening is itself the lock, so it lasts as long as the
 * handle in file_. Reading and cutting move the handle's file pointer, which is why Append looks
 * for the end anew each time. Failures are raised with the system's code, while ReadAt just
 * answers false.
 */
#include "core/platform/errors.h"
#include "core/platform/files/files.h"
#include "core/platform/os_error.h"
#include "core/platform/text/text_writer.h"

#include <windows.h>

namespace gryndle::platform {

namespace {

int WriteErrorCode() {
    DWORD error = GetLastError();
    return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? oscode::DiskFull
                                                                       : static_cast<int>(error);
}

} // namespace

TTextFileWriter::TTextFileWriter(const std::string& path) {
    // Shared for reading only: no other writer can come between a write and its cut-back. A holder
    // that shares no writing is waited for a bounded time, polled as the system does not wait itself.
    // Read too, to tell a line already written; a log its user may only write is written all the same.
    const DWORD deadline = GetTickCount() + LockWaitMilliseconds;
    DWORD access = GENERIC_READ | GENERIC_WRITE;
    for (;;) {
        file_ = TFileHandle(CreateFileA(path.c_str(), access, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file_.IsOpen())
            return;
        DWORD error = GetLastError();
        // A denied open is tried again at once for writing only. The second condition ends this
        // after one change: a denial with GENERIC_WRITE goes on to the raise below. Without read
        // access ReadAt answers false, so an unfinished last line goes unnoticed.
        if (error == ERROR_ACCESS_DENIED && access != GENERIC_WRITE) {
            access = GENERIC_WRITE;
            continue;
        }
        if (error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION)
            throw EInOutError(static_cast<int>(error));
        // The signed difference stays right when the tick count wraps at 2^32. With a deadline
        // wrapped to 5 and a count of 4294967290, the difference is -11 as a LONG, so the wait
        // goes on. A plain comparison would give up at once.
        if (static_cast<LONG>(GetTickCount() - deadline) >= 0)
            throw EFileLocked(path);
        Sleep(20);
    }
}

TTextFileWriter::~TTextFileWriter() = default;

void TTextFileWriter::Append(const std::string& line) {
    LARGE_INTEGER end{};
    // The end found here is both where the line goes and where a short write is cut back to.
    if (!SetFilePointerEx(file_.Get(), LARGE_INTEGER{}, &end, FILE_END))
        throw EInOutError(LastOsErrorCode());
    DWORD written = 0;
    bool wrote = WriteFile(file_.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    if (wrote && written == line.size())
        return;
    // The code is taken before the cut-back, whose calls may overwrite the last error. A write
    // that succeeds but falls short has no error of its own and counts as a full disk.
    int code = wrote ? oscode::DiskFull : WriteErrorCode();
    if (written > 0 && SetFilePointerEx(file_.Get(), end, nullptr, FILE_BEGIN))
        SetEndOfFile(file_.Get());
    throw EInOutError(code);
}

std::uint64_t TTextFileWriter::Size() {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file_.Get(), &size))
        throw EInOutError(LastOsErrorCode());
    return static_cast<std::uint64_t>(size.QuadPart);
}

TFileIdentity TTextFileWriter::Identity() {
    return IdentityOfOpenFile(reinterpret_cast<std::intptr_t>(file_.Get()));
}

bool TTextFileWriter::ReadAt(std::uint64_t at, char* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        OVERLAPPED place{};
        place.Offset = static_cast<DWORD>(at + done);
        // The place is split into two 32-bit halves: 4294967301 gives Offset 5 and OffsetHigh 1.
        place.OffsetHigh = static_cast<DWORD>((at + done) >> 32);
        DWORD got = 0;
        if (!ReadFile(file_.Get(), buffer + done, static_cast<DWORD>(size - done), &got, &place) || got == 0)
            return false;
        done += got;
    }
    return true;
}

void TTextFileWriter::CutBack(std::uint64_t size) {
    LARGE_INTEGER place{};
    place.QuadPart = static_cast<LONGLONG>(size);
    // SetEndOfFile cuts at the file pointer, so the pointer must be moved first. A size beyond the
    // present end would lengthen the file.
    if (!SetFilePointerEx(file_.Get(), place, nullptr, FILE_BEGIN) || !SetEndOfFile(file_.Get()))
        throw EInOutError(WriteErrorCode());
}

void TTextFileWriter::Flush() {
    if (!FlushFileBuffers(file_.Get()))
        throw EInOutError(WriteErrorCode());
}

void TTextFileWriter::Close() {
    if (!file_.Close())
        throw EInOutError(LastOsErrorCode());
}

} // namespace gryndle::platform
