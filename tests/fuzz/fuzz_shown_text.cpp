// The bounds of shown text: whatever the UTF-16 input, a shown line holds no
// break and no directional control, no run of marks longer than its bound,
// and no more units than its bound; tooltip rows and viewer blocks keep theirs.

#include "core/dialog_rules/viewer_blocks.h"
#include "core/support/joining_characters.h"
#include "core/support/shown_text.h"
#include "fuzz_check.h"

#include <cstdint>
#include <string>

using namespace gryndle;

namespace {

struct Counts {
    std::size_t Breaks = 0;
    std::size_t DirectionalControls = 0;
    std::size_t LongestMarkRun = 0;
    std::size_t LongestLine = 0;
};

Counts Count(std::u16string_view text) {
    Counts counts;
    std::size_t run = 0;
    std::size_t line = 0;
    for (std::size_t i = 0, units = 0; i < text.size(); i += units) {
        const char32_t c = CharacterAt(text, i, units);
        counts.Breaks += c != u'\n' && IsLayoutBreak(c) ? 1 : 0;
        counts.DirectionalControls += IsDirectionalControl(c) ? 1 : 0;
        run = JoinsPrevious(c) ? run + 1 : 0;
        counts.LongestMarkRun = std::max(counts.LongestMarkRun, run);
        line = c == u'\n' ? 0 : line + units;
        counts.LongestLine = std::max(counts.LongestLine, line);
    }
    return counts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::u16string text(size / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    // The first unit chooses small bounds, so that short inputs reach them.
    const std::size_t small = text.empty() ? 4 : 1 + text.front() % 16;

    const TLineBounds bounds{.Characters = small * 4, .MarksPerCharacter = small % 4};
    const std::u16string shown = ShownLineText(text, bounds);
    const Counts line = Count(shown);
    FUZZ_CHECK(shown.find(u'\n') == std::u16string::npos && line.Breaks == 0);
    FUZZ_CHECK(line.DirectionalControls == 0);
    FUZZ_CHECK(line.LongestMarkRun <= bounds.MarksPerCharacter);
    FUZZ_CHECK(shown.size() <= bounds.Characters + 1);

    const TTipBounds tip{.RowCharacters = small + 1, .Rows = small, .TextCharacters = small * 8};
    const std::vector<std::u16string> rows = TipRows({text, text}, tip);
    FUZZ_CHECK(rows.size() <= tip.Rows);
    for (const std::u16string& row : rows) {
        FUZZ_CHECK(row.size() <= tip.RowCharacters);
        FUZZ_CHECK(Count(row).Breaks == 0 && row.find(u'\n') == std::u16string::npos);
    }

    TViewerBlocks blocks(small * 4, small % 4);
    // Parts come from a decoder, which never splits a surrogate pair between them.
    std::size_t half = text.size() / 2;
    if (half > 0 && text[half - 1] >= 0xD800 && text[half - 1] <= 0xDBFF)
        --half;
    std::u16string ready = blocks.Prepare(std::u16string_view(text).substr(0, half));
    ready += blocks.Prepare(std::u16string_view(text).substr(half));
    const Counts viewer = Count(ready);
    FUZZ_CHECK(viewer.Breaks == 0);
    FUZZ_CHECK(viewer.LongestMarkRun <= small % 4 + 1);
    // A line goes past the block length only by the marks of its last character.
    FUZZ_CHECK(viewer.LongestLine <= small * 4 + 2 * (small % 4 + 1));
    FUZZ_CHECK(blocks.Units() == ready.size());
    return 0;
}
