#pragma once
// An open file of the host system, closed when its holder ends: a descriptor
// on POSIX, a HANDLE on Windows.

#include <cstdint>
#include <utility>

namespace gryndle::platform {

class TFileHandle {
public:
#ifdef _WIN32
    using Native = void*;
    // INVALID_HANDLE_VALUE, what a failed CreateFile gives.
    static Native Closed() {
        return reinterpret_cast<void*>(static_cast<std::intptr_t>(-1));
    }
#else
    using Native = int;
    // What a failed open gives.
    static Native Closed() {
        return -1;
    }
#endif

    TFileHandle() = default;
    // Takes what an open gave: the file, or Closed() when it failed.
    explicit TFileHandle(Native native) : native_(native) {}
    // Closes a file still open without a word: whoever must hear of a failed
    // close (a writer) calls Close first.
    ~TFileHandle();
    TFileHandle(TFileHandle&& other) noexcept : native_(std::exchange(other.native_, Closed())) {}
    // The file held before closes with the moved-from holder, as at any holder's end.
    TFileHandle& operator=(TFileHandle&& other) noexcept {
        TFileHandle taken(std::move(other));
        std::swap(native_, taken.native_);
        return *this;
    }
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;

    bool IsOpen() const {
        return native_ != Closed();
    }
    Native Get() const {
        return native_;
    }
    // Closes the file now; false when the system reports a failure (errno, or
    // GetLastError on Windows, tells which). Closed either way.
    bool Close();

private:
    Native native_ = Closed();
};

} // namespace gryndle::platform
