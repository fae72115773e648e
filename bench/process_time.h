#pragma once
// Processor time of the whole process, every thread counted.

#include <functional>

namespace gryndle::bench {

// User and system time the process has spent so far, in milliseconds.
double ProcessCpuMs();

struct TWallAndCpu {
    double WallMs = 0;
    double CpuMs = 0;
};

// The median wall time and the median processor time of action over runs,
// each after an untimed setup.
TWallAndCpu MedianWallAndCpu(int runs, const std::function<void()>& setup,
                             const std::function<void()>& action);

} // namespace gryndle::bench
