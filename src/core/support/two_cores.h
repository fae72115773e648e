#pragma once
// Work shared between two cores.

#include <atomic>
#include <cstddef>
#include <exception>
#include <thread>

namespace gryndle {

// Whether the machine has a second core to share work with.
inline bool HasTwoCores() {
    return std::thread::hardware_concurrency() >= 2;
}

// Runs elsewhere on a thread of its own and here on this one, and returns once
// both ended; raises what either raised (here's first), never leaving the
// thread running.
template <class Elsewhere, class Here> void OnTwoCores(Elsewhere elsewhere, Here here) {
    std::exception_ptr failure;
    std::thread other([&] {
        try {
            elsewhere();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    try {
        here();
    } catch (...) {
        other.join();
        throw;
    }
    other.join();
    if (failure)
        std::rethrow_exception(failure);
}

// Runs work(core, item) for every item below count, on this thread (core 0)
// and one more (core 1), each taking the next item once done with its last:
// where the system gives one of them less time, the other does more of the
// work instead of waiting for it. Raises what a run of work raised, once
// both have stopped; no item is begun after one failed.
template <class Work> void ShareOnTwoCores(std::size_t count, Work work) {
    std::atomic<std::size_t> next{0};
    auto take = [&](int core) {
        try {
            for (std::size_t item; (item = next.fetch_add(1, std::memory_order_relaxed)) < count;)
                work(core, item);
        } catch (...) {
            next.store(count, std::memory_order_relaxed);
            throw;
        }
    };
    OnTwoCores([&] { take(1); }, [&] { take(0); });
}

} // namespace gryndle
