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
    while (at < limit) {
        std::size_t next = at + (IsLeadByte(text[at]) ? 2 : 1);
        if (next > limit)
            break;
        at = next;
    }
    return at;
#else
    if (limit >= text.size())
        return text.size();
    // Only a sound sequence is one character: its lead byte lies at most three
    // bytes before the cut and its continuation bytes reach past it.
    auto continuation = [&](std::size_t at) { return (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80; };
    std::size_t lead = limit;
    while (lead > 0 && limit - lead < 3 && continuation(lead))
        --lead;
    if (lead == limit || continuation(lead))
        return limit;
    const auto first = static_cast<unsigned char>(text[lead]);
    const std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC2 ? 2 : 1;
    if (length == 1 || first > 0xF4 || lead + length <= limit || lead + length > text.size())
        return limit;
    for (std::size_t at = lead + 1; at < lead + length; ++at) {
        if (!continuation(at))
            return limit;
    }
    // The second byte's range rules out overlong forms, surrogates and values past U+10FFFF.
    const auto second = static_cast<unsigned char>(text[lead + 1]);
    if ((first == 0xE0 && second < 0xA0) || (first == 0xED && second > 0x9F) ||
        (first == 0xF0 && second < 0x90) || (first == 0xF4 && second > 0x8F))
        return limit;
    return lead;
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
