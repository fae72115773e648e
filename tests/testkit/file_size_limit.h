#pragma once
// A disk that fills at a chosen moment, for this process alone: for the
// object's life no file it writes grows past the given size (the write past
// it is cut short, as on a full disk), on POSIX systems.

#include <csignal>
#include <cstdint>
#include <sys/resource.h>

namespace gryndle::testkit {

class FileSizeLimit {
public:
    explicit FileSizeLimit(std::uint64_t bytes) {
        signal(SIGXFSZ, SIG_IGN);
        if (getrlimit(RLIMIT_FSIZE, &old_) != 0)
            return;
        rlimit limit = old_;
        limit.rlim_cur = static_cast<rlim_t>(bytes);
        set_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        if (set_)
            setrlimit(RLIMIT_FSIZE, &old_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool Set() const { return set_; }

private:
    rlimit old_{};
    bool set_ = false;
};

} // namespace gryndle::testkit
