#include "core/support/shown_text.h"

#include "core/support/joining_characters.h"

#include <algorithm>
#include <array>

namespace gryndle {

namespace {

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

struct DirectionalName {
    char32_t Character;
    std::u16string_view Symbol;
};

// Holds the same characters as IsDirectionalControl; one missing here would get no symbol from
// VisibleSymbol and reach the layout as it is.
constexpr std::array<DirectionalName, 12> DirectionalNames{{
    {0x061C, u"\u27E8ALM\u27E9"},
    {0x200E, u"\u27E8LRM\u27E9"},
    {0x200F, u"\u27E8RLM\u27E9"},
    {0x202A, u"\u27E8LRE\u27E9"},
    {0x202B, u"\u27E8RLE\u27E9"},
    {0x202C, u"\u27E8PDF\u27E9"},
    {0x202D, u"\u27E8LRO\u27E9"},
    {0x202E, u"\u27E8RLO\u27E9"},
    {0x2066, u"\u27E8LRI\u27E9"},
    {0x2067, u"\u27E8RLI\u27E9"},
    {0x2068, u"\u27E8FSI\u27E9"},
    {0x2069, u"\u27E8PDI\u27E9"},
}};

// The pictures U+2400 to U+2421 of the control characters, indexed by character (DEL last).
constexpr std::u16string_view ControlPictures =
    u"\u2400\u2401\u2402\u2403\u2404\u2405\u2406\u2407\u2408\u2409\u240A\u240B\u240C\u240D\u240E\u240F"
    u"\u2410\u2411\u2412\u2413\u2414\u2415\u2416\u2417\u2418\u2419\u241A\u241B\u241C\u241D\u241E\u241F\u2421";

// Where a row that starts at start and may end at limit at the latest ends:
// after its last blank in its second half, else before the last character that
// starts a cluster.
std::size_t RowEnd(std::u16string_view text, std::size_t start, std::size_t limit) {
    if (limit >= text.size())
        return text.size();
    // The blank stays at the end of its row. With start 0 and limit 120, the blanks at 60 to 119
    // are considered, the last one first.
    for (std::size_t i = limit; i > start + (limit - start) / 2; --i) {
        if (text[i - 1] == u' ')
            return i;
    }
    // A position between the halves of a surrogate pair, or before a joining character, is no
    // place to break.
    for (std::size_t i = limit; i > start; --i) {
        std::size_t units = 0;
        if (!IsLowSurrogate(text[i]) && !JoinsPrevious(CharacterAt(text, i, units)))
            return i;
    }
    // One cluster fills the row. Cutting at the limit, which lies beyond start, still moves the
    // caller forward.
    return limit;
}

} // namespace

// The position must lie inside the text; callers step on by units.
char32_t CharacterAt(std::u16string_view text, std::size_t i, std::size_t& units) {
    char16_t c = text[i];
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
        units = 2;
        return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
    }
    units = 1;
    return c;
}

bool IsLayoutBreak(char32_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1;
}

bool IsDirectionalControl(char32_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

// The views point into constants, so they stay valid after the call.
std::u16string_view VisibleSymbol(char32_t c, bool directionalControls) {
    if ((c < 0x20 && c != u'\t'))
        return ControlPictures.substr(c, 1);
    // DEL follows the 32 pictures of 0x00 to 0x1F, hence index 0x20.
    if (c == 0x7F)
        return ControlPictures.substr(0x20, 1);
    if (c == 0x85 || c == 0x2028)
        return u"\u2424";
    if (c == 0x2029)
        return u"\u00B6";
    if (c == 0xFDD0 || c == 0xFDD1)
        return u"\uFFFD";
    if (directionalControls && IsDirectionalControl(c)) {
        for (const DirectionalName& name : DirectionalNames) {
            if (name.Character == c)
                return name.Symbol;
        }
    }
    return {};
}

std::u16string ShownLineText(std::u16string_view text, const TLineBounds& bounds) {
    std::u16string shown;
    shown.reserve(std::min(text.size(), bounds.Characters) + 1);
    std::size_t marks = 0;
    for (std::size_t i = 0, units = 0; i < text.size(); i += units) {
        const char32_t c = CharacterAt(text, i, units);
        std::u16string_view symbol = VisibleSymbol(c, bounds.ShowDirectionalControls);
        if (symbol.empty())
            symbol = text.substr(i, units);
        if (JoinsPrevious(c)) {
            // With 8 marks allowed, the ninth turns into "…" and later ones vanish until a
            // character that does not join resets the count. Marks at the very start of the text
            // count too.
            if (++marks > bounds.MarksPerCharacter) {
                if (marks == bounds.MarksPerCharacter + 1)
                    symbol = std::u16string_view(&CutMarkChar, 1);
                else
                    continue;
            }
        } else {
            marks = 0;
        }
        // Tested before appending, so a symbol such as "⟨RLO⟩" goes in whole or not at all. The
        // cut mark comes on top of the bound, which is why one more unit is reserved.
        if (shown.size() + symbol.size() > bounds.Characters) {
            shown += CutMarkChar;
            break;
        }
        shown += symbol;
    }
    return shown;
}

std::vector<std::u16string> TipRows(const std::vector<std::u16string_view>& texts, const TTipBounds& bounds) {
    std::vector<std::u16string> rows;
    const TLineBounds lineBounds{.Characters = bounds.TextCharacters,
                                 .MarksPerCharacter = bounds.MarksPerCharacter};
    // A width of 0 would give rows that take nothing from the text, so start would not advance.
    const std::size_t rowCharacters = std::max<std::size_t>(bounds.RowCharacters, 1);
    for (std::u16string_view text : texts) {
        const std::u16string shown = ShownLineText(text, lineBounds);
        std::size_t start = 0;
        // The body runs at least once, so an empty text still takes up an empty row.
        do {
            // Reached only when another row is due: exactly 24 rows stay as they are, while a 25th
            // turns the last one into "…". A bound of 0 rows gives no rows.
            if (rows.size() == bounds.Rows) {
                if (!rows.empty())
                    rows.back() = std::u16string(1, CutMarkChar);
                return rows;
            }
            const std::size_t end = RowEnd(shown, start, start + rowCharacters);
            rows.push_back(shown.substr(start, end - start));
            start = end;
        } while (start < shown.size());
    }
    return rows;
}

} // namespace gryndle
