#pragma once
// The system's 8-bit code page as far as the text and path routines need it.
// Windows's double-byte code pages (932 Japanese, 936, 949, 950) write some
// characters as a lead byte and a second byte that may be any of 0x40..0xFE,
// the backslash 0x5C among them. Elsewhere texts and names are bytes of any
// value, most often UTF-8: every byte is a character of its own but for the
// bytes of a sound UTF-8 sequence, which are one.

#include <cstddef>
#include <string_view>

namespace gryndle::platform {

// Whether the byte begins a double-byte character of the ANSI code page.
bool IsLeadByte(char byte);

// The length of the longest start of text, at most limit bytes, that ends on a
// whole character: a lead byte without its second byte is cut off too, and
// so is the start of a UTF-8 sequence that the text goes on with past limit.
std::size_t WholeCharactersLength(std::string_view text, std::size_t limit);

// Whether the text ends in the byte c as a character of its own, not as the
// second byte of a double-byte character.
bool EndsInCharacter(std::string_view text, char c);

} // namespace gryndle::platform
