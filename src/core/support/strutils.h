#pragma once
// Text routines on 8-bit strings: one character is one byte, positions count
// from 1, comparisons are byte-wise. None of them raises an error.

#include <cstdint>
#include <string>
#include <string_view>

namespace gryndle {

// Decimal text of a signed 32-bit value.
std::string NumToStr(std::int32_t value);

// The small letter a to z upper-cased; every other byte unchanged, no locale.
inline char UpperAsciiChar(char c) {
    auto byte = static_cast<unsigned char>(c);
    return static_cast<char>(byte - (static_cast<unsigned>(byte - 'a') < 26u ? 32 : 0));
}

// The small letters a to z upper-cased; every other byte unchanged, no locale.
std::string UpperAscii(std::string_view text);

// Without leading and trailing characters of code 0 to 32.
std::string TrimBlanks(std::string_view text);
// The same, as a view into the text.
std::string_view TrimmedBlanks(std::string_view text);

// Trimmed of spaces, stripped of characters outside 32..126, upper-cased.
std::string CleanUpper(std::string_view text);

std::string ReverseStr(std::string_view text);

// 1-based start of the last occurrence of sub in text, or 0.
std::size_t LastPos(std::string_view sub, std::string_view text);

// The last n characters of the text, at most 255 of them.
std::string RightChars(std::string_view text, int n);

// Whether text begins with prefix, the prefix given in capitals and the text
// compared after UpperAscii.
bool StartsWithUpper(std::string_view text, std::string_view upperPrefix);

} // namespace gryndle
