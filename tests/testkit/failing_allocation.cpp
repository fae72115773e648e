#include "testkit/failing_allocation.h"

#include <cstdlib>
#include <new>

namespace {

// Which allocation on this thread fails, counted from when it is set; none
// while negative.
thread_local long allocationsBeforeFailure = -1;

} // namespace

void* operator new(std::size_t size) {
    if (allocationsBeforeFailure >= 0 && allocationsBeforeFailure-- == 0)
        throw std::bad_alloc();
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace gryndle::testkit {

FailingAllocation::FailingAllocation(long after) {
    allocationsBeforeFailure = after;
}

FailingAllocation::~FailingAllocation() {
    allocationsBeforeFailure = -1;
}

} // namespace gryndle::testkit
