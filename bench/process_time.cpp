/*
 * Measures an action by wall clock and by the processor time of the whole process, user and kernel
 * together. Work on several threads adds up, so the processor figure can exceed the wall one.
 */
#include "process_time.h"

#include <algorithm>
#include <chrono>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#endif

namespace gryndle::bench {

double ProcessCpuMs() {
#ifdef _WIN32
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        return -1;
    auto ticks = [](const FILETIME& time) {
        // The halves join into one 64-bit count: high 1 and low 0 make 4294967296 ticks, about
        // 429497 ms.
        return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    return static_cast<double>(ticks(kernel) + ticks(user)) / 10000.0; // 100 ns ticks
#else
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) * 1000.0 + static_cast<double>(time.tv_usec) / 1000.0;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
#endif
}

TWallAndCpu MedianWallAndCpu(int runs, const std::function<void()>& setup,
                             const std::function<void()>& action) {
    std::vector<double> walls;
    std::vector<double> cpus;
    for (int i = 0; i < runs; ++i) {
        setup();
        // Read after the setup, whose cost stays out, and before the wall clock starts.
        const double cpuBefore = ProcessCpuMs();
        const auto start = std::chrono::steady_clock::now();
        action();
        walls.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        cpus.push_back(ProcessCpuMs() - cpuBefore);
    }
    // Sorted apart, so the two medians may come from different runs. Three runs give index 1, four
    // the upper middle; runs must be at least 1.
    std::sort(walls.begin(), walls.end());
    std::sort(cpus.begin(), cpus.end());
    return {walls[walls.size() / 2], cpus[cpus.size() / 2]};
}

} // namespace gryndle::bench
