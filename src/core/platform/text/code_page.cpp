/*
 * Finds character boundaries in 8-bit text, stepping over double-byte characters on Windows and
 * taking each byte as a character elsewhere.
 */
#include "core/platform/text/code_page.h"

#include <algorithm>

#ifdef _WIN32
#include <windows.h>
#endif

namespace gryndle::platform {

bool IsLeadByte(char byte) {
#ifdef _WIN32
    return IsDBCSLeadByte(static_cast<BYTE>(byte)) != 0;
#else
    (void)byte;
    return false;
#endif
}

std::size_t WholeCharactersLength(std::string_view text, std::size_t limit) {
#ifdef _WIN32
    limit = std::min(limit, text.size());
    std::size_t at = 0;
    // The walk has to begin at the start of the text, because a byte alone does not show whether
    // it is a second byte.
    while (at < limit) {
        std::size_t next = at + (IsLeadByte(text[at]) ? 2 : 1);
        if (next > limit)
            break;
        at = next;
    }
    return at;
#else
    return std::min(limit, text.size());
#endif
}

bool EndsInCharacter(std::string_view text, char c) {
    if (text.empty() || text.back() != c)
        return false;
    // In code page 932 the bytes 83 5C are one character: the walk up to limit 1 stops at 0, not
    // 1, so the text does not end in a backslash.
    return WholeCharactersLength(text, text.size() - 1) == text.size() - 1;
}

} // namespace gryndle::platform
