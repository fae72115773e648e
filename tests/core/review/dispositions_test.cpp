/*
 * Tests the disposition functions on real temporary files: the pair's move and erasure, the
 * question and tags, the log stamp, the log's path and its appended lines. Most tests make their
 * own folder, call one function and compare what is then on disk. Where a failure is expected,
 * MoveCode turns it into its I/O error number, with 0 for none.
 */
#include "core/platform/errors.h"
#include "core/platform/files.h"
#include "core/review/dispositions.h"
#include "testkit/errors.h"
#include "testkit/tempdir.h"
#include "testkit/unprivileged.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace gryndle {
namespace {

using testkit::Exists;
using testkit::ReadFile;
using testkit::TempDir;
using testkit::WriteFile;

const auto MoveCode = testkit::IoErrorCodeOf;

// A quarantine with one pair and the two target folders.
struct Folders {
    // Declared before the paths because their initialisers use it.
    TempDir dir;
    std::string trash = dir / "trash" + platform::PathDelim;
    std::string relay = dir / "relay" + platform::PathDelim;
    Folders() {
        testkit::MakeFolder(dir / "trash");
        testkit::MakeFolder(dir / "relay");
        WriteFile(trash + "A.MSG", "message");
        WriteFile(trash + "A.RCP", "envelope");
    }
};

// The message goes first and is not brought back when the envelope fails, so a failed call can
// leave the pair split between the two folders.
TEST(MoveMessagePair, MovesTheMessageFirstAndStopsAtTheFailingStep) {
    struct Case {
        const char* what;
        std::function<void(Folders&)> prepare;
        std::string target; // relative to the folders' root; the relay folder when empty
        int code;
        // Kept apart because a failure at the envelope still leaves the message moved: "envelope
        // gone" gives 2 with true and false.
        bool messageMoved, envelopeMoved;
    };
    const Case cases[] = {
        {"both move", [](Folders&) {}, "", 0, true, true},
        {"missing source", [](Folders& f) { platform::EraseFile(f.trash + "A.MSG"); }, "", 2, false, false},
        {"missing target folder", [](Folders&) {}, "nowhere", 3, false, false},
        {"target exists", [](Folders& f) { WriteFile(f.relay + "A.MSG", "theirs"); }, "", 183, false, false},
        {"envelope gone", [](Folders& f) { platform::EraseFile(f.trash + "A.RCP"); }, "", 2, true, false},
        {"envelope target exists", [](Folders& f) { WriteFile(f.relay + "A.RCP", "theirs"); }, "", 183, true,
         false},
    };
    for (const Case& c : cases) {
        // Built anew for each case, since prepare and the move both change the files.
        Folders f;
        c.prepare(f);
        std::string target = c.target.empty() ? f.relay : f.dir / c.target + platform::PathDelim;
        EXPECT_EQ(MoveCode([&] { MoveMessagePair(f.trash, target, "A.MSG"); }), c.code) << c.what;
        // Compares the bytes as well, because in "target exists" a file of that name is there
        // without having been moved.
        EXPECT_EQ(Exists(f.relay + "A.MSG") && ReadFile(f.relay + "A.MSG") == "message", c.messageMoved)
            << c.what;
        EXPECT_EQ(Exists(f.relay + "A.RCP") && ReadFile(f.relay + "A.RCP") == "envelope", c.envelopeMoved)
            << c.what;
        // A message already at the target must survive the refused move unchanged.
        if (!c.messageMoved && Exists(f.relay + "A.MSG")) {
            EXPECT_EQ(ReadFile(f.relay + "A.MSG"), "theirs") << c.what;
        }
    }
}

#ifndef _WIN32
TEST(MoveMessagePair, ReportsAccessDeniedWithoutRights) {
    Folders f;
    // Takes away the write right to the quarantine, which a move out of it needs. Root would pass
    // over the mode, so for root the change of user below does the work.
    if (geteuid() != 0)
        chmod((f.dir / "trash").c_str(), 0555);
    int code = testkit::RunUnprivileged(
        [&] { return MoveCode([&] { MoveMessagePair(f.trash, f.relay, "A.MSG"); }); });
    // Below zero the change of user failed and there is no result to compare.
    if (code < 0)
        GTEST_SKIP() << "cannot drop to an unprivileged user here";
    EXPECT_EQ(code, 5);
    EXPECT_EQ(ReadFile(f.trash + "A.MSG"), "message");
}
#endif

// The calls stand bare: an exception from one of them would fail the test. A missing envelope, a
// folder in the message's place and a missing message must all pass silently.
TEST(EraseMessagePair, ErasesWhatIsThereAndSaysNothing) {
    Folders f;
    platform::EraseFile(f.trash + "A.RCP");
    // A folder with a message's name is left standing, and the caller is not told.
    testkit::MakeFolder(f.trash + "B.MSG");
    EraseMessagePair(f.trash, "A.MSG");
    EraseMessagePair(f.trash, "B.MSG");
    EraseMessagePair(f.trash, "GONE.MSG");
    EXPECT_FALSE(Exists(f.trash + "A.MSG"));
    EXPECT_TRUE(Exists(f.trash + "B.MSG"));
}

TEST(ConfirmationQuestion, NamesTheVerbAndTheSubject) {
    EXPECT_EQ(ConfirmationQuestion(DispositionVerb(TDisposition::Relay), "A.MSG"),
              "You are about to relay <A.MSG>\r\nAre you sure?");
    // An empty subject still gets its brackets.
    EXPECT_EQ(ConfirmationQuestion(DispositionVerb(TDisposition::Delete), ""),
              "You are about to delete <>\r\nAre you sure?");
    // Log lines are marked by verdict, not by verb: deleting and archiving both count as spam.
    EXPECT_STREQ(DispositionTag(TDisposition::Delete), " SPAM: ");
    EXPECT_STREQ(DispositionTag(TDisposition::Archive), " SPAM: ");
    EXPECT_STREQ(DispositionTag(TDisposition::Relay), " VALID: ");
}

TEST(LogStamp, FormatsTheTimeWithTheUsersSeparatorsAndMonthNames) {
    const platform::TLocalTime time{2024, 12, 13, 4, 37, 9};
    EXPECT_EQ(LogStamp(time, platform::TRegionalFormat{}), "[13/Dec/2024:04:37:09]");
    platform::TRegionalFormat german;
    german.DateSeparator = '.';
    german.TimeSeparator = '-';
    // Entry 11 is December, as the list starts at 0.
    german.ShortMonthNames[11] = "Dez";
    // Every ":" of the pattern is the time separator, the one after the year too.
    EXPECT_EQ(LogStamp(time, german), "[13.Dez.2024-04-37-09]");
    // Year, day and minute are filled up with zeros: 987 to 0987, 2 to 02, 0 to 00.
    EXPECT_EQ(LogStamp({987, 1, 2, 23, 0, 59}, platform::TRegionalFormat{}), "[02/Jan/0987:23:00:59]");
}

TEST(WriteActivityLine, CreatesTheLogThenAppendsOneCrLfLineEach) {
    TempDir dir;
    const std::string log = dir / "gryndle.LOG";
    WriteActivityLine(log, "[13/Dec/2024:04:37:09] SPAM: X-ANTIRELAY: a");
    WriteActivityLine(log, "[13/Dec/2024:04:38:00] VALID: X-ANTIRELAY: b");
    EXPECT_EQ(ReadFile(log), "[13/Dec/2024:04:37:09] SPAM: X-ANTIRELAY: a\r\n"
                             "[13/Dec/2024:04:38:00] VALID: X-ANTIRELAY: b\r\n");
    // The log is created, but not the folder it should stand in: 3. A folder given as the log
    // itself yields 5.
    EXPECT_EQ(MoveCode([&] { WriteActivityLine(dir / "nowhere" + platform::PathDelim + "g.LOG", "x"); }), 3);
    EXPECT_EQ(MoveCode([&] { WriteActivityLine(dir.Path(), "x"); }), 5);
}

TEST(ActivityLogPath, GoesToTheUsersDataFolderWhereTheProgramsFolderCannotBeWritten) {
    TempDir program, data;
    const std::string delimiter(1, platform::PathDelim);
    EXPECT_EQ(ActivityLogPath(program / "gryndle", data.Path()), program / "gryndle.LOG");
    // A file stands where the program's folder should be: nothing can be created there.
    testkit::WriteFile(program / "bin", "");
    // Nothing can be created below a plain file, so the log goes to a subfolder of the data
    // folder, made by this call.
    EXPECT_EQ(ActivityLogPath(program / "bin" + delimiter + "gryndle", data.Path()),
              data / "Corvath" + delimiter + "gryndle.LOG");
    EXPECT_TRUE(testkit::Exists(data / "Corvath"));
}

TEST(ActivityLogPath, StandsBesideTheProgramWithItsName) {
    std::string path = ActivityLogPath();
    // Must stop the test when it fails: the next line subtracts 4 from an unsigned size.
    ASSERT_GT(path.size(), 4u);
    EXPECT_EQ(path.substr(path.size() - 4), ".LOG");
    // Without arguments the path follows the running program, here the test itself.
    EXPECT_NE(path.find("dispositions_test"), std::string::npos);
}

} // namespace
} // namespace gryndle
