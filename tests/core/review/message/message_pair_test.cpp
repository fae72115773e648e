/*
 * Checks what the display gets from a message file and its envelope file: header and body lines,
 * the picked Subject, To, From and X-AntiRelay lines, and the joined sender and recipients. Most
 * tests write a file into a temporary folder, read it back through ReadMessageFile or
 * ReadEnvelopeFile and compare the result with literal text or with a simple reference computed
 * beside it. Several pass their own TShownLimits, so that cuts and the read budget are reached
 * with small or exactly known sizes. The last test covers FittingPrefixLength, which works on
 * measured widths and needs no file.
 */
#include "core/platform/errors.h"
#include "core/review/log/log_line_layout.h"
#include "core/review/message/message_pair.h"
#include "core/support/strutils.h"
#include "testkit/tempdir.h"

#include <gtest/gtest.h>

#include <random>

namespace gryndle {
namespace {

using testkit::TempDir;
using testkit::WriteFile;

// Numbers the lines from 1, so that a test can tell from the last line kept where reading stopped.
// Zero lines give an empty string.
std::string Body(int lines) {
    std::string body;
    for (int i = 1; i <= lines; ++i)
        body += "body " + std::to_string(i) + "\r\n";
    return body;
}

TEST(ReadMessageFile, ShowsAtMostTheFirstHundredBodyLines) {
    TempDir dir;
    // 100 and 101 lie on either side of the limit; 0 leaves a message that ends with the blank
    // line after its header.
    for (int lines : {0, 1, 100, 101, 150}) {
        WriteFile(dir / "A.MSG", "Subject: x\r\n\r\n" + Body(lines));
        TMessageContent content = ReadMessageFile(dir / "A.MSG");
        ASSERT_EQ(content.BodyLines.size(), static_cast<std::size_t>(std::min(lines, 100))) << lines;
        // front() and back() need at least one line, so the case without a body skips them.
        if (lines > 0) {
            EXPECT_EQ(content.BodyLines.front(), "body 1");
            EXPECT_EQ(content.BodyLines.back(), "body " + std::to_string(std::min(lines, 100)));
        }
        // The blank line that ends the header is itself kept, as an empty last entry.
        EXPECT_EQ(content.HeaderLines, (std::vector<std::string>{"Subject: x", ""}));
    }
}

// A prefix counts only at the start of the trimmed line and in either letter case, so X-To is not
// taken for To. The later TO line replaces the first one. The line of blanks and a tab trims to
// nothing and so ends the header, which keeps the Subject line after it out of the picks.
TEST(ReadMessageFile, PicksOutTheLastHeaderLineOfEachKindAsWritten) {
    TempDir dir;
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
    // Seven lines with text and the blank one that ends the header; the folded line stays an entry
    // of its own instead of joining the line before it.
    ASSERT_EQ(content.HeaderLines.size(), 8u);
    EXPECT_EQ(content.HeaderLines[6], "folded continuation");
    EXPECT_EQ(content.HeaderLines.back(), "");
    EXPECT_EQ(content.BodyLines, (std::vector<std::string>{"Subject: in the body"}));
}

// Bare LF line ends are accepted too, and the last line counts although nothing ends it.
TEST(ReadMessageFile, TakesAFileWithoutEmptyLineAsAllHeader) {
    TempDir dir;
    WriteFile(dir / "A.MSG", "Subject: a\nTo: b\nbody-looking line");
    TMessageContent content = ReadMessageFile(dir / "A.MSG");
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
    // One blank is added before each value, and the value keeps the blank it had after its colon,
    // hence two here. The second recipient has none after its colon, so a single blank stands
    // before <b@example> below.
    EXPECT_EQ(envelope.SMTPFrom, "MAIL FROM:  <x>");
    EXPECT_EQ(envelope.SMTPTo, "RCPT TO:  <a@example> <b@example>");
}

// What the display keeps of one line, as reading it whole and cutting it would give.
std::string Expected(const std::string& raw, const TShownLimits& limits) {
    // Trimming comes before the length test: blanks around a line neither use up its length nor
    // cause a cut mark.
    std::string line = TrimBlanks(raw);
    return line.size() <= limits.LineLength ? line : line.substr(0, limits.LineLength) + limits.CutMark;
}

TEST(ReadMessageFile, CutsLongLinesAlikeWhateverPiecesTheyAreReadIn) {
    // The lines sit around the limit of 10 set below. "exactly10!" has ten characters and stays
    // whole; "eleven char" becomes "eleven cha[cut]". Ten digits followed by blanks get no mark,
    // whereas the blanks between a and b count, because text follows them; a reader working in
    // pieces learns which it is only later.
    const std::string lines[] = {
        "",
        "short",
        "  exactly10 ",
        "exactly10!",
        "eleven char",
        std::string(40, ' ') + "Subject: behind blanks" + std::string(30, '\t'),
        "To: " + std::string(30, 'x') + "   ",
        std::string(50, ' '),
        "a" + std::string(9, ' ') + std::string(20, ' ') + "b",
        "0123456789" + std::string(25, ' '),
        std::string("\0\0x\0", 4),
    };
    TempDir dir;
    // Each round starts the list at another line, so every line is once the first and meets the
    // block borders at other offsets.
    for (std::size_t first = 0; first < std::size(lines); ++first) {
        std::string text;
        for (std::size_t i = 0; i < std::size(lines); ++i) {
            const std::string& line = lines[(first + i) % std::size(lines)];
            text += line + "\r\n";
        }
        WriteFile(dir / "A.MSG", "X: " + text); // the first line is never empty: all of it is header
        // A block of 1 byte separates even the CR from its LF, while the largest holds the whole
        // file.
        for (std::size_t blockSize : {1, 2, 3, 7, 64, 1 << 20}) {
            TShownLimits limits;
            limits.LineLength = 10;
            limits.CutMark = "[cut]";
            limits.BlockSize = blockSize;
            TMessageContent content = ReadMessageFile(dir / "A.MSG", limits);
            std::vector<std::string> shown;
            for (std::size_t i = 0; i < std::size(lines); ++i) {
                std::string line = (i == 0 ? "X: " : "") + lines[(first + i) % std::size(lines)];
                shown.push_back(Expected(line, limits));
                // A line that trims to nothing ends the header, so the expected lines end there as
                // well, with that empty line included.
                if (shown.back().empty())
                    break;
            }
            EXPECT_EQ(content.HeaderLines, shown) << "first " << first << ", block size " << blockSize;
        }
    }
}

#ifndef _WIN32
// A line read in pieces is cut where a line read whole is: at a whole UTF-8 character.
TEST(ReadMessageFile, CutsALongUtf8LineAtAWholeCharacterWhateverPiecesItIsReadIn) {
    // These are 10 bytes, and each accented letter adds 2. With a limit of 17, three letters reach
    // 16 and a fourth would need 18, so the cut falls one byte short of the limit.
    std::string line = "Subject: x";
    for (int i = 0; i < 20; ++i)
        line += "\xC3\xA9";
    for (std::size_t blockSize : {4, 1 << 20}) {
        TShownLimits limits;
        limits.LineLength = 17;
        limits.CutMark = "[cut]";
        limits.BlockSize = blockSize;
        const TMessageContent content = ReadMessageText(line + "\r\n\r\nbody\r\n", limits);
        EXPECT_EQ(content.Subject, "Subject: x\xC3\xA9\xC3\xA9\xC3\xA9[cut]") << "block size " << blockSize;
    }
}
#endif

// Two things are kept apart here: how much the panes hold, which is bounded, and which lines are
// picked, which must not suffer from the size of other lines or from the panes being full.
TEST(ReadMessageFile, KeepsWhatTheDisplayShowsOfHostileShapesAndPicksTheRightLines) {
    TempDir dir;
    const TShownLimits limits;
    const std::string huge(5 << 20, 'x');
    const std::string cut = huge.substr(0, limits.LineLength) + "...";

    WriteFile(dir / "A.MSG", "Subject: " + huge + "\r\nTo: <to@example>\r\n\r\nbody " + huge + "\r\nend\r\n");
    TMessageContent content = ReadMessageFile(dir / "A.MSG");
    EXPECT_EQ(content.Subject, ("Subject: " + huge).substr(0, limits.LineLength) + "...");
    EXPECT_EQ(content.HeaderLines, (std::vector<std::string>{content.Subject, "To: <to@example>", ""}));
    EXPECT_EQ(content.To, "To: <to@example>");
    EXPECT_EQ(content.BodyLines,
              (std::vector<std::string>{("body " + huge).substr(0, limits.LineLength) + "...", "end"}));

    // A huge line of any kind, or a huge run of blanks, leaves the picks after it alone.
    WriteFile(dir / "A.MSG", "X-Junk: " + huge + "\n" + std::string(3 << 20, ' ') + "subject: after\t\n" +
                                 "From: <x>" + std::string(3 << 20, ' ') + "\n" + std::string(2 << 20, '\t') +
                                 "\nbody\n");
    content = ReadMessageFile(dir / "A.MSG");
    EXPECT_EQ(content.HeaderLines,
              (std::vector<std::string>{("X-Junk: " + huge).substr(0, limits.LineLength) + "...",
                                        "subject: after", "From: <x>", ""}));
    EXPECT_EQ(content.Subject, "subject: after");
    EXPECT_EQ(content.From, "From: <x>");
    EXPECT_EQ(content.BodyLines, (std::vector<std::string>{"body"}));

    // All header: the pane keeps its first lines and one mark, the picks come from the last lines.
    std::string header;
    for (int i = 0; i < 200000; ++i)
        header += "Received: from relay" + std::to_string(i) + ".example by mx.example\r\n";
    WriteFile(dir / "A.MSG",
              "Subject: first\r\n" + header + "Subject: last\r\nX-AntiRelay: refused\r\nnot a body");
    content = ReadMessageFile(dir / "A.MSG");
    // The one entry beyond the limit is the mark. No blank line follows it, because this file's
    // header never ends.
    ASSERT_EQ(content.HeaderLines.size(), limits.HeaderLines + 1);
    EXPECT_EQ(content.HeaderLines.front(), "Subject: first");
    EXPECT_EQ(content.HeaderLines.back(), "...");
    EXPECT_EQ(content.Subject, "Subject: last");
    EXPECT_EQ(content.AntiRelay, "X-AntiRelay: refused");
    EXPECT_TRUE(content.BodyLines.empty());

    // Lines just short of the cut reach the byte budget first; the empty line still ends the header pane.
    const std::string pad = "X-Pad: " + std::string(limits.LineLength - 1024, 'p');
    header.clear();
    // Twice as many lines as the byte budget holds, so the To line after them lies well beyond
    // what the pane keeps and must still be picked.
    for (std::size_t i = 0; i < 2 * limits.HeaderBytes / pad.size(); ++i)
        header += pad + "\n";
    WriteFile(dir / "A.MSG", header + "To: <last@example>\n\nbody\n");
    content = ReadMessageFile(dir / "A.MSG");
    // The two entries taken off are the mark and the empty line that ends the header. What remains
    // is the number of whole pad lines that fit into HeaderBytes.
    std::size_t kept = content.HeaderLines.size() - 2;
    EXPECT_EQ(kept, limits.HeaderBytes / pad.size());
    EXPECT_EQ(content.HeaderLines[kept], "...");
    EXPECT_EQ(content.HeaderLines.back(), "");
    EXPECT_EQ(content.To, "To: <last@example>");
    EXPECT_EQ(content.BodyLines, (std::vector<std::string>{"body"}));
}

TEST(ReadEnvelopeFile, StopsOnceTheRecipientsHoldMoreThanAnyWindowShows) {
    TempDir dir;
    const TShownLimits limits;
    std::string recipients = "Return-Path: <x>\r\n";
    for (int i = 0; i < 200000; ++i)
        recipients += "Recipient: <r" + std::to_string(i) + "@example>\r\n";
    WriteFile(dir / "A.RCP", recipients + "Return-Path: <after@example>\r\n");
    TEnvelope envelope = ReadEnvelopeFile(dir / "A.RCP");
    EXPECT_EQ(envelope.SMTPFrom, "MAIL FROM:  <x>") << "nothing after the cut is read";
    // A full recipient list is cut at LineLength and followed by the three dots. It ends the
    // reading, which is why the second Return-Path leaves no trace in the sender.
    ASSERT_EQ(envelope.SMTPTo.size(), limits.LineLength + 3);
    EXPECT_EQ(envelope.SMTPTo.substr(0, 36), "RCPT TO:  <r0@example>  <r1@example>");
    EXPECT_EQ(envelope.SMTPTo.substr(limits.LineLength), "...");

    // A sender too long to show is cut and stops growing, yet hides no recipient behind it.
    WriteFile(dir / "A.RCP", "Return-Path: " + std::string(5 << 20, 's') +
                                 "\r\nReturn-Path: <second@example>\r\nRecipient: <late@example>\r\n");
    envelope = ReadEnvelopeFile(dir / "A.RCP");
    // The kept start of the cut line, marked once.
    const std::string& from = envelope.SMTPFrom;
    EXPECT_EQ(from.substr(0, 12), "MAIL FROM:  ");
    // From offset 12, just behind the label and its two blanks, there is nothing but s up to the
    // three dots. Had the second sender been appended, another character would turn up earlier.
    EXPECT_EQ(from.find_first_not_of('s', 12), from.size() - 3);
    EXPECT_EQ(from.substr(from.size() - 3), "...");
    EXPECT_GE(from.size(), limits.LineLength);
    EXPECT_LE(from.size(), limits.LineLength + 3);
    EXPECT_EQ(envelope.SMTPTo, "RCPT TO:  <late@example>");
}

// A file that goes on beyond the read budget: what was read, then the line that says so.
TEST(ReadMessagePair, StopsAtTheReadBudgetAndSaysTheRestWasNotRead) {
    TempDir dir;
    // The budget is 1 MB and the endless run below is 4 MB, so a file that holds it passes the
    // budget wherever the run starts.
    const TShownLimits limits{.BlockSize = 4096, .ReadBudget = 1 << 20};
    const std::string notRead = NotReadLine(limits);
    EXPECT_EQ(notRead, "... The rest of the file was not read: it goes on beyond 1 MB.");
    const std::string endless(4 << 20, 'x');

    // An endless header line: the picks come from the part read, not from the lines after it.
    WriteFile(dir / "A.MSG", "Subject: early\r\nX-Junk: " + endless + "\r\nSubject: late\r\n\r\nbody\r\n");
    TMessageContent content = ReadMessageFile(dir / "A.MSG", limits);
    EXPECT_TRUE(content.RestNotRead);
    ASSERT_EQ(content.HeaderLines.size(), 3u);
    EXPECT_EQ(content.HeaderLines[0], "Subject: early");
    // "X-Junk: " takes 8 bytes of LineLength, which leaves LineLength - 8 for the x. The line is
    // cut as any long line is, and the notice follows as an entry of its own.
    EXPECT_EQ(content.HeaderLines[1], "X-Junk: " + std::string(limits.LineLength - 8, 'x') + "...");
    EXPECT_EQ(content.HeaderLines[2], notRead);
    EXPECT_EQ(content.Subject, "Subject: early");
    EXPECT_TRUE(content.BodyLines.empty());

    // An endless body line after the header: the body ends with the line.
    WriteFile(dir / "B.MSG", "Subject: s\r\n\r\nfirst\r\n" + endless);
    content = ReadMessageFile(dir / "B.MSG", limits);
    EXPECT_TRUE(content.RestNotRead);
    EXPECT_EQ(content.HeaderLines, (std::vector<std::string>{"Subject: s", ""}));
    // The three are "first", the cut endless line and the notice.
    ASSERT_EQ(content.BodyLines.size(), 3u);
    EXPECT_EQ(content.BodyLines.back(), notRead);

    // A hundred body lines read before the budget: nothing is missing.
    WriteFile(dir / "C.MSG", "Subject: s\r\n\r\n" + Body(100) + endless);
    content = ReadMessageFile(dir / "C.MSG", limits);
    // Reading the body stops at its hundredth line, before the budget is used up, so the flag
    // stays false even though 4 MB follow in the file.
    EXPECT_FALSE(content.RestNotRead);
    EXPECT_EQ(content.BodyLines.size(), 100u);

    // An endless envelope line: the recipients read before it, then the line.
    WriteFile(dir / "A.RCP", "Return-Path: <x>\r\nRecipient: <a@example>\r\nX: " + endless +
                                 "\r\nRecipient: <late@example>\r\n");
    TEnvelope envelope = ReadEnvelopeFile(dir / "A.RCP", limits);
    EXPECT_TRUE(envelope.RestNotRead);
    EXPECT_EQ(envelope.SMTPFrom, "MAIL FROM:  <x>");
    // The notice is joined to the recipients with one blank, since an envelope has no list of
    // lines to add it to.
    EXPECT_EQ(envelope.SMTPTo, "RCPT TO:  <a@example> " + notRead);

    // A file within the budget is read to its end.
    WriteFile(dir / "B.RCP", "Recipient: <a@example>\r\n");
    EXPECT_FALSE(ReadEnvelopeFile(dir / "B.RCP", limits).RestNotRead);
}

TEST(ReadMessagePair, RaisesFileNotFoundForAMissingFile) {
    TempDir dir;
    // The unary plus turns each lambda into a plain function pointer. Two lambdas have two
    // different types, and the braced list needs a single one.
    for (auto read : {+[](const std::string& p) { ReadMessageFile(p); },
                      +[](const std::string& p) { ReadEnvelopeFile(p); }}) {
        try {
            read(dir / "GONE.MSG");
            // Reached only when the read returns normally; without it a reader that accepts a
            // missing file would pass the test.
            ADD_FAILURE() << "read a missing file";
        } catch (const EInOutError& error) {
            EXPECT_STREQ(error.what(), "File not found");
        }
    }
}

// The reference drops one character at a time from the end until the rest fits, and
// FittingPrefixLength must give the same length. The fixed seed makes a failing round repeatable.
TEST(FittingPrefixLength, SplitsWhereRemovingOneCharacterAtATimeWould) {
    std::mt19937 random(11);
    for (int round = 0; round < 300; ++round) {
        std::size_t length = random() % 3000;
        std::vector<int> prefixWidth(length + 1, 0);
        // Each character adds 0 to 8, so widths never shrink as the prefix grows. Characters of
        // width 0 make neighbouring prefixes equally wide, and then the longest that fits is the
        // right answer.
        for (std::size_t i = 1; i <= length; ++i)
            prefixWidth[i] = prefixWidth[i - 1] + static_cast<int>(random() % 9);
        int maxWidth = static_cast<int>(random() % 2000);
        std::size_t walked = length;
        // Stops at 0 when not even the first character fits.
        while (walked > 0 && prefixWidth[walked] > maxWidth)
            --walked;
        std::size_t measuredUpTo = 0;
        std::size_t fitted = FittingPrefixLength(length, maxWidth, [&](std::size_t n) {
            measuredUpTo = std::max(measuredUpTo, n);
            return prefixWidth[n];
        });
        EXPECT_EQ(fitted, walked) << "round " << round;
        // The effort must follow the length that fits, not the length of the text: if 10
        // characters fit, no prefix beyond 85 may be measured, even in a text of 2999.
        EXPECT_LE(measuredUpTo, std::max<std::size_t>(2 * walked + 64, 64) + 1) << "round " << round;
    }
}

} // namespace
} // namespace gryndle
