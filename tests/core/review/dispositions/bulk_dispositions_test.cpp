/*
 * Runs bulk dispositions against real files in a temporary folder and checks what is left on disk,
 * in the activity log and in the outcome returned. Each run takes a list of message names, the
 * folders and log to use, and a callback that decides from the number done whether to go on.
 * Messages are handled in list order, so a failure or a cancel splits the list into a finished
 * front part and an untouched rest. The last two tests check the wording of the question and of
 * the result without touching files.
 */
#include "core/platform/files/files.h"
#include "core/review/dispositions/bulk_dispositions.h"
#include "testkit/tempdir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

namespace gryndle {
namespace {

using testkit::Exists;
using testkit::WriteFile;

// The folder strings are initialised from dir, so dir has to stay declared first. trash and
// archive end with the delimiter because file names are appended to them directly.
struct Quarantine {
    testkit::TempDir dir;
    std::string trash = dir / "trash" + platform::PathDelim;
    std::string archive = dir / "archive" + platform::PathDelim;
    std::string log = dir / "gryndle.LOG";
    std::vector<std::string> names;

    explicit Quarantine(int count) {
        testkit::MakeFolder(dir / "trash");
        testkit::MakeFolder(dir / "archive");
        for (int i = 0; i < count; ++i) {
            char name[16];
            // Numbers run downwards while the index runs up: with a count of 20, index 0 is Q20
            // and index 9 is Q11. Two digits keep each base name at three characters, which the
            // substr(0, 3) below relies on, so counts must stay under 100.
            std::snprintf(name, sizeof name, "Q%02d", count - i);
            names.push_back(std::string(name) + ".MSG");
            WriteFile(trash + name + ".MSG",
                      "X-ANTIRELAY: refused " + std::string(name) + "\r\n\r\nbody\r\n");
            WriteFile(trash + name + ".RCP", "Recipient: <r@x>\r\n");
        }
    }

    // The stamp is a fixed text, so whole log lines can be compared. Delete is run with the empty
    // target.
    TBulkPlaces Places(const std::string& target = "") const {
        return {trash, target, log, [] { return std::string("[stamp]"); }};
    }

