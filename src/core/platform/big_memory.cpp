#include "core/platform/big_memory.h"

#ifndef _WIN32
#include <sys/mman.h>
#endif

namespace gryndle::platform {

namespace {

// Where a huge page begins, on the systems that have them.
constexpr std::align_val_t HugePage{std::size_t(2) << 20};

} // namespace

void* AllocateBig(std::size_t bytes) {
    void* memory = ::operator new(bytes, HugePage);
#ifdef MADV_HUGEPAGE
    // Only advice: where the system has no huge pages to give, small ones do.
    madvise(memory, bytes, MADV_HUGEPAGE);
#endif
    return memory;
}

void FreeBig(void* memory, std::size_t bytes) {
    ::operator delete(memory, bytes, HugePage);
}

} // namespace gryndle::platform
