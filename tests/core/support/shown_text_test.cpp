/*
 * Checks how untrusted text is made fit for display. ShownLineText turns a text into one line:
 * breaks and control characters become visible symbols, long runs of marks are cut, and the whole
 * is bounded in length. TipRows spreads several texts over a bounded number of rows. The fixed
 * cases run as one parameterised test, and larger inputs check the bounds themselves.
 */
#include "core/support/joining_characters.h"
#include "core/support/shown_text.h"
#include "testkit/mark_runs.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace gryndle {
namespace {

// The text in UTF-8, for readable failures.
std::string Utf8(std::u16string_view text) {
    std::string bytes;
    // CharacterAt reports through units how many UTF-16 units the character took, and the loop
    // moves on by that number, so a surrogate pair is read once.
    for (std::size_t i = 0, units = 0; i < text.size(); i += units) {
        char32_t c = CharacterAt(text, i, units);
        if (c < 0x80) {
            bytes += static_cast<char>(c);
        } else if (c < 0x800) {
            bytes += static_cast<char>(0xC0 | (c >> 6));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // U+2400, for example, becomes E2 90 80: the top 4 bits, then two groups of 6.
            bytes += static_cast<char>(0xE0 | (c >> 12));
            bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // U+1F600 becomes F0 9F 98 80, with 3 bits in the first byte and 6 in each of the
            // others.
            bytes += static_cast<char>(0xF0 | (c >> 18));
            bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return bytes;
}

// Bounds comes last and has a default, so a case names only the bounds it needs. Name becomes part
// of the test's name, so it must be unique and made of letters and digits.
struct LineCase {
    const char* Name;
    std::u16string Text;
    std::u16string Shown;
    TLineBounds Bounds{};
};

// GoogleTest finds this overload by the argument's type and prints the name instead of the raw
// bytes of the struct.
void PrintTo(const LineCase& c, std::ostream* out) {
    *out << c.Name;
}

class ShownLineTextTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ShownLineTextTest, Shows) {
    EXPECT_EQ(Utf8(ShownLineText(GetParam().Text, GetParam().Bounds)), Utf8(GetParam().Shown));
}

const std::u16string Acute(20, u'\u0301');

// The cut mark comes on top of the bound: five characters and the mark make six. A symbol is kept
// whole or dropped, so "ab" plus the five units of the RLO symbol exceeds 5 and leaves "ab" and
// the mark. However many marks are cut from a run, one cut mark replaces them. The text with a
// zero character needs its explicit length, since the literal would otherwise end there.
INSTANTIATE_TEST_SUITE_P(
    Lines, ShownLineTextTest,
    ::testing::Values(
        LineCase{"PlainTextStays", u"Subject: Hello\tthere", u"Subject: Hello\tthere"},
        LineCase{"EveryLayoutBreakShowsAsASymbol", u"a\nb\rc\vd\fe\u0085f\u2028g\u2029h\uFDD0i\uFDD1j",
                 u"a\u240Ab\u240Dc\u240Bd\u240Ce\u2424f\u2424g\u00B6h\uFFFDi\uFFFDj"},
        LineCase{"ControlCharactersShowAsPictures", std::u16string(u"a\0b\x1b\x7f", 5),
                 u"a\u2400b\u241B\u2421"},
        LineCase{"DirectionalControlsShowByName", u"Invoice \u202Efdp.exe \u2066x\u2069 \u200E\u200F\u061C",
                 u"Invoice \u27E8RLO\u27E9fdp.exe \u27E8LRI\u27E9x\u27E8PDI\u27E9 "
                 u"\u27E8LRM\u27E9\u27E8RLM\u27E9\u27E8ALM\u27E9"},
        LineCase{"DirectionalControlsStayWhenNotAsked", u"a\u202Eb\u2029c", u"a\u202Eb\u00B6c",
                 TLineBounds{.ShowDirectionalControls = false}},
        LineCase{"MarksUpToTheBoundStay", u"e\u0301\u0302\u0303", u"e\u0301\u0302\u0303",
                 TLineBounds{.MarksPerCharacter = 3}},
        LineCase{"ALongerRunOfMarksIsCutAndMarked", u"a" + Acute + u"b\u05B0\u05B0\u05B0\u05B0c",
                 u"a\u0301\u0301\u0301\u2026b\u05B0\u05B0\u05B0\u2026c", TLineBounds{.MarksPerCharacter = 3}},
        LineCase{"JoinersAndEmojiModifiersCountAsMarks", u"x\u200D\u200D\u200D\U0001F3FB",
                 u"x\u200D\u200D\u2026", TLineBounds{.MarksPerCharacter = 2}},
        LineCase{"ALongLineIsCutAndMarked", u"abcdefgh", u"abcde\u2026", TLineBounds{.Characters = 5}},
        LineCase{"ASymbolCountsItsOwnLength", u"ab\u202Ecd", u"ab\u2026", TLineBounds{.Characters = 5}},
        LineCase{"APairIsNeverSplit", u"abcd\U0001F600", u"abcd\u2026", TLineBounds{.Characters = 5}},
        LineCase{"ALoneSurrogateStays",
                 u"a\xD800"
                 u"b",
                 u"a\xD800"
                 u"b"}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.Name); });

// What the layout would break a line at, after the text was shown as one line.
std::size_t LayoutBreaks(std::u16string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char16_t c) { return IsLayoutBreak(c); }));
}