    std::vector<std::string> LogLines() const {
        std::vector<std::string> lines;
        // A run that logged nothing may have left no file, which counts as no lines.
        if (!Exists(log))
            return lines;
        std::istringstream text(testkit::ReadFile(log));
        // getline splits at the line feed alone, so the carriage return stays and the expected
        // lines end with \r.
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        return lines;
    }
};

const auto Always = [](std::size_t) { return true; };

// Twenty messages, the tenth gone before its turn: nine are deleted and logged,
// the run stops there with the reason, the ten after it wait as they were.
TEST(DisposeOfMessages, AFailureStopsAtThatMessageAndLeavesTheRest) {
    Quarantine q(20);
    // Index 9 loses its message but keeps its envelope, hence the two different bounds in the loop
    // below: messages remain for i > 9, envelopes for i >= 9.
    platform::EraseFile(q.trash + "Q11.MSG");
    TBulkOutcome outcome = DisposeOfMessages(q.names, TDisposition::Delete, q.Places(), Always);
    EXPECT_EQ(outcome.Done, 9u);
    EXPECT_EQ(outcome.FailedName, "Q11.MSG");
    EXPECT_EQ(outcome.Error, "File not found");
    EXPECT_FALSE(outcome.Cancelled);
    for (std::size_t i = 0; i < q.names.size(); ++i) {
        const std::string base = q.names[i].substr(0, 3);
        EXPECT_EQ(Exists(q.trash + base + ".MSG"), i > 9) << base;
        EXPECT_EQ(Exists(q.trash + base + ".RCP"), i >= 9) << base;
    }
    const std::vector<std::string> lines = q.LogLines();
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines.front(), "[stamp] SPAM: X-ANTIRELAY: refused Q20\r");
    EXPECT_EQ(lines.back(), "[stamp] SPAM: X-ANTIRELAY: refused Q12\r");
}

TEST(DisposeOfMessages, MovesEachPairAsOneUnitAndStopsWhenCancelled) {
    Quarantine q(5);
    // An archive that already holds the third envelope's name refuses that pair whole.
    WriteFile(q.archive + "Q03.RCP", "theirs");
    TBulkOutcome outcome = DisposeOfMessages(q.names, TDisposition::Archive, q.Places(q.archive), Always);
    EXPECT_EQ(outcome.Done, 2u);
    EXPECT_EQ(outcome.FailedName, "Q03.MSG");
    EXPECT_EQ(outcome.Error, "I/O error 183");
    // Both halves must still be in the quarantine: a message moved before its envelope was refused
    // would split the pair.
    EXPECT_TRUE(Exists(q.trash + "Q03.MSG") && Exists(q.trash + "Q03.RCP"));
    EXPECT_TRUE(Exists(q.archive + "Q05.MSG") && Exists(q.archive + "Q05.RCP"));
    EXPECT_EQ(q.LogLines().size(), 2u);

    Quarantine r(5);
    TBulkOutcome cancelled = DisposeOfMessages(r.names, TDisposition::Relay, r.Places(r.archive),
                                               [](std::size_t done) { return done < 3; });
    // The callback turns false at 3, so Q05, Q04 and Q03 are relayed, while Q02 and Q01 wait. A
    // cancel is reported by its own flag, apart from a failure.
    EXPECT_TRUE(cancelled.Cancelled);
    EXPECT_EQ(cancelled.Done, 3u);
    EXPECT_EQ(r.LogLines().size(), 3u);
    EXPECT_EQ(r.LogLines().front(), "[stamp] VALID: X-ANTIRELAY: refused Q05\r");
    EXPECT_TRUE(Exists(r.trash + "Q02.MSG") && Exists(r.trash + "Q01.RCP"));
}

// A message without its envelope among them: Archive takes it alone and logs
// it as any other; Relay stops there, as the single command does.
TEST(DisposeOfMessages, ArchiveTakesAMessageWithoutItsEnvelopeAloneAndRelayStopsAtIt) {
    Quarantine q(5);
    platform::EraseFile(q.trash + "Q03.RCP");
    TBulkOutcome archived = DisposeOfMessages(q.names, TDisposition::Archive, q.Places(q.archive), Always);
    EXPECT_EQ(archived.Done, 5u);
    EXPECT_EQ(archived.Error, "");
    EXPECT_TRUE(Exists(q.archive + "Q03.MSG") && !Exists(q.archive + "Q03.RCP"));
    EXPECT_FALSE(Exists(q.trash + "Q03.MSG"));
    ASSERT_EQ(q.LogLines().size(), 5u);
    // Index 2 is Q03, since the names run Q05, Q04, Q03.
    EXPECT_EQ(q.LogLines()[2], "[stamp] SPAM: X-ANTIRELAY: refused Q03\r");

    Quarantine r(5);
    platform::EraseFile(r.trash + "Q03.RCP");
    TBulkOutcome relayed = DisposeOfMessages(r.names, TDisposition::Relay, r.Places(r.archive), Always);
    EXPECT_EQ(relayed.Done, 2u);
    EXPECT_EQ(relayed.FailedName, "Q03.MSG");
    EXPECT_EQ(relayed.Error, "File not found");
    EXPECT_TRUE(Exists(r.trash + "Q03.MSG"));
    EXPECT_EQ(r.LogLines().size(), 2u);
}

TEST(BulkConfirmationQuestion, NamesTheCount) {
    EXPECT_EQ(BulkConfirmationQuestion(TDisposition::Delete, 12),
              "You are about to delete 12 messages\r\nAre you sure?");
    EXPECT_EQ(BulkConfirmationQuestion(TDisposition::Relay, 2),
              "You are about to relay 2 messages\r\nAre you sure?");
}

TEST(BulkOutcomeText, SaysWhatWasDoneAndWhatWasLeft) {
    // The number left is total minus done, as in 300 - 141 = 159. A count of 1 takes the singular,
    // 0 the plural.
    const struct {
        TDisposition disposition;
        std::size_t done, total;
        const char* text;
    } cases[] = {
        {TDisposition::Archive, 141, 300, "141 messages archived; 159 left as they were."},
        {TDisposition::Delete, 1, 3, "1 message deleted; 2 left as they were."},
        {TDisposition::Relay, 0, 37, "0 messages relayed; 37 left as they were."},
        {TDisposition::Delete, 5, 5, "5 messages deleted; 0 left as they were."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BulkOutcomeText(c.disposition, c.done, c.total), c.text);
}

} // namespace
} // namespace gryndle
