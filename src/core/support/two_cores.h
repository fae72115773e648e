#pragma once
// Work shared between two cores.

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

} // namespace gryndle
