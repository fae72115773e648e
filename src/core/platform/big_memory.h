#pragma once
// Memory of many megabytes that the system may back with huge pages: a start
// reads tens of megabytes into fresh memory, and where every 4 KB page costs
// a fault of its own (on a virtual machine most of all) the faults cost more
// than the reading.

#include <cstddef>
#include <new>
#include <utility>

namespace gryndle::platform {

// From this size on an allocation is placed and advised for huge pages.
inline constexpr std::size_t BigMemoryFrom = std::size_t(4) << 20;

// Raises std::bad_alloc when there is none.
void* AllocateBig(std::size_t bytes);
void FreeBig(void* memory, std::size_t bytes);

// Leaves the elements a resize adds unset (memory not yet written costs
// nothing), and takes big arrays from AllocateBig.
template <class T> struct TBigAllocator {
    using value_type = T;
    TBigAllocator() = default;
    template <class U> TBigAllocator(const TBigAllocator<U>&) noexcept {}
    T* allocate(std::size_t count) {
        if (count > std::size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        const std::size_t bytes = count * sizeof(T);
        return static_cast<T*>(bytes >= BigMemoryFrom ? AllocateBig(bytes) : ::operator new(bytes));
    }
    void deallocate(T* memory, std::size_t count) noexcept {
        const std::size_t bytes = count * sizeof(T);
        if (bytes >= BigMemoryFrom)
            FreeBig(memory, bytes);
        else
            ::operator delete(memory);
    }
    template <class U> void construct(U* place) noexcept { ::new (static_cast<void*>(place)) U; }
    template <class U, class... Args> void construct(U* place, Args&&... args) {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
    template <class U> bool operator==(const TBigAllocator<U>&) const noexcept { return true; }
};

} // namespace gryndle::platform
