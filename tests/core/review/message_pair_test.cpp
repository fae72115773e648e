/*
 * Checks reading a message and its envelope with the default limits, and fitting text into a
 * width. The readers take files written to a temporary folder and return trimmed lines, picked
 * header fields and the joined sender and recipient texts. A missing file must raise an error, not
 * give an empty result.
 */
#include "core/platform/errors.h"
#include "core/review/log_line_layout.h"
#include "core/review/message_pair.h"
#include "testkit/tempdir.h"

#include <gtest/gtest.h>

#include <random>

namespace gryndle {
namespace {

using testkit::TempDir;
using testkit::WriteFile;

std::string Body(int lines) {
    std::string body;
    for (int i = 1; i <= lines; ++i)
        body += "body " + std::to_string(i) + "\r\n";
    return body;
}

TEST(ReadMessageFile, ShowsAtMostTheFirstHundredBodyLines) {
    TempDir dir;
    // The counts cover no body at all, a single line, both sides of the limit of 100 and a clear
    // excess.
    for (int lines : {0, 1, 100, 101, 150}) {
        WriteFile(dir / "A.MSG", "Subject: x\r\n\r\n" + Body(lines));
        TMessageContent content = ReadMessageFile(dir / "A.MSG");
        ASSERT_EQ(content.BodyLines.size(), static_cast<std::size_t>(std::min(lines, 100))) << lines;
        if (lines > 0) {
            EXPECT_EQ(content.BodyLines.front(), "body 1");
            EXPECT_EQ(content.BodyLines.back(), "body " + std::to_string(std::min(lines, 100)));
        }
        EXPECT_EQ(content.HeaderLines, (std::vector<std::string>{"Subject: x", ""}));
    }
}

TEST(ReadMessageFile, PicksOutTheLastHeaderLineOfEachKindAsWritten) {
    TempDir dir;
    // The line of blank and tab ends the header, so the last subject belongs to the body. Of the
    // two "To:" lines the later one is picked, trimmed but with its capitals kept.
    WriteFile(dir / "A.MSG", "  subject: Hello \r\n"
                             "To: first@example\r\n"
                             "X-To: not-this@example\r\n"
                             "\tTO: second@example\r\n"
                             "From: sender@example\r\n"
                             "x-antirelay: refused 192.0.2.1\r\n"
                             "  folded continuation\r\n"
                             " \t \r\n"
                             "Subject: in the body\r\n");
    TMessageContent content = ReadMessageFile(dir / "A.MSG");
    EXPECT_EQ(content.Subject, "subject: Hello");
    EXPECT_EQ(content.To, "TO: second@example");
    EXPECT_EQ(content.From, "From: sender@example");
    EXPECT_EQ(content.AntiRelay, "x-antirelay: refused 192.0.2.1");
    ASSERT_EQ(content.HeaderLines.size(), 8u);
    EXPECT_EQ(content.HeaderLines[6], "folded continuation");
    EXPECT_EQ(content.HeaderLines.back(), "");
    EXPECT_EQ(content.BodyLines, (std::vector<std::string>{"Subject: in the body"}));
}

TEST(ReadMessageFile, TakesAFileWithoutEmptyLineAsAllHeader) {
    TempDir dir;
    WriteFile(dir / "A.MSG", "Subject: a\nTo: b\nbody-looking line");
    TMessageContent content = ReadMessageFile(dir / "A.MSG");
    // Without an empty line nothing can be body, and the last line counts even with no line end.
    EXPECT_EQ(content.HeaderLines.size(), 3u);
    EXPECT_TRUE(content.BodyLines.empty());
}

TEST(ReadEnvelopeFile, AppendsEachSenderAndRecipientAfterABlank) {
    TempDir dir;
    WriteFile(dir / "A.RCP", "Return-Path: <x>\r\n"
                             "other: line\r\n"
                             "Recipient: <a@example>\r\n"
                             "  RECIPIENT:<b@example>  \r\n");
    TEnvelope envelope = ReadEnvelopeFile(dir / "A.RCP");
    EXPECT_EQ(envelope.SMTPFrom, "MAIL FROM:  <x>");
    // Each value is added behind one blank and keeps the blank it had after its colon, so the
    // first address has two before it and the second has one.
    EXPECT_EQ(envelope.SMTPTo, "RCPT TO:  <a@example> <b@example>");
}

TEST(ReadMessagePair, RaisesFileNotFoundForAMissingFile) {
    TempDir dir;
    // The plus makes function pointers of the lambdas, giving the list one common element type.
    for (auto read : {+[](const std::string& p) { ReadMessageFile(p); },
                      +[](const std::string& p) { ReadEnvelopeFile(p); }}) {
        try {
            read(dir / "GONE.MSG");
            ADD_FAILURE() << "read a missing file";
        } catch (const EInOutError& error) {
            EXPECT_STREQ(error.what(), "File not found");
        }
    }
}

TEST(FittingPrefixLength, SplitsWhereRemovingOneCharacterAtATimeWould) {
    std::mt19937 random(11);
    for (int round = 0; round < 300; ++round) {
        std::size_t length = random() % 3000;
        std::vector<int> prefixWidth(length + 1, 0);
        // Characters are 0 to 8 wide, so a longer prefix is never narrower, which is what lets a
        // search skip ahead.
        for (std::size_t i = 1; i <= length; ++i)
            prefixWidth[i] = prefixWidth[i - 1] + static_cast<int>(random() % 9);
        int maxWidth = static_cast<int>(random() % 2000);
        std::size_t walked = length;
        while (walked > 0 && prefixWidth[walked] > maxWidth)
            --walked;
        std::size_t measuredUpTo = 0;
        std::size_t fitted = FittingPrefixLength(length, maxWidth, [&](std::size_t n) {
            measuredUpTo = std::max(measuredUpTo, n);
            return prefixWidth[n];
        });
        EXPECT_EQ(fitted, walked) << "round " << round;
        // This bounds the work: with no character fitting, no prefix longer than 65 may be
        // measured.
        EXPECT_LE(measuredUpTo, std::max<std::size_t>(2 * walked + 64, 64) + 1) << "round " << round;
    }
}

} // namespace
} // namespace gryndle
