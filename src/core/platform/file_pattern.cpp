/*
 * Matches a file name against a pattern of "*" and "?" in one pass from left to right, ignoring
 * ASCII letter case.
 */
#include "core/platform/files.h"

namespace gryndle::platform {

namespace {

char FoldCase(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

} // namespace

bool MatchesPattern(const std::string& name, const std::string& pattern) {
    if (pattern == "*.*")
        return true;
    // Greedy match with one backtrack point: linear for the patterns used here.
    std::size_t n = 0, p = 0, starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || FoldCase(pattern[p]) == FoldCase(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string::npos) {
            // The last star takes one more character: with "aab" and "*ab", "b" fails against the
            // second "a", the star grows to hold the first "a", and "ab" then matches.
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
