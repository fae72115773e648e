#include "core/platform/files/files.h"

namespace gryndle::platform {

namespace {

char FoldCase(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

} // namespace

bool MatchesPattern(std::string_view name, std::string_view pattern) {
    if (pattern == "*.*")
        return true;
    // "*" and a plain ending, as "*.msg": the ending compared in place, as a
    // folder of a million entries is listed at every change.
    if (pattern.size() > 1 && pattern[0] == '*' && pattern.find_first_of("*?", 1) == std::string_view::npos) {
        const std::size_t ending = pattern.size() - 1;
        if (name.size() < ending)
            return false;
        for (std::size_t i = 0; i < ending; ++i) {
            if (FoldCase(name[name.size() - ending + i]) != FoldCase(pattern[1 + i]))
                return false;
        }
        return true;
    }
    // Greedy match with one backtrack point: linear for the patterns used here.
    std::size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || FoldCase(pattern[p]) == FoldCase(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace gryndle::platform
