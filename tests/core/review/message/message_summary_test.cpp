/*
 * Checks the short summary of a waiting message: its sender, subject and first recipient, taken
 * from the envelope where that has them and otherwise from the header. SummarizeMessage is tested
 * on text in memory, including input far larger than its limits, and ReadMessageSummary on pairs
 * of files in a folder, where a failed read is reported in Error. The last tests cover the stamp
 * by which a changed file is noticed and KeptPosition, which finds the place in a list of names
 * after that list has changed.
 */
#include "core/platform/files/files.h"
#include "core/review/message/message_summary.h"
#include "core/review/quarantine/kept_place.h"
#include "testkit/tempdir.h"

#include <gtest/gtest.h>

namespace gryndle {
namespace {

using testkit::WriteFile;

TEST(SummarizeMessage, TakesSenderSubjectAndFirstRecipientFromTheEnvelopeFirst) {
    struct Case {
        const char* what;
        std::string message;
        std::optional<std::string> envelope;
        TMessageSummary expected;
    };
    // The later subject line wins and loses the blanks around its value; the one after the blank
    // line belongs to the body and must not count.
    const std::string header = "Received: x\r\nFrom: Ann <ann@a.example>\r\nTo: bob@b.example\r\n"
                               "Subject: first\r\nsubject:  Second  \r\n\r\nSubject: body\r\n";
    // The envelope is preferred value by value: one holding only junk still sets HasEnvelope, yet
    // sender and recipient then come from the header. A folded line joins the subject with a
    // single blank, whereas the fold after X-Other belongs to that field and leaves the subject
    // alone. Encoded words stay encoded.
    const Case cases[] = {
        {"envelope wins",
         header,
         "Return-Path: <r@x>\r\nRecipient: <one@y>\r\nRecipient: <two@y>\r\n",
         {"<r@x>", "Second", "<one@y>", true, "", ""}},
        {"no envelope",
         header,
         std::nullopt,
         {"Ann <ann@a.example>", "Second", "bob@b.example", false, "", ""}},
        {"an envelope without its lines",
         header,
         "junk\r\n",
         {"Ann <ann@a.example>", "Second", "bob@b.example", true, "", ""}},
        {"folded subject, lowered prefixes, LF CR ends",
         "from: a@x\n\rSUBJECT: =?UTF-8?B?UmVj?=\n\t=?UTF-8?B?aG51bmc=?=\n  more\nX-Other: y\n \tnot "
         "subject\n",
         "return-path: <a@x>\n",
         {"<a@x>", "=?UTF-8?B?UmVj?= =?UTF-8?B?aG51bmc=?= more", "", true, "", ""}},
        {"a blank line ends the header",
         "From: a\r\n \t \r\nSubject: late\r\n",
         std::nullopt,
         {"a", "", "", false, "", ""}},
        {"8-bit bytes kept as they are",
         "Subject: Gr\xFC\xDF"
         "e\r\n",
         std::nullopt,
         {"",
          "Gr\xFC\xDF"
          "e",
          "", false, "", ""}},
    };
    for (const Case& c : cases) {
        // Left without a value for a message that has no envelope, which is not the same as an
        // envelope whose text gives nothing.
        std::optional<std::string_view> envelope;
        if (c.envelope)
            envelope = *c.envelope;
        TMessageSummary got = SummarizeMessage(c.message, envelope);
        EXPECT_EQ(got.Sender, c.expected.Sender) << c.what;
        EXPECT_EQ(got.Subject, c.expected.Subject) << c.what;
        EXPECT_EQ(got.FirstRecipient, c.expected.FirstRecipient) << c.what;
        EXPECT_EQ(got.HasEnvelope, c.expected.HasEnvelope) << c.what;
    }
}

// Hostile shapes: whatever their size, what is read and kept stays bounded.
TEST(SummarizeMessage, ReadsAndKeepsOnlyBoundedPieces) {
    const TSummaryLimits limits{
        .ValueLength = 20, .HeaderBytes = 4096, .EnvelopeBytes = 4096, .CutMark = "~", .BlockSize = 512};
    // The subject alone is longer than the 4096 header bytes, so it also pushes the From line out
    // of reach.
    const std::string longSubject = "Subject: " + std::string(100000, 'x') + "\r\n";
    TMessageSummary got = SummarizeMessage(longSubject + "From: f\r\n", std::nullopt, limits);
    EXPECT_EQ(got.Subject, std::string(20, 'x') + "~");
    // The From: line lies beyond the bytes read for the header.
    EXPECT_EQ(got.Sender, "");
#ifndef _WIN32
    // Half of a UTF-8 character would make the whole value read as another charset.
    std::string accents;
    for (int i = 0; i < 20; ++i)
        accents += "\xC3\xA9";
    // x and nine accented letters make 19 bytes; a tenth would end at 21, over the limit of 20. So
    // 18 bytes of accents are kept.
    EXPECT_EQ(SummarizeMessage("Subject: x" + accents + "\r\n", std::nullopt, limits).Subject,
              "x" + accents.substr(0, 18) + "~");
#endif

    // The hundred folds come to about 700 bytes, well inside HeaderBytes, so From is still read
    // although the subject is full: "a", three times " part" and " par" make 20 characters.
    std::string folded = "Subject: a\r\n";
    for (int i = 0; i < 100; ++i)
        folded += " part\r\n";
    got = SummarizeMessage(folded + "From: f\r\n", std::nullopt, limits);
    EXPECT_EQ(got.Subject, "a part part part par~");
    EXPECT_EQ(got.Sender, "f");

    std::string padded(8192, ' ');
    // The 8192 blanks use up the 4096 envelope bytes before z is reached. The recipient is left
    // with the cut mark alone, and the Return-Path line is not read.
    got = SummarizeMessage("Subject: s\r\n", "Recipient:" + padded + "z\r\nReturn-Path: <late>\r\n", limits);
    EXPECT_EQ(got.FirstRecipient, "~");
    EXPECT_EQ(got.Sender, "");
}

TEST(ReadMessageSummary, ReadsThePairFromItsFolderAndReportsAMessageThatCannotBeRead) {
    testkit::TempDir dir;
    WriteFile(dir / "a.msg", "Subject: hello\r\nTo: t@x\r\n\r\nbody\r\n");
    WriteFile(dir / "a.rcp", "Recipient: <r@x>\r\n");
    WriteFile(dir / "B.MSG", "From: f@x\r\nTo: t@x\r\n");
    // A folder under a message's name exists but cannot be read as a file, which gives an error
    // other than that of a missing one.
    testkit::MakeFolder(dir / "C.MSG");

    TMessageSummary withEnvelope = ReadMessageSummary(dir.Path(), "a.msg");
    EXPECT_EQ(withEnvelope.Subject, "hello");
    EXPECT_EQ(withEnvelope.FirstRecipient, "<r@x>");
    EXPECT_TRUE(withEnvelope.HasEnvelope);
    TMessageSummary noEnvelope = ReadMessageSummary(dir.Folder(), "B.MSG");
    EXPECT_EQ(noEnvelope.Sender, "f@x");
    EXPECT_EQ(noEnvelope.FirstRecipient, "t@x");
    EXPECT_FALSE(noEnvelope.HasEnvelope);
    // A missing envelope file is no error; only HasEnvelope tells of it.
    EXPECT_EQ(noEnvelope.Error, "");

    EXPECT_EQ(ReadMessageSummary(dir.Folder(), "GONE.MSG").Error, "File not found");
    EXPECT_EQ(ReadMessageSummary(dir.Folder(), "C.MSG").Error, "File access denied");
}

TEST(ReadMessageStamp, TellsAChangedFileFromTheSameOne) {
    testkit::TempDir dir;
    WriteFile(dir / "A.MSG", "12345");
    std::optional<TMessageStamp> first = ReadMessageStamp(dir / "A.MSG");
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->Size, 5u);
    EXPECT_EQ(ReadMessageStamp(dir / "A.MSG"), first);
    // The sixth byte changes the size, so the stamps differ even if both writes fall on the same
    // file time.
    WriteFile(dir / "A.MSG", "123456");
    EXPECT_NE(ReadMessageStamp(dir / "A.MSG"), first);
    EXPECT_FALSE(ReadMessageStamp(dir / "GONE.MSG").has_value());

