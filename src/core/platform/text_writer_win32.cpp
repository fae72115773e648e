#include "core/platform/errors.h"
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

TextFileWriter::TextFileWriter(const std::string& path, Mode mode) {
    handle_ =
        CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                    mode == Mode::Append ? OPEN_EXISTING : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE)
        throw EInOutError(LastOsErrorCode());
    if (mode == Mode::Append && SetFilePointer(handle_, 0, nullptr, FILE_END) == INVALID_SET_FILE_POINTER &&
        GetLastError() != NO_ERROR) {
        int code = LastOsErrorCode();
        CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        throw EInOutError(code);
    }
}

TextFileWriter::~TextFileWriter() {
    if (handle_ != INVALID_HANDLE_VALUE)
        CloseHandle(handle_);
}

void TextFileWriter::WriteLine(std::string_view text) {
    std::string line(text);
    line += "\r\n";
    DWORD written = 0;
    if (!WriteFile(handle_, line.data(), static_cast<DWORD>(line.size()), &written, nullptr))
        throw EInOutError(WriteErrorCode());
    if (written != line.size())
        throw EInOutError(oscode::DiskFull);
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
