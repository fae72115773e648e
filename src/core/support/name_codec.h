#pragma once
// The core's 8-bit texts as 16-bit text for the widgets and back, on systems
// whose file names are bytes of any value (POSIX). Bytes that form UTF-8 become
// their characters; every other byte becomes a lone surrogate U+DC80..U+DCFF
// that turns back into that same byte. So every byte string comes back
// unchanged (a folder named "caf\xe9" stays one), and text that was typed,
// which never holds a lone surrogate, becomes its UTF-8.

#include <string>
#include <string_view>

namespace gryndle {

std::u16string WideFromBytes(std::string_view bytes);

// A lone surrogate outside U+DC80..U+DCFF, which neither WideFromBytes nor the
// keyboard gives, becomes the UTF-8 of U+FFFD.
std::string BytesFromWide(std::u16string_view text);

} // namespace gryndle
