/*
 * Searches log bytes forward for ".MSG" or a stop byte, and backward for the start of the name
 * before it. The vector loops handle whole blocks and pass what is left to a narrower form, ending
 * in the plain loops, which also define the result the others must match. FindDotMsgOrByte and
 * NameRunBegin choose a form by asking the processor at run time, within what the build allows.
 * The functions that list forms make the same checks, so a listed form can be run here.
 */
#include "core/review/log/dot_msg_scan.h"

#include "core/review/quarantine/name_order.h"
#include "core/support/processor_features.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace gryndle {

namespace {

// Setting bit 0x20 folds a capital onto its small letter: 'M' is 0x4D and becomes 0x6D, 'm'. Four
// bytes are read without a length check, so callers must make sure that p + 3 is still inside the
// data.
bool IsDotMsg(const char* p) {
    return p[0] == '.' && (p[1] | 0x20) == 'm' && (p[2] | 0x20) == 's' && (p[3] | 0x20) == 'g';
}

// Gives end itself when the byte just before it is no name character, and low when the run reaches
// that far.
std::size_t NameRunBeginPlain(const char* data, std::size_t low, std::size_t end) {
    while (end > low && IsNameChar(static_cast<unsigned char>(data[end - 1])))
        --end;
    return end;
}

} // namespace

std::size_t FindDotMsgPlain(const char* data, std::size_t size) {
    // Written as i + 4 <= size because size - 4 would wrap for inputs shorter than four bytes.
    for (std::size_t i = 0; i + 4 <= size; ++i) {
        if (IsDotMsg(data + i))
            return i;
    }
    return size;
}

std::size_t FindDotMsgOrBytePlain(const char* data, std::size_t size, char stop) {
    for (std::size_t i = 0; i < size; ++i) {
        // The stop byte is looked for up to the last byte, while ".MSG" is tried only where four
        // bytes remain.
        if (data[i] == stop || (i + 4 <= size && IsDotMsg(data + i)))
            return i;
    }
    return size;
}

#if defined(__SSE2__)

std::size_t FindDotMsg(const char* data, std::size_t size) {
    // Sixteen candidate positions at once: a dot here, m one on, s two on, g three on.
    const __m128i dot = _mm_set1_epi8('.'), m = _mm_set1_epi8('m'), s = _mm_set1_epi8('s'),
                  g = _mm_set1_epi8('g'), lower = _mm_set1_epi8(0x20);
    std::size_t i = 0;
    // Sixteen positions are tested and the last one looks three bytes further, so a round needs 16
    // + 3 = 19 readable bytes.
    for (; i + 19 <= size; i += 16) {
        auto at = [&](std::size_t offset) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + offset));
        };
        __m128i hits = _mm_and_si128(
            _mm_and_si128(_mm_cmpeq_epi8(at(0), dot), _mm_cmpeq_epi8(_mm_or_si128(at(1), lower), m)),
            _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(at(2), lower), s),
                          _mm_cmpeq_epi8(_mm_or_si128(at(3), lower), g)));
        // Bit n of the mask stands for position i + n, so the lowest set bit is the first match.
        if (int mask = _mm_movemask_epi8(hits))
            return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
    // When nothing is found the plain search returns size - i, and adding i gives size, the result
    // for no match.
    std::size_t rest = FindDotMsgPlain(data + i, size - i);
    return i + rest;
}

// A ".MSG" begins where a dot stands three bytes before a g in either case;
// only those places, rare in a log, are looked at whole.
std::size_t FindDotMsgOrByteSse2(const char* data, std::size_t size, char stop) {
    const __m128i dot = _mm_set1_epi8('.'), g = _mm_set1_epi8('g'), lower = _mm_set1_epi8(0x20),
                  halt = _mm_set1_epi8(stop);
    std::size_t i = 0;
    for (; i + 19 <= size; i += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i third = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 3));
        const auto halts = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, halt)));
        auto places = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi8(here, dot), _mm_cmpeq_epi8(_mm_or_si128(third, lower), g))));
        // Clearing the lowest bit each time visits the places in ascending order, so whichever
        // comes first, stop byte or ".MSG", wins. A stop byte counts at once; a dot with a g three
        // bytes on must still pass IsDotMsg, which turns away ".log", for example. The 19 bytes
        // checked above cover its four-byte read even at the last position.
        for (places |= halts; places != 0; places &= places - 1) {
            const auto bit = static_cast<unsigned>(__builtin_ctz(places));
            if (((halts >> bit) & 1) != 0 || IsDotMsg(data + i + bit))
                return i + bit;
        }
    }
    return i + FindDotMsgOrBytePlain(data + i, size - i, stop);
}

#ifdef GRYNDLE_X86_FEATURES
#define GRYNDLE_DOT_MSG_SCAN_AVX2 1

// The same, thirty-two bytes at a time, where the processor has AVX2.
__attribute__((target("avx2"))) std::size_t FindDotMsgOrByteAvx2(const char* data, std::size_t size,
                                                                 char stop) {
    const __m256i dot = _mm256_set1_epi8('.'), g = _mm256_set1_epi8('g'), lower = _mm256_set1_epi8(0x20),
                  halt = _mm256_set1_epi8(stop);
    std::size_t i = 0;
    // Thirty-two positions and three bytes of look-ahead make 35.
    for (; i + 35 <= size; i += 32) {
        const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
        const __m256i third = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i + 3));
        const auto halts = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(here, halt)));
        auto places = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_and_si256(
            _mm256_cmpeq_epi8(here, dot), _mm256_cmpeq_epi8(_mm256_or_si256(third, lower), g))));
        for (places |= halts; places != 0; places &= places - 1) {
            const auto bit = static_cast<unsigned>(__builtin_ctz(places));
            if (((halts >> bit) & 1) != 0 || IsDotMsg(data + i + bit))
                return i + bit;
        }
    }
    // At most 34 bytes are left; the SSE2 form takes another block of sixteen if it can and leaves
    // the rest to the plain loop.
    return i + FindDotMsgOrByteSse2(data + i, size - i, stop);
}