    // 365 days after the start of 1970 is midnight of 1 January 1971 in UTC; west of it the local
    // date is still in 1970, so both years are accepted.
    platform::TLocalTime epochDay = LocalTimeAt(86400 * 365);
    EXPECT_TRUE(epochDay.Year == 1970 || epochDay.Year == 1971);
}

TEST(KeptPosition, StaysOnTheMessageOrGoesOnToTheNextInOrder) {
    // The names run from greatest to smallest. A name that is gone leads to the first smaller one:
    // Q8 to Q7 at 1, Q4 to Q3 at 3. Q1 has no smaller name and gets the last position, 3, not one
    // past the end.
    const TMessageNames names = {"Q9.MSG", "Q7.MSG", "Q5.MSG", "Q3.MSG"};
    const std::pair<const char*, std::size_t> cases[] = {
        {"Q9.MSG", 0}, {"Q5.MSG", 2}, {"Q3.MSG", 3}, // still waiting
        {"Q8.MSG", 1}, {"Q4.MSG", 3},                // gone: the next smaller name
        {"QZ.MSG", 0}, {"Q1.MSG", 3},                // beyond either end
    };
    for (const auto& [previous, position] : cases)
        EXPECT_EQ(KeptPosition(names, previous), position) << previous;
}

} // namespace
} // namespace gryndle
