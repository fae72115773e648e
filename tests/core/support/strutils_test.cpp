/*
 * Pins down the text helpers at their edges: number limits, bytes outside ASCII, empty input and
 * lengths beyond 255. Positions count from 1, so 0 is free to mean that nothing was found.
 */
#include "core/support/strutils.h"

#include <gtest/gtest.h>

#include <climits>

namespace gryndle {
namespace {

TEST(NumToStr, GivesPlainDecimalText) {
    EXPECT_EQ(NumToStr(0), "0");
    EXPECT_EQ(NumToStr(-42), "-42");
    // The smallest value has no positive counterpart in 32 bits, so negating it first would
    // overflow.
    EXPECT_EQ(NumToStr(INT32_MIN), "-2147483648");
    EXPECT_EQ(NumToStr(INT32_MAX), "2147483647");
}

TEST(UpperAscii, UpperCasesOnlyTheSmallLettersAToZ) {
    EXPECT_EQ(UpperAscii("abc xyz 09 !~"), "ABC XYZ 09 !~");
    // A conversion by a Latin-1 locale would change 0xE4 to 0xC4; these bytes must stay as they
    // are.
    EXPECT_EQ(UpperAscii("\xe4\xfc\x80\xff"), "\xe4\xfc\x80\xff");
    // The explicit length keeps the zero byte, which must not end the text.
    EXPECT_EQ(UpperAscii(std::string("a\0b", 3)), std::string("A\0B", 3));
}

struct TrimCase {
    std::string input;
    std::string trimBlanks;
    std::string cleanUpper;
};

TEST(Trimming, TrimBlanksAndCleanUpperFollowTheirOwnRules) {
    // TrimBlanks strips blanks and control characters from both ends only. CleanUpper trims just
    // blanks, then removes control and non-ASCII bytes everywhere, so " \t\r\n \x01" keeps the
    // blank between the control characters.
    const TrimCase cases[] = {
        {"", "", ""},
        {" \t\r\n \x01", "", " "},
        {"\ta b\r\n", "a b", "A B"},
        {" ab ", "ab", "AB"},
        // The tab is removed after the blanks were trimmed, so the blank behind it stays.
        {"\t ab", "ab", " AB"},
        {"ab \t", "ab", "AB "},
        {"\xe9t\xe9", "\xe9t\xe9", "T"},
        {"x\x7fy", "x\x7fy", "XY"},
    };
    for (const TrimCase& c : cases) {
        EXPECT_EQ(TrimBlanks(c.input), c.trimBlanks) << "TrimBlanks of [" << c.input << "]";
        EXPECT_EQ(CleanUpper(c.input), c.cleanUpper) << "CleanUpper of [" << c.input << "]";
    }
}

TEST(LastPos, FindsTheLastOccurrenceCountingFromOne) {
    EXPECT_EQ(LastPos(".", "a.b.c"), 4u);
    // Occurrences may overlap: "aa" starts at 1 and at 2.
    EXPECT_EQ(LastPos("aa", "aaa"), 2u);
    EXPECT_EQ(LastPos("ab", "abab"), 3u);
    EXPECT_EQ(LastPos("x", "abc"), 0u);
    EXPECT_EQ(LastPos("", "abc"), 0u);
    EXPECT_EQ(LastPos(".", ""), 0u);
    EXPECT_EQ(LastPos("abcd", "abc"), 0u);
    EXPECT_EQ(ReverseStr("abc"), "cba");
}

TEST(RightChars, TakesTheLastCharactersUpTo255) {
    EXPECT_EQ(RightChars("0000000012", 8), "00000012");
    EXPECT_EQ(RightChars("12345", 8), "12345");
    EXPECT_EQ(RightChars("abc", 0), "");
    EXPECT_EQ(RightChars("", 0), "");
    EXPECT_EQ(RightChars("abc", -1), "");
    std::string long300 = std::string(100, 'a') + std::string(200, 'b');
    // For n above 255, the 255 characters that begin n characters before the end.
    EXPECT_EQ(RightChars(long300, 260), std::string(60, 'a') + std::string(195, 'b'));
}

TEST(StartsWithUpper, ComparesTheTextUpperCased) {
    EXPECT_TRUE(StartsWithUpper("subject: Hi", "SUBJECT:"));
    EXPECT_TRUE(StartsWithUpper("To:", "TO:"));
    // The prefix occurs in this text, but not at its start.
    EXPECT_FALSE(StartsWithUpper("X-To: a", "TO:"));
    EXPECT_FALSE(StartsWithUpper("To", "TO:"));
}

} // namespace
} // namespace gryndle