#endif

#ifdef GRYNDLE_DOT_MSG_SCAN_AVX2

// Name characters by the two halves of a byte: the bit of a byte's high
// half-byte (0 to 7; none from 8 on) is set in the row of its low half-byte
// when the byte is a name character.
struct NameCharBits {
    // A byte is a name character when byLow[low half] and ofHigh[high half] share a bit. For 0x41
    // that is bit 4 of byLow[1] against ofHigh[4], which is 16. Entries 8 to 15 of ofHigh stay
    // zero, so bytes from 128 on never match; IsNameChar must refuse them as well, or this form
    // and the plain one would disagree.
    alignas(16) std::uint8_t byLow[16] = {};
    alignas(16) std::uint8_t ofHigh[16] = {};
    constexpr NameCharBits() {
        for (int c = 0; c < 128; ++c) {
            if (IsNameChar(static_cast<unsigned char>(c)))
                byLow[c & 15] = static_cast<std::uint8_t>(byLow[c & 15] | (1 << (c >> 4)));
        }
        for (int high = 0; high < 8; ++high)
            ofHigh[high] = static_cast<std::uint8_t>(1 << high);
    }
};
constexpr NameCharBits NameBits;

// Classifies sixteen bytes at once by using the shuffle instruction as a table lookup on each
// half-byte, going backward from end. Needs low <= end, as the unsigned difference in the loop
// condition would wrap otherwise.
__attribute__((target("ssse3"))) std::size_t NameRunBeginSsse3(const char* data, std::size_t low,
                                                               std::size_t end) {
    const __m128i byLow = _mm_load_si128(reinterpret_cast<const __m128i*>(NameBits.byLow));
    const __m128i ofHigh = _mm_load_si128(reinterpret_cast<const __m128i*>(NameBits.ofHigh));
    const __m128i fifteen = _mm_set1_epi8(0x0F);
    while (end - low >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + end - 16));
        // The shift works on 16-bit units and drags in bits of the neighbouring byte, so the mask
        // with fifteen is needed after it. It also keeps bit 7 of each index clear, since the
        // shuffle gives zero where that bit is set.
        const __m128i bits =
            _mm_and_si128(_mm_shuffle_epi8(byLow, _mm_and_si128(bytes, fifteen)),
                          _mm_shuffle_epi8(ofHigh, _mm_and_si128(_mm_srli_epi16(bytes, 4), fifteen)));
        const auto others =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bits, _mm_setzero_si128())));
        // The highest set bit is the last byte that is no name character, and the run begins right
        // after it. With only bit 2 set, clz is 29 and the result is end - 16 + 3; with bit 15
        // set, clz is 16 and the result is end, an empty run.
        if (others != 0)
            return end - 16 + static_cast<std::size_t>(32 - __builtin_clz(others));
        end -= 16;
    }
    // Fewer than sixteen bytes remain above low, and a full load could read before it.
    return NameRunBeginPlain(data, low, end);
}

std::size_t NameRunBegin(const char* data, std::size_t low, std::size_t end) {
    if (HasSsse3())
        return NameRunBeginSsse3(data, low, end);
    return NameRunBeginPlain(data, low, end);
}

std::vector<TNameRunSearch> NameRunForms() {
    std::vector<TNameRunSearch> forms;
    if (HasSsse3())
        forms.push_back(NameRunBeginSsse3);
    forms.push_back(NameRunBeginPlain);
    return forms;
}

#else

// SSE2 alone is not enough for the table lookup, which needs SSSE3, so a build without the
// run-time feature checks walks back byte by byte.
std::size_t NameRunBegin(const char* data, std::size_t low, std::size_t end) {
    return NameRunBeginPlain(data, low, end);
}

std::vector<TNameRunSearch> NameRunForms() {
    return {NameRunBeginPlain};
}

#endif

std::size_t FindDotMsgOrByte(const char* data, std::size_t size, char stop) {
#ifdef GRYNDLE_DOT_MSG_SCAN_AVX2
    // The AVX2 form is compiled for its own target, so it may be called only after this check;
    // elsewhere its instructions would fault.
    if (HasAvx2())
        return FindDotMsgOrByteAvx2(data, size, stop);
#endif
    return FindDotMsgOrByteSse2(data, size, stop);
}

std::vector<TDotMsgOrByteSearch> DotMsgOrByteForms() {
    std::vector<TDotMsgOrByteSearch> forms;
#ifdef GRYNDLE_DOT_MSG_SCAN_AVX2
    if (HasAvx2())
        forms.push_back(FindDotMsgOrByteAvx2);
#endif
    forms.push_back(FindDotMsgOrByteSse2);
    forms.push_back(FindDotMsgOrBytePlain);
    return forms;
}

#else

// Without SSE2 in the build, the public names lead straight to the plain loops.
std::size_t FindDotMsg(const char* data, std::size_t size) {
    return FindDotMsgPlain(data, size);
}

std::size_t FindDotMsgOrByte(const char* data, std::size_t size, char stop) {
    return FindDotMsgOrBytePlain(data, size, stop);
}

std::vector<TDotMsgOrByteSearch> DotMsgOrByteForms() {
    return {FindDotMsgOrBytePlain};
}

std::size_t NameRunBegin(const char* data, std::size_t low, std::size_t end) {
    return NameRunBeginPlain(data, low, end);
}

std::vector<TNameRunSearch> NameRunForms() {
    return {NameRunBeginPlain};
}

#endif

} // namespace gryndle
