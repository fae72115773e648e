#pragma once
// What the processor offers beyond the build's baseline, asked once a run:
// the scans and the name packing pick their fastest form by it.

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define GRYNDLE_X86_FEATURES 1

namespace gryndle {

inline bool HasSsse3() {
    static const bool has = __builtin_cpu_supports("ssse3") != 0;
    return has;
}

inline bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2") != 0;
    return has;
}

} // namespace gryndle

#endif
