#include "core/review/log/name_packing.h"

#include "core/review/quarantine/name_order.h"
#include "core/support/processor_features.h"

#include <array>

#ifdef GRYNDLE_X86_FEATURES
#include <immintrin.h>
#define GRYNDLE_NAME_PACKING_SSSE3 1
#endif

namespace gryndle {

namespace {

// Capital name characters numbered 1 to 55 in byte order; 0 for any byte that
// is none.
struct NameDigits {
    std::uint8_t folded[256] = {}; // any letter case, as read from a line
    std::uint8_t exact[256] = {};  // capitals only, as given to a lookup
    char byte[NameBase] = {};
    constexpr NameDigits() {
        int digit = 0;
        for (int c = 0; c < 256; ++c) {
            if (IsNameChar(static_cast<unsigned char>(c)) && !(c >= 'a' && c <= 'z')) {
                exact[c] = static_cast<std::uint8_t>(++digit);
                byte[digit] = static_cast<char>(c);
            }
        }
        for (int c = 0; c < 256; ++c)
            folded[c] = c >= 'a' && c <= 'z' ? exact[c - 32] : exact[c];
    }
};
constexpr NameDigits Digits;

bool PackPlain(const char (&name)[32], std::size_t length, const std::uint8_t* digitOf,
               std::uint64_t (&words)[3]) {
    // The digits first, 0 past the end; then each word as a sum of
    // independent products of a fixed count, which the compiler lays out
    // without a branch rather than as one long chain.
    constexpr auto powers = [] {
        std::array<std::uint64_t, 11> p{};
        p[10] = 1;
        for (int i = 9; i >= 0; --i)
            p[static_cast<std::size_t>(i)] = p[static_cast<std::size_t>(i) + 1] * NameBase;
        return p;
    }();
    std::uint8_t digits[32] = {};
    std::uint8_t missing = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint8_t digit = digitOf[static_cast<unsigned char>(name[i])];
        missing |= digit == 0 ? 1 : 0;
        digits[i] = digit;
    }
    auto word = [&](std::size_t from, auto count) {
        const std::uint64_t* power = powers.data() + (11 - decltype(count)::value);
        std::uint64_t sum = 0;
        for (std::size_t i = 0; i < decltype(count)::value; ++i)
            sum += digits[from + i] * power[i];
        return sum;
    };
    words[0] = word(0, std::integral_constant<std::size_t, NameWordChars[0]>());
    words[1] = word(NameWordChars[0], std::integral_constant<std::size_t, NameWordChars[1]>());
    words[2] =
        word(NameWordChars[0] + NameWordChars[1], std::integral_constant<std::size_t, NameWordChars[2]>());
    return missing == 0;
}

bool PackFoldedPlain(const char (&name)[32], std::size_t length, std::uint64_t (&words)[3]) {
    return length <= MaxNameLength && PackPlain(name, length, Digits.folded, words);
}

#ifdef GRYNDLE_NAME_PACKING_SSSE3

// The folded digits of the bytes of one high half-byte (2 to 7, where every
// name character lies), by their low half-byte.
struct FoldedDigitRows {
    alignas(16) std::uint8_t row[6][16] = {};
    constexpr FoldedDigitRows() {
        for (int high = 0; high < 6; ++high) {
            for (int low = 0; low < 16; ++low)
                row[high][low] = Digits.folded[(high + 2) * 16 + low];
        }
    }
};
constexpr FoldedDigitRows FoldedRows;

// The digits of those of sixteen bytes that lie in one row, 0 for the others.
template <int Row> __attribute__((target("ssse3"))) __m128i RowDigits(__m128i high, __m128i low) {
    const __m128i table = _mm_load_si128(reinterpret_cast<const __m128i*>(FoldedRows.row[Row]));
    const __m128i inRow = _mm_cmpeq_epi8(high, _mm_set1_epi8(static_cast<char>(Row + 2)));
    return _mm_and_si128(inRow, _mm_shuffle_epi8(table, low));
}

// The digits of sixteen bytes: each byte's row picked by its high half-byte,
// the digit in it by its low one; bytes outside rows 2 to 7 give 0.
__attribute__((target("ssse3"))) __m128i FoldedDigits(__m128i bytes) {
    const __m128i fifteen = _mm_set1_epi8(0x0F);
    const __m128i low = _mm_and_si128(bytes, fifteen);
    const __m128i high = _mm_and_si128(_mm_srli_epi16(bytes, 4), fifteen);
    return _mm_or_si128(_mm_or_si128(_mm_or_si128(RowDigits<0>(high, low), RowDigits<1>(high, low)),
                                     _mm_or_si128(RowDigits<2>(high, low), RowDigits<3>(high, low))),
                        _mm_or_si128(RowDigits<4>(high, low), RowDigits<5>(high, low)));
}

// Characters 1 to 16 and 17 to 30 are looked up at once, each half as it was
// stored. The first sixteen are laid out as two groups of twelve digits less
// four (a 0 before characters 1 to 11, a 0 before 12 to 14); characters 15 to
// 30 make two groups of eight. Pairs of digits are then joined in base 56 and
// pairs of those in base 56^2, which leaves eight numbers of four digits each,
// joined in three words at the end.
__attribute__((target("ssse3"))) bool PackFoldedSsse3(const char (&name)[32], std::size_t length,
                                                      std::uint64_t (&words)[3]) {
    if (length > MaxNameLength)
        return false;
    const __m128i first = FoldedDigits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(name)));
    const __m128i last = FoldedDigits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(name + 16)));
    const __m128i zero = _mm_setzero_si128();
    const auto zeroFirst = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(first, zero)));
    const auto zeroLast = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(last, zero)));
    if (((zeroFirst | zeroLast << 16) & ((std::uint32_t(1) << length) - 1)) != 0)
        return false;
    const __m128i grouped =
        _mm_shuffle_epi8(first, _mm_setr_epi8(-128, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -128, 11, 12, 13));
    const __m128i second = _mm_alignr_epi8(last, first, 14);
    const __m128i pairWeights = _mm_setr_epi8(NameBase, 1, NameBase, 1, NameBase, 1, NameBase, 1, NameBase, 1,
                                              NameBase, 1, NameBase, 1, NameBase, 1);
    const __m128i quadWeights = _mm_setr_epi16(NameBase * NameBase, 1, NameBase * NameBase, 1,
                                               NameBase * NameBase, 1, NameBase * NameBase, 1);
    alignas(16) std::uint32_t quads[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(quads),
                    _mm_madd_epi16(_mm_maddubs_epi16(grouped, pairWeights), quadWeights));
    _mm_store_si128(reinterpret_cast<__m128i*>(quads + 4),
                    _mm_madd_epi16(_mm_maddubs_epi16(second, pairWeights), quadWeights));
    constexpr std::uint64_t Four = std::uint64_t(NameBase) * NameBase * NameBase * NameBase;
    words[0] = (quads[0] * Four + quads[1]) * Four + quads[2];
    words[1] = (quads[3] * Four + quads[4]) * Four + quads[5];
    words[2] = quads[6] * Four + quads[7];
    return true;
}

#endif

} // namespace

bool PackFoldedName(const char (&name)[32], std::size_t length, std::uint64_t (&words)[3]) {
#ifdef GRYNDLE_NAME_PACKING_SSSE3
    if (HasSsse3())
        return PackFoldedSsse3(name, length, words);
#endif
    return PackFoldedPlain(name, length, words);
}

bool PackExactName(const char (&name)[32], std::size_t length, std::uint64_t (&words)[3]) {
    return length <= MaxNameLength && PackPlain(name, length, Digits.exact, words);
}

char NameCharOfDigit(std::uint64_t digit) {
    return Digits.byte[digit];
}

std::vector<TNamePacking> FoldedNamePackings() {
    std::vector<TNamePacking> forms;
#ifdef GRYNDLE_NAME_PACKING_SSSE3
    if (HasSsse3())
        forms.push_back(PackFoldedSsse3);
#endif
    forms.push_back(PackFoldedPlain);
    return forms;
}

} // namespace gryndle
