/*
 * Closes the descriptor, emptying the member first so that the destructor cannot close it twice.
 */
#include "core/platform/files/file_handle.h"

#include <unistd.h>

namespace gryndle::platform {

TFileHandle::~TFileHandle() {
    if (IsOpen())
        close(native_);
}

bool TFileHandle::Close() {
    return close(std::exchange(native_, Closed())) == 0;
}

} // namespace gryndle::platform
