#include "core/platform/files/file_handle.h"

#include <windows.h>

namespace gryndle::platform {

FileHandle::~FileHandle() {
    if (IsOpen())
        CloseHandle(native_);
}

bool FileHandle::Close() {
    return CloseHandle(std::exchange(native_, Closed())) != 0;
}

} // namespace gryndle::platform
