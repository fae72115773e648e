#pragma once
// Text from outsiders as a widget may be given it. The text layout breaks lines
// at more characters than the line feed, lets directional controls reorder
// what follows them, and shapes a character with its marks in time that grows
// with the square of their number: these rules decide, on UTF-16 text, what a
// label, tooltip or pane lays out.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace gryndle {

// "…": ends a text, or a run of marks, that was cut.
inline constexpr char16_t CutMarkChar = u'\u2026';

// The character at position i of the text and the units it takes (a lone surrogate is one).
char32_t CharacterAt(std::u16string_view text, std::size_t i, std::size_t& units);

// Characters the text layout starts a new line or paragraph at: LF, CR, VT, FF,
// U+0085, U+2028, U+2029, and the two noncharacters it takes for frame bounds.
bool IsLayoutBreak(char32_t c);

// U+202A-U+202E, U+2066-U+2069, U+200E, U+200F and U+061C: they reorder the
// text around them without showing themselves.
bool IsDirectionalControl(char32_t c);

// The visible stand-in of a character the layout would act on instead of
// showing it: control characters other than the tab by their pictures (U+2400
// on), U+0085 and U+2028 by "␤", U+2029 by "¶", the frame noncharacters by
// U+FFFD, and, when asked, a directional control by its short name in angle
// brackets ("⟨RLO⟩"). Empty for a character that shows as itself.
std::u16string_view VisibleSymbol(char32_t c, bool directionalControls);

struct TLineBounds {
    // UTF-16 units of the line as shown; a longer one is cut and ends with "…".
    std::size_t Characters = 16 * 1024;
    // Marks (and other joining characters) kept after one character; the rest
    // of a longer run is left out for one "…". Real scripts stack at most a few.
    std::size_t MarksPerCharacter = 8;
    bool ShowDirectionalControls = true;
};

// The text as one line that the layout shows in its order: every character of
// VisibleSymbol replaced by its symbol, runs of marks and the whole cut to the bounds.
std::u16string ShownLineText(std::u16string_view text, const TLineBounds& bounds = {});

struct TTipBounds {
    // Of each row, and of all rows; a tooltip that would have more ends in a row "…".
    std::size_t RowCharacters = 120;
    std::size_t Rows = 24;
    // Of each text before it is wrapped: every sound header line stays whole.
    std::size_t TextCharacters = 1000;
    std::size_t MarksPerCharacter = 8;
};

// The rows of a tooltip that shows the texts one under the other: each shown
// as ShownLineText and wrapped into rows, after the last blank of a row where
// it has one, else between two characters. The rows of a text put together
// give it back.
std::vector<std::u16string> TipRows(const std::vector<std::u16string_view>& texts,
                                    const TTipBounds& bounds = {});

} // namespace gryndle
