#pragma once
// Characters that the text shaper puts into one cluster with the character
// before them: combining marks of every script, the joiners, Hangul vowel and
// final jamo, emoji modifiers and tag characters.

namespace gryndle {

bool JoinsPrevious(char32_t c);

} // namespace gryndle