using testkit::LongestMarkRun;

TEST(ShownLineText, HostileShapesComeOutAsOneBoundedLine) {
    const TLineBounds bounds;
    std::u16string separators(16 * 1024, u'\u2029');
    std::u16string marks(1 + 16 * 1024, u'\u064E');
    // The run needs a base character to belong to.
    marks[0] = u'a';
    std::u16string mixed;
    while (mixed.size() < 64 * 1024)
        mixed += u"x\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u2028\r\n\u202E";
    for (const std::u16string& text : {separators, marks, mixed}) {
        const std::u16string shown = ShownLineText(text);
        EXPECT_EQ(LayoutBreaks(shown), 0u);
        // The call above passes no bounds, so the default ones are the limits to compare with.
        EXPECT_LE(LongestMarkRun(shown), bounds.MarksPerCharacter);
        // The extra one is the cut mark.
        EXPECT_LE(shown.size(), bounds.Characters + 1);
    }
}

TEST(TipRows, WrapsEachTextIntoBoundedRowsThatGiveItBack) {
    const TTipBounds bounds{.RowCharacters = 10, .Rows = 6, .TextCharacters = 40};
    std::vector<std::u16string> rows = TipRows({u"Subject: cheap watches now", u"short"}, bounds);
    // After the last blank in the second half of a row, else at the row's end.
    EXPECT_EQ(rows, (std::vector<std::u16string>{u"Subject: ", u"cheap ", u"watches ", u"now", u"short"}));

    rows = TipRows({u"aaaaaaaaa\u0301\u0301bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"}, bounds);
    // Marks stay with their character; the text is cut at its bound and marked.
    ASSERT_EQ(rows.size(), 5u);
    // The ninth "a" and its two marks would make 11 units, so all three move to the next row,
    // which then holds them and seven "b".
    EXPECT_EQ(rows[0], u"aaaaaaaa");
    EXPECT_EQ(rows[1], u"a\u0301\u0301bbbbbbb");
    std::u16string joined;
    for (const std::u16string& row : rows)
        joined += row;
    // 40 characters and the cut mark make 41, spread over rows of 8, 10, 10, 10 and 3.
    EXPECT_EQ(joined.size(), bounds.TextCharacters + 1);
    EXPECT_EQ(joined.back(), CutMarkChar);
}

TEST(TipRows, StopsAtTheRowBoundWithARowThatSaysSo) {
    const TTipBounds bounds{.RowCharacters = 20, .Rows = 4};
    const std::u16string feeds(12000, u'\n');
    const std::u16string separators = u"subject " + std::u16string(2090, u'\u2028');
    // The views point into feeds and separators, which must outlive the loop.
    for (const auto& texts :
         {std::vector<std::u16string_view>{feeds}, std::vector<std::u16string_view>{u"a", separators},
          std::vector<std::u16string_view>{u"1", u"2", u"3", u"4", u"5"}}) {
        const std::vector<std::u16string> rows = TipRows(texts, bounds);
        ASSERT_EQ(rows.size(), bounds.Rows);
        // The last permitted row is given up for the mark: five texts come out as three rows and
        // the mark.
        EXPECT_EQ(rows.back(), std::u16string(1, CutMarkChar));
        for (const std::u16string& row : rows) {
            EXPECT_LE(row.size(), bounds.RowCharacters);
            EXPECT_EQ(LayoutBreaks(row), 0u);
        }
    }
    // Four texts fill the four rows exactly; nothing is left out, so no mark appears.
    EXPECT_EQ(TipRows({u"1", u"2", u"3", u"4"}, bounds),
              (std::vector<std::u16string>{u"1", u"2", u"3", u"4"}));
}

} // namespace
} // namespace gryndle
