#pragma once
// The one order of message names shared by the quarantine listing and the log
// index: byte by byte as unsigned values, a prefix below the longer name, the
// greatest name first.

#include <string_view>

namespace gryndle {

// Message names are held to this many characters, in the listing and the index alike.
inline constexpr std::size_t MaxNameLength = 30;

// 1 when a is the smaller, -1 when it is the greater, 0 when they are equal.
inline int CompareNamesDescending(std::string_view a, std::string_view b) {
    int byteOrder = a.compare(b); // char_traits<char> compares as unsigned char
    return byteOrder < 0 ? 1 : (byteOrder > 0 ? -1 : 0);
}

namespace detail {
struct TNameCharTable {
    bool allowed[256] = {};
    constexpr TNameCharTable() {
        for (int c = 32; c <= 126; ++c)
            allowed[c] = true;
        for (char c : {'"', '*', '+', ',', '/', ':', ';', '<', '=', '>', '?', '\\', '^', '|'})
            allowed[static_cast<unsigned char>(c)] = false;
    }
};
inline constexpr TNameCharTable NameChars;
} // namespace detail

// Whether a byte may form part of a message file name in a mail-server log line:
// the blank, the dot and the printable characters but " * + , / : ; < = > ? \\ ^ |.
constexpr bool IsNameChar(unsigned char c) {
    return detail::NameChars.allowed[c];
}

} // namespace gryndle
