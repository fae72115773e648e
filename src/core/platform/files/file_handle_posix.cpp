#include "core/platform/files/file_handle.h"

#include <unistd.h>

namespace gryndle::platform {

FileHandle::~FileHandle() {
    if (IsOpen())
        close(native_);
}

bool FileHandle::Close() {
    return close(std::exchange(native_, Closed())) == 0;
}

} // namespace gryndle::platform
