#pragma once
// Packs a message name of a log line (at most 30 name characters, any letter
// case) into the three numbers a log record keys on: characters 1 to 11, 12
// to 22 and 23 to 30, each a number in base 56 whose digits are the
// characters' ranks among the capital name characters (0 past the end), so
// that the numbers compare in the names' byte order. Sixteen characters at a
// time where the processor has SSSE3, one at a time elsewhere; every form
// gives the same results.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gryndle {

// Characters per key word: 56^11 and 56^8 (times 2^17) fit 64 bits.
inline constexpr std::size_t NameWordChars[3] = {11, 11, 8};
inline constexpr int NameBase = 56;

// The name's first length bytes (at most 30) stand in a buffer of 32, zero
// after them. False when they cannot be a name: a byte that is no name character.
using TNamePacking = bool (*)(const char (&name)[32], std::size_t length, std::uint64_t (&words)[3]);
bool PackFoldedName(const char (&name)[32], std::size_t length, std::uint64_t (&words)[3]);

// The same for a name in capitals only, as a lookup gives it: a small letter
// is no character of it.
bool PackExactName(const char (&name)[32], std::size_t length, std::uint64_t (&words)[3]);

// The capital name character of a digit, 1 to 55.
char NameCharOfDigit(std::uint64_t digit);

// Every form of PackFoldedName this processor runs, the plain one last, for tests.
std::vector<TNamePacking> FoldedNamePackings();

} // namespace gryndle
