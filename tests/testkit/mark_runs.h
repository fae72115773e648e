#pragma once
// What the text layout would shape as one cluster: the longest run of marks.

#include "core/support/joining_characters.h"
#include "core/support/shown_text.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace gryndle::testkit {

// The longest run of characters that join the one before them, over the whole text.
inline std::size_t LongestMarkRun(std::u16string_view text) {
    std::size_t longest = 0;
    std::size_t run = 0;
    for (std::size_t i = 0, units = 0; i < text.size(); i += units) {
        run = JoinsPrevious(CharacterAt(text, i, units)) ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

} // namespace gryndle::testkit
