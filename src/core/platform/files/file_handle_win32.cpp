/*
 * Closes the handle, marking the member closed beforehand so that the destructor leaves it alone.
 */
#include "core/platform/files/file_handle.h"

#include <windows.h>

namespace gryndle::platform {

TFileHandle::~TFileHandle() {
    if (IsOpen())
        CloseHandle(native_);
}

bool TFileHandle::Close() {
    return CloseHandle(std::exchange(native_, Closed())) != 0;
}

} // namespace gryndle::platform
