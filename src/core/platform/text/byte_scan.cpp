/*
 * Searches a byte range forwards for any of three bytes, or backwards for either of two. With SSE2
 * it compares blocks of sixteen and leaves the last bytes, fewer than sixteen, to the plain loops;
 * without SSE2 the plain loops do all the work. Because the block loops go on only past blocks
 * without a hit, both ways find the same byte.
 */
#include "core/platform/text/byte_scan.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace gryndle::platform {

const char* FindFirstOf3Plain(const char* from, const char* to, char a, char b, char c) {
    for (; from < to; ++from) {
        if (*from == a || *from == b || *from == c)
            return from;
    }
    return to;
}

const char* FindLastOf2Plain(const char* from, const char* to, char a, char b) {
    // to lies one past the range, so it is lowered before the byte is read; an empty range reads
    // nothing.
    while (to > from) {
        --to;
        if (*to == a || *to == b)
            return to;
    }
    return nullptr;
}

#if defined(__SSE2__)

const char* FindFirstOf3(const char* from, const char* to, char a, char b, char c) {
    const __m128i va = _mm_set1_epi8(a), vb = _mm_set1_epi8(b), vc = _mm_set1_epi8(c);
    while (to - from >= 16) {
        // The unaligned load lets from be any address, and the loop condition keeps all 16 bytes
        // inside the range.
        __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, va), _mm_cmpeq_epi8(chunk, vb)),
                                    _mm_cmpeq_epi8(chunk, vc));
        // Bit i of the mask stands for byte i, so the lowest set bit is the first hit: hits at 3
        // and 5 give mask 0x28, whose 3 trailing zeros lead to from + 3. A zero mask never reaches
        // the count, which is undefined for it.
        if (int mask = _mm_movemask_epi8(hits))
            return from + __builtin_ctz(static_cast<unsigned>(mask));
        from += 16;
    }
    return FindFirstOf3Plain(from, to, a, b, c);
}

const char* FindLastOf2(const char* from, const char* to, char a, char b) {
    const __m128i va = _mm_set1_epi8(a), vb = _mm_set1_epi8(b);
    while (to - from >= 16) {
        __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to - 16));
        // Here the highest set bit is wanted: mask 0x28 has 26 leading zeros, and 31 - 26 = 5
        // gives the later hit.
        if (int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, va), _mm_cmpeq_epi8(chunk, vb))))
            return to - 16 + (31 - __builtin_clz(static_cast<unsigned>(mask)));
        to -= 16;
    }
    return FindLastOf2Plain(from, to, a, b);
}

#else

const char* FindFirstOf3(const char* from, const char* to, char a, char b, char c) {
    return FindFirstOf3Plain(from, to, a, b, c);
}

const char* FindLastOf2(const char* from, const char* to, char a, char b) {
    return FindLastOf2Plain(from, to, a, b);
}

#endif

} // namespace gryndle::platform
