/*
 * Small helpers that change case, trim, search and cut byte strings. They work byte by byte and
 * without a locale, so bytes from 0x80 up are never taken for letters or blanks.
 */
#include "core/support/strutils.h"

#include <algorithm>

namespace gryndle {

namespace {

// Where char is signed, bytes from 0x80 up are negative and would pass the "<= 32" tests as
// blanks.
unsigned char Byte(char c) {
    return static_cast<unsigned char>(c);
}

} // namespace

std::string NumToStr(std::int32_t value) {
    return std::to_string(value);
}

std::string UpperAscii(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        c = UpperAsciiChar(c);
    return result;
}

std::string_view TrimmedBlanks(std::string_view text) {
    while (!text.empty() && Byte(text.back()) <= 32)
        text.remove_suffix(1);
    while (!text.empty() && Byte(text.front()) <= 32)
        text.remove_prefix(1);
    return text;
}

std::string TrimBlanks(std::string_view text) {
    return std::string(TrimmedBlanks(text));
}

// Spaces are trimmed before other characters are dropped, so a space behind a leading tab stays: a
// tab, a space and "a" give " A".
std::string CleanUpper(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        if (Byte(c) >= 32 && Byte(c) <= 126)
            result += UpperAsciiChar(c);
    }
    return result;
}

std::string ReverseStr(std::string_view text) {
    return std::string(text.rbegin(), text.rend());
}

std::size_t LastPos(std::string_view sub, std::string_view text) {
    // rfind would find an empty sub at the end of the text, which is no match here.
    if (sub.empty() || text.empty())
        return 0;
    std::size_t found = text.rfind(sub);
    return found == std::string_view::npos ? 0 : found + 1;
}

std::string RightChars(std::string_view text, int n) {
    // A negative n is raised to 0 before the cast, which would otherwise make it huge and return
    // the whole text.
    if (text.size() <= static_cast<std::size_t>(std::max(n, 0)))
        return std::string(text);
    if (n <= 0)
        return std::string();
    return std::string(text.substr(text.size() - static_cast<std::size_t>(n), 255));
}

bool StartsWithUpper(std::string_view text, std::string_view upperPrefix) {
    if (text.size() < upperPrefix.size())
        return false;
    for (std::size_t i = 0; i < upperPrefix.size(); ++i) {
        // Only the text is upper-cased, so a small letter in the prefix never matches; an empty
        // prefix matches every text.
        if (UpperAsciiChar(text[i]) != upperPrefix[i])
            return false;
    }
    return true;
}

} // namespace gryndle
