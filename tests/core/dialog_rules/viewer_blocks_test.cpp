#include "core/dialog_rules/viewer_blocks.h"
#include "core/support/joining_characters.h"
#include "core/support/shown_text.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace gryndle {
namespace {

// The blocks of a text box given the text: the line feed and the other characters it starts a block at.
std::size_t TextBoxBlocks(std::u16string_view text) {
    return 1 + static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char16_t c) {
               return c == u'\n' || c == u'\r' || c == u'\u2029' || c == u'\uFDD0' || c == u'\uFDD1';
           }));
}

TEST(TViewerBlocks, KeepsLineFeedsAsTheOnlyBlockEndsAndShowsTheRest) {
    TViewerBlocks blocks;
    EXPECT_EQ(blocks.Prepare(u"a\u2029b\u2028c\uFDD0d\x0b\x0c\u0085\te\nf"),
              u"a\u00B6b\u2424c\uFFFDd\u240B\u240C\u2424\te\n");
    // Directional controls are the file's own: each line is a paragraph of its own.
    EXPECT_EQ(blocks.Prepare(u"\u202Ex"), u"f\u202Ex");
    EXPECT_EQ(blocks.Blocks(), 2u);
    EXPECT_EQ(blocks.Column(), 3u);
}

TEST(TViewerBlocks, BreaksLongLinesAcrossPartsWithoutSplittingACharacter) {
    TViewerBlocks blocks(4);
    std::u16string shown = blocks.Prepare(u"abc");
    shown += blocks.Prepare(u"de\U0001F600fghij\nkl");
    shown += blocks.TakeHeld();
    EXPECT_EQ(shown, u"abcd\ne\U0001F600f\nghij\nkl");
    EXPECT_EQ(blocks.Blocks(), 4u);
    EXPECT_EQ(blocks.Units(), shown.size());
    // Marks stay with their character past the block length.
    TViewerBlocks marked(4, 8);
    std::u16string markedShown = marked.Prepare(u"abcd\u0301\u0301e");
    markedShown += marked.TakeHeld();
    EXPECT_EQ(markedShown, u"abcd\u0301\u0301\ne");
}

TEST(TViewerBlocks, CutsRunsOfMarksAlsoAcrossParts) {
    TViewerBlocks blocks(ViewerBlockLength, 3);
    std::u16string shown = blocks.Prepare(u"a\u0301\u0301");
    shown += blocks.Prepare(u"\u0301\u0301\u0301\u0301b\u0301\nc\u0301");
    shown += blocks.TakeHeld();
    EXPECT_EQ(shown, u"a\u0301\u0301\u0301\u2026b\u0301\nc\u0301");
}

TEST(TViewerBlocks, HostileFilesMakeNoMoreBlocksThanTheirLinesAndLength) {
    const std::size_t length = 1024;
    TViewerBlocks blocks(length);
    const std::u16string separators(64 * 1024, u'\u2029');
    const std::u16string marks = u"x" + std::u16string(64 * 1024, u'\u0301') + u"\n";
    std::size_t shownBlocks = 1;
    std::size_t shownUnits = 0;
    for (const std::u16string& part : {separators, marks, separators}) {
        const std::u16string shown = blocks.Prepare(part);
        shownBlocks += TextBoxBlocks(shown) - 1;
        shownUnits += shown.size();
    }
    shownUnits += blocks.TakeHeld().size();
    EXPECT_EQ(shownBlocks, blocks.Blocks());
    // One line feed of the file, and one break per block length of its text.
    EXPECT_LE(blocks.Blocks(), 2 + shownUnits / length + 1);
    // Each separator one symbol, the marks cut after eight, and the breaks put in.
    EXPECT_LE(shownUnits, 2 * separators.size() + 11 + blocks.Blocks());
}

// The text box lays out again a block that a later part goes on in: each part
// ends at its last block end, and only a part without one goes on the open block.
TEST(TViewerBlocks, EndsEachPartAtItsLastBlockEnd) {
    struct Case {
        std::u16string_view part;
        std::u16string_view shown;
    };
    const Case cases[] = {
        {u"ab\ncd", u"ab\n"},
        {u"ef", u"cdef"}, // no block end: all of it, after what was held back
        {u"ghijkl", u"\nghij\n"},
        {u"mn\nop\nq", u"klmn\nop\n"},
        {u"", u"q"},
        {u"r\ns", u"r\n"},
    };
    TViewerBlocks blocks(4);
    std::u16string all;
    for (const Case& c : cases) {
        const std::u16string shown = blocks.Prepare(c.part);
        EXPECT_EQ(shown, c.shown) << std::string(c.part.begin(), c.part.end());
        all += shown;
    }
    EXPECT_EQ(blocks.Column(), 1u);
    EXPECT_EQ(blocks.TakeHeld(), u"s");
    EXPECT_EQ(blocks.TakeHeld(), u"");
    EXPECT_EQ(blocks.Units(), all.size() + 1);
}

TEST(ViewerHeadroom, GrowsWithWhatTheTextBoxHolds) {
    EXPECT_LT(ViewerHeadroom(0, 1, 1024), ViewerHeadroom(1 << 20, 1, 1024));
    EXPECT_LT(ViewerHeadroom(1 << 20, 1, 1024), ViewerHeadroom(1 << 20, 1 << 20, 1024));
    EXPECT_GE(ViewerHeadroom(100u << 20, 1, 0), 2 * (200u << 20));
}

} // namespace
} // namespace gryndle
